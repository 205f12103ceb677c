// Arbitrary bytes as an image file: its page count, each of its first
// pages as the band decoder would take it, the codec's reading of its
// header on a descriptor, and a page shown in the library's image window
// on the headless window layer (decoded in bands at the window's zoom, or
// row by row by the codec). The files live in a private folder named by
// full paths, so the fuzzer's own relative corpus paths stay as they are.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "codecs/bilevel/bw_view.h"
#include "core/apilog.h"
#include "imaging/windows/image_window.h"
#include "imaging/tiff/tiff_page.h"
#include "platform/files.h"
#include "platform/ui/driver.h"
#include "platform/ui/winuser.h"

using fuzzsupport::Check;
using fuzzsupport::SetParam;
using fuzzsupport::Terminated;

namespace {

win::LRESULT ParentProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
  return win::DefWindowProcA(h, m, w, l);
}

struct World {
  fuzzsupport::PrivateFolder folder{"quor_image_files"};
  std::string file = folder.Path("page.img");
  win::HWND parent = nullptr;
  World() {
    win::WNDCLASSA wc{};
    wc.lpfnWndProc = &ParentProc;
    wc.lpszClassName = "FuzzImageParent";
    win::RegisterClassA(&wc);
    parent = win::CreateWindowExA(0, "FuzzImageParent", "parent", win::WS_OVERLAPPED | win::WS_VISIBLE, 0, 0, 160,
                                  96, nullptr, nullptr, nullptr, nullptr);
    funcQUORStartImageWindow(parent, 1);
  }
};

void Paint(int zoom) {
  ImageWindowSlot* s = funcImageWindowSlot(1);
  if (s == nullptr || s->hWnd == nullptr) return;
  if (zoom != 0) {
    s->view.zoomX = s->view.zoomY = zoom;
    s->view.originX = s->view.originY = 0;
  }
  win::InvalidateRect(s->hWnd, nullptr, win::FALSE);
  plat::ui::PumpUntilIdle();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  funcSetLogLevel(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  {
    std::ofstream out(world.file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const char* name = world.file.c_str();
  const int pages = funcQUORGetPageCount(name);
  Check(pages >= 0);

  const int fd = win::_open(name, win::oRdOnly | win::oBinary);
  Check(fd >= 0);
  for (int page = 1; page <= 3; ++page) {
    BWView view{};
    TiffPageTags tags{};
    if (funcReadTIFFPageInfo(fd, &view, page, &tags) == 0) Check(page <= pages);
  }
  BWView codecView{};
  funcReadImageFileInfo(fd, &codecView);
  win::_close(fd);

  const int page = 1 + static_cast<int>(size % 2);
  if (funcQUORSetImageMultPage(name, static_cast<short>(page), 1) == 0) {
    Paint(0);       // fitted to the window
    Paint(2048);    // one image pixel a window pixel, from the corner
  }
  funcQUORSetImageMultPage("", 1, 1);
  return 0;
}
