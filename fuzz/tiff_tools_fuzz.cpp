// The TIFF tools over arbitrary bytes as a file. Whatever they refuse they
// must leave as it was; a conversion that succeeds must turn back exactly.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/param_ids.h"
#include "core/param_store.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/private_cwd.h"
#include "codecs/bilevel/bw_view.h"
#include "imaging/memory_image_size.h"
#include "imaging/tiff/tiff_border.h"
#include "imaging/tiff/tiff_byte_order.h"
#include "imaging/tiff/tiff_combine.h"
#include "imaging/tiff/tiff_g4.h"
#include "imaging/tiff/tiff_micr_tag.h"
#include "imaging/tiff/tiff_tags.h"
#include "platform/files.h"
#include "platform/memory.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

// A private folder of absolute names: the fuzzer's own current directory
// holds the corpus paths it was given.
struct World {
  fuzzsupport::PrivateFolder folder{"quor_tiff_tools"};
  std::string dir = folder.dir;
  std::string fixture;   // a page of the library's own writer
  World() {
    {
      // The store writes each setting into the RK400 configuration file,
      // ".\RK4CFG.TMP" until an ini file names another.
      InFolder here(dir);
      funcSetParam(kParamFileNamesTerminated, 1);
    }
    std::vector<std::uint8_t> raw(8 + 8 * 24);
    auto* r = reinterpret_cast<RawImage*>(raw.data());
    r->width = 64, r->height = 24, r->bitsPerPixel = 1, r->dpi = 200;
    for (std::size_t i = 8; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i * 37);
    int fd = win::_open(Name("fixture.tif").c_str(), win::oWrOnly | win::oCreat | win::oTrunc | win::oBinary);
    funcCompressImageTIFF(fd, 0, r, true);
    win::_close(fd);
    fixture = Read("fixture.tif");
  }
  std::string Name(const char* file) const { return dir + "/" + file; }
  void Write(const char* file, const std::string& bytes) const {
    std::ofstream(Name(file), std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string Read(const char* file) const {
    std::ifstream f(Name(file), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
};

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  const World& w = world;
  const std::string in(reinterpret_cast<const char*>(data), size);
  const int page = 1 + static_cast<int>(size % 3);
  const std::string input = w.Name("in.tif"), swap = w.Name("swap.tif"), t1 = w.Name("t.tif"), t2 = w.Name("t2.tif"),
                    fixture = w.Name("fixture.tif");

  w.Write("in.tif", in);
  funcLoadTIFFTags(input.c_str(), page);
  funcEmptyTIFFTagTable();
  char buf[80];
  funcGetTIFFTag(input.c_str(), page, 273, buf, sizeof buf);
  funcGetTIFFTag(input.c_str(), page, 305, buf, sizeof buf);
  int n = 0;
  unsigned short tags[64];
  funcListTIFFTags(input.c_str(), page, &n, tags, sizeof tags);
  Check(funcQUORGetMicrTag(input.c_str(), 1, buf, sizeof buf) != 0 || buf[sizeof buf - 1] == 0);
  BWView view{};
  int fd = win::_open(input.c_str(), win::oRdOnly | win::oBinary);
  funcLoadTIFFTagsOrDefault(fd, page, &view);
  win::_close(fd);
  funcEmptyTIFFTagTable();

  // Swapped and swapped back is the same file; a refusal changes nothing.
  w.Write("swap.tif", in);
  if (funcSwapTIFFByteOrder(swap.c_str()) == 0) Check(funcSwapTIFFByteOrder(swap.c_str()) == 0);
  Check(w.Read("swap.tif") == in);

  // Combining either way round: a refusal leaves the target as it was.
  funcResetCombineCache();
  w.Write("t.tif", in);
  if (funcQUORCombineTIFFS(t1.c_str(), fixture.c_str()) != 0) Check(w.Read("t.tif") == in);
  w.Write("t2.tif", w.fixture);
  if (funcQUORCombineTIFFS(t2.c_str(), input.c_str()) != 0) Check(w.Read("t2.tif") == w.fixture);

  win::HGLOBAL h = win::GlobalAlloc(win::GPTR, size ? size : 1);
  auto* p = static_cast<std::uint8_t*>(win::GlobalLock(h));
  if (size) std::memcpy(p, data, size);
  char name[40];
  plat::FormatMemoryName(p, name, sizeof name);
  const long measured = funcMemoryImageSize(name);
  Check(measured == -1 || (measured > 0 && static_cast<std::size_t>(measured) <= size));
  win::GlobalFree(h);
  return 0;
}
