// What the 1-bit encoder and decoders share: the compression codes,
// the change-list form of a row, and the byte helpers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "codecs/bit_reverse.h"

// Compression codes of the 1-bit records (BWEncoder, BWView). A decoder
// uses only the low 8 bits for the line format; BWCompStripTable added to
// a code selects input through a BWStripTable.
enum BWCompression : int {
  BWCompMH = 0,             // T.4 one-dimensional, EOL before every row, RTC
  BWCompT6 = 1,             // T.6, EOFB
  BWCompMR = 2,             // T.4 two-dimensional with K, EOL + tag bit
  BWCompRaw = 3,            // raw rows (decode only)
  BWCompMRVariant = 4,      // row 0 EOL+1 1D, row 1 EOL+0 2D, then bare 2D
  BWCompMHAligned = 5,      // MH without EOL, rows byte aligned, 6 x EOL
  BWCompT6Uncompressed = 6, // T.6 with the uncompressed-mode trial (encode)
  BWCompRle = 7,            // inverted byte run-length, no page end
  BWCompNothing = 9,        // encoder: accepted, codes nothing
  BWCompPackBits = 10,      // PackBits rows (decode only)
  BWCompT6Table = 11,       // T.6 through the table decoder (decode only)
  BWCompInvalid = 12,
  BWCompStripTable = 256,
  // Files of other kinds, marked in a BWView by callers and handed to the
  // multi-format codec; never given to this codec.
  BWCompFileBMP = 1024,
  BWCompFileGIF = 1025,
  BWCompFilePCX = 1026,
  BWCompFileJPEG = 1027,
  BWCompFileJPEGGray = 1028,
  BWCompFileOther = 1029,
};

// BWChangeList: a row in run form. Entry 0 is the first black pixel, entry
// 1 the first white pixel after it, and so on; a row starts white. The
// entries never go down: two equal ones are a run of 0, which draws
// nothing (a two-dimensional row keeps them for the row below, which
// refers to them). After the last real change come at least five copies
// of the width, and no position beyond the width is stored. Two words holding 0 stand in front
// of entry 0 (list[-2], list[-1]), so a coder may look one pair back.
// Pointers of this type point at entry 0.
using BWChangeList = std::int32_t*;

// Entries a change list needs for a row of `width` pixels, the two leading
// words included.
constexpr std::size_t BWChangeListEntries(std::size_t width) { return width + 20; }

// Bitwise NOT of `count` bytes in place.
void BWInvertBytes(void* buffer, std::size_t count);
// Reverses the bit order of every byte in place.
void BWReverseBits(void* buffer, std::size_t count);
// The 256-entry bit-reversal table.
inline constexpr const std::uint8_t* kBWBitReverse = kBitReverse.t;

// A bitmap row ((width+7)/8 bytes, leftmost pixel in the high bit,
// 1 = black) to a change list. Reads exactly (width+7)/8 bytes; writes at
// most width + 5 entries.
void BWRowToChanges(const std::uint8_t* row, BWChangeList list, int width);

// The row of `list` (`width` pixels) turned round, black for white, into
// `out`, which needs one entry more than the list (the two leading words
// not counted). The list itself is left as it is.
void BWInvertChanges(const std::int32_t* list, int width, BWChangeList out);

// Resets a list to an all-white row: `copies` copies of the width, with
// the two leading zeros in front.
void BWResetChanges(BWChangeList list, int width, int copies);
