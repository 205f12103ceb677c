// White rows around a raw image.
#include "imaging/raw_pad.h"

#include <cstring>

#include "core/status_codes.h"

// Settles every refusal before the first write, so a rejected image stays unchanged, then shifts
// the rows down in place and whitens the gaps.
int funcPadImage(RawImage* image, RawPadRows pad, std::size_t capacity) {
  if (!image) return kStatusInvalid;
  const int bits = image->bitsPerPixel;
  if ((bits != 4 && bits != 8 && bits != 24) || image->width < 500 || image->height < 0) return kStatusInvalid;
  const std::size_t row = RawRowBytes(image->width, bits);
  const int top = pad.top > 0 ? pad.top : 0;
  const int bottom = pad.bottom > 0 ? pad.bottom : 0;
  // Summed in 64 bits so that huge pads cannot overflow before the 16-bit height limit is tested.
  const long long height = static_cast<long long>(image->height) + top + bottom;
  if (height > 32767) return kStatusInvalid;
  const std::size_t bytes = kRawImageHeader + row * static_cast<std::size_t>(height);
  if (capacity != 0 && bytes > capacity) return kStatusInvalid;
  std::uint8_t* rows = RawRows(image);
  if (top > 0) {
    // Must precede the white fill, which overwrites the old top rows; the ranges can overlap.
    std::memmove(rows + row * static_cast<std::size_t>(top), rows, row * static_cast<std::size_t>(image->height));
    std::memset(rows, 0xFF, row * static_cast<std::size_t>(top));
  }
  // The header still holds the old height: 100 rows with top 20 start this pad at row 120.
  if (bottom > 0)
    std::memset(rows + row * static_cast<std::size_t>(image->height + top), 0xFF, row * static_cast<std::size_t>(bottom));
  image->height = static_cast<std::int16_t>(height);
  return static_cast<int>(bytes);
}
