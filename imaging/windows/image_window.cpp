// The image windows' public calls, window class and window procedure, and
// the file copy.
#include "imaging/windows/image_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/apilog.h"
#include "core/status_codes.h"
#include "imaging/file_names.h"
#include "imaging/tiff/tiff_page.h"
#include "platform/files.h"

// Keeps two fixed window slots and drives each from one shared window procedure. A caller starts a
// window first, which registers the class once and measures the display, and then gives it a file
// and page. That call opens the file, fits the view and invalidates the window, so drawing happens
// later, in WM_PAINT. Scroll bars, keys and mouse only change the slot's view and invalidate
// again. Closing or destroying a window frees its images and empties the slot's handle. The file
// copy at the end shares none of this state.
int g_iDisplayOutKind = 3;
int g_iDisplayDither = 0;

namespace {

constexpr const char* kClassName = "Brisald Imaging's QUOR Image Procedure";

ImageWindowSlot g_slots[2];
// Index of the slot whose window is being created, otherwise -1. Messages such as WM_CREATE arrive
// inside CreateWindowExA, before the handle is stored in the slot, so SlotOf cannot find them by
// handle and answers this slot instead.
int g_creating = -1;
bool g_classRegistered = false;

// The zoom rectangle being dragged, in client pixels: x1,y1 is where the button went down, x2,y2
// the latest mouse position. Both windows share it, so a second drag cannot start while one is
// running.
struct RubberBand {
  int x1, y1, x2, y2;
  bool dragging;
} g_band;

ImageWindowSlot* SlotOf(win::HWND hwnd) {
  if (g_creating >= 0) return &g_slots[g_creating];
  for (auto& s : g_slots)
    if (s.hWnd && s.hWnd == hwnd) return &s;
  return nullptr;
}

bool ValidNumber(int n) { return n == 1 || n == 2; }

// Equal minimum and maximum make Windows hide a standard scroll bar.
void HideBars(win::HWND hwnd) {
  win::SetScrollRange(hwnd, win::SB_HORZ, 0, 0, win::FALSE);
  win::SetScrollRange(hwnd, win::SB_VERT, 0, 0, win::FALSE);
}

// R2_NOT inverts the pixels under the lines, so drawing the same band twice restores the picture.
// Callers must therefore draw with the old corners before changing them. A band whose corners
// coincide draws nothing, which lets the first mouse move "erase" a band that was never shown.
void DrawBand(win::HWND hwnd) {
  win::HDC dc = win::GetDC(hwnd);
  int old = win::SetROP2(dc, win::R2_NOT);
  win::MoveToEx(dc, g_band.x1, g_band.y1, nullptr);
  win::LineTo(dc, g_band.x1, g_band.y2);
  win::LineTo(dc, g_band.x2, g_band.y2);
  win::LineTo(dc, g_band.x2, g_band.y1);
  win::LineTo(dc, g_band.x1, g_band.y1);
  win::SetROP2(dc, old);
  win::ReleaseDC(hwnd, dc);
}

void MeasureDisplay() {
  win::HDC ic = win::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  int colours = win::GetDeviceCaps(ic, win::SIZEPALETTE);
  // SIZEPALETTE is 0 on a display without a palette, and NUMCOLORS is -1 above 8 bits per pixel. A
  // true-colour display thus goes 0, -1, 4096 and gets dither 0, while a 256-colour palette
  // display stays at 256 and gets dither 2.
  if (colours == 0) colours = win::GetDeviceCaps(ic, win::NUMCOLORS);
  if (colours < 0) colours = 4096;
  win::DeleteDC(ic);
  g_iDisplayOutKind = 3;
  g_iDisplayDither = colours <= 256 ? 2 : 0;
}

// Limits only to 0..0x7FFFFFFF, not to the image size; funcSetImageScrollBars calls BWViewClamp on
// the view at the next paint.
int Clamp0(long long v) { return v < 0 ? 0 : static_cast<int>(std::min<long long>(v, 0x7FFFFFFF)); }

// SB_THUMBPOSITION: the origin from a bar position, the inverse of the
// bars' table.
void ThumbTo(BWView* v, bool horizontalBar, int p) {
  long long w = v->imageWidth, h = v->imageHeight, vw = v->visibleWidth, vh = v->visibleHeight;
  switch (v->rotation) {
    case 0:
      if (horizontalBar) v->originX = Clamp0(p); else v->originY = Clamp0(p);
      break;
    case 1:
      // With rotation 1 the horizontal bar runs against the image's rows. For height 1000 with 400
      // visible, bar position 100 gives originY 500, and funcSetImageScrollBars turns 500 back
      // into 100. A change to either table needs the same change in the other.
      if (horizontalBar) v->originY = Clamp0(h - vh - p); else v->originX = Clamp0(p);
      break;
    case 2:
      if (horizontalBar) v->originX = Clamp0(w - vw - p); else v->originY = Clamp0(h - vh - p);
      break;
    default:
      if (horizontalBar) v->originY = Clamp0(p); else v->originX = Clamp0(w - vw - p);
      break;
  }
}

void Scroll(win::HWND hwnd, ImageWindowSlot* s, bool horizontal, win::WPARAM wParam) {
  BWView* v = &s->view;
  // Cast to a signed type so that the steps can be negated. A view 800 wide moves by 80 for a line
  // and 400 for a page.
  int extent = static_cast<int>(horizontal ? v->viewWidth : v->viewHeight);
  int d = 0;
  switch (win::LOWORD(wParam)) {
    case win::SB_LINEUP: d = -(extent / 10); break;
    case win::SB_LINEDOWN: d = extent / 10; break;
    case win::SB_PAGEUP: d = -(extent / 2); break;
    case win::SB_PAGEDOWN: d = extent / 2; break;
    // Top and bottom are large relative pans, not absolute positions as the thumb gives.
    case win::SB_TOP: d = -16000; break;
    case win::SB_BOTTOM: d = 16000; break;
    case win::SB_THUMBPOSITION:
      ThumbTo(v, horizontal, win::HIWORD(wParam));
      win::InvalidateRect(hwnd, nullptr, win::FALSE);
      return;
    default: return;   // thumb tracking and the end of scrolling repaint nothing
  }
  if (horizontal) BWViewPan(v, d, 0); else BWViewPan(v, 0, d);
  win::InvalidateRect(hwnd, nullptr, win::FALSE);
}

// Turns keys into the scroll messages the bars send, so keyboard and mouse share the path through
// Scroll. Ctrl switches the page, Home and End keys to the horizontal bar; the arrows ignore it.
// GetKeyState is negative while the key is down.
void KeyDown(win::HWND hwnd, win::WPARAM key) {
  bool ctrl = win::GetKeyState(win::VK_CONTROL) < 0;
  win::UINT msg = 0;
  win::WORD code = 0;
  switch (key) {
    case win::VK_PRIOR: msg = ctrl ? win::WM_HSCROLL : win::WM_VSCROLL; code = win::SB_PAGEUP; break;
    case win::VK_NEXT: msg = ctrl ? win::WM_HSCROLL : win::WM_VSCROLL; code = win::SB_PAGEDOWN; break;
    case win::VK_END: msg = ctrl ? win::WM_HSCROLL : win::WM_VSCROLL; code = win::SB_BOTTOM; break;
    case win::VK_HOME: msg = ctrl ? win::WM_HSCROLL : win::WM_VSCROLL; code = win::SB_TOP; break;
    case win::VK_LEFT: msg = win::WM_HSCROLL; code = win::SB_LINELEFT; break;
    case win::VK_UP: msg = win::WM_VSCROLL; code = win::SB_LINEUP; break;
    case win::VK_RIGHT: msg = win::WM_HSCROLL; code = win::SB_LINERIGHT; break;
    case win::VK_DOWN: msg = win::WM_VSCROLL; code = win::SB_LINEDOWN; break;
    default: return;
  }
  win::PostMessageA(hwnd, msg, code, 0);
}

}  // namespace

