// Controls of the simulated RK200-family scanner behind Zo2Viv.dll, for
// tests and the demonstration: the device's model and connection
// behaviour, the deck in its feeder, faults per document and per call,
// the timing of its events, and what it recorded (calls, loaded
// settings, fed documents).
//
// The device runs on the platform clock: documents move through the
// track by events scheduled with plat::ScheduleEvent, so nothing happens
// until the caller sleeps, pumps messages or advances the virtual clock.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace zo2viv {

// The identities the device can report. The RK215 is an RK230 whose
// option word has bit 0 set; Rk230Capitals reports the RK230 texts in
// capital letters; Unknown matches no model the library knows.
enum class Model {
  Rk200Pvn, Rk200Mrv, Rk205, Rk220Mrv, Rk220Zrn, Rk230, Rk215, Rk240, Rk440, Ze30,
  Rk230Capitals, Unknown,
};
// The model number the identity stands for (200, 205, 215, 220, 230, 240,
// 440, 30), or 0 for Unknown.
int ModelNumber(Model model);

enum class ReadyMode {
  Event,      // status bit 0x80000000 and event 0 after the ready delay
  StatusBit,  // the status bit only, no event
  Never,      // the device never reports ready
};

// Offsets of a document's steps from the moment it leaves the feeder,
// in milliseconds, plus the pick delay between arming and that moment.
// The steps are due at these offsets of device time: a step that ran late
// does not move the ones after it. The code line and the two images may
// come in any order, the code line even after the pocket; the ready step
// comes last.
struct Timing {
  win::DWORD pick = 40;        // armed and ready -> leaves the feeder (0x20)
  win::DWORD transport = 80;   // passes the feed sensors (0x4); double feed seen here
  win::DWORD codeline = 260;   // code line read (event 3 or 6, 0x100000)
  win::DWORD front = 330;      // front image (event 4, 0x200000)
  win::DWORD rear = 350;       // rear image (event 5)
  win::DWORD pocket = 420;     // out of the track into its pocket (0x400000)
  win::DWORD next = 560;       // ready for the next document (0x1000000)
  // A status-change event reaches its function this long after the change
  // it announces; the function reads the words as they are by then.
  win::DWORD statusDelay = 0;
};

// Orders in which a device may hand over a document's events, besides its
// usual one (code line, front, rear, pocket).
enum class EventOrder {
  Usual,
  ImagesFirst,    // both images before the code line
  RearFirst,      // the rear image before the front
  LateStatus,     // each status event 400 ms after its change (after the images)
  CodelineLast,   // the code line after the pocket event
};
Timing TimingOf(EventOrder order);
const char* NameOf(EventOrder order);

struct DeviceSetup {
  Model model = Model::Rk230;
  bool present = true;              // false: RK2OpenConnection finds nothing
  ReadyMode ready = ReadyMode::Event;
  win::DWORD readyDelay = 300;      // open (or reset) -> ready
  win::DWORD resetTime = 1500;      // firmware download -> ready again
  bool cartridge = true;            // ink-jet cartridge present (0x40)
  bool scanModeCapable = true;      // ZE30: reports status bit 0x2000
  std::string serial;               // empty: the model's own
  long documentsCounter = 15000;    // identification counters at open
  long jamsCounter = 12;
  std::string release = "1.07";
  // Documents of the built-in deck put in the feeder at the next open,
  // unless a deck is loaded first (the demonstration's device has 25).
  int builtInDeck = 0;
  // Malformed identification buffers, for bounds tests.
  bool identityWithoutNul = false;  // the whole buffer filled, no NUL anywhere
  bool identityShortSerial = false; // a 3-character serial and no counters
  // Non-empty: the identification buffer exactly as these bytes stand
  // (NULs included, cut to the caller's buffer), whatever the model.
  std::string identityBytes;
  Timing timing;
};

// What goes wrong with one document.
enum class JamAt {
  None,
  BeforeCodeline,  // stops at the feed sensors
  BeforeImages,    // stops after the code line
  AfterImages,     // late jam: stops after both images, before the pocket
  InPocket,        // stops at the pocket gate (0x400000 stays, no ready for the next)
};
constexpr win::DWORD kForever = 0xFFFFFFFFu;

