// The white border: a new Group 4 TIFF file from page 1 of a bilevel TIFF
// file, cut to the box of its black pixels and framed with a white border
// a percentage of the box wide (or the page whole without a border), with
// a compact 256-byte header built from the source's own tags.
#pragma once

#include "core/export.h"
#include "codecs/bilevel/bw_encoder.h"
#include "codecs/bilevel/bw_view.h"

// The tags that may be dropped, in this order, to keep the 256-byte
// header's directory at 20 entries or fewer.
extern const unsigned short DropTagList[18];

// 1; -102 a percentage outside -1 to 25; -103 ("Error Bad File Name") for
// every other failure. The output is left as it was on a failure. -1
// copies the whole page without a border. Values of the source's tags that
// readers refuse (an Orientation of 9, a SamplesPerPixel of 0) are left
// out of the new file.
short funcQUORAddTIFFBorder(const char* source, const char* output, short borderPercent);

// The box of the page's black pixels (left and top the first column and
// row with black, right and bottom one past the last), the whole page when
// it has none. The view is the page's, prepared for decoding at full size.
// 0; 1 the file does not open; the code of BWDecompInit; 3 (BWLineError)
// when a row cannot be decoded.
int funcFindBlackBox(const char* file, BWView* view, int* left, int* top, int* right, int* bottom);
// Writes the box of page 1 of the source with a border of p percent into
// the output (p = -1: the whole page, no border). 0; 1 the source cannot
// be opened, read or decoded or its tags cannot be taken; 2 no memory;
// 3 the encoder cannot start (or the output cannot be created); 4 the
// header cannot be written, or the coded image is incomplete.
int funcWriteBorderedTIFF(int reserved, const char* source, const char* output, int left, int top, int right,
                          int bottom, int borderPercent);
// Loads the table from page `page` of the TIFF file on fd (either byte
// order, the strip layout left out), or the default tag set for a file that
// is not a TIFF. The table's source becomes "OldHead.Tst". 0, or the
// loader's codes 2 to 8.
int funcLoadTIFFTagsOrDefault(int fd, int page, const BWView* view);
// Sets the coded image's own tags in the table and writes the 256-byte
// header at offset 0 of the encoder's file (values that do not fit go
// behind the coded image). 0; 1 no table, or an entry cannot be set; 5 no
// memory; 6 a write came back short; 8 more than 20 entries and none left
// to drop.
int funcWriteTIFFHeader256(const BWView* view, const BWEncoder* encoder);