ImageWindowSlot* funcImageWindowSlot(int number) { return ValidNumber(number) ? &g_slots[number - 1] : nullptr; }

void funcSetImageScrollBars(win::HWND hwnd, ImageWindowSlot* slot) {
  BWView* v = &slot->view;
  // Must come first: the bar positions below are computed from the origin, which scrolling or
  // resizing may have left past the image's edge.
  BWViewClamp(v);
  long long w = v->imageWidth, h = v->imageHeight, vw = v->visibleWidth, vh = v->visibleHeight;
  // Each bar shows one image axis, forward or reversed by the rotation.
  bool hOnX = v->rotation == 0 || v->rotation == 2;
  long long hPos, vPos;
  switch (v->rotation) {
    case 0: hPos = v->originX; vPos = v->originY; break;
    case 1: hPos = (h - vh) - v->originY; vPos = v->originX; break;
    case 2: hPos = (w - vw) - v->originX; vPos = (h - vh) - v->originY; break;
    default: hPos = v->originY; vPos = (w - vw) - v->originX; break;
  }
  auto setBar = [&](int bar, bool onX, long long pos) {
    long long full = onX ? w : h, seen = onX ? vw : vh;
    if (seen < full) {
      // The range ends at the last useful origin, not at the image size: 1000 pixels with 400
      // visible give 0..600. An axis that is wholly visible gets 0..0, which hides its bar.
      // Redrawing is left to SetScrollPos.
      win::SetScrollRange(hwnd, bar, 0, static_cast<int>(full - seen), win::FALSE);
      win::SetScrollPos(hwnd, bar, static_cast<int>(pos), win::TRUE);
    } else {
      win::SetScrollRange(hwnd, bar, 0, 0, win::FALSE);
    }
  };
  setBar(win::SB_HORZ, hOnX, hPos);
  setBar(win::SB_VERT, !hOnX, vPos);
}

