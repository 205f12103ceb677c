// libFuzzer target for the quality analysis's entry points on outside
// images: a device's packed bitmap (the double-feed confirmation and the
// driver with every test on it), a caller's gray RawImage and an image
// file of any format the codec reads (the gray call's contrast and focus,
// then the bilevel tests).
//
// Input: byte 0 the entry (0 a packed bitmap, 1 a RawImage, 2 a file);
// byte 1 the depth (1, 4, 8, 24 or 16, which nothing takes); bytes 2..5
// width and height (16-bit little-endian, bounded); byte 6 the resolution
// of a RawImage; bytes 7..10 the mask of tests (little-endian); byte 11
// the code line's length n and n bytes of it; the rest the pixel rows (a
// bitmap's bottom-up and padded to 4 bytes, a RawImage's top first; rows
// missing are zero) or the file's bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/gray_bw_shared.h"
#include "micr/verify.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "recognition/iqa/iqa_bitmap.h"
#include "recognition/iqa/iqa_driver.h"
#include "recognition/iqa/iqa_status.h"

namespace {

constexpr int kDepths[] = {1, 4, 8, 24, 16};
constexpr int kResolutions[] = {200, 240, 300, 100, 0};
constexpr int kMaxWidth = 1800;
constexpr int kMaxHeight = 900;
constexpr std::uint32_t kEveryTest = 0x7FFFFFF;
// "MICR Gray Threshold" as a fresh ini file gives it; no debug log.
constexpr int kGrayThreshold = 96;
constexpr IQAEntrySettings kSettings{0, kGrayThreshold};

// A private temporary directory (the double-feed image goes there) and
// the input file, made once and removed at exit.
char g_folder[] = "/tmp/quor-iqa-entry-fuzz-XXXXXX";
void RemoveFolder() {
  for (const char* name : {"/input.img", "/DFNSMICR.tif", "/quorapi.log"}) ::unlink((std::string(g_folder) + name).c_str());
  ::rmdir(g_folder);
}
const std::string& FileName() {
  static const std::string name = [] {
    if (!mkdtemp(g_folder)) std::abort();
    std::atexit(RemoveFolder);
    plat::SetTempDir(g_folder);
    return plat::HostToWinPath(std::string(g_folder) + "/input.img");
  }();
  return name;
}

void Put32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }
void Put16(std::uint8_t* p, std::uint16_t v) { std::memcpy(p, &v, 2); }

// A packed bitmap with a gray colour table of the depth and the rows given.
std::vector<std::uint8_t> Bitmap(int width, int height, int bits, const std::uint8_t* rows, std::size_t available) {
  const std::size_t colours = bits <= 8 ? std::size_t{1} << bits : 0;
  const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
  const std::size_t header = 40 + colours * 4;
  std::vector<std::uint8_t> dib(header + stride * static_cast<std::size_t>(height));
  Put32(&dib[0], 40);
  Put32(&dib[4], static_cast<std::uint32_t>(width));
  Put32(&dib[8], static_cast<std::uint32_t>(height));
  Put16(&dib[12], 1);
  Put16(&dib[14], static_cast<std::uint16_t>(bits));
  Put32(&dib[32], static_cast<std::uint32_t>(colours));
  for (std::size_t i = 0; i < colours; ++i)
    dib[40 + 4 * i] = dib[41 + 4 * i] = dib[42 + 4 * i] = static_cast<std::uint8_t>(i * 255 / (colours - 1));
  std::memcpy(dib.data() + header, rows, std::min(available, dib.size() - header));
  return dib;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 12) return 0;
  const std::string& file = FileName();
  const int entry = data[0] % 3;
  const int bits = kDepths[data[1] % 5];
  const int width = (data[2] | data[3] << 8) % (kMaxWidth + 1);
  const int height = (data[4] | data[5] << 8) % (kMaxHeight + 1);
  const int dpi = kResolutions[data[6] % 5];
  std::uint32_t mask;
  std::memcpy(&mask, data + 7, 4);
  mask &= kEveryTest;
  const std::size_t n = std::min<std::size_t>(data[11], size - 12);
  // The code line in a buffer as large as the capture's.
  std::vector<char> line(256, '\0');
  for (std::size_t i = 0; i < n; ++i) line[i] = data[12 + i] ? static_cast<char>(data[12 + i]) : '@';
  const std::uint8_t* rest = data + 12 + n;
  const std::size_t available = size - 12 - n;
  IQAResults results;

  switch (entry) {
    case 0: {
      const std::vector<std::uint8_t> dib = Bitmap(width, height, bits, rest, available);
      const std::vector<std::uint8_t> before = dib;
      DibOutputSettings conversion;
      conversion.check.grayThreshold = kGrayThreshold;
      const int r = funcIQAStatusCombTopEdge(dib.data(), line.data(), conversion, GrayBWSettings{}, MICRVerifySettings{});
      if (r != kIQANotLoaded && (r < 0 || r > 5)) __builtin_trap();
      // The caller's bitmap is never changed.
      if (dib != before) __builtin_trap();
      if (funcLoadIQAMemoryFromDIB(dib.data()) == IQALoaded) {
        IQARequest q;
        q.mask = mask;
        q.codeLine = q.opticalLine = line.data();
        q.confidences = "";
        q.endorseLastRow = height;
        q.endorseCharHeight = static_cast<int>(data[6]) - 8;
        q.endorseMinMarks = data[11] % 12;
        TestIQADocument(kIQALeaveImage, nullptr, nullptr, q, &results);
      }
      IQAFreeBitmap();
      break;
    }
    case 1: {
      const std::size_t rowBytes = RawRowBytes(width, bits);
      std::vector<std::uint8_t> record(kRawImageHeader + rowBytes * static_cast<std::size_t>(height));
      auto* image = reinterpret_cast<RawImage*>(record.data());
      *image = {static_cast<std::int16_t>(width), static_cast<std::int16_t>(height), static_cast<std::int16_t>(bits),
                static_cast<std::int16_t>(dpi)};
      std::memcpy(RawRows(image), rest, std::min(available, record.size() - kRawImageHeader));
      funcIQAStatusGray(nullptr, image, mask, 100, 5, 60, line.data(), line.data(), "", 0, height, 21, 8, &results,
                        kSettings);
      // Written back into the same record: never larger than it was.
      funcIQAStatusMem(image, 1, mask, 100, 5, 60, line.data(), line.data(), "", 0, height, 21, 8, &results,
                       kSettings);
      if (funcRawImageSize(image) > record.size()) __builtin_trap();
      break;
    }
    default: {
      const int fd = win::_open(file.c_str(), win::oWrOnly | win::oCreat | win::oTrunc | win::oBinary);
      if (fd < 0) return 0;
      if (available) win::_write(fd, rest, static_cast<unsigned>(available));
      win::_close(fd);
      funcIQAStatusGray(file.c_str(), nullptr, mask, 100, 5, 60, nullptr, nullptr, nullptr, 0, 0, 0, 0, &results,
                        kSettings);
      break;
    }
  }
  return 0;
}
