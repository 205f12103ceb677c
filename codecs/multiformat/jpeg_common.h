// Tables and conventions both sides of the JPEG codec share: the zigzag
// order, the base quantisation and Huffman tables, the layout of one MCU
// in the progressive coefficient store, and the JPEG codes of
// CodecLastError that writer and reader both raise.
#pragma once
#include <cstdint>

// kJpegZigzag[k] is the natural (row-major) index of zigzag position k.
// Entries 64 to 79 repeat 63, so a decoder that runs past the end of a
// block with a corrupt run stays inside the block.
extern const std::uint8_t kJpegZigzag[80];

// The same order for tables built at compile time: it walks the
// anti-diagonals of the 8x8 block, alternating direction.
struct JpegZigzagOrder {
  std::uint8_t order[80];
  constexpr JpegZigzagOrder() : order{} {
    int k = 0;
    for (int s = 0; s < 15; ++s) {
      const bool up = (s % 2) == 0;   // even diagonals run from bottom-left to top-right
      for (int i = 0; i <= s; ++i) {
        const int row = up ? s - i : i;
        const int col = s - row;
        if (row < 8 && col < 8) order[k++] = static_cast<std::uint8_t>(row * 8 + col);
      }
    }
    for (; k < 80; ++k) order[k] = 63;
  }
};
inline constexpr JpegZigzagOrder kJpegZigzagOrder{};

// Base quantisation tables, natural order: luminance and chrominance.
extern const std::uint8_t kJpegLumaQuant[64];
extern const std::uint8_t kJpegChromaQuant[64];

// A Huffman table as a DHT segment carries it: BITS (codes of length 1 to
// 16) and HUFFVAL (the symbols by increasing code length).
struct JpegHuffmanSpec {
  std::uint8_t bits[16];
  const std::uint8_t* values;
  std::uint16_t count;   // sum of bits
};
extern const JpegHuffmanSpec kJpegDcLuma;
extern const JpegHuffmanSpec kJpegDcChroma;
extern const JpegHuffmanSpec kJpegAcLuma;
extern const JpegHuffmanSpec kJpegAcChroma;

// Progressive coefficient store (CodecBlockStore): one unit per MCU, the
// MCU's blocks in component order, each component's blocks row by row
// within the MCU; a block is 64 signed 16-bit quantised coefficients in
// natural order (128 bytes). Unit size = kJpegStoredBlockBytes x blocks
// per MCU; MCU counts and indexes are 32-bit.
using JpegStoredCoef = std::int16_t;
constexpr std::uint32_t kJpegStoredBlockBytes = 64 * sizeof(JpegStoredCoef);

// CodecLastError codes of the JPEG codec shared by writer and reader.
enum JpegCodecCode : int {
  kJpegDcTableUndefined = 26,
  kJpegAcTableUndefined = 27,
  kJpegTooManyCodes = 28,
  kJpegQuantTableInvalid = 32,
  kJpegQuantTableUndefined = 36,
  kJpegColorSpaceUnknown = 46,
  kJpegNoDqtTable = 47,
  kJpegNoDhtTable = 48,
  kJpegRestartConflict = 49,
  kJpegNoHuffmanCode = 50,
  kJpegNoConversionPalette = 51,
  kJpegInputDepth = 52,
};
