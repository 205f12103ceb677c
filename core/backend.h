// ScannerBackEnd: the table of operations through which the entry points
// and the parameter store reach the device family that is connected. Each
// back end (devices/rk200, devices/rk400) defines one for every kind of
// scanner it drives; initialisation selects the one it connected, and the
// selection stays until the next initialisation (exit keeps it, as it
// keeps ScannerType). Before any selection the table of no scanner
// answers. Callers ask the table what the scanner can do, never the
// scanner's type.
//
// An operation left nullptr means the back end has nothing to do for it;
// the caller then answers as the comment beside it says.
#pragma once
#include <cstddef>

struct RawImage;

// ScanJob: the parts of a document a scan call asks for.
enum ScanJob : int {
  kScanFront = 1,
  kScanRear = 2,
  kScanCodeLine = 4,
  kScanAll = kScanFront | kScanRear | kScanCodeLine,
};

// A memory call's buffer for one side, with its room in bytes. Room 0 is
// not known: the public memory calls' callers vouch for their buffers. A
// side whose image needs more than the room asks grow, which may move the
// buffer (image and capacity then change) and answers false when it
// cannot; without grow, or when it fails, the side is not delivered and
// the capture answers -106.
struct ScanImageBuffer {
  RawImage* image = nullptr;
  std::size_t capacity = 0;
  bool (*grow)(ScanImageBuffer& buffer, std::size_t bytes) = nullptr;
};

// Whether the buffer (which may be NULL, or hold no image) has room for
// bytes, growing it when it has not and can.
bool funcScanBufferRoom(ScanImageBuffer* buffer, std::size_t bytes);

// One scan call as the back end receives it: the job, the outputs asked
// for (file names for the file calls, RawImage buffers for the memory
// calls; either may be NULL) and the output format.
struct ScanRequest {
  bool gray = false;     // a gray call (RIVUZadaGray, RIVUZadaMemoryGray)
  bool memory = false;   // a memory call
  int job = 0;           // ScanJob
  int format = 1;        // 1 black and white, 3 BMP, 4 JPEG
  const char* frontFile = nullptr;
  const char* rearFile = nullptr;
  ScanImageBuffer* front = nullptr;
  ScanImageBuffer* rear = nullptr;
};

// What the capture hands back: the sizes, the code line and its length.
struct ScanOutcome {
  int frontSize = 0;
  int rearSize = 0;
  int length = 0;
  char codeLine[256] = "";
};

// What a scanner is, as the rules above the families ask it (the
// parameter calls' per-model rules, the best-image scan's buffers). A
// family with models (ScannerModel) answers for each of them; the others
// answer none, as model 200, ScannerModel at load, has none.
enum ScannerTrait : int {
  kTraitRawWaveform,            // the device delivers the raw waveform: "MICR Method" may be "YD"
  kTraitDoubleFeedReview,       // "Double feed det." 2: a double feed kept for review
  kTraitNoDoubleFeedDetection,  // no double-feed detection, and no batch scanning either
  kTraitSecondColourSetting,    // the colour settings (119, 126) take 2
  kTraitOnly256Grays,           // "Gray 256 lev." stays on
  kTraitBatchScanning,          // "SCANBATCH Enable"
  kTraitSorter,                 // a sorter ("Sorter" may be on)
  kTraitLargeImages,            // the larger images (the best-image scan's buffers)
};

struct ScannerBackEnd {
  const char* name;

  // The device itself forms the image a call asks for (gray or black and
  // white, into memory or into a file), so the scan set-up brings those
  // settings to the call. Otherwise the device always scans as set up
  // for black and white files and the capture forms the outputs.
  bool deviceFormsImage;
  // The output formats the file calls' capture writes, bit n for format n
  // (1 black and white; 3 BMP, 4 JPEG and, on some families, the codec's
  // further formats): the plain calls' and the gray calls'. A file call
  // with another format is refused before the document is fed.
  unsigned fileFormats;
  unsigned grayFileFormats;
  // The room of a caller's own RawImage record, as the public header
  // tells the caller to give it: the largest image the family delivers,
  // and the largest one of a side scanned in colour.
  std::size_t memoryImageBytes;
  std::size_t colourMemoryImageBytes;
  // The device decodes the code line itself: initialisation sets "MICR
  // Method" to "MRV" once the scanner is found.
  bool deviceReadsCodeLine;

