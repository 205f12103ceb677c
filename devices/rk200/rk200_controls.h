// RK200 device controls besides scanning and printing: cleaning mode,
// eject, clearing a document, pockets, franking, firmware and the MICR
// settings that go to the device at once.
#pragma once

#include "core/export.h"

int funcRK200Eject(int mode);
int funcRK200ClearDocument();
int funcRK200DownloadFirmware(const char* file);
// A MICR setting sent to the device at once ("MICR Gain", "MICR AGC",
// "SCAN Mode"; any other id does nothing) and noted under "RK200 CONFIG"
// in the configuration file (file, when shorter than 256 characters,
// becomes the one it keeps): 1.
int funcRK200SetMICRParam(const char* file, int id, int value);

int funcZRNCleanMode(int on);
int funcZRNSetPocket(int pocket);
int funcZRNFrankDocument(int a, int b, int c);
