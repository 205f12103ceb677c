// libFuzzer target for the quality analysis on outside TIFF bytes: the
// bytes are loaded as a "MD:" memory TIFF (in a block of their own size)
// and as a file, and every bitmap that loads, whole or in part, goes
// through the geometry and streak passes, the border erase and the
// write-back into a raw image and into memory; the file entry then grades
// the file with every test of the driver and writes the cleaned page over
// it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "recognition/iqa/iqa_bitmap.h"
#include "recognition/iqa/iqa_geometry.h"
#include "recognition/iqa/iqa_sizes.h"
#include "recognition/iqa/iqa_streaks.h"
#include "recognition/iqa/iqa_status.h"

namespace {

// A private folder for the file load, made once and removed at exit.
char g_folder[] = "/tmp/quor-iqa-fuzz-XXXXXX";
void RemoveFolder() {
  ::unlink((std::string(g_folder) + "/input.tif").c_str());
  ::rmdir(g_folder);
}
const std::string& FileName() {
  static const std::string name = [] {
    if (!mkdtemp(g_folder)) std::abort();
    std::atexit(RemoveFolder);
    return plat::HostToWinPath(std::string(g_folder) + "/input.tif");
  }();
  return name;
}

// The passes' logic does not change with the bitmap's size, but their time
// does (a line trace runs the whole height, for every few columns of a
// probe row, when nothing stops it): past a megapixel they would only slow
// the search down. The loads take any size.
constexpr std::int64_t kLargestPassPixels = 1000 * 1000;

// Every test of the driver (the gray call's own aside).
constexpr std::uint32_t kEveryBilevelTest = 0x7FFFFFF & ~0x400000u;

bool Small() {
  return static_cast<std::int64_t>(g_IQABitmap.width) * g_IQABitmap.height <= kLargestPassPixels;
}

void Passes() {
  if (!g_IQABitmap.bits || !Small()) return;
  g_IQALineTable.count = 0;
  IQAAutoCrop();
  CleanDocument(2, 2, 1);
  int slope = 0, corners[4];
  const int skew = VerifySkew(&slope);
  if (slope < 0 || slope > 255) std::abort();
  IQAFindShortLines(skew);
  IQAFindShortLines(0);
  VerifyCorners(&corners[0], &corners[1], &corners[2], &corners[3]);
  IQAFindSolidLine();
  IQACheckDocumentSize();
  IQADoubleTopEdge(0);
  const int x = g_IQABitmap.xResolution, y = g_IQABitmap.yResolution;
  IQACountDarkAreas(x / 2, y / 2, g_IQABitmap.width, g_IQABitmap.height);
  IQACountDarkAreas(3 * x, y / 4, g_IQABitmap.width, g_IQABitmap.height);
  const int black = IQABlackPercent();
  if (black < -1 || black > 100) std::abort();
  IQAFindStreaks();
  IQAEraseBorder(1);
  IQAEraseBorder(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  win::HGLOBAL h = win::GlobalAlloc(win::GMEM_MOVEABLE, size);
  if (!h) return 0;
  auto* block = static_cast<std::uint8_t*>(win::GlobalLock(h));
  if (size) std::memcpy(block, data, size);
  char name[64];
  plat::FormatMemoryName(block, name, sizeof name);

  LoadIQAMemory(name, 1);
  if (g_IQABitmap.bits && Small()) {
    Passes();
    // Into a raw image of the bitmap's size, and back into the same block.
    const std::size_t bytes = static_cast<std::size_t>(g_IQABitmap.bytesPerRow) * g_IQABitmap.height;
    std::vector<std::uint8_t> raw(kRawImageHeader + bytes);
    IQAWriteBack(reinterpret_cast<RawImage*>(raw.data()), name, 1, true);
    // What was written back reloads.
    LoadIQAMemory(name, 1);
  }
  IQAFreeBitmap();

  const std::string& file = FileName();
  const int fd = win::_open(file.c_str(), win::oWrOnly | win::oCreat | win::oTrunc | win::oBinary);
  if (fd >= 0) {
    if (size) win::_write(fd, data, static_cast<unsigned>(size));
    win::_close(fd);
    const int page = 1 + (size ? data[size - 1] % 3 : 0);
    LoadIQAMemory(file.c_str(), page);
    Passes();
    IQAWriteBack(nullptr, nullptr, 0, true);
    if (LoadIQAMemory(file.c_str(), page) == IQALoaded && Small()) {
      IQAFreeBitmap();
      IQAResults results;
      funcIQAStatusFile(file.c_str(), page, 1, file.c_str(), kEveryBilevelTest, 1200, 5, 60, "E:021000021:",
                    "E:021000021:", "444444444444", 100, 400, 21, 8, &results, IQAEntrySettings{0, 96});
    }
    IQAFreeBitmap();
  }

  win::GlobalUnlock(h);
  win::GlobalFree(h);
  return 0;
}
