// RK400-family identification: the family from a SCSI inquiry, the serial
// number, and the scanner information of the RK400 device library.
#pragma once
#include "core/scanner_models.h"
#include "platform/devices/rk4dll/rk4dll_shapes.h"

// The RK400 family: 400, 300 and 314.
inline bool funcIsRK400Type(int type) { return type == kTypeRK400 || type == kTypeRK300 || type == kTypeRK314; }

// ScsiInquiryRecord, the record RKScsiIdGetInfo fills: the ids first, then
// three 32-byte texts (vendor at byte 2, product at 34, release at 66), as
// the device library declares it.
using ScsiInquiryRecord = RKScsiInquiry;

// The family of an inquiry record, or -125; sets IdentifiedScannerType
// when the texts name a known scanner.
int funcGetScannerType(const ScsiInquiryRecord* record);
// The scanner type at an SCSI address: the family, -100 when the inquiry
// fails, -125 when no known scanner answers.
int funcGetSCSIInfo(int adapter, int target);
// Stores adapter (parameter 103) and target (102), low byte each: 0, or
// -552 when either store fails. The ini path is not used.
int funcQUORSetAdapterTarget(const char* iniPath, int adapter, int target);
// Initialisation's search on SCSI: the RK400 device library and the ASPI
// manager loaded (from dllDir), the configured address asked, and when
// nothing known answers there every target 0 to 7 of the adapters 0 to
// adapters - 1 until an RK400-family scanner answers (a Q1000 or Q1500
// found keeps its address while the search goes on). The address is
// stored, asked once more, and its answer returned: the ScannerType
// found, or -125 when the libraries cannot be loaded or nothing answers.
int funcRK400FindScanner(const char* iniPath, const char* dllDir, int adapters, int* adapter, int* target);
// RKReadSN into serial (kSerialBuffer bytes): 0, or -605 when it fails.
int funcGetScannerSerialNumber(char* serial);
// The address of parameters 103 and 102 asked again: the family, -100
// when the inquiry fails, -125 when no scanner or no known one answers;
// vendor (8), product (16) and release (6 characters) of the inquiry.
int funcRK400GetScannerInfo(unsigned char* adapter, unsigned char* target, char* vendor, char* product,
                            char* release, int showBox);
