// RK4DLL.DLL: the RK400-family device library (SCSI scanners).
//
// Loaded at run time and bound by name. Every call answers a 32-bit
// result: 0 for success, else a device code from 62000 up (the kRK4
// codes below), except:
//   - RKUpdateFirmw answers non-zero for success and 0 for failure;
//   - RKEject answers a negative value when the mechanism fails, and a
//     device code for the other refusals;
//   - RKScsiIdGetInfo and RKInquiryStatus answer a negative value for an
//     address where no scanner answers;
//   - RKGetParam answers the value asked for.
//
// Narrow arguments are 16-bit (win::WORD) or 8-bit (win::BYTE); the
// others are 32-bit values or pointers. The device takes time for its
// commands on the platform clock (each SCSI command at least 1 ms, a scan
// the transport time of the document), so callers polling the status on
// the virtual clock make progress.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/devices/rk4dll/rk4dll_shapes.h"
#include "platform/wintypes.h"


// Device codes.
constexpr int kRK4FeederEmpty = 62000;
constexpr int kRK4DoubleFeed = 62001;
constexpr int kRK4Feeding = 62002;
constexpr int kRK4MicrRead = 62003;
constexpr int kRK4NeedsInit = 62004;       // not configured, or no scan session
constexpr int kRK4InTrack = 62005;
constexpr int kRK4NoScanner = 62020;       // no scanner at the address
constexpr int kRK4NoPrintHead = 62021;
constexpr int kRK4NoMemory = 62023;        // the caller's buffer cannot hold the image
constexpr int kRK4DeviceFault = 62024;     // error bit 0x40
constexpr int kRK4FileError = 62025;       // a file cannot be opened or written
constexpr int kRK4ConfigError = 62026;     // nothing loaded to apply
constexpr int kRK4BadParameter = 62027;
constexpr int kRK4TooLong = 62028;
constexpr int kRK4NoFont = 62029;          // no printer font downloaded
constexpr int kRK4BadFormat = 62030;       // bitmap or font bytes not understood
constexpr int kRK4NoData = 62031;          // nothing to hand over or to eject
constexpr int kRK4ScsiFailure = 62117;
constexpr int kRK4PocketTimeout = 62119;

// Negative answers.
constexpr int kRK4NoDevice = -1;           // RKScsiIdGetInfo: nothing at that target
constexpr int kRK4NoAdapter = -2;          // RKScsiIdGetInfo: no such host adapter
constexpr int kRK4EjectFailed = -1;        // RKEject: the document did not move

// The image buffer the library hands to RKScanDocToMem.
constexpr win::DWORD kRK4ScanBufferSize = 4320000;
// The code-line buffer size it passes.
constexpr int kRK4CodeLineSize = 70;

extern "C" {

// Raw SCSI commands: a 6/10/12-byte command block, data out or in.
int scsi_tx_cmd(const win::BYTE* cdb, const void* data, win::DWORD length);
int scsi_rx_cmd(const win::BYTE* cdb, void* data, win::DWORD length);
int wait_cmd_complete();
int RKScsiIdGetInfo(RKScsiInquiry* record);
// Loads the configuration pair and puts the scanner at (adapter, target)
// on line.
int RKInit(const char* tmpFile, const char* deviceFile, win::WORD target, win::WORD adapter);
int RKScannerInfo();
// 1: reread and apply the configuration loaded by the last RKInit.
int RKSetConfig(win::WORD mode);
int RKCalib(win::WORD kind, win::WORD side);
// The temporary configuration file loaded last, NUL-terminated.
int RKReadConfig(char* buffer, int size);
int RKUpdateFirmw(const char* file);
int RKReadCounters(int* runTime, int* documents);
// At most 31 characters and a NUL.
int RKReadSN(char* buffer);
int RKOpenScan();
int RKCloseScan();
int RKScanDoc(const char* frontFile, const char* rearFile, char* codeLine, int codeLineSize,
              int flags);
int RKScanDocToMem(void* front, void* rear, win::DWORD bufferSize, char* codeLine,
                   int codeLineSize, int flags);
int RKGetStatus(win::WORD* status, win::WORD* error);
int RKClearErrors();
// mode 1 ejects into the pocket, 0 back out of the track.
int RKEject(win::WORD pocket, win::WORD mode);
// Text of 16-bit characters ended by 0; at most 255 characters are kept.
int RKUpdPrtString(win::WORD position, const win::WORD* text);
int RKStringIJ(win::WORD position, const char* text, win::WORD length, win::BYTE flag);
// The bytes of a 1-bit BMP file (at most 64000).
int RKUpdPrtBitmap(win::WORD reserved, const win::BYTE* bitmapFile);
// Ten outputs: the front and rear two-colour light settings (RIDO enable,
// out format, intensity share, clip threshold, B/W threshold).
int RKGetRIDO(int* frontEnable, int* frontFormat, int* frontShare, int* frontClip,
              int* frontThreshold, int* rearEnable, int* rearFormat, int* rearShare,
              int* rearClip, int* rearThreshold);
// The same ten, then the front and rear drop-out colour.
int RKGetExtraRIDO(int* frontEnable, int* frontFormat, int* frontShare, int* frontClip,
                   int* frontThreshold, int* rearEnable, int* rearFormat, int* rearShare,
                   int* rearClip, int* rearThreshold, int* frontColour, int* rearColour);
int RKSetDestinationPocket(int pocket);
int RKSetImageMemoryAcq(int on);
int RKReadFromMemory(int document);
// The last document's code line, front (side 0) or rear (side 1) image.
int RKReadCodeline(char* codeLine, int size, int flags);
int RKReadImageToFile(const char* file, int side, int flags);
int RKReadImageToMem(void* buffer, win::DWORD size, int side, win::DWORD* written);
int RKDwlPrinterFont(const win::BYTE* fontFile);
int RKClearPrintArea(int what, int position);
int RKGetParam(int index);
int RKINITHandshake(int mode, int timeout);
int RKInquiryStatus(void* buffer, win::DWORD size, win::BYTE adapter, win::BYTE target);
int RKTracer(const char* file, win::BYTE on);

}  // extern "C"

// The 36 exports in the order the library binds them.
inline constexpr const char* kRK4ExportNames[36] = {
    "scsi_tx_cmd",    "scsi_rx_cmd",        "wait_cmd_complete",      "RKScsiIdGetInfo",
    "RKInit",         "RKScannerInfo",      "RKSetConfig",            "RKCalib",
    "RKReadConfig",   "RKUpdateFirmw",      "RKReadCounters",         "RKReadSN",
    "RKOpenScan",     "RKCloseScan",        "RKScanDoc",              "RKScanDocToMem",
    "RKGetStatus",    "RKClearErrors",      "RKEject",                "RKUpdPrtString",
    "RKStringIJ",     "RKUpdPrtBitmap",     "RKGetRIDO",              "RKGetExtraRIDO",
    "RKSetDestinationPocket", "RKSetImageMemoryAcq", "RKReadFromMemory", "RKReadCodeline",
    "RKReadImageToFile", "RKReadImageToMem", "RKDwlPrinterFont",      "RKClearPrintArea",
    "RKGetParam",     "RKINITHandshake",    "RKInquiryStatus",        "RKTracer",
};
