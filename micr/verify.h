// Code-line combination and verification: the magnetic code line checked
// against the optical read of the same document and combined with it,
// under the generic rules or, while the library decodes the waveform
// itself ("MICR Method" YD), under the YD rules.
#pragma once
#include <cstdint>

#include "micr/micr_format.h"
#include "micr/yd_decoder.h"

// MICRVerifyFlags bits.
constexpr int kVerifyNotVerified = 0x1;
constexpr int kVerifyTransitTaken = 0x2;
constexpr int kVerifyRejectFilled = 0x4;
constexpr int kVerifyPairCorrected = 0x8;
constexpr int kVerifyEvent = 0x10;
constexpr int kVerifyOpticalShort = 0x20;
constexpr int kVerifyIdentical = 0x100;

// With the automatic font (parameter 2 at 2): 1 when the magnetic reader
// kept its own E13B decode of the last document, 0 when the CMC7-first
// read replaced it (the document is then taken as CMC7).
extern int MICRAutoFontE13B;

// Optical characters the E13B image reader keeps a position for.
constexpr int kOpticalPositions = 128;

// The settings the combination rules follow, read by their caller:
// "MICR Method" (parameter 159; a text beginning with "YD" selects the YD
// rules for a limit of 0 or more; NULL as none) and "MICR: Format" (107),
// the format of the line the YD rules hand out; "MICR HongKong Rules"
// (142, on at 1); "MICR Low Confidence" (157); "Skip MICR Drop Out Test"
// (187, the YD rules); and "OCR MICR Verify Log" (117), whose bit value 2
// writes the rules' debug log lines.
struct MICRVerifySettings {
  MICRFormatSettings format;
  int hongKong = 0;
  int lowConfidence = 0;
  int skipDropOut = 0;
  int verifyLog = 0;
};

// Combines the magnetic line with the optical line and its confidence
// digits ('0'..'4') into out. 1 for a missing text or a confidence string
// of another length (out untouched), else 0 (the YD rules: their result);
// the outcome is in MICRVerifyFlags. With "MICR Method" YD and limit >= 0
// the magnetic buffer is overwritten with the line rebuilt from the own
// reads and out must hold 256 bytes; otherwise out holds the magnetic
// line plus two characters.
int funcCombineMICR(char* magnetic, const char* ocrText, const char* ocrConf, char* out, int limit,
                    const MICRVerifySettings& settings);
// The YD rules; reached through funcCombineMICR.
int funcCombineMICRYD(char* magnetic, const char* ocrText, const char* ocrConf, char* out, int limit,
                      const MICRVerifySettings& settings);
// 0 first pass taken, 1 second, 2 merged; out is cleared over 80 bytes
// and must hold 80. settings.verifyLog alone is followed.
int funcChooseMICRPass(const char* first, const char* second, char* out, const MICRVerifySettings& settings);

// 0 not verified, 1 verification event, 2 corrected or combined, 3 identical.
int funcGetMICRVerifyStatus();
// Counters 1 to 6 of MICRVerifyCounters and then MICRVerifyFlags; answers
// 0. The optical reads and failures among them (counters 1 and 2) are the
// E13B image reader's OCRReadCounters, so this is also that reader's
// counter getter, funcGetOCRVerifyCounters.
int funcGetMICRVerifyCounters(int* reads, int* readFailures, int* corrected, int* pairs,
                              int* fills, int* notVerified, int* flags);
// The optical row band of the E13B image reader (its OCRBand), the band
// setter funcOCRSetBand of that reader; answers 0.
int funcSetOCRMICRRows(int firstRow, int endRow);
void funcGetOCRMICRRows(int* firstRow, int* endRow);

// For the E13B image reader: one optical read attempted, and whether it
// failed (counters 1 and 2).
void funcCountOCRMICRRead(bool failed);
// One optical read failed after it was counted (counter 2 alone).
void funcCountOCRMICRReadFailure();
// The reader's character positions of its last optical line
// (OCRCharPositions: pixel columns at 200 dpi, kOpticalPositions
// entries), read by the YD rules.
int32_t* funcOCRMICRPositions();

// The reads of the last document, filled by the capture after each scan
// and read (and changed in place) by the YD rules.
MICRDecodeResult& funcMICRDecodeResult();

int funcMICRVerifyFlags();
// The difference count of the last combination (YD rules only).
int funcMICRDifferenceCount();
// Flags, counters, difference count, row band and positions back to their
// state at load (tests).
void funcResetMICRVerify();
