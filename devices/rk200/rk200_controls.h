// RK200 device controls besides scanning and printing: cleaning mode,
// eject, clearing a document, pockets, franking, firmware and the MICR
// settings that go to the device at once.
#pragma once

#include "core/export.h"

int funcRK200Eject(int mode);
int funcRK200ClearDocument();
int funcRK200DownloadFirmware(const char* file);

extern "C" {
QUORAPI int ZRNCleanMode(int on);
QUORAPI int ZRNSetPocket(int pocket);
QUORAPI int ZRNFrankDocument(int a, int b, int c);
}