win::LRESULT funcImageWindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
  ImageWindowSlot* s = SlotOf(hwnd);
  if (!s) return win::DefWindowProcA(hwnd, msg, wParam, lParam);
  BWView* v = &s->view;
  switch (msg) {
    case win::WM_CREATE: {
      win::HDC ic = win::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
      // These values survive because funcQUORStartImageWindow clears the slot before it creates
      // the window, not after.
      v->displayResX = static_cast<std::uint32_t>(win::GetDeviceCaps(ic, win::LOGPIXELSX));
      v->displayResY = static_cast<std::uint32_t>(win::GetDeviceCaps(ic, win::LOGPIXELSY));
      v->rotation = 0;
      v->renderFlags = 3;
      win::DeleteDC(ic);
      return 0;
    }
    case win::WM_SIZE: {
      // The view is rounded down to a multiple of 16 across and 8 down, so a client area of 805 by
      // 605 gives a view of 800 by 600.
      std::uint32_t w = win::LOWORD(static_cast<std::uintptr_t>(lParam)) & ~15u;
      std::uint32_t h = win::HIWORD(static_cast<std::uintptr_t>(lParam)) & ~7u;
      if (w > v->viewWidth || h > v->viewHeight) win::InvalidateRect(hwnd, nullptr, win::FALSE);
      v->viewWidth = w;
      v->viewHeight = h;
      return 0;
    }
    case win::WM_PAINT: {
      win::RECT client;
      win::GetClientRect(hwnd, &client);
      win::HBRUSH white = static_cast<win::HBRUSH>(win::GetStockObject(win::WHITE_BRUSH));
      // The fill uses GetDC because the paint context from BeginPaint is clipped to the invalid
      // region, which could leave parts of the old picture. The flag is cleared so that later
      // paints do not flash white.
      if (s->bErase) {
        win::HDC dc = win::GetDC(hwnd);
        win::FillRect(dc, &client, white);
        win::ReleaseDC(hwnd, dc);
        s->bErase = 0;
      }
      win::PAINTSTRUCT ps;
      win::BeginPaint(hwnd, &ps);
      if (!s->szFileName[0]) {
        win::FillRect(ps.hdc, &client, white);
      } else {
        // Sets the bars before drawing because it also clamps the view's origin. The picture is
        // then drawn through GetDC, unclipped by the update region; BeginPaint and EndPaint are
        // still needed to validate the window, or WM_PAINT would keep coming.
        funcSetImageScrollBars(hwnd, s);
        win::HDC dc = win::GetDC(hwnd);
        funcDrawImageWindow(s, dc, hwnd);
        win::ReleaseDC(hwnd, dc);
      }
      win::EndPaint(hwnd, &ps);
      return 0;
    }
    case win::WM_CLOSE:
      // DestroyWindow sends WM_DESTROY before it returns, so funcFreeWindowImage runs twice on
      // this path and must accept a slot it has already freed.
      funcFreeWindowImage(s);
      win::DestroyWindow(hwnd);
      return 0;
    case win::WM_DESTROY:
      // Destroyed with its parent, without WM_CLOSE: its images go too, and
      // the slot does not keep a handle that no longer names a window.
      funcFreeWindowImage(s);
      // While a window is being created SlotOf answers the new slot for whatever hwnd it is given,
      // so the handle is left alone then.
      if (g_creating < 0) s->hWnd = nullptr;
      return 0;
    case win::WM_KEYDOWN:
      KeyDown(hwnd, wParam);
      return 0;
    case win::WM_HSCROLL:
    case win::WM_VSCROLL:
      Scroll(hwnd, s, msg == win::WM_HSCROLL, wParam);
      return 0;
    case win::WM_LBUTTONDOWN:
      if (s->szFileName[0] && !g_band.dragging) {
        g_band.x1 = g_band.x2 = win::LOWORD(static_cast<std::uintptr_t>(lParam));
        g_band.y1 = g_band.y2 = win::HIWORD(static_cast<std::uintptr_t>(lParam));
        g_band.dragging = true;
        win::SetCapture(hwnd);
        win::RECT r;
        win::GetClientRect(hwnd, &r);
        win::POINT a{r.left, r.top}, b{r.right, r.bottom};
        win::ClientToScreen(hwnd, &a);
        win::ClientToScreen(hwnd, &b);
        win::RECT screen{a.x, a.y, b.x, b.y};
        // ClipCursor wants screen coordinates, hence the conversion. Holding the cursor inside the
        // client area keeps the mouse coordinates from going negative, which the unsigned LOWORD
        // and HIWORD could not express.
        win::ClipCursor(&screen);
      }
      return 0;
    case win::WM_MOUSEMOVE:
      if (g_band.dragging) {
        DrawBand(hwnd);
        g_band.x2 = win::LOWORD(static_cast<std::uintptr_t>(lParam));
        g_band.y2 = win::HIWORD(static_cast<std::uintptr_t>(lParam));
        DrawBand(hwnd);
      }
      return 0;
    case win::WM_LBUTTONUP:
      if (g_band.dragging) {
        g_band.dragging = false;
        DrawBand(hwnd);
        win::ClipCursor(nullptr);
        win::ReleaseCapture();
        // A drag must pass 7 pixels in at least one direction, on the screen and then in the
        // image. Moving 5 across and 6 down counts as a click; a 40-pixel drag over a strongly
        // enlarged view that covers only 4 image pixels is dropped too, which bounds the zoom.
        if (std::abs(g_band.x2 - g_band.x1) > 7 || std::abs(g_band.y2 - g_band.y1) > 7) {
          int ix1, iy1, ix2, iy2;
          BWViewPointToImage(v, g_band.x1, g_band.y1, &ix1, &iy1);
          BWViewPointToImage(v, g_band.x2, g_band.y2, &ix2, &iy2);
          if (std::abs(ix2 - ix1) > 7 || std::abs(iy2 - iy1) > 7) {
            BWViewZoomRect(v, ix1, iy1, ix2, iy2);
            win::InvalidateRect(hwnd, nullptr, win::FALSE);
          }
        }
      }
      return 0;
    case win::WM_RBUTTONDOWN:
      if (s->szFileName[0]) {
        BWViewFitImage(v);
        HideBars(hwnd);
        win::InvalidateRect(hwnd, nullptr, win::TRUE);
        // The fitted image may cover less of the window than before, so the next paint first fills
        // it white.
        s->bErase = 1;
      }
      return 0;
    default:
      return win::DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

short funcQUORStartImageWindow(win::HWND parent, short number) {
  funcTrace("QUORStartImageWindow(%d)", number);
  if (!ValidNumber(number)) return kStatusBadWindow;
  win::HINSTANCE instance = win::GetWindowInstance(parent);
  if (!g_classRegistered) {
    g_classRegistered = true;
    win::WNDCLASSA wc{};
    wc.style = win::CS_HREDRAW | win::CS_VREDRAW | win::CS_DBLCLKS;
    wc.lpfnWndProc = &funcImageWindowProc;
    wc.hInstance = instance;
    wc.hCursor = win::LoadCursorA(nullptr, win::IDC_ARROW);
    wc.hbrBackground = static_cast<win::HBRUSH>(win::GetStockObject(win::WHITE_BRUSH));
    wc.lpszClassName = kClassName;
    win::RegisterClassA(&wc);
    MeasureDisplay();
  }
  ImageWindowSlot* s = &g_slots[number - 1];
  // IsWindow is asked as well, so a handle whose window is already gone does not keep the slot
  // from being used again.
  if (s->hWnd && win::IsWindow(s->hWnd)) return kStatusWindowOpen;
  *s = ImageWindowSlot{};
  g_creating = number - 1;
  win::RECT r{};
  win::GetClientRect(parent, &r);
  win::HWND hwnd = win::CreateWindowExA(
      0, kClassName, kClassName,
      win::WS_CHILD | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN | win::WS_HSCROLL | win::WS_VSCROLL, r.left, r.top,
      r.right, r.bottom, parent, nullptr, instance, nullptr);
  if (!hwnd) {
    g_creating = -1;
    return kStatusWindowCreate;
  }
  s->hWnd = hwnd;
  HideBars(hwnd);
  s->hParent = parent;
  s->bErase = 1;
  win::ShowWindow(hwnd, win::SW_SHOWNORMAL);
  win::UpdateWindow(hwnd);
  g_creating = -1;
  return 0;
}

void funcResetImageWindows() {
  for (auto& s : g_slots) {
    // Images are freed before the slot is zeroed, since zeroing loses their handles. The windows
    // themselves are not destroyed here.
    funcFreeWindowImage(&s);
    s = ImageWindowSlot{};
  }
  g_creating = -1;
  g_classRegistered = false;
  g_band = RubberBand{};
}

short funcQUORlose(short number) {
  funcTrace("QUORlose(%d)", number);
  if (!ValidNumber(number)) return kStatusBadWindow;
  ImageWindowSlot* s = &g_slots[number - 1];
  if (!s->hWnd) return kStatusWindowClose;
  win::HWND hwnd = s->hWnd;
  // SendMessageA returns only after the window procedure has freed the images and destroyed the
  // window. The handle is cleared afterwards as well, for the case where the window no longer
  // existed and no WM_DESTROY arrived.
  win::SendMessageA(hwnd, win::WM_CLOSE, 0, 0);
  s->hWnd = nullptr;
  return 0;
}

short funcQUORSizeImageWindow(short number) {
  funcTrace("QUORSizeImageWindow(%d)", number);
  if (!ValidNumber(number)) return kStatusBadWindow;
  ImageWindowSlot* s = &g_slots[number - 1];
  if (!s->hWnd) return kStatusBadWindow;
  win::RECT r{};
  win::GetClientRect(s->hParent, &r);
  // SWP_NOMOVE makes the two zeros ignored; the window is still raised to the top. The view's size
  // follows through the WM_SIZE this causes.
  win::SetWindowPos(s->hWnd, win::HWND_TOP(), 0, 0, r.right - r.left, r.bottom - r.top, win::SWP_NOMOVE);
  return 0;
}

short funcQUORSetImageMultPage(const char* name, short page, short number) {
  funcTraceDetail("QUORSetImageMultPage(%s,%d,%d)", name ? name : "(null)", page, number);
  if (!ValidNumber(number)) return kStatusBadWindow;
  ImageWindowSlot* s = &g_slots[number - 1];
  if (!s->hWnd) return kStatusBadWindow;
  // Cleared before the name is looked at, so strips decoded from the previous file or page no
  // longer count as current.
  s->bDecoded = 0;
  // A null or empty name is a request to blank the window, not an error.
  if (!name || !name[0]) {
    s->szFileName[0] = 0;
    win::InvalidateRect(s->hWnd, nullptr, win::TRUE);
    s->bErase = 1;
    return 0;
  }
  std::snprintf(s->szFileName, sizeof s->szFileName, "%s", funcCleanFileName(name));
  s->iPage = page;
  if (funcOpenImageFile(s->hWnd, s->szFileName, &s->view, page) != 0) {
    // WM_PAINT takes an empty name to mean nothing to show, so after a failed open it fills white
    // instead of drawing from the view.
    s->szFileName[0] = 0;
    return kStatusImageDisplay;
  }
  BWViewFitImage(&s->view);
  HideBars(s->hWnd);
  win::InvalidateRect(s->hWnd, nullptr, win::TRUE);
  s->bErase = 1;
  return 0;
}

short funcCopyFile(const char* source, const char* destination) {
  if (!source || !destination) return kStatusBadFileName;
  std::string from = funcCleanFileName(source);
  // The source is opened before the destination is touched, so a missing source leaves an existing
  // destination as it was.
  int in = win::_open(from.c_str(), win::oRdOnly | win::oBinary);
  if (in < 0) return kStatusBadFileName;
  std::string to = funcCleanFileName(destination);
  // Copying a file onto itself would truncate it before it is read.
  if (plat::SameFile(from.c_str(), to.c_str())) {
    win::_close(in);
    return kStatusCopyToItself;
  }
  // The nothrow form answers null instead of throwing, so the open source can be closed on this
  // path.
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[16384]);
  if (!buffer) {
    win::_close(in);
    return kStatusNoMemory;
  }
  // The copy is put in place whole, or not at all.
  const int result = plat::WriteOutputFile(to.c_str(), win::sIRead | win::sIWrite, false, kStatusBadFileName,
                                           kStatusFileReadWrite, [&](int out) {
    // A file of 40000 bytes is read as 16384, 16384 and 7232 bytes, and the following read of 0
    // ends the copy. A short write counts as a failure.
    for (;;) {
      const int got = win::_read(in, buffer.get(), 16384);
      if (got < 0) return kStatusFileReadWrite;
      if (got == 0) return 0;
      if (win::_write(out, buffer.get(), static_cast<unsigned>(got)) != got) return kStatusFileReadWrite;
    }
  });
  // The returns inside the loop leave only the lambda, so the source is closed here after success
  // and failure alike.
  win::_close(in);
  return static_cast<short>(result);
}
