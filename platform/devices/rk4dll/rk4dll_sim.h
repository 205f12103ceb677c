// Controls of the simulated RK400-family scanners behind RK4DLL.DLL, for
// tests and the demonstration: the SCSI bus (which scanner answers at
// which adapter and target), the deck in the feeder, faults per document
// and per call, and what the device recorded (calls, loaded settings,
// scanned documents, printer state).
//
// The scanner the library talks to is the one at the address of the last
// successful RKInit (before any, the first one an inquiry found). It
// powers on asking for its configuration (status 0x10, off line) and is
// on line (0x400) once RKInit has loaded a configuration. Error bits stay
// latched until RKClearErrors; while any is latched a scan answers its
// code without feeding. Commands take time on the platform clock.
//
// Until a test calls Reset, the bus holds an RK400 at adapter 0, target 2
// with the built-in deck (QUOR_RK400_DECK documents, 25 unless set).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace rk4dll {

// The identities a SCSI inquiry can report. Rk300Es reports
// "RK300/350/400ES" (RKGetParam(0) answers 1 unless the entry says
// otherwise); Rk300EsZrn the same product under the "ZRN" vendor;
// Unknown matches no scanner the library knows.
enum class Model {
  Q1000, Q1500, Rk400Pvn, Rk400Mrv, Rk410, Rk300, Rk300Es, Rk300EsZrn, Ze30, Rk230, Rk440,
  Rk200Pvn, Rk205, Unknown,
};

// Time the device takes, in milliseconds.
struct Timing {
  win::DWORD command = 1;       // any SCSI command
  win::DWORD init = 40;         // RKInit, RKSetConfig
  win::DWORD openScan = 20;     // RKOpenScan, RKCloseScan
  win::DWORD pick = 60;         // feeder to the track; an empty feeder answers after this
  win::DWORD mmPerSecond = 800; // transport speed along the document's length
  win::DWORD pocket = 80;       // track to pocket
  win::DWORD eject = 150;       // RKEject with a document in the track
  win::DWORD firmware = 3000;   // RKUpdateFirmw
};

struct DeviceSetup {
  bool printHead = true;          // false: status 0x80, printing answers 62021
  bool configSticks = false;      // 0x10 stays set after RKInit
  bool offlineSticks = false;     // 0x400 never comes on
  bool statusFailsUnconfigured = false;  // RKGetStatus answers 62004 (words filled) while 0x10 is set
  bool bigEndianTiff = false;     // memory and file TIFFs in "MM" order
  int trailingTrackMm = 0;        // dark track imaged past the document's right end
  std::string serial;             // empty: the model's own
  int runTime = 1234;             // RKReadCounters: run time (minutes)
  int documents = 56789;          // RKReadCounters: documents
  std::string release = "2.13";
  int param0 = -1;                // RKGetParam(0); -1: 1 for Rk300Es/Rk300EsZrn, else 0
  Timing timing;
};

// What goes wrong with one document.
struct DocumentFaults {
  bool doubleFeed = false;     // 62001 and error 0x1 when detection is on; images delivered
  int misfeeds = 0;            // this many tries answer 62002 (error 0x2); it stays in the feeder
  bool jam = false;            // 62005, error 0x4; stays in the track until ejected
  bool stuck = false;          // with jam: RKEject answers -1 and it stays
  bool tooLong = false;        // 62028; runs out into the pocket without images
  bool micrError = false;      // 62003, error 0x8; images delivered, empty code line
  bool pocketTimeout = false;  // 62119, error 0x80; everything delivered
  int code = 0;                // non-zero: the scan answers this code and delivers nothing
};