struct DocumentFaults {
  JamAt jam = JamAt::None;          // 0x80 (+0x800 on ZE30, 440) until ejected and cleared
  bool doubleFeed = false;          // 0x40 when detection is on; images still delivered
  bool misfeed = false;             // 0x2; the document stays in the feeder
  bool tooLong = false;             // 0x4 after the code line; run out without images
  bool nullCodeline = false;        // event 3 arrives, RK2GetCodeline answers NULL
  bool nullFront = false;           // event 4 arrives, RK2GetFrontImage answers NULL
  bool nullRear = false;            // event 5 arrives, RK2GetRearImage answers NULL
  int nullError = 13;               // RK2GetLastError after a NULL answer
  bool smallImage = false;          // images of 150 x 100 pixels
  win::DWORD interlock = 0;         // held at the input (0x1000, as model 440 reports it) this long
};

// What the ink-jet printer holds and prints on the rear of each document
// it feeds while the loaded settings have "PRINTER Enable" on and the
// cartridge is in (never in cleaning mode). The head is a column of 16
// nozzles, 96 to the inch, its lowest 3/4 inch above the track; it prints
// before the document reaches the rear camera. A position is the distance
// of the first printed column behind the document's leading edge, in
// thousandths of an inch, as RK2PrintText and RK2PrintBitmap take it; the
// text comes out in the printer's own font, the full height of the head.
struct InkJetData {
  std::string text;
  int textPosition = 0;
  // The bitmap as the head prints it: a row per nozzle, the top one
  // first (rows past the 16th are not printed), `columns` dots long,
  // (columns + 7) / 8 bytes a row, a set bit a dot of ink. RK2PrintBitmap
  // takes it as a 1-bit packed bitmap's rows: bottom row first, each padded
  // to 4 bytes, a clear bit (black in the palette) a dot of ink.
  std::vector<std::uint8_t> dots;
  int columns = 0, rows = 0;
  int bitmapPosition = 0;
  bool Empty() const { return text.empty() && columns == 0; }
  bool operator==(const InkJetData&) const = default;
};

// Image request for a generator: the side, the depth (1, 4, 8, 24), the
// dpi, the device's model number and, for the rear, what the printer put
// on the document (empty when it printed nothing).
struct ImageRequest {
  bool rear;
  int bits;
  int dpi;
  int model;
  InkJetData print;
};
// Waveform request: the device's model number and the colour setting in
// force (the larger of "FRONT_IMG Color" and "REAR_IMG Color": 0 gray,
// 1 colour, 2 full colour), which sets the head's sampling rate.
struct WaveRequest {
  int model;
  int colourMode;
};

// One document of the deck.
struct Document {
  std::string codeline;                     // what the device decodes (event 3)
  // Raw samples (event 6) from the document's left end, as models other
  // than 440 hand them out (model 440 hands them out the other way
  // round); empty: generated.
  std::vector<std::uint16_t> waveform;
  // Packed DIBs used as they are (the camera's images exactly, the ink-jet
  // print left out); empty: generated.
  std::vector<std::uint8_t> front, rear;
  // Optional generators, used when the bytes above are empty. A plain
  // generated page (no generator) leaves the ink-jet print out too.
  std::function<std::vector<std::uint8_t>(const ImageRequest&)> render;
  std::function<std::vector<std::uint16_t>(const WaveRequest&)> renderWaveform;
  DocumentFaults faults;
  int widthMm = 152, heightMm = 70;         // size of a generated page
};

// A plain page with a known code line (an E13B line with the index in
// its account field), for scripted decks.
Document PlainDocument(int index);
// The demonstration's deck: synthetic cheques (valid routing numbers,
// E13B code lines, images and waveforms rendered for the device's model
// and settings).
std::vector<Document> DefaultDeck(unsigned seed, int count);

// A fresh device: every handle closed, events it scheduled cancelled,
// images freed, feeder emptied, logs and records cleared, failures
// forgotten. The device starts unconfigured with its built-in settings.
// Until the first Reset the device is the demonstration's: its model from
// QUOR_RK200_MODEL (200, 205, 215, 220, 230, 240, 440, 30) and a built-in
// deck of QUOR_RK200_DECK documents (25 unless set).
void Reset(const DeviceSetup& setup = {});
const DeviceSetup& Setup();

// The feeder.
void LoadDeck(std::vector<Document> deck);              // replaces the feeder's contents
void AddDocuments(std::vector<Document> docs);          // put behind what is there
std::size_t FeederCount();

