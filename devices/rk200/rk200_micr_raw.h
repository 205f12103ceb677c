// The raw code-line event: the library's own decoders read the waveform.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "micr/verify.h"   // MICRAutoFontE13B: 1 on every event with the automatic font, 0 when the
                           // second decoder's CMC7-first line replaced the own line

// Event 6: (document number, address of a MICRWaveform); one of the
// exported device callbacks (rk200_backend.h).
extern "C" QUORAPI void cbMICRRaw(std::uintptr_t, std::uintptr_t waveform);
// The second decoder's line of the last event ("Internal MRV").
const char* funcInternalMRVLine();

// The merge of the own line with the second decoder's line, character by
// character: repaired counts the second decoder's characters taken in
// place of own ones, left the disagreements no rule settles. merged holds
// at least as much as own.
void funcMergeMICRReads(const char* own, const char* second, char* merged, int* repaired, int* left);
// The merged line replaces own (256 bytes) when fewer than 3 characters
// were repaired and none was left; answers whether it did.
bool funcTakeMergedReads(char* own, const char* second);

// Hands the own decoder's model detection the connected device's product
// text and serial number; called at every connection.
void funcRK200InstallMICRReaders();
