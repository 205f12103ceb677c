// A recording back end for the tests of the core and the entry points:
// selected in place of a device family, it counts each operation with its
// arguments and answers what the test sets. Install() resets it and
// selects it; the library's state itself is reset by the test
// (funcResetCoreState, or funcResetLibraryState above the core).
#pragma once
#include <map>
#include <string>

#include "core/backend.h"

namespace fakeback {

struct Calls {
  // Every call in order, e.g. "restart configChanged".
  std::string trace;

  // Answers.
  unsigned traits = 0;   // the scanner's traits, bit 1 << ScannerTrait, whatever the model
  int configChangedResult = 0;
  int deviceSettingResult = 0;
  int disableResult = 1;
  int documentStatusResult = 0;
  int loadResult = 0;
  int statusResult = 0;
  int closeScanResult = 0;
  int scanResult = 0;
  int ejectResult = 0;
  int printResult = 1;

  bool keysForDevice = true;   // writeConfigurationKey's answer

  // Counts and last arguments.
  int configChanged = 0;
  // The family's configuration is regenerated on changes (it is loaded and
  // not held): false at Install, as while the ini reader runs; held and
  // released by holdRegeneration, which it counts.
  bool regenerates = false;
  int holds = 0;
  // The keys written into the keyed configuration file, "section/key" to
  // text (a missing section or key as "(null)").
  std::map<std::string, std::string> keys;
  int deviceSettings = 0;
  int lastSettingId = 0, lastSettingValue = 0;
  int restarts = 0;
  int disables = 0;
  int documentStatusChecks = 0;
  int loads = 0;
  std::string lastLoadIni;
  int prints = 0;
  int lastPrintKind = 0, lastPrintPosition = 0;
  bool lastPrintModeChanged = false;
  std::string lastPrintText;

  // The scanner's identity: the serial call, the information call.
  std::string serial = "RK23012345";
  int documents = 1234;        // first counter
  int runTime = 56;            // second counter
  int identityResult = 200;    // readIdentity
  int serialResult = 200;      // serialNumber (QUORGetScannerSerialNumber)
  int infoResult = 200;        // scannerInfo
  std::string vendor = "ZRN Corporation";
  std::string product = "Vantor Scanner Rk230";
  std::string release = "1.07";
  int identityCalls = 0, serialCalls = 0, infoCalls = 0;
};

// The calls since the last Install, and the answers to give.
Calls& Recorded();
// Puts the calls and answers back to their defaults and selects the fake.
void Install();
// The same with the fake as a family that keeps the keyed configuration
// file alone (as the RK400 family does): the store writes a changed row's
// key and regenerates nothing, sends nothing at once. (The other keeps it
// for the texts the store writes while the library starts.)
void InstallKeyed();

extern const ScannerBackEnd kFakeBackEnd;
extern const ScannerBackEnd kFakeKeyedBackEnd;

}  // namespace fakeback
