// The recording back end.
#include "tests/support/fake_backend.h"

#include <cstring>

namespace fakeback {
namespace {

// Answers the scanner operations from one shared record, without a device: an operation notes its
// call in Recorded(), fills its outputs from there and returns the result the test set. Calls that
// go into the trace can be checked for order; the hold, key, trait, identity, information and
// serial calls leave no trace entry and show, if at all, in their own fields. The record outlives
// a test, so Install or InstallKeyed has to run before answers are set, as both put them back to
// defaults.
constexpr std::size_t kText = 256;

// Entries are parted by one space and hold none themselves, so two calls read as "eject(2,0)
// pocket(1)".
void Trace(const std::string& what) {
  std::string& t = Recorded().trace;
  if (!t.empty()) t += ' ';
  t += what;
}

// Cuts the text to 255 characters plus the terminator: 300 characters leave 255 and a null at
// index 255. Shorter texts write only their length plus one, with no padding.
void Put(char* out, const std::string& s) {
  if (out == nullptr) return;
  const std::size_t n = s.size() < kText - 1 ? s.size() : kText - 1;
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

// While regeneration is held the call is neither counted nor traced and answers 0, whatever result
// the test set.
int ConfigChanged() {
  Calls& c = Recorded();
  if (!c.regenerates) return 0;
  ++c.configChanged;
  Trace("configChanged");
  return c.configChangedResult;
}

// The sense is inverted: held = true clears regenerates, and held = false lets ConfigChanged
// record again.
void Hold(bool held) {
  ++Recorded().holds;
  Recorded().regenerates = !held;
}

int DeviceSetting(int id, int value) {
  Calls& c = Recorded();
  ++c.deviceSettings;
  c.lastSettingId = id;
  c.lastSettingValue = value;
  Trace("deviceSetting(" + std::to_string(id) + "," + std::to_string(value) + ")");
  return c.deviceSettingResult;
}

// A second write of the same section and key replaces the first, so the map shows final texts, not
// the number of writes.
bool WriteKey(const char* section, const char* key, const char* text) {
  Calls& c = Recorded();
  c.keys[std::string(section != nullptr ? section : "(null)") + "/" + (key != nullptr ? key : "(null)")] =
      text != nullptr ? text : "(null)";
  return c.keysForDevice;
}

// The shift binds before the mask: a trait numbered 3 is present when traits has the bit of value
// 8.
bool ModelHas(int, ScannerTrait trait) { return (Recorded().traits >> trait & 1u) != 0; }

int Disable() {
  ++Recorded().disables;
  Trace("disable");
  return Recorded().disableResult;
}

int DocumentStatus() {
  ++Recorded().documentStatusChecks;
  Trace("documentStatus");
  return Recorded().documentStatusResult;
}

void Restart() {
  ++Recorded().restarts;
  Trace("restart");
}

int LoadConfiguration(const char* iniPath) {
  Calls& c = Recorded();
  ++c.loads;
  c.lastLoadIni = iniPath != nullptr ? iniPath : "(null)";
  Trace("loadConfiguration");
  return c.loadResult;
}

// A negative result blanks the serial, except -5, which still delivers it: -1 gives "", -5 the set
// serial. Both counters are filled in either case.
int ReadIdentity(char* serial, int* a, int* b) {
  Calls& c = Recorded();
  ++c.identityCalls;
  Put(serial, c.identityResult < 0 && c.identityResult != -5 ? "" : c.serial);
  if (a != nullptr) *a = c.documents;
  if (b != nullptr) *b = c.runTime;
  return c.identityResult;
}

void Disconnect() { Trace("disconnect"); }

int CloseScan() {
  Trace("closeScan");
  return Recorded().closeScanResult;
}

int Status() {
  Trace("status");
  return Recorded().statusResult;
}

int Scan(const ScanRequest&, ScanOutcome&) {
  Trace("scan");
  return Recorded().scanResult;
}

int Eject(int pocket, int mode) {
  Trace("eject(" + std::to_string(pocket) + "," + std::to_string(mode) + ")");
  return Recorded().ejectResult;
}

int Clear() {
  Trace("clear");
  return 0;
}

int Pocket(int pocket) {
  Trace("pocket(" + std::to_string(pocket) + ")");
  return 1;
}

int Firmware(const char*) {
  Trace("firmware");
  return 1;
}

// The run time comes first here, the reverse of ReadIdentity and Serial.
int RunInfo(int* runTime, int* documents) {
  Trace("runInfo");
  if (runTime != nullptr) *runTime = Recorded().runTime;
  if (documents != nullptr) *documents = Recorded().documents;
  return 0;
}

int Info(unsigned char* adapter, unsigned char* target, char* vendor, char* product, char* release, int) {
  Calls& c = Recorded();
  ++c.infoCalls;
  if (adapter != nullptr) *adapter = 0;
  if (target != nullptr) *target = 2;
  Put(vendor, c.infoResult < 0 ? "" : c.vendor);
  Put(product, c.infoResult < 0 ? "" : c.product);
  Put(release, c.infoResult < 0 ? "" : c.release);
  return c.infoResult;
}

// Unlike ReadIdentity, the serial is delivered even with a negative result.
int Serial(char* serial, int* a, int* b) {
  Calls& c = Recorded();
  ++c.serialCalls;
  Put(serial, c.serial);
  if (a != nullptr) *a = c.documents;
  if (b != nullptr) *b = c.runTime;
  return c.serialResult;
}

int SetPrint(int kind, int position, const char* text, bool modeChanged) {
  Calls& c = Recorded();
  ++c.prints;
  c.lastPrintKind = kind;
  c.lastPrintPosition = position;
  c.lastPrintText = text != nullptr ? text : "(null)";
  c.lastPrintModeChanged = modeChanged;
  Trace("setPrint");
  return c.printResult;
}

int ClearPrint(int, int) {
  Trace("clearPrint");
  return 0;
}

int LoadFont(const char*) {
  Trace("loadFont");
  return 0;
}

int Sorter(int, const char*, const char*) {
  Trace("sorter");
  return 0;
}

}  // namespace

// Built on first use and then assigned over, never replaced, so a reference a test holds stays
// valid across Install.
Calls& Recorded() {
  static Calls calls;
  return calls;
}

void Install() {
  Recorded() = Calls{};
  funcSelectBackEnd(&kFakeBackEnd);
}

void InstallKeyed() {
  Recorded() = Calls{};
  funcSelectBackEnd(&kFakeKeyedBackEnd);
}

// Null entries are operations this fake does not provide.
const ScannerBackEnd kFakeBackEnd = {
    .name = "fake",
    .deviceFormsImage = true,
    .fileFormats = 0x3FBu,
    .grayFileFormats = 0x3FBu,
    .memoryImageBytes = 4500000,
    .colourMemoryImageBytes = 11500000,
    .deviceReadsCodeLine = false,
    .regenerateConfiguration = ConfigChanged,
    .holdRegeneration = Hold,
    .applySettingNow = DeviceSetting,
    .writeConfigurationKey = WriteKey,
    .configurationPending = nullptr,
    .convertStatus = nullptr,
    .modelHas = ModelHas,
    .disableScanning = Disable,
    .documentStatus = DocumentStatus,
    .micrMethodChanged = Restart,
    .loadConfiguration = LoadConfiguration,
    .readIdentity = ReadIdentity,
    .disconnect = Disconnect,
    .endSession = CloseScan,
    .unloadLibraries = nullptr,
    .status = Status,
    .prepareScan = nullptr,
    .finishScanSetup = nullptr,
    .scan = Scan,
    .eject = Eject,
    .clearDocument = Clear,
    .setPocket = Pocket,
    .downloadFirmware = Firmware,
    .runInfo = RunInfo,
    .scannerInfo = Info,
    .serialNumber = Serial,
    .setPrint = SetPrint,
    .clearPrint = ClearPrint,
    .setLoadFont = LoadFont,
    .setSorter = Sorter,
};

namespace {
// Works on its by-value copy, so the source table keeps its hooks; holding and key writing stay in
// place.
constexpr ScannerBackEnd Keyed(ScannerBackEnd b) {
  b.name = "fake keyed";
  b.regenerateConfiguration = nullptr;
  b.applySettingNow = nullptr;
  return b;
}
}  // namespace

const ScannerBackEnd kFakeKeyedBackEnd = Keyed(kFakeBackEnd);

}  // namespace fakeback
