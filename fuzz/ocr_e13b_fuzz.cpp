// The optical E13B reader's loads and segmentation on arbitrary TIFF
// bytes: as a "MD:" memory image (in a buffer of exactly the input's size)
// and as a file, each page turned as the last byte says; whatever loads
// goes through speck removal, the box search, both classifiers and the
// gap search.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "imaging/devmem.h"
#include "imaging/tiff_page.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "recognition/ocr/e13b_gaps.h"
#include "recognition/ocr/e13b_image.h"
#include "recognition/ocr/e13b_struct.h"

namespace {

// Pages larger than this are skipped to keep runs short.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 23;

bool Small(std::uint64_t width, std::uint64_t height) { return width * height <= kMaxPixels; }

void Segment() {
  if (funcOCRWorkImage().bits == nullptr) return;
  funcOCRRemoveSpecks();
  funcOCRFindBoxes();
  funcOCRStructClassify();
  funcOCRSearchGaps(0);
  funcOCRSearchGaps(1);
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
    funcOCRLoadTIFF(name, 1, rotation);
    Segment();
    funcOCRFreeImage();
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
      funcOCRLoadTIFF(FilePath().c_str(), page, rotation);
      Segment();
      funcOCRFreeImage();
    }
  }
  std::remove(HostFile().c_str());
  return 0;
}
