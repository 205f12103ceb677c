// The RK400-family back end: its table of operations (core/backend.h),
// which initialisation selects once the RK400 device library found a
// scanner on SCSI.
#pragma once
#include "core/backend.h"

// The tables of the scanners the RK400 device library drives: the RK400
// family (400, 300, 314); a ZE30 or an RK200-family scanner answering on
// SCSI; the Q1000 and Q1500.
extern const ScannerBackEnd kRK400BackEnd;
extern const ScannerBackEnd kSCSIScannerBackEnd;
extern const ScannerBackEnd kQ1000BackEnd;
// The table for the ScannerType a SCSI inquiry found.
const ScannerBackEnd* funcRK400BackEndFor(int scannerType);

// The back end's own state back to its state at load: the scan session
// and the ink-jet print data (the device library stays bound:
// funcUnLoadRK4DLL first).
void funcResetRK400BackEnd();

// The RK400 image-format code of an output: rotate + 3 for black and
// white, rotate + 1 with 256 gray levels, otherwise rotate + 1 for a BMP
// file and rotate + 3 for the rest.
short funcImageFormatCode(int format, int memory, int blackAndWhite, int grayLevels, int rotate);
