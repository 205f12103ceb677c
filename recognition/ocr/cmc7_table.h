// The optical CMC7 reader's character records, the table that holds them
// for a read (CMC7CharTable) and the black threshold the read works at:
// what every step of the reader shares.
#pragma once
#include <cstdint>

// Dark pixels are those below the threshold: 96, raised to 128 while the
// second gap repair re-reads a run.
constexpr int kCMC7Threshold = 96;
constexpr int kCMC7RepairThreshold = kCMC7Threshold + 32;
constexpr int kCMC7MaxRecords = 100;
constexpr int kCMC7MaxBars = 8;
// The reader's image: at least this many rows and columns.
constexpr int kCMC7MinSide = 226;
// The columns a character's bars are looked for in, from its first column.
constexpr int kCMC7Span = 34;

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

// The module's records of the last read, cleared before every read.
struct CMC7CharTable {
  CMC7CharRecord records[kCMC7MaxRecords];
};
CMC7CharRecord* funcCMC7CharTable();
// A new read: every record cleared, the threshold back at 96.
void funcCMC7ClearTable();

// The current threshold.
int funcCMC7Threshold();
void funcCMC7SetThreshold(int threshold);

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
