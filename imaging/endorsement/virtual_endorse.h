// Virtual endorsements: a multi-line text rendered with a Windows font,
// optionally turned, and stamped into a raw image of 1, 4, 8 or 24 bits
// with a fill pattern and a colour. Only the text's pixels are written;
// the background of the stamp leaves the image as it was.
#pragma once

#include "core/export.h"
#include "imaging/raw_image.h"

// The settings of one side's endorsement, kept by the best-image scan and
// stamped once a document.
struct VirtualEndorsementSettings {
  char textFormat[256];  // "%%" and one integer conversion for the counter
  char fontFace[128];    // the renderer uses at most 31 characters of it
  int enabled;           // the "Virtual Endorsement" bits when this side was set
  int counter;           // formatted into the text of the next document
  int increment;         // added to the counter after each document
  int x;                 // left edge in pixels; negative counts from the right edge
  int y;                 // top row; negative counts from the bottom edge
  int fontHeight;        // as for the text renderer (negative: character height)
  int rotation;          // 0 none, 1 quarter turn clockwise, 2 half turn, 3 anticlockwise
  int bold;
  int italic;
  int fillMode;          // the renderer's fill mode for this stamp
  int red, green, blue;  // low bytes used; green is the gray value, its high nibble the 4-bit level
};

// Stamps the text into the image. The stamp is the text's widest line
// wide and lines x |font height| high (turned by a quarter turn: the
// other way round). A stamp wider than the image is cut to the image
// width taken down to a multiple of 8 and placed at x 0; otherwise a
// negative x counts from the right edge, and a negative y from the bottom
// edge (both at least 0). At 1 bit the stamp starts at x taken down to a
// multiple of 8 and sets black; at 4 bits at x taken down to even, with
// the high nibble of green; at 8 bits green; at 24 bits red, green, blue.
// Other depths are left as they are. At most the first 255 characters are
// drawn. 0 (also when nothing could be stamped); -102 the text measures 0
// pixels or less (empty, or the font cannot be made); -702 memory short;
// -552 no image. The image is unchanged on a failure.
int funcZRNVirtualEndorsement(RawImage* image, const char* text, int fontHeight, int x, int y, int bold, int italic,
                              int rotation, int fillMode, int red, int green, int blue, const char* fontFace);

// One document's endorsement: the settings' text with their counter
// (formatted as typed print texts are, cut to 255 characters) stamped
// into the image with their font, place, turn, fill and colour; then the
// counter steps by the increment (wrapping). ZRNVirtualEndorsement's
// result; -552 without settings.
int funcStampVirtualEndorsement(RawImage* image, VirtualEndorsementSettings* settings);
