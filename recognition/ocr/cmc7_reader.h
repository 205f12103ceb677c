// The optical CMC7 reader's steps: the code-line band, the dark-pixel
// profiles, the character records and their classification, and the
// re-reads of weak characters. funcOCRCMC7 (cmc7_ocr.h) runs them all.
#pragma once
#include <cstdint>

#include "imaging/raw_image.h"

// Dark pixels are those below the threshold: 96, raised to 128 while the
// second gap repair re-reads a run.
constexpr int kCMC7Threshold = 96;
constexpr int kCMC7RepairThreshold = kCMC7Threshold + 32;
constexpr int kCMC7MaxRecords = 100;
constexpr int kCMC7MaxBars = 8;
// The reader's image: at least this many rows and columns.
constexpr int kCMC7MinSide = 226;

// Quality bits of a record; all five make a perfect one.
enum CMC7Quality : int {
  kCMC7Width = 0x1,
  kCMC7LeftMargin = 0x2,
  kCMC7RightMargin = 0x4,
  kCMC7SevenBars = 0x8,
  kCMC7Height = 0x10,
  kCMC7Perfect = 0x1F,
};

// One character candidate; columns and rows are the image's.
struct CMC7CharRecord {
  int startColumn;
  int topRow;
  int endColumn;
  int bottomRow;
  char character;         // from the bar distances, '@' none
  char secondCharacter;   // from the white runs, '@' none
  int quality;            // CMC7Quality bits
  int barMeasure[kCMC7MaxBars];     // bar positions, then the distances between them
  int whiteRuns[kCMC7MaxBars];      // light columns between consecutive bars
  int barMagnitudes[kCMC7MaxBars];  // profile before, at and after each bar
};

// The module's 100 records and the current threshold.
CMC7CharRecord* funcCMC7CharTable();
int funcCMC7Threshold();

// A cleared record: zeros, both characters '@'.
void funcCMC7ClearRecord(CMC7CharRecord* record);
// Weak: no character, or fewer than four of the five quality bits.
bool funcCMC7Weak(const CMC7CharRecord& record);

// The image a read works on, with the current profile average A.
struct CMC7Page {
  const std::uint8_t* pixels;  // 8-bit rows, 0 = black
  int width;
  int height;
  int average;
};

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

// Dark pixels of each column first..last-1 over rows top..bottom, into
// profile[0 .. last-first-1]; answers their sum. Empty ranges, ranges
// outside the image and thresholds outside 0..255 answer 0 and fill
// nothing.
long funcCMC7ColumnProfile(const std::uint8_t* pixels, int width, int height, int top, int first, int bottom,
                           int last, int threshold, int* profile);
// The same per row: dark pixels of each row top..bottom over columns
// first..last-1, into profile[0 .. bottom-top].
long funcCMC7RowProfile(const std::uint8_t* pixels, int width, int height, int top, int first, int bottom,
                        int last, int threshold, int* profile);

// The code-line band among the 226 bottom rows at the current threshold:
// its top and bottom rows. False when there is none.
bool funcCMC7FindBand(const std::uint8_t* pixels, int width, int height, int* top, int* bottom);

// Both characters of a record from its measures; true when either names
// one.
bool funcCMC7Classify(CMC7CharRecord* record);

// Re-reads one record from the 38 columns at x, over rows top..bottom, at
// the current threshold and the page's A. Answers its new quality, 0 when
// no character resulted. The record stays as it was (0) when x leaves no
// room for a character in the image or the columns hold other than seven
// bars.
int funcCMC7ReadAt(const CMC7Page& page, CMC7CharRecord* record, int x, int top, int bottom);

// Re-reads weak records from the pitch of their good neighbours.
void funcCMC7RepairByPitch(const CMC7Page& page, CMC7CharRecord* records, int count);

// The two gap repairs of weak runs: re-read from the right where a run
// leaves a wide gap behind it, then re-read from the left at the raised
// threshold (the band is measured again before and after each run).
void funcCMC7RepairFromRight(CMC7Band& band, CMC7CharRecord* records, int count);
void funcCMC7RepairDarker(CMC7Band& band, CMC7CharRecord* records, int count);

// The whole read of an 8-bit gray image at 300 dpi into the table;
// answers the number of records.
int funcCMC7FindCharacters(const RawImage* image);
