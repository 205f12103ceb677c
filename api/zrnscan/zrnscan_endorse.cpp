// The best-image scan's two endorsement records and their setter.
#include "api/zrnscan/zrnscan_endorse.h"

#include "core/param_ids.h"
#include "core/param_store.h"
#include "core/text_copy.h"

namespace {

// Keeps the front and rear endorsement records as shared state, with the sides in use held apart
// as bits of a parameter. The setter fills a record and turns its bit on. Each later stamping call
// reads the bits and passes the record by address, so its counter carries on between documents.
VirtualEndorsementSettings g_front{};
VirtualEndorsementSettings g_rear{};

}  // namespace

const VirtualEndorsementSettings& funcZRNScanEndorsement(ZRNScanEndorsementSide side) {
  return side == kEndorseRear ? g_rear : g_front;
}

void funcZRNScanEndorse(RawImage* frontGray, RawImage* rearGray) {
  const int on = funcGetParam(kParamVirtualEndorsement);
  if (on & kEndorseFront) funcStampVirtualEndorsement(frontGray, &g_front);
  if (on & kEndorseRear) funcStampVirtualEndorsement(rearGray, &g_rear);
}

extern "C" int ZRNScanSetEndorsement(const char* text, int, int side, int counter, int increment, int fontHeight,
                                     int x, int y, int bold, int italic, int rotation, int fillMode, int red,
                                     int green, int blue, const char* fontFace) {
  // Side 3 selects the front alone, so setting both sides takes two calls.
  const int bit = (side & kEndorseFront) ? kEndorseFront : (side & kEndorseRear) ? kEndorseRear : 0;
  if (bit == 0) {
    funcSetParam(kParamVirtualEndorsement, 0);
    g_front = VirtualEndorsementSettings{};
    g_rear = VirtualEndorsementSettings{};
    return 1;
  }
  const int on = funcGetParam(kParamVirtualEndorsement);
  if (text == nullptr || *text == '\0') {
    // With both sides on, clearing the front gives 3 & ~1 & 3 = 2, so the rear stays on.
    funcSetParam(kParamVirtualEndorsement, on & ~bit & (kEndorseFront | kEndorseRear));
    return 1;
  }
  const int now = on | bit;
  funcSetParam(kParamVirtualEndorsement, now);
  VirtualEndorsementSettings& s = bit == kEndorseFront ? g_front : g_rear;
  // The whole record is replaced, so its counter restarts at the given value; the two empty texts
  // are filled next.
  s = VirtualEndorsementSettings{{}, {}, now, counter, increment, x, y, fontHeight, rotation, bold, italic, fillMode,
                                 red, green, blue};
  funcCopyText(s.textFormat, text);
  funcCopyText(s.fontFace, fontFace);
  return 1;
}
