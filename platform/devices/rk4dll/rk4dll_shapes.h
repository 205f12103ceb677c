// The shapes of RK4DLL.DLL's exports, of the record they fill and of the
// two status words, apart from the exports themselves: what a program that
// binds the library by name needs to call each export through exactly its
// own type and to read what it answers.
#pragma once
#include <cstddef>

#include "platform/wintypes.h"

// The record of RKScsiIdGetInfo: adapter and target in, the inquiry texts
// out, each NUL-terminated in its 32-byte field (the vendor padded with
// blanks to 8 characters, the product to 16, as the device reports them).
struct RKScsiInquiry {
  win::BYTE adapter;
  win::BYTE target;
  char vendor[32];    // offset 2
  char product[32];   // offset 34
  char release[32];   // offset 66
};
static_assert(offsetof(RKScsiInquiry, vendor) == 2 && offsetof(RKScsiInquiry, product) == 34 &&
              offsetof(RKScsiInquiry, release) == 66 && sizeof(RKScsiInquiry) == 98);

// Status word (RKGetStatus, first word).
constexpr win::WORD kRK4StDocumentReady = 0x1;     // a document waits in the feeder
constexpr win::WORD kRK4StInTrack = 0x2;           // a document stands in the track
constexpr win::WORD kRK4StSessionOpen = 0x4;       // RKOpenScan session open
constexpr win::WORD kRK4StConfigRequest = 0x10;    // configuration wanted (power-on until RKInit)
constexpr win::WORD kRK4StNoPrintHead = 0x80;      // no ink-jet head fitted
constexpr win::WORD kRK4StOnline = 0x400;          // configured and on line

// Error word (RKGetStatus, second word). Bits stay latched until
// RKClearErrors; 0x4 also stands while a document is left in the track.
constexpr win::WORD kRK4ErDoubleFeed = 0x1;
constexpr win::WORD kRK4ErFeeding = 0x2;
constexpr win::WORD kRK4ErInTrack = 0x4;
constexpr win::WORD kRK4ErMicr = 0x8;
constexpr win::WORD kRK4ErDevice = 0x40;
constexpr win::WORD kRK4ErPocketTimeout = 0x80;

// The shapes the library binds by name.
using RKScsiTxCmdFn = int (*)(const win::BYTE*, const void*, win::DWORD);
using RKScsiRxCmdFn = int (*)(const win::BYTE*, void*, win::DWORD);
using RKWaitCmdCompleteFn = int (*)();
using RKScsiIdGetInfoFn = int (*)(RKScsiInquiry*);
using RKInitFn = int (*)(const char*, const char*, win::WORD, win::WORD);
using RKScannerInfoFn = int (*)();
using RKSetConfigFn = int (*)(win::WORD);
using RKCalibFn = int (*)(win::WORD, win::WORD);
using RKReadConfigFn = int (*)(char*, int);
using RKUpdateFirmwFn = int (*)(const char*);
using RKReadCountersFn = int (*)(int*, int*);
using RKReadSNFn = int (*)(char*);
using RKOpenScanFn = int (*)();
using RKCloseScanFn = int (*)();
using RKScanDocFn = int (*)(const char*, const char*, char*, int, int);
using RKScanDocToMemFn = int (*)(void*, void*, win::DWORD, char*, int, int);
using RKGetStatusFn = int (*)(win::WORD*, win::WORD*);
using RKClearErrorsFn = int (*)();
using RKEjectFn = int (*)(win::WORD, win::WORD);
using RKUpdPrtStringFn = int (*)(win::WORD, const win::WORD*);
using RKStringIJFn = int (*)(win::WORD, const char*, win::WORD, win::BYTE);
using RKUpdPrtBitmapFn = int (*)(win::WORD, const win::BYTE*);
using RKGetRIDOFn = int (*)(int*, int*, int*, int*, int*, int*, int*, int*, int*, int*);
using RKGetExtraRIDOFn = int (*)(int*, int*, int*, int*, int*, int*, int*, int*, int*, int*,
                                 int*, int*);
using RKSetDestinationPocketFn = int (*)(int);
using RKSetImageMemoryAcqFn = int (*)(int);
using RKReadFromMemoryFn = int (*)(int);
using RKReadCodelineFn = int (*)(char*, int, int);
using RKReadImageToFileFn = int (*)(const char*, int, int);
using RKReadImageToMemFn = int (*)(void*, win::DWORD, int, win::DWORD*);
using RKDwlPrinterFontFn = int (*)(const win::BYTE*);
using RKClearPrintAreaFn = int (*)(int, int);
using RKGetParamFn = int (*)(int);
using RKINITHandshakeFn = int (*)(int, int);
using RKInquiryStatusFn = int (*)(void*, win::DWORD, win::BYTE, win::BYTE);
using RKTracerFn = int (*)(const char*, win::BYTE);
