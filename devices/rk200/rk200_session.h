// RK200Session: the RK200 back end's state, written by the device events
// and read by the waits and the capture.
#pragma once

#include "platform/wintypes.h"

struct RK200Session {
  win::DWORD dwDeviceID = 0;     // from RK2OpenConnection; kept after the close
  bool bConnected = false;       // a connection is open
  int iInitStatus = 0;           // the device reported ready
  int iEnableScan = 0;           // this library has scanning enabled
  int iEnableOK = 1;
  int iDocumentStatus = 0;       // 1 code line, 2 front, 4 rear, 8 in the transport
  int iScannerStatus = 0;        // posted by the status-change event
  int iErrorStatus = 0;          // posted by a failed retrieval in an event
  int DFStatus = 0;              // -217 or -220 seen while scanning
  int iScanInProgress = 0;
  int iErrorOutStanding = 0;     // a deferred disable (model 220)
  int iCheckAvailable = 0;
  int iDocumentInTrack = 0;
  int iEarlyScansIssued = 0;
  int iEarlyScansUsed = 0;
  int iBatchCheckAvailable = 0;
  int iFastFeed = 0;
  char RK200CodeLine[256] = "";
  const win::BYTE* pDIBPtrFront = nullptr;   // owned by the device library
  const win::BYTE* pDIBPtrBack = nullptr;
  win::DWORD dwFeederTick = 1;   // input feeder beep: tick the input emptied
  win::DWORD dwPocketTick = 0;   // first tick of status bit 0x400000
};

RK200Session& funcRK200Session();
// True while a connection is open.
bool funcRK200Connected();
// The device library's last error as an ApiStatus (funcRK2ConvertYDStatus).
int funcRK200LastError();
// Back to the state at load (tests, and before a fresh connection).
void funcResetRK200Session();
// The early-scan counters and the batch-mode document mark back to 0.
void funcRK200ResetEarlyScans();
// The document's code line and image pointers let go of (the images are
// the device library's).
void funcRK200ForgetDocument();

// Document-status bits.
constexpr int kDocCodeline = 1;
constexpr int kDocFront = 2;
constexpr int kDocRear = 4;
constexpr int kDocInTransport = 8;
// Any sign of a document on its way from the device: its code line, an
// image, or the transport.
constexpr int kDocDelivered = kDocCodeline | kDocFront | kDocRear | kDocInTransport;
// What a document hands over.
constexpr int kDocParts = kDocCodeline | kDocFront | kDocRear;