// Connection faults, from now on.
void Unplug();                 // event 1, status calls fail with -5
void Replug();                 // power-on and ready again after the ready delay
// For the next ms milliseconds the status call fails with `error`
// (failing true) or answers success with both words zero.
void Silence(win::DWORD ms, bool failing, int error = -5);
void SetCartridge(bool present);
// From now on the identification buffer is these bytes as they stand
// (DeviceSetup::identityBytes); empty: the model's own texts.
void SetIdentityBytes(std::string bytes);
// Latches error-word bits as the device would on its own (0x1, 0x100).
void RaiseError(win::DWORD errorBits);

// The exported calls, for fault injection and the call log
// (RK2GetLastError itself is neither logged nor failed).
enum class Call {
  GetLastError, OpenConnection, CloseConnection, InitDeviceFromFile, GetStatus,
  GetIdentification, EnableScan, DisableScan, GetFrontImage, GetRearImage, GetCodeline,
  DownloadFirmware, EjectDocument, PrintBitmap, PrintText, SetEventFunctions,
  ClearPowerOnFlag, ConfigureDriver, ClearErrors, EnableEarlyScan, SetPocket, GetOptions,
  SetCleaningMode, SetMICRGain, SetMICRAGC, SetScanMode, FrankDocument,
};
const char* CallName(Call call);

// The nth use of `call` from now (1 = the next) fails with `error`.
void FailCall(Call call, int nth, int error = 31);
// Every use of `call` from now fails until ClearFailures.
void FailAlways(Call call, int error = 31);
void ClearFailures();

struct CallRecord {
  win::DWORD tick;
  Call call;
  win::DWORD handle;        // 0 for the calls without one
  bool handleOpen;          // the handle named an open connection
  bool ok;
  int error;                // RK2GetLastError after the call (0 on success)
  std::string args;         // the arguments, as text
};
// The most recent calls (a very long log keeps its latest part).
const std::vector<CallRecord>& CallLog();
int CountCalls(Call call);
void ClearCallLog();

// A delivered event.
struct EventRecord {
  win::DWORD tick;
  int event;
  std::uintptr_t value1, value2;
};
const std::vector<EventRecord>& EventLog();

// Settings loaded by RK2InitDeviceFromFile. Keys a file leaves out keep
// their value; before any load the device scans both sides at 256 gray
// levels and 200 dpi and reads E13B code lines, with double-feed detection
// on and printer, sorter and franker off.
struct LoadedConfig {
  std::string file, section;
  std::map<std::string, std::string> keys;   // every key of the section as read
  bool frontEnable = true, rearEnable = true;
  int frontBits = 8, rearBits = 8;           // from GrayLevels and Color
  int frontColor = 0, rearColor = 0;         // the "… Color" settings as read
  int frontDpi = 200, rearDpi = 200;
  bool micrEnable = true;
  int micrFont = 1;
  bool doubleFeed = true;
  int scanMode = 0;
  bool printer = false;
  bool sorter = false;
  int frankerMode = 0;
};
// Each load, in order (the device obeys the last one).
const std::vector<LoadedConfig>& ConfigLoads();
const LoadedConfig& ActiveConfig();

// Firmware names read by RK2ConfigureDriver: key -> file name.
const std::map<std::string, std::string>& DriverFirmware();

// What happened to each document that left the feeder.
struct FedDocument {
  int id;                    // position in the order documents were scripted
  std::string codeline;
  win::DWORD feedTick;
  bool cleaning;             // fed in cleaning mode
  bool frontDelivered, rearDelivered, codelineDelivered;
  bool doubleFeedReported;
  bool jammed, ejected;
  int pocket;                // -1 until it reached a pocket
  std::string printedText;   // ink-jet text printed on it
  int printedBitmapWidth;    // 0 when no bitmap
  std::vector<int> franks;   // franking values
};
const std::vector<FedDocument>& FedDocuments();

// MICR settings sent with RK2SetMICRGain / AGC / SetScanMode.
struct MicrSettings {
  int gain = -1, agc = -1, scanMode = -1;
  int gainCalls = 0, agcCalls = 0, scanModeCalls = 0;
};
const MicrSettings& Micr();
const std::vector<std::string>& FirmwareDownloads();
bool CleaningMode();

// The ink-jet text currently loaded, and its bitmap's width (0 = none).
std::string PrinterText();
int PrinterBitmapWidth();
// All the printer holds.
const InkJetData& Printer();

// Rule breaks seen so far, as texts ("call RK2GetStatus on closed handle
// 4097", "document 3 fed twice"); empty when the caller behaved.
std::vector<std::string> Violations();

}  // namespace zo2viv
