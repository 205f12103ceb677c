// RK200-family identification: the model, speed grade and serial number
// from the device's identification texts.
#pragma once

// The loose text test of the identification texts (core/scanner_texts.h),
// under the name the RK200 identification uses.
int funcRK200TextContains(const char* text, const char* pattern);

// The model from the RK200 identification texts: the model, or -5 (both
// outputs -5) when none matches, or a converted device error.
int RK200GetScannerType(int* model, int* family);
// Model, speed and serial number (into kSerialBuffer bytes) and the two
// counters: IdentifiedScannerType (200 or -5) or a converted device error.
// Sets ScannerModel and parameter 167.
int RK200GetScannerSerialNumber(char* serial, int* counterA, int* counterB);
// Adapter and target of the parameters, vendor, product and release
// texts (kScannerTextBuffer bytes each): 200 or a converted device error.
int RK200GetScannerInfo(unsigned char* adapter, unsigned char* target, char* vendor, char* product,
                        char* release, int showBox);