// What the ink-jet printer put on the rear of a document, before the
// rear camera: it prints on every document it scans while the loaded
// settings have "DEVICES/Ink-Jet printer" on and the head is in. The head
// is a column of 24 nozzles (the 12-dot head of the variant whose
// RKGetParam(0) answers 1), 96 to the inch, its lowest 3/4 inch above the
// track. With "IJ
// PRINTER/Print BMP file" on it prints the logo the session took, at the
// loaded "IJ PRINTER/PrintPos", else the RKUpdPrtString text at its
// position; the RKStringIJ text at its own in either mode. A position is
// the distance of the first printed column behind the document's leading
// edge, in thousandths of an inch; texts come out in the printer's own
// font, the full height of the head.
struct InkJetData {
  int nozzles = 24;
  std::string text;
  int textPosition = 0;
  std::string fontText;
  int fontTextPosition = 0;
  // The logo as the head prints it: a row per nozzle, the top one first,
  // `columns` dots long, (columns + 7) / 8 bytes a row, a set bit a dot.
  // RKUpdPrtBitmap takes a 1-bit BMP file turned a quarter anticlockwise,
  // as the library's endorsement bitmaps for the family are: the file's
  // rows as stored are the columns from the first printed on, each row's
  // first pixel at the top nozzle, a set bit ink whatever the palette.
  std::vector<std::uint8_t> dots;
  int columns = 0, rows = 0;
  int bitmapPosition = 0;
  bool Empty() const { return text.empty() && fontText.empty() && columns == 0; }
};

// Image request for a generator: the side, the depth (1, 4 or 8), the
// dpi, the black-and-white threshold (gray level 0..255 below which a
// pixel is black) and, for the rear, what the printer put on the
// document (empty when it printed nothing; a plain generated page leaves
// it out).
struct ImageRequest {
  bool rear;
  int bits;
  int dpi;
  int threshold;
  InkJetData print;
};

// One document of the deck.
struct Document {
  std::string codeline;  // what the device's reader decodes, blanks included
  // Renders one side as the library's raw image record (8-byte header of
  // width, height, bits, dpi; rows top-first; 1-bit 1 = black, 8-bit 0 =
  // black). Empty: a plain generated page.
  std::function<std::vector<std::uint8_t>(const ImageRequest&)> render;
  DocumentFaults faults;
  int widthMm = 152, heightMm = 70;  // size of a generated page
};

// A plain page with a known code line (an E13B line with the index in
// its account field), for scripted decks.
Document PlainDocument(int index);
// The demonstration's deck: synthetic cheques.
std::vector<Document> DefaultDeck(unsigned seed, int count);

// An empty bus with one host adapter, an empty feeder, records cleared,
// failures forgotten, nothing selected.
void Reset();
// Puts a scanner at (adapter, target), replacing what was there; the bus
// grows to hold the adapter.
void Attach(int adapter, int target, Model model, const DeviceSetup& setup = {});
void Detach(int adapter, int target);
void SetAdapterCount(int count);
int AdapterCount();
// The inquiry texts of a model (vendor, product as reported).
std::string VendorOf(Model model);
std::string ProductOf(Model model);

// The scanner in use: its address, or false when none is selected.
bool Selected(int* adapter, int* target);
const DeviceSetup& Setup();   // of the scanner in use (defaults when none)

// The feeder.
void LoadDeck(std::vector<Document> deck);    // replaces the feeder's contents
void AddDocuments(std::vector<Document> docs);
std::size_t FeederCount();

// Device conditions, from now on.
void PowerCycle();                    // configuration wanted again, session closed, errors cleared
void GoOffline();                     // 0x400 clear until the next RKInit
void SetPrintHead(bool present);
void RaiseError(win::WORD errorBits); // latches error-word bits

// The exported calls, for fault injection and the call log.
enum class Call {
  ScsiTxCmd, ScsiRxCmd, WaitCmdComplete, ScsiIdGetInfo, Init, ScannerInfo, SetConfig, Calib,
  ReadConfig, UpdateFirmw, ReadCounters, ReadSN, OpenScan, CloseScan, ScanDoc, ScanDocToMem,
  GetStatus, ClearErrors, Eject, UpdPrtString, StringIJ, UpdPrtBitmap, GetRIDO, GetExtraRIDO,
  SetDestinationPocket, SetImageMemoryAcq, ReadFromMemory, ReadCodeline, ReadImageToFile,
  ReadImageToMem, DwlPrinterFont, ClearPrintArea, GetParam, INITHandshake, InquiryStatus,
  Tracer,
};
const char* CallName(Call call);   // the export's name

