// The simulated scanners' state, shared by the files of this module only.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/devices/rk4dll/rk4dll.h"
#include "platform/devices/rk4dll/rk4dll_sim.h"

namespace rk4dll::detail {

using Address = std::pair<int, int>;   // adapter, target

struct BusEntry {
  Model model;
  DeviceSetup setup;
};

struct QueuedDocument {
  int id;
  Document doc;
  int misfeedsLeft;
};

struct Failure {
  Call call;
  int countdown;   // uses left before the failing one; -1 = always
  int result;
};

// The images and code line of the last document read.
struct LastDocument {
  bool valid = false;
  std::string codeline;
  std::vector<std::uint8_t> front, rear;   // whole file images
};

struct Device {
  bool scripted = false;

  // The bus.
  std::map<Address, BusEntry> bus;
  int adapters = 1;
  std::optional<Address> selected;       // the scanner in use
  std::optional<Address> lastAddressed;  // the last one inquired or initialised

  // The scanner in use.
  DeviceSetup setup;
  bool configRequest = true;
  bool online = false;
  bool printHead = true;
  win::WORD errors = 0;                  // latched error bits
  bool sessionOpen = false;
  SessionSettings session;
  int openCount = 0, closeCount = 0;
  bool configLoaded = false;
  LoadedConfig active;
  std::vector<LoadedConfig> loads;
  int runTime = 0, documents = 0;
  win::DWORD transportMs = 0;            // towards the run-time counter

  // The feeder and the track.
  std::deque<QueuedDocument> feeder;
  int nextDocumentId = 1;
  std::optional<QueuedDocument> inTrack;   // a jammed document
  std::size_t inTrackFed = 0;              // its index into fed
  std::optional<std::size_t> atPocketGate; // the last document read, its pocket still open
  int pocket = 0;
  LastDocument last;

  // The printer: the logo as sent and as the session took it (a
  // bitmap's width is the file's).
  std::string printText;
  int printTextPosition = 0;
  struct Logo {
    int width = 0;
    std::vector<std::uint8_t> dots;
    int columns = 0, rows = 0;
  } pendingLogo, activeLogo;
  bool fontLoaded = false;
  std::string fontText;
  int fontTextPosition = 0;
  int clearPrintArea = 0;
  std::vector<std::string> firmware;
  bool imageMemoryAcq = false;
  std::string tracerFile;
  bool tracerOn = false;

  // Records.
  std::vector<FedDocument> fed;
  std::vector<CallRecord> calls;
  std::vector<Failure> failures;
  std::vector<std::string> violations;
};

Device& Dev();

// Loads the built-in bus and deck unless a test scripted the device.
void PrepareUnscripted();
// The scanner at the address becomes the one in use, powered on.
void Select(const Address& a);
void PowerOn();

// Passes time on the platform clock (running due events).
void Spend(win::DWORD ms);

// Inquiry texts.
std::string VendorText(Model model);
std::string ProductText(Model model);
int Param0(const BusEntry& e);
// The nozzles of the print head of the scanner in use.
int Nozzles();
std::string SerialOf(const BusEntry& e);

// Reads a temporary configuration file; false when it cannot be opened.
bool LoadConfigFile(const char* tmpFile, const char* deviceFile, int target, int adapter,
                    LoadedConfig* out);

// A rendered side of a document as a raw image record, and the whole
// file image the device writes for it.
std::vector<std::uint8_t> RenderSide(const Document& doc, const ImageRequest& req);
std::vector<std::uint8_t> PlainRawImage(const Document& doc, const ImageRequest& req);
// raw: the record from RenderSide. rotate: 90 degrees, the document's
// right end at the top. trailingPx: dark columns added past the right end.
std::vector<std::uint8_t> FileImage(const std::vector<std::uint8_t>& raw, bool bmp, bool rotate,
                                    int trailingPx, bool bigEndian);

}  // namespace rk4dll::detail
