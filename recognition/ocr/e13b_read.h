// The optical E13B reader's entry points: a black-and-white page read into
// a code line and its confidences, from a TIFF file or "MD:" memory TIFF,
// from a 1-bit RawImage, or from a RawImage of a document fed upside down.
//
// The text holds '0'..'9', ':', ';', '<', '=', ' ' (a blank between
// fields) and '@' (a reject), at most 128 characters; the confidences one
// digit '0'..'4' per character ('0' for a reject inserted for a wide gap).
// Both buffers must hold at least 129 bytes. Beside them the reader keeps
// the character positions (funcOCRMICRPositions, micr/verify.h): the right
// edge of each character's box in working-image columns at 200 dpi.
//
// Each entry point counts an optical read, and a failure when it answers
// anything but 0 (funcGetMICRVerifyCounters, counters 1 and 2). When the
// load fails, the text and confidences are left as they were; when the
// read fails after loading they are empty.
#pragma once

#include "imaging/raw_image.h"
#include "recognition/ocr/e13b_image.h"  // the loads' results

// Results beyond the loads' (kOCRLoadOpenFailed .. kOCRLoadDecodeFailed).
enum : int {
  kOCRRead = 0,
  kOCRTooFewCharacters = 6,  // fewer than five characters of confidence 2 or more
};

// Page `page` (1 = first) of a bilevel TIFF file, or the Group 4 TIFF a
// "MD:" name points at, decoded turned by `rotation` quarter turns (0..3):
// 0 read; 1 open or memory parse failure; 2 page header; 3 resolution not
// 200, 240 or 300 (+-10) or fewer than 160 rows; 4 no memory; 5 decode
// failure; 6 too few characters. Each read follows hongKongRules ("MICR
// HongKong Rules", parameter 142) as funcOCRSortAndMerge does.
int funcOCRE13BFile(const char* name, int page, int rotation, char* text, char* confidences, int hongKongRules);
// A 1-bit RawImage at 200, 240 or 300 dpi: 0; 2 not 1 bit per pixel; 3
// resolution; 4 no memory; 6.
int funcOCRE13BImage(const RawImage* image, char* text, char* confidences, int hongKongRules);
// The same image read as if turned by 180 degrees (a document fed upside
// down, its code line along the top).
int funcOCRE13BImage180(const RawImage* image, char* text, char* confidences, int hongKongRules);

// The stages after a load, on the working image, which it frees: 0, or 6
// (counted as a failed read).
int funcOCRReadBoxes(char* text, char* confidences, int hongKongRules);

// Diagnostics for a person debugging the reader; the reads never call
// them. One API log line per box of the list, whatever the log level.
int funcOCRLogBoxes();
// The list as the emitting step writes it, as two API log lines: the text,
// then the confidences.
int funcOCRLogCodeLine();