// The nth use of `call` from now (1 = the next) answers `result` and does
// nothing else (RKGetStatus still fills the two words).
void FailCall(Call call, int nth, int result = 62117);
// Every use of `call` from now answers `result` until ClearFailures.
void FailAlways(Call call, int result = 62117);
void ClearFailures();

struct CallRecord {
  win::DWORD tick;     // when the call began
  Call call;
  int result;
  std::string args;    // the arguments, as text
};
// The most recent calls (a very long log keeps its latest part).
const std::vector<CallRecord>& CallLog();
int CountCalls(Call call);
void ClearCallLog();

// Settings taken from a configuration file by RKInit or RKSetConfig.
struct LoadedConfig {
  std::string tmpFile, deviceFile;
  int target = 0, adapter = 0;
  std::map<std::string, std::string> keys;  // "SECTION/Key" -> value, every key as read
  int format = 2;              // IMAGE Format: 1, 2 BMP; others TIFF; 2 and 4 rotated
  bool front = true, rear = true;
  bool blackWhite = false;     // IMAGE B/W
  bool gray256 = true;         // IMAGE Gray 256 lev. (else 16 levels)
  int resolutionCode = 2;      // IMAGE Resolution (stored code)
  int dpi = 200;               // 0 -> 100, 4 -> 300, others 200
  int frontThreshold = 128, rearThreshold = 128;   // gray level
  bool micr = false;           // MICR Enable
  int micrFont = 1;
  bool doubleFeed = false;     // DEVICES Double feed det.
  bool printer = false;        // DEVICES Ink-Jet printer
  bool printBitmap = true;     // IJ PRINTER Print BMP file
  int printPosition = 0;       // IJ PRINTER PrintPos: where the logo is printed
  bool sorter = false;         // DEVICES Sorter
  std::string fontFile;        // IJ PRINTER Font filename, else Font12 filename
  int rido[12] = {0, 1, 50, 60, 8, 0, 1, 50, 60, 8, 0, 0};
};
const std::vector<LoadedConfig>& ConfigLoads();   // each load, in order
const LoadedConfig& ActiveConfig();

// The settings a scan session took when it was opened.
struct SessionSettings {
  int dpi = 200;
  bool micr = false;
  bool gray256 = true;
};
bool SessionOpen();
const SessionSettings& Session();
int OpenCount();
int CloseCount();

// What happened to each document that left the feeder.
struct FedDocument {
  int id;                      // position in the order documents were scripted
  std::string codeline;        // as handed out
  win::DWORD feedTick;
  int result;                  // the scan's answer
  bool frontDelivered, rearDelivered;
  int frontBits, rearBits, dpi;
  bool jammed, ejected;
  int pocket;                  // -1 until it reached a pocket
  std::string printedText;     // ink-jet text printed on it
  std::string fontText;        // text printed in the downloaded font
  int printedBitmapWidth;      // 0 when no bitmap
};
const std::vector<FedDocument>& FedDocuments();

// The printer.
std::string PrinterText();          // RKUpdPrtString's text (low bytes)
int PrinterTextPosition();
int PendingBitmapWidth();           // sent, taken into the head at the next RKOpenScan
int ActiveBitmapWidth();            // printed on documents
bool FontLoaded();
std::string FontText();
int ClearPrintAreaCount();
int DestinationPocket();
const std::vector<std::string>& FirmwareUpdates();

// Rule breaks seen so far, as texts ("RKScanDoc without an open scan
// session"); empty when the caller behaved.
std::vector<std::string> Violations();

}  // namespace rk4dll
