// The optical E13B reader on arbitrary TIFF bytes: whole reads of a "MD:"
// memory image (in a buffer of exactly the input's size) and of a file,
// each page turned as the last byte says; whatever loads goes through
// speck removal, the box search, both classifiers, the gap searches and
// the post-processing to a code line. The page decoded is also read as a
// 1-bit RawImage, upright and turned.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/devmem.h"
#include "imaging/tiff/tiff_page.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "recognition/ocr/e13b_image.h"
#include "recognition/ocr/e13b_read.h"

namespace {

// Pages larger than this are skipped to keep runs short.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 23;

bool Small(std::uint64_t width, std::uint64_t height) { return width * height <= kMaxPixels; }

// The text and confidences of a read; both terminated within 129 bytes.
void Check(const char* text, const char* confidences) {
  if (::strnlen(text, 129) > 128 || ::strnlen(confidences, 129) != ::strnlen(text, 129)) __builtin_trap();
}

// The file of the file path, written for each input and removed after it.
const std::string& HostFile() {
  static const std::string host = "/tmp/ocr_e13b_fuzz_" + std::to_string(::getpid()) + ".tif";
  return host;
}

const std::string& FilePath() {
  static const std::string name = plat::HostToWinPath(HostFile());
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  const int rotation = data[size - 1] & 3;
  const int page = 1 + (data[size - 2] & 1);

  std::vector<std::uint8_t> memory(data, data + size);
  MemTiffInfo info{};
  if (funcParseMemTIFFHeader(memory.data(), &info, memory.size()) == 0 && info.width >= 0 && info.height >= 0 &&
      Small(static_cast<std::uint64_t>(info.width), static_cast<std::uint64_t>(info.height))) {
    plat::RegisterBuffer(memory.data(), memory.size());
    char name[64];
    plat::FormatMemoryName(memory.data(), name, sizeof name);
    char text[256] = "", confidences[256] = "";
    if (funcOCRE13BFile(name, 1, rotation, text, confidences, 0) == kOCRRead) Check(text, confidences);
    plat::UnregisterBuffer(memory.data());
  }

  std::FILE* f = std::fopen(HostFile().c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  const int fd = win::_open(FilePath().c_str(), win::oRdOnly | win::oBinary);
  if (fd >= 0) {
    BWView view{};
    view.fd = fd;
    const bool small = funcReadTIFFPageInfo(fd, &view, page) == 0 && Small(view.imageWidth, view.imageHeight);
    win::_close(fd);
    if (small) {
      char text[256] = "", confidences[256] = "";
      if (funcOCRE13BFile(FilePath().c_str(), page, rotation, text, confidences, 0) == kOCRRead)
        Check(text, confidences);
      // The same page as the RawImage a device would hand over.
      if (funcOCRLoadTIFF(FilePath().c_str(), page, 0) == kOCRLoaded) {
        const OCRWorkImage work = funcOCRWorkImage();
        std::vector<std::uint8_t> raw;
        if (work.width <= 0x7FFF && work.height <= 0x7FFF) {
          raw.resize(kRawImageHeader + static_cast<std::size_t>(work.bytesPerRow) * static_cast<std::size_t>(work.height));
          auto* image = reinterpret_cast<RawImage*>(raw.data());
          *image = {static_cast<std::int16_t>(work.width), static_cast<std::int16_t>(work.height), 1,
                    static_cast<std::int16_t>(work.resolution)};
          std::copy(work.bits, work.bits + (raw.size() - kRawImageHeader), RawRows(image));
        }
        funcOCRFreeImage();
        if (!raw.empty()) {
          const auto* image = reinterpret_cast<const RawImage*>(raw.data());
          if (funcOCRE13BImage(image, text, confidences, 0) == kOCRRead) Check(text, confidences);
          if (funcOCRE13BImage180(image, text, confidences, 0) == kOCRRead) Check(text, confidences);
        }
      }
    }
  }
  std::remove(HostFile().c_str());
  return 0;
}
