// The optical CMC7 reader: the code-line band, the dark-pixel profiles,
// the character records and their classification, and the re-reads of
// weak characters. funcOCRCMC7 (cmc7_ocr.h) runs them all.
#pragma once
#include "imaging/raw_image.h"
#include "recognition/ocr/cmc7_band.h"
#include "recognition/ocr/cmc7_classify.h"
#include "recognition/ocr/cmc7_reread.h"
#include "recognition/ocr/cmc7_table.h"

// The band of a read with its column profile (one count per column of
// the page) at the current threshold.
struct CMC7Band {
  CMC7Page page;
  int top;
  int bottom;
  int* profile;
};
// The profile and A again, at the current threshold.
void funcCMC7MeasureBand(CMC7Band& band);

// The two gap repairs of weak runs: re-read from the right where a run
// leaves a wide gap behind it, then re-read from the left at the raised
// threshold (the band is measured at it once, before the first run, and
// again at the usual one after the last).
void funcCMC7RepairFromRight(CMC7Band& band, CMC7CharRecord* records, int count);
void funcCMC7RepairDarker(CMC7Band& band, CMC7CharRecord* records, int count);

// The whole read of an 8-bit gray image at 300 dpi into CMC7CharTable;
// answers the number of records.
int funcCMC7FindCharacters(const RawImage* image);