  // --- The parameter store ---
  // The family keeps its device configuration as one whole, regenerated
  // into its file and reloaded when a row with the RK200 flag, or a text,
  // changed, once the configuration has been loaded and while that is not
  // held (below); otherwise 0. nullptr: the family reads the keyed
  // configuration file (below), written key by key.
  int (*regenerateConfiguration)();
  // Several settings change at once: held, the configuration is not
  // regenerated change by change; released, it is again. The ini reader
  // holds it while it reads (the family's loading of its configuration
  // releases it), the scan set-up while it brings the job's settings.
  // nullptr: nothing to hold.
  void (*holdRegeneration)(bool held);
  // "SCAN Mode", "MICR Gain" or "MICR AGC" changed: send it to the device
  // at once and note it in the family's file. nullptr: the device takes
  // them with the rest of its configuration.
  int (*applySettingNow)(int id, int value);
  // The keyed configuration file, one key per parameter row: a changed
  // row's text goes under its section and key (a row without them leaves
  // nothing there). Answers whether the device reads the setting; the
  // store then marks the configuration for loading before the next scan.
  // The store writes into it while the family regenerates nothing, and
  // texts while the library starts. nullptr: no such file.
  bool (*writeConfigurationKey)(const char* section, const char* key, const char* text);
  // The keyed configuration file changed and ConfigReloadPending is set:
  // a device that takes documents by itself stops taking them with the
  // settings it has until the scan loads the file. nullptr: the device
  // scans only when a call asks it to.
  void (*configurationPending)();
  // A device-library result code as an ApiStatus (funcConvertStatus).
  // nullptr: no code is known (-211).
  int (*convertStatus)(int deviceCode);
  // Whether a scanner of the model (ScannerModel) has the trait. nullptr:
  // none, whatever the model.
  bool (*modelHas)(int model, ScannerTrait trait);

  // --- The parameter calls ---
  // Parameter 178 above 0: switch scanning off. nullptr: 1.
  int (*disableScanning)();
  // Parameter 169: the document status. nullptr: the family has none
  // (-605).
  int (*documentStatus)();
  // "MICR Method" changed with the font: the back end takes the code line
  // the new way from now on (a connection registers the event of its
  // method). nullptr: nothing depends on the method.
  void (*micrMethodChanged)();

  // --- Initialisation and exit ---
  // The ini reader's last step: write the device configuration file from
  // the parameters (reading the family's own ini section first, from
  // iniPath) and load it. 0 or a negative ApiStatus. nullptr: nothing.
  int (*loadConfiguration)(const char* iniPath);
  // The scanner's serial number (256 bytes) and two counters: the
  // identification's result (negative when no serial could be read, but
  // -5 for an RK200-family scanner of no known model, whose serial
  // stands).
  int (*readIdentity)(char* serial, int* counterA, int* counterB);
  // Exit: close the connection (its result is not used). nullptr: none.
  void (*disconnect)();
  // Exit, next: end a scan session kept open between documents. 0, or
  // an error QUORExit returns at once. nullptr: 0.
  int (*endSession)();
  // Exit, last: unload the device libraries loaded at run time. Their
  // result (1). nullptr: 1.
  int (*unloadLibraries)();

  // --- Status and documents ---
  // QuorStatus: 1 a document is ready, 0 none, a negative status.
  int (*status)();
  // The scan set-up's family steps: before the job's settings (a negative
  // result ends the set-up; *changed notes a parameter change), and after
  // them, taking the set-up's result so far and answering the final one.
  // nullptr: nothing to do.
  int (*prepareScan)(int blackAndWhite, int grayLevels, bool* changed);
  int (*finishScanSetup)(bool changed, int result, int format, int memory, int blackAndWhite, int grayLevels);
  // One document: 0 or more, or a negative ApiStatus. nullptr: no scanner.
  int (*scan)(const ScanRequest& request, ScanOutcome& outcome);
  int (*eject)(int pocket, int mode);
  int (*clearDocument)();
  int (*setPocket)(int pocket);
  int (*downloadFirmware)(const char* file);
  int (*runInfo)(int* runTime, int* documents);
  // QUORGetScannerInfo: the family, or a negative status; the texts take
  // up to 31 characters each.
  int (*scannerInfo)(unsigned char* adapter, unsigned char* target, char* vendor, char* product, char* release,
                     int showBox);
  // QUORGetScannerSerialNumber, after the outputs were cleared.
  int (*serialNumber)(char* serial, int* counterA, int* counterB);

  // --- The ink-jet printer and the sorter ---
  // funcRK400SetPrint after its mode switch (PrintKind).
  int (*setPrint)(int kind, int position, const char* text, bool modeChanged);
  int (*clearPrint)(int a, int b);
  int (*setLoadFont)(const char* file);
  int (*setSorter)(int algorithm, const char* string1, const char* string2);
};

// The print data of funcRK400SetPrint.
enum PrintKind : int {
  kPrintText = 34,       // the print string
  kPrintLogo = 35,       // the logo bitmap file
  kPrintFontText = 60,   // a text in the downloaded printer font
};

// Selects the back end the entry points reach; nullptr selects no scanner.
void funcSelectBackEnd(const ScannerBackEnd* backEnd);
// The selected back end (the table of no scanner before any selection).
const ScannerBackEnd& funcBackEnd();
// Whether a back end other than no scanner is selected.
bool funcBackEndSelected();
// The table of no scanner, for a table that answers as it does but for a
// slot of its own.
const ScannerBackEnd& funcNoScannerBackEnd();

// Whether the connected scanner (ScannerModel, as the selected table
// answers for it), or a scanner of the given model, has the trait.
bool funcScannerHas(ScannerTrait trait);
bool funcModelHas(int model, ScannerTrait trait);
