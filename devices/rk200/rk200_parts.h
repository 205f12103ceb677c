// A document's parts (code line, front, rear) as document-status bits:
// those a job asks for, those the device hands over, and the wait for
// them that the capture and the clear-document run share.
#pragma once

#include "platform/wintypes.h"

// The document-status bits a scan call's job (ScanJob) asks for, those
// the job of the settings asks for ("MICR Enable", "Front only", "Front +
// Rear"), and those the device hands over for each document: the bits of
// the configuration it has loaded, the job's while none is known.
int funcRK200RequestFormat(int scanJob);
int funcRK200JobFormat();
int funcRK200DeviceFormat(int job);

// What the deadline adds to "Image Wait" from the wait's start: 2000 ms on
// the ZE30, or when the last full status check saw a document available;
// and in batch scanning on the models that scan in batches, 500 ms more.
win::DWORD funcRK200AvailableWait();
win::DWORD funcRK200BatchWait();
// Whether the wait goes on: some of the expected document-status bits are
// missing, the deadline (begin + extra + "Image Wait", read again on every
// round) has not passed, and no error is posted.
bool funcRK200AwaitingParts(int expected, win::DWORD begin, win::DWORD extra);
