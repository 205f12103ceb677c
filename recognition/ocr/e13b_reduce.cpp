// Row reductions of the E13B reader's loader.
#include "recognition/ocr/e13b_reduce.h"

#include <array>

// Shrinks one row of 1-bit pixels horizontally by a fixed ratio, three to two or six to five. Both
// reducers read the source through a bounds-checked, width-masked view, pack whole bytes into a
// group, map its pixels through a lookup table and store as many bytes as the output has room for.
const std::uint8_t E13BReduce6to5[64] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
    22, 23, 12, 13, 12, 13, 12, 13, 12, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 17, 26, 27,
    28, 21, 28, 23, 24, 25, 26, 27, 26, 27, 26, 27, 28, 29, 26, 27, 28, 29, 30, 31,
};

namespace {

// Twelve pixels (four groups a b c, the leftmost in bit 11) to eight:
// each group keeps a and c.
constexpr std::array<std::uint8_t, 4096> MakeDropMiddle() {
  std::array<std::uint8_t, 4096> t{};
  for (unsigned v = 0; v < 4096; ++v) {
    unsigned out = 0;
    for (unsigned g = 0; g < 4; ++g) {
      // A lone middle pixel is lost: 0x800 gives 0x80, 0x200 gives 0x40, but 0x400 gives 0.
      const unsigned a = (v >> (11 - 3 * g)) & 1u;
      const unsigned c = (v >> (9 - 3 * g)) & 1u;
      out |= a << (7 - 2 * g);
      out |= c << (6 - 2 * g);
    }
    t[v] = static_cast<std::uint8_t>(out);
  }
  return t;
}
constexpr std::array<std::uint8_t, 4096> kDropMiddle = MakeDropMiddle();

// The source row's byte i with the pixels at and past the width white.
class MaskedRow {
 public:
  MaskedRow(const std::uint8_t* bytes, std::size_t count, int width) : bytes_(bytes) {
    const std::size_t full = width > 0 ? (static_cast<std::size_t>(width) + 7) / 8 : 0;
    valid_ = count < full ? count : full;
    // Width 13 spans two bytes and masks the second with 0xF8. A buffer shorter than the width
    // keeps its last byte whole.
    lastMask_ = (valid_ == full && (width & 7) != 0) ? static_cast<std::uint8_t>(0xFF00u >> (width & 7)) : 0xFF;
  }
  unsigned operator[](std::size_t i) const {
    // Lets the reducers fetch whole groups past the row's end, which read as white.
    if (i >= valid_) return 0;
    return i + 1 == valid_ ? bytes_[i] & lastMask_ : bytes_[i];
  }

 private:
  const std::uint8_t* bytes_;
  std::size_t valid_;
  std::uint8_t lastMask_;
};

}  // namespace

void funcOCRReduceRow3to2(const std::uint8_t* source, std::size_t sourceBytes, int sourceWidth,
                          std::uint8_t* out, std::size_t outBytes) {
  const MaskedRow row(source, sourceBytes, sourceWidth);
  for (std::size_t g = 0; 2 * g < outBytes; ++g) {
    const unsigned v = (row[3 * g] << 16) | (row[3 * g + 1] << 8) | row[3 * g + 2];
    out[2 * g] = kDropMiddle[v >> 12];
    // An odd outBytes ends mid-group, so the second byte is dropped.
    if (2 * g + 1 < outBytes) out[2 * g + 1] = kDropMiddle[v & 0xFFFu];
  }
}

void funcOCRReduceRow6to5(const std::uint8_t* source, std::size_t sourceBytes, int sourceWidth,
                          std::uint8_t* out, std::size_t outBytes) {
  const MaskedRow row(source, sourceBytes, sourceWidth);
  for (std::size_t g = 0; 5 * g < outBytes; ++g) {
    std::uint64_t v = 0;
    for (std::size_t k = 0; k < 6; ++k) v = (v << 8) | row[6 * g + k];
    std::uint64_t five = 0;
    // Eight 6-bit groups, leftmost first, become 40 bits, exactly five output bytes.
    for (int s = 0; s < 8; ++s) five = (five << 5) | E13BReduce6to5[(v >> (42 - 6 * s)) & 0x3Fu];
    for (std::size_t k = 0; k < 5 && 5 * g + k < outBytes; ++k)
      out[5 * g + k] = static_cast<std::uint8_t>(five >> (32 - 8 * k));
  }
}
