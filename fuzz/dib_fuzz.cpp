// Arbitrary bytes as a packed bitmap from the device (40-byte info header,
// colour table, rows bottom-up): cropped as the capture crops a front
// side, turned into a RawImage by threshold and by copy, and written in
// the output mode the first byte chooses. The device's memory holds what
// its header announces, so the bitmap is given room for its announced
// rows (the bytes past the input zero); headers announcing more than a
// few megabytes are passed over. Files go to a private folder.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "core/apilog.h"
#include "core/param_store.h"
#include "imaging/dib_crop.h"
#include "imaging/dib_output.h"
#include "imaging/dibutil.h"

using fuzzsupport::Check;
using fuzzsupport::SetParam;
using fuzzsupport::Terminated;

namespace {

constexpr std::size_t kMostBytes = 8u << 20;

// The bytes the bitmap announces: header, table and rows; 0 when it
// announces nothing sensible.
std::size_t Announced(const std::vector<std::uint8_t>& dib) {
  const int width = DIBPixelWidth(dib.data()), height = DIBPixelHeight(dib.data()), bits = DIBBitCount(dib.data());
  if (width <= 0 || height <= 0 || bits <= 0 || bits > 32) return 0;
  const std::size_t rows = DIBStride(width, bits) * static_cast<std::size_t>(height);
  const std::size_t start = static_cast<std::size_t>(DIBBitsPtr(dib.data()) - dib.data());
  if (rows / static_cast<std::size_t>(height) != DIBStride(width, bits) || start > kMostBytes) return 0;
  return start + rows;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  funcSetLogLevel(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzsupport::PrivateFolder folder("quor_dib");
  if (size < 3 + 40) return 0;
  const int mode = data[0] % 11;
  const int threshold = data[1];
  const int dpi = (data[2] & 1) ? 300 : 200;
  std::vector<std::uint8_t> dib(data + 3, data + size);
  if (dib.size() < 40 + 1024) dib.resize(40 + 1024, 0);   // room for any colour table
  const std::size_t need = Announced(dib);
  if (need == 0 || need > kMostBytes) return 0;
  if (dib.size() < need) dib.resize(need, 0);
  const std::vector<std::uint8_t> original = dib;

  // The crop works in place on the device's bitmap, front then rear.
  DIBCrop(1, threshold, dib.data(), 1);
  std::vector<std::uint8_t> rear = original;
  DIBCrop(1, threshold, rear.data(), 0);

  const int width = DIBPixelWidth(dib.data()), height = DIBPixelHeight(dib.data()), bits = DIBBitCount(dib.data());
  Check(width <= DIBPixelWidth(original.data()) && height <= DIBPixelHeight(original.data()));
  if (width > 0 && height > 0 && width <= 32767 && height <= 32767) {
    const std::size_t depth = bits > 8 ? 24 : static_cast<std::size_t>(bits);
    std::vector<std::uint8_t> out(kRawImageHeader + RawRowBytes(width, static_cast<int>(depth ? depth : 1)) * height);
    std::vector<std::uint8_t> copy = dib;
    const int r = funcDIBToRawImage(copy.data(), reinterpret_cast<RawImage*>(out.data()), mode == 1 ? 1 : 0, 0, 0,
                                    threshold, dpi, nullptr, DibOutputSettings{});
    Check(r < 0 || static_cast<std::size_t>(r) <= out.size());
  }

  const std::string file = folder.dir + "/out.img";
  std::vector<std::uint8_t> copy = dib;
  const int written = KZ_CompressDIB(copy.data(), file.c_str(), mode, 0, 0, threshold, dpi, nullptr, DibOutputSettings{});
  std::error_code ec;
  const auto length = std::filesystem::file_size(file, ec);
  // A file written has the length answered; a failed write leaves none.
  if (written >= 0) Check(!ec && static_cast<std::uintmax_t>(written) == length);
  else Check(!std::filesystem::exists(file));
  std::filesystem::remove(file, ec);
  return 0;
}
