// The amount box and the fields above the cheque's printed lines: rows
// sampled across a band, writing told from box lines by the runs of black.
#include "core/apilog.h"
#include "recognition/iqa/iqa_bitmap.h"
#include "recognition/iqa/iqa_content.h"
#include "recognition/iqa/iqa_geometry.h"

namespace {

constexpr int kRowStep = 5;       // rows between the samples
constexpr int kLongRun = 60;      // a black run this long is a box line
constexpr int kAmountRows = 35;   // the amount box's band above its row
constexpr int kAmountColumns = 200;
constexpr int kAmountData = 4;    // transitions of a data row in the amount box
constexpr int kFieldRows = 32;    // a field's band above its line
constexpr int kShortFieldRows = 20;
constexpr int kFieldTop = 5;      // where a band that would start above the bitmap starts

// Sampled rows [y0, y1) of columns [x0, x1): the data rows (those with at
// least minTransitions entries into and returns from black) and the long
// runs, each of which ends its row's scan.
struct Band {
  int dataRows = 0;
  int longRuns = 0;
};

Band ScanBand(int x0, int x1, int y0, int y1, int minTransitions) {
  Band band;
  for (int y = y0; y < y1; y += kRowStep) {
    int transitions = 0, run = 0;
    bool inBlack = false;
    for (int x = x0; x < x1; ++x) {
      const bool black = IQAGetPixel(y, x) != 0;
      if (black != inBlack) ++transitions, inBlack = black;
      run = black ? run + 1 : 0;
      if (run >= kLongRun) {
        ++band.longRuns;
        break;
      }
    }
    if (transitions >= minTransitions) ++band.dataRows;
  }
  return band;
}

}  // namespace

int IQAVerifyAmountBox(int x, int y) {
  const int y0 = y - kAmountRows > 0 ? y - kAmountRows : 0;
  const int x1 = x + kAmountColumns < g_IQABitmap.width ? x + kAmountColumns : g_IQABitmap.width;
  const Band band = ScanBand(x, x1, y0, y, kAmountData);
  if (band.longRuns > 1) return kIQARegionBox;
  return band.dataRows > 0 ? kIQARegionData : kIQARegionEmpty;
}

int IQAVerifyField(int lineIndex, const char* name, int minTransitions, int insetLeft, int insetRight,
                   int shortBand) {
  if (lineIndex < 0 || lineIndex >= g_IQALineTable.count) return kIQARegionNoLine;
  const IQALine& line = g_IQALineTable.lines[lineIndex];
  const int x0 = line.xStart + insetLeft, x1 = line.xEnd - insetRight;
  const int edge = line.yStart < line.yEnd ? line.yStart : line.yEnd;
  int y0 = edge - (shortBand ? kShortFieldRows : kFieldRows);
  if (y0 < 0) y0 = kFieldTop;
  const Band band = ScanBand(x0, x1, y0, edge, minTransitions);
  const int blob = band.longRuns > 1;
  funcTrace("Is%8s (%4d,%4d,%4d,%4d) Data %2d, Blob %d", name ? name : "", x0, y0, x1, edge, band.dataRows, blob);
  if (blob) return kIQARegionBox;
  return band.dataRows > 1 ? kIQARegionData : kIQARegionEmpty;
}
