// Resolution reduction of gray and colour raw images by fixed ratios.
//
// Every reducer takes (source, target), writes the target's whole header
// (the new width, height and dpi, the source's depth) and its rows, and
// answers 1, or -552 with nothing written for a missing record, a depth it
// does not take, or a source dpi other than the one it requires. The
// target needs 8 + height x row bytes of the new size; it may be the source
// record itself (rows and bytes are never written ahead of what is still to
// be read). None allocates or keeps state.
//
// Most reducers keep whole rows and columns chosen by their index modulo a
// period; funcImage300To200 blends its columns. Where a kept index or a
// blended neighbour lies beyond the source (the extra column of the 4-bit
// targets made even, the last incomplete group of funcImage300To200), the
// last pixel of the row stands in for it.
//
// | reducer            | dpi   | depths   | rows and columns kept           | size             |
// |--------------------|-------|----------|---------------------------------|------------------|
// | funcImage200To120  | 200   | 4, 8     | i mod 5 in {0, 2, 4}            | (3n + 2) / 5     |
// | funcImage300To240  | 300   | 4, 8, 24 | i mod 5 in {0, 1, 3, 4}         | (4n + 2) / 5     |
// | funcImage300To200  | 300   | 4, 8     | rows i mod 3 in {0, 1}; columns | (2n + 2) / 3 (*) |
// |                    |       |          | (a, b, c) -> (3a + b) / 4,      |                  |
// |                    |       |          | (b + 3c) / 4                    |                  |
// | funcImage300To100  | 300   | 4, 8, 24 | i mod 3 = 0                     | (n + 2) / 3 (*)  |
// | funcImage300To120  | 300   | 4, 8, 24 | i mod 5 in {0, 2}               | (2n + 4) / 5 (*) |
// | funcImage200To100  | any   | 4, 8     | i even (dpi halved)             | (n + 1) / 2      |
//
// (*) a 4-bit target width that comes out odd gets one column more.
#pragma once

#include "imaging/raw_image.h"

int funcImage200To120(const RawImage* source, RawImage* target);
int funcImage300To240(const RawImage* source, RawImage* target);
int funcImage300To200(const RawImage* source, RawImage* target);
int funcImage300To100(const RawImage* source, RawImage* target);
int funcImage300To120(const RawImage* source, RawImage* target);
int funcImage200To100(const RawImage* source, RawImage* target);
