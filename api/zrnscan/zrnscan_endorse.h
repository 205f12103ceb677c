// The best-image scan's virtual endorsements: one settings record for the
// front and one for the rear, switched on by the bits of parameter 170
// ("Virtual Endorsement": 1 front, 2 rear).
#pragma once

#include "core/export.h"
#include "imaging/raw_image.h"
#include "imaging/endorsement/virtual_endorse.h"

enum ZRNScanEndorsementSide : int {
  kEndorseFront = 1,
  kEndorseRear = 2,
};

// The record of one side (kEndorseFront or kEndorseRear).
const VirtualEndorsementSettings& funcZRNScanEndorsement(ZRNScanEndorsementSide side);

// One document's endorsements: for each side that parameter 170 switches
// on, its record's text with its counter is stamped into that side's gray
// image and its counter steps (funcStampVirtualEndorsement). The stamps'
// results are not needed by the scan and are not answered.
void funcZRNScanEndorse(RawImage* frontGray, RawImage* rearGray);

extern "C" {

// Sets one side's endorsement. Side bits 0 (neither 1 nor 2): parameter
// 170 becomes 0 and both records are cleared. Bit 1 (bit 2 is then not
// read): with a non-empty text, parameter 170 gains bit 1 and the front
// record takes the text (its first 255 characters: "%%" and one integer
// conversion for the counter), the face (its first 127 characters), the
// new parameter value and the other arguments; with no or an empty text
// bit 1 is cleared and the record stays. Bit 2 alone: the same for the
// rear with bit 2. The second argument is not read. Answers 1.
QUORAPI int ZRNScanSetEndorsement(const char* text, int unused, int side, int counter, int increment, int fontHeight, int x,
                                  int y, int bold, int italic, int rotation, int fillMode, int red, int green, int blue,
                                  const char* fontFace);

}  // extern "C"
