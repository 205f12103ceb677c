// The cheque's printed lines sorted into its fields (signature, memo,
// date, payee and legal amount) and the place of the courtesy amount.
#include <cstdlib>

#include "core/apilog.h"
#include "recognition/iqa/iqa_bitmap.h"
#include "recognition/iqa/iqa_content.h"
#include "recognition/iqa/iqa_driver.h"
#include "recognition/iqa/iqa_geometry.h"

namespace {

constexpr int kDollarToPayee = 40;  // rows between the '$' and the payee line's end
constexpr int kAmountGap = 8;       // columns from the '$' or the payee line to the amount

// The first of a kind found takes the field; a second one makes it
// ambiguous.
void Once(int& field, int i) { field = field == kIQANoLine ? i : kIQATwoLines; }

}  // namespace

IQAChequeLines IQAClassifyLines() {
  const IQABitmap& b = g_IQABitmap;
  const int W = b.width, H = b.height, X = b.xResolution, Y = b.yResolution;
  IQAChequeLines f;
  int longLine = kIQANoLine;
  bool longPairSeen = false;
  for (int i = 0; i < g_IQALineTable.count; ++i) {
    const IQALine& l = g_IQALineTable.lines[i];
    const int x0 = l.xStart, y0 = l.yStart, x1 = l.xEnd;
    funcTrace("Line i %d  => %d,%d,%d,%d", i, x0, y0, x1, l.yEnd);
    if (H - y0 < Y && W - x1 < X && (x0 > W / 2 || x0 > 2 * X)) {
      Once(f.signature, i);
    } else if (H - y0 < Y && W - x1 > 2 * X && x0 < 2 * X) {
      f.memo = i;
    } else if (y0 < 2 * Y && W - x1 < 2 * X && x1 - x0 < 3 * X) {
      Once(f.date, i);
    } else if (x1 - x0 > 3 * X && x0 < 2 * X && H - y0 > Y) {
      // The payee and legal-amount lines: the first two long lines, a
      // quarter inch to an inch apart; later ones are not looked at.
      if (longLine == kIQANoLine) {
        longLine = i;
      } else if (!longPairSeen) {
        longPairSeen = true;
        const int first = g_IQALineTable.lines[longLine].yStart;
        const int d = std::abs(y0 - first);
        funcTraceDetail("i %d, iLongLine %d, iLineDiff %d", i, longLine, d);
        if (Y / 4 < d && d <= Y) {
          f.payee = y0 < first ? i : longLine;
          f.legalAmount = y0 < first ? longLine : i;
        }
      }
    } else {
      funcTraceDetail("Unknown Line Type");
    }
  }

  const IQADollarBox& dollar = g_IQADollarBox;
  const IQALine* payee = f.payee >= 0 ? &g_IQALineTable.lines[f.payee] : nullptr;
  if (dollar.left > 0) {
    if (!payee) {
      f.amountColumn = dollar.right + kAmountGap, f.amountRow = dollar.bottom;
    } else if (std::abs(payee->yEnd - dollar.bottom) <= kDollarToPayee) {
      f.amountColumn = dollar.right + kAmountGap, f.amountRow = payee->yEnd;
    } else {
      funcTraceDetail("Dollars %d,%d,%d,%d, Payee %d", dollar.left, dollar.top, dollar.right, dollar.bottom,
                      payee->yEnd);
    }
  } else if (payee) {
    f.amountColumn = payee->xEnd + kAmountGap, f.amountRow = payee->yEnd;
  }
  funcTraceDetail("Lines Sign %d, Memo %d, Date %d, Lar %d, Payee %d, Car %d (%d)", f.signature, f.memo, f.date,
                  f.legalAmount, f.payee, f.amountRow, f.amountColumn);
  return f;
}
