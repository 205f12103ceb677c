// Input turned into messages, window pictures, the display settings and
// the key state.
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "platform/events.h"
#include "platform/messages.h"
#include "platform/system.h"
#include "platform/ui/driver.h"
#include "platform/ui/src/internal.h"
#include "platform/ui/src/modal.h"

namespace plat::ui {
namespace {

// Feeds input to the windows and reads back what they show. Input calls hand messages or new state
// to a window, then drain the queue so the handlers have run on return. A target is named by
// handle, by control id or by screen position; for the last, DeliverMouse finds the window and its
// callers pump. Pictures go the other way: Compose copies a window's surface and then its visible
// children, recursively, into one RGB buffer. The display settings, key table and surface listener
// live here for the win functions to consult, and ResetAll restores their defaults.
DisplaySettings g_display;
std::function<void(win::HWND)> g_listener;
bool g_keys[256] = {};

// Climbs while the parent still has a live record, so a stale parent handle ends the walk at the
// last live window. An unknown handle comes back unchanged.
win::HWND TopOf(win::HWND h) {
  win::WindowRec* w = win::Rec(h);
  while (w && w->parent && win::Rec(w->parent)) {
    h = w->parent;
    w = win::Rec(h);
  }
  return h;
}

// COLORREF keeps red in the low byte while snapshots keep it in the high one, so pure red 0x0000FF
// becomes 0xFF0000.
std::uint32_t ToRgb(win::COLORREF c) {
  return (static_cast<std::uint32_t>(win::GetRValue(c)) << 16) | (static_cast<std::uint32_t>(win::GetGValue(c)) << 8) |
         win::GetBValue(c);
}

// Paints w's client area with its visible children into s at (ox, oy),
// clipped to (clip).
void Compose(win::WindowRec* w, Snapshot& s, int ox, int oy, win::RECT clip) {
  // Captures clip by reference, so changing clip below changes where later calls may paint. The
  // second test protects the buffer when the clip reaches beyond the picture.
  auto put = [&](int x, int y, std::uint32_t c) {
    if (x < clip.left || y < clip.top || x >= clip.right || y >= clip.bottom) return;
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return;
    s.pixels[static_cast<std::size_t>(y) * s.width + x] = c;
  };
  for (int y = 0; y < w->surface.height; ++y)
    for (int x = 0; x < w->surface.width; ++x) put(ox + x, oy + y, ToRgb(w->surface.at(x, y)));
  win::RECT cr = win::ClientRectOf(w);
  // The frame's scroll bars, right of and below the client area.
  if (w->vbar.shown)
    for (int y = 0; y < cr.bottom; ++y)
      for (int x = 0; x < win::SCROLLBAR_SIZE; ++x) put(ox + cr.right + x, oy + y, 0xD4D4D4);
  if (w->hbar.shown)
    for (int y = 0; y < win::SCROLLBAR_SIZE; ++y)
      for (int x = 0; x < cr.right + (w->vbar.shown ? win::SCROLLBAR_SIZE : 0); ++x)
        put(ox + x, oy + cr.bottom + y, 0xD4D4D4);
  // Children may paint only where the caller's clip and this client area overlap, which leaves the
  // scroll bars drawn above untouched.
  win::RECT inner{std::max<int>(clip.left, ox), std::max<int>(clip.top, oy), std::min<int>(clip.right, ox + cr.right),
                  std::min<int>(clip.bottom, oy + cr.bottom)};
  // Later children paint over earlier ones. A hidden child is skipped together with everything
  // inside it.
  for (win::HWND k : w->children) {
    win::WindowRec* c = win::Rec(k);
    if (!c || !c->visible) continue;
    int kx = ox + c->rect.left, ky = oy + c->rect.top;
    int kw = c->rect.right - c->rect.left, kh = c->rect.bottom - c->rect.top;
    bool border = (c->style & (win::WS_BORDER | win::WS_DLGFRAME)) != 0;
    if (border) {
      auto old = clip;
      // The border is part of the child but lies in the parent's client area, so it is drawn under
      // the parent's inner clip. The old clip is put back afterwards.
      clip = inner;
      for (int x = 0; x < kw; ++x) {
        put(kx + x, ky, 0);
        put(kx + x, ky + kh - 1, 0);
      }
      for (int y = 0; y < kh; ++y) {
        put(kx, ky + y, 0);
        put(kx + kw - 1, ky + y, 0);
      }
      clip = old;
    }
    int b = border ? 1 : 0;
    // Covers the child's whole rectangle inside its border, not just its client area, so that its
    // own scroll bars stay visible. With inner ending at 100, a bordered child at 90 that is 20
    // wide gets 91 to 100.
    win::RECT kc{std::max<int>(inner.left, kx + b), std::max<int>(inner.top, ky + b),
                 std::min<int>(inner.right, kx + kw - b), std::min<int>(inner.bottom, ky + kh - b)};
    Compose(c, s, kx + b, ky + b, kc);
  }
}

void Deliver(win::HWND hwnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  win::PostMessageA(hwnd, msg, wp, lp);
  PumpUntilIdle();
}

bool IsChildWindow(win::HWND h) { return (win::GetWindowLongPtrA(h, win::GWL_STYLE) & win::WS_CHILD) != 0; }

// Each coordinate keeps its low 16 bits, so -5 travels as 0xFFFB and the receiver has to
// sign-extend it.
win::LPARAM Point(int x, int y) {
  return win::MAKELPARAM(static_cast<win::WORD>(x), static_cast<win::WORD>(y));
}

// Mouse input goes to the window holding the capture, in its coordinates.
win::HWND MouseTarget(win::HWND hwnd, int* x, int* y) {
  win::HWND cap = win::GetCapture();
  if (!cap || cap == hwnd) return hwnd;
  win::POINT p{*x, *y};
  // Goes through screen coordinates. If hwnd's client area starts at (100, 50) and the capture
  // window's at (120, 60), the point (30, 20) becomes (10, 10).
  win::ClientToScreen(hwnd, &p);
  win::ScreenToClient(cap, &p);
  *x = p.x;
  *y = p.y;
  return cap;
}

}  // namespace

void SetDisplay(const DisplaySettings& d) { g_display = d; }
const DisplaySettings& Display() { return g_display; }

// Pictures the client area only. An unknown handle gives a default Snapshot, and pixels that no
// surface reaches stay white.
Snapshot TakeSnapshot(win::HWND hwnd) {
  Snapshot s;
  win::WindowRec* w = win::Rec(hwnd);
  if (!w) return s;
  win::RECT cr = win::ClientRectOf(w);
  s.width = cr.right;
  s.height = cr.bottom;
  s.pixels.assign(static_cast<std::size_t>(s.width) * s.height, 0xFFFFFF);
  Compose(w, s, 0, 0, win::RECT{0, 0, s.width, s.height});
  return s;
}

// Pictures the whole window: black frame, menu bar, then the client area moved in by both.
// TakeSnapshot leaves out the first two.
Snapshot TakeWindowSnapshot(win::HWND hwnd) {
  Snapshot s;
  win::WindowRec* w = win::Rec(hwnd);
  if (!w) return s;
  s.width = w->rect.right - w->rect.left;
  s.height = w->rect.bottom - w->rect.top;
  s.pixels.assign(static_cast<std::size_t>(s.width) * s.height, 0xFFFFFF);
  const int b = win::BorderOf(w);
  for (int x = 0; b && x < s.width; ++x) {
    s.pixels[static_cast<std::size_t>(x)] = 0;
    s.pixels[static_cast<std::size_t>(s.height - 1) * s.width + x] = 0;
  }
  for (int y = 0; b && y < s.height; ++y) {
    s.pixels[static_cast<std::size_t>(y) * s.width] = 0;
    s.pixels[static_cast<std::size_t>(y) * s.width + s.width - 1] = 0;
  }
  int top = b;
  if (win::HasMenuBar(w)) {
    const win::Surface& bar = w->menuBar;
    for (int y = 0; y < bar.height && top + y < s.height; ++y)
      for (int x = 0; x < bar.width && b + x < s.width; ++x)
        s.pixels[static_cast<std::size_t>(top + y) * s.width + b + x] = ToRgb(bar.px[static_cast<std::size_t>(y) * bar.width + x]);
    // The client area starts a full bar height lower even if the bar's surface is shorter or was
    // cut off by the picture's edge.
    top += win::kMenuBarHeight;
  }
  const win::RECT cr = win::ClientRectOf(w);
  Compose(w, s, b, top, win::RECT{b, top, b + cr.right, top + cr.bottom});
  return s;
}

bool WritePpm(const Snapshot& s, const std::string& hostPath) {
  // Binary mode keeps pixel bytes that equal a newline from being translated on platforms that do
  // so.
  std::ofstream f(hostPath, std::ios::binary);
  if (!f) return false;
  f << "P6\n" << s.width << " " << s.height << "\n255\n";
  for (std::uint32_t p : s.pixels) {
    // Red goes first, as PPM wants: 0x123456 is written as the bytes 12 34 56.
    char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
    f.write(rgb, 3);
  }
  return static_cast<bool>(f);
}

bool TextFits(win::HWND control) {
  win::WindowRec* w = win::Rec(control);
  if (!w || w->control == win::ControlKind::None) return false;
  if (w->text.empty()) return true;
  const win::ControlText text = win::ControlTextOf(w);
  win::HDC dc = win::GetDC(control);
  win::SelectObject(dc, win::GetStockObject(win::DEFAULT_GUI_FONT));
  win::RECT need = text.area;
  // DT_CALCRECT measures without drawing. The rectangle starts as the real text area, so wrapped
  // text is measured at the width it will have.
  win::DrawTextA(dc, w->text.c_str(), -1, &need, text.format | win::DT_CALCRECT);
  win::ReleaseDC(control, dc);
  return need.right - need.left <= text.area.right - text.area.left &&
         need.bottom - need.top <= text.area.bottom - text.area.top;
}

bool IsChecked(win::HWND dialog, int id) { return win::IsDlgButtonChecked(dialog, id) == win::BST_CHECKED; }

std::string ControlText(win::HWND dialog, int id) {
  win::WindowRec* w = win::Rec(win::GetDlgItem(dialog, id));
  return w ? w->text : std::string();
}

// Also handles messages posted by the handlers it runs. Returns the number dispatched, not
// counting a quit message.
int PumpUntilIdle() {
  int n = 0;
  win::MSG msg;
  while (win::PeekMessageA(&msg, nullptr, 0, 0, win::PM_REMOVE)) {
    if (msg.message == win::WM_QUIT) {
      // The quit message is posted again so that an enclosing message loop also sees it. The break
      // is needed, or this loop would keep fetching its own repost.
      win::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    win::TranslateMessage(&msg);
    win::DispatchMessageA(&msg);
    ++n;
  }
  return n;
}

// Does nothing if the control is missing or if it or its dialog is disabled, just as a user's
// click would have no effect.
void Click(win::HWND dialog, int id) {
  win::HWND c = win::GetDlgItem(dialog, id);
  if (!c || !win::IsWindowEnabled(c) || !win::IsWindowEnabled(dialog)) return;
  win::ClickButton(c);
  PumpUntilIdle();
}

// Replaces the control's whole text in one step; no key messages are produced.
void TypeText(win::HWND dialog, int id, const std::string& text) {
  win::HWND c = win::GetDlgItem(dialog, id);
  if (!c || !win::IsWindowEnabled(c)) return;
  win::SetWindowTextA(c, text.c_str());
  PumpUntilIdle();
}

void ScrollControl(win::HWND dialog, int id, win::WORD code, int pos) {
  win::HWND c = win::GetDlgItem(dialog, id);
  win::WindowRec* w = win::Rec(c);
  if (!w || w->control != win::ControlKind::ScrollBar || !w->enabled) return;
  // The message goes to the dialog with the bar's handle in lParam, as a scroll bar control
  // reports to its parent. The position is cut to 16 bits.
  win::UINT msg = (w->style & win::SBS_VERT) ? win::WM_VSCROLL : win::WM_HSCROLL;
  win::SendMessageA(dialog, msg, win::MAKEWPARAM(code, static_cast<win::WORD>(pos)), reinterpret_cast<win::LPARAM>(c));
  PumpUntilIdle();
}

void ChooseMenu(win::HWND hwnd, int command) {
  if (!win::IsWindowEnabled(hwnd)) return;
  Deliver(hwnd, win::WM_COMMAND, win::MAKEWPARAM(static_cast<win::WORD>(command), 0), 0);
}

void PressKey(win::HWND hwnd, win::UINT vk, bool ctrl, bool alt) {
  // Set before the message is posted, because handlers read the modifiers through GetKeyState.
  // Only Ctrl and Alt are recorded, not vk itself.
  g_keys[win::VK_CONTROL] = ctrl;
  g_keys[win::VK_MENU] = alt;
  // The low 1 is the repeat count and 0x20000000 marks Alt as held. The key-up values add the two
  // top bits, for previously down and now released.
  win::PostMessageA(hwnd, alt ? win::WM_SYSKEYDOWN : win::WM_KEYDOWN, vk, alt ? 0x20000001 : 1);
  // The key is held while its message is handled (accelerators ask).
  PumpUntilIdle();
  win::PostMessageA(hwnd, alt ? win::WM_SYSKEYUP : win::WM_KEYUP, vk,
                    static_cast<win::LPARAM>(alt ? 0xE0000001u : 0xC0000001u));
  PumpUntilIdle();
  // Both modifiers end up released, even if SetKeyDown had set them before the call.
  g_keys[win::VK_CONTROL] = false;
  g_keys[win::VK_MENU] = false;
}

void MouseDown(win::HWND hwnd, int x, int y, bool right) {
  win::HWND t = MouseTarget(hwnd, &x, &y);
  Deliver(t, right ? win::WM_RBUTTONDOWN : win::WM_LBUTTONDOWN, 0, Point(x, y));
}

void MouseMove(win::HWND hwnd, int x, int y) {
  win::HWND t = MouseTarget(hwnd, &x, &y);
  Deliver(t, win::WM_MOUSEMOVE, 0, Point(x, y));
}

void MouseUp(win::HWND hwnd, int x, int y, bool right) {
  win::HWND t = MouseTarget(hwnd, &x, &y);
  Deliver(t, right ? win::WM_RBUTTONUP : win::WM_LBUTTONUP, 0, Point(x, y));
}

void CloseWindow(win::HWND hwnd) { Deliver(hwnd, win::WM_CLOSE, 0, 0); }

void DeliverMouse(win::UINT msg, int sx, int sy) {
  // A window holding the capture gets the event directly, skipping the hit test and the enabled,
  // menu bar and focus steps below.
  win::HWND target = win::GetCapture();
  if (!target) {
    target = WindowAt(sx, sy);
    if (!target) return;
    // A disabled window takes no input, nor do the children inside it; a
    // popup (a modal dialog among them) is a window of its own, whatever
    // its owner's state.
    for (win::HWND h = target; h; h = IsChildWindow(h) ? win::GetParent(h) : nullptr)
      if (!win::IsWindowEnabled(h)) {
        if (msg == win::WM_LBUTTONDOWN) win::MessageBeep(0);
        return;
      }
    win::WindowRec* w = win::Rec(target);
    if (win::HasMenuBar(w)) {
      win::RECT client;
      win::GetClientRect(target, &client);
      win::POINT origin{0, 0};
      win::ClientToScreen(target, &origin);
      // The bar is the strip just above the client area. A press there becomes a non-client
      // message, which carries screen coordinates; moves and releases over the bar are dropped.
      if (sy < origin.y && sy >= origin.y - win::kMenuBarHeight) {
        if (msg == win::WM_LBUTTONDOWN)
          win::PostMessageA(target, win::WM_NCLBUTTONDOWN, win::HTMENU,
                            Point(static_cast<short>(sx), static_cast<short>(sy)));
        return;
      }
    }
    // Focus moves before the press is posted, so the edit control already has it when it handles
    // the click.
    if (msg == win::WM_LBUTTONDOWN && ClassNameOf(target) == "EDIT") win::SetFocus(target);
  }
  win::POINT p{sx, sy};
  win::ScreenToClient(target, &p);
  // Only posts; the caller must pump before the window reacts.
  win::PostMessageA(target, msg, 0, Point(p.x, p.y));
}

void ClickAt(int sx, int sy) {
  DeliverMouse(win::WM_LBUTTONDOWN, sx, sy);
  // The press must be handled first: if its handler takes the capture, the release then goes to
  // that window.
  PumpUntilIdle();
  DeliverMouse(win::WM_LBUTTONUP, sx, sy);
  PumpUntilIdle();
}

void MoveMouseTo(int sx, int sy) {
  DeliverMouse(win::WM_MOUSEMOVE, sx, sy);
  PumpUntilIdle();
}

win::RECT MenuBarItemRect(win::HWND topLevel, int index) {
  win::WindowRec* w = win::Rec(topLevel);
  return w ? win::MenuBarItemScreenRect(w, index) : win::RECT{0, 0, 0, 0};
}

win::HWND MenuPopup() { return win::OpenMenuPopup(); }

win::RECT MenuPopupItemRect(int index) { return win::MenuPopupItemScreenRect(win::OpenMenuPopup(), index); }

// The state lasts until it is changed again or ResetAll runs, except that PressKey clears Ctrl and
// Alt. Codes of 256 and above are ignored.
void SetKeyDown(win::UINT vk, bool down) {
  if (vk < 256) g_keys[vk] = down;
}

void SetSurfaceListener(std::function<void(win::HWND)> listener) { g_listener = std::move(listener); }

void ResetAll() {
  ResetWindows();
  ResetGdi();
  ResetResources();
  g_listener = nullptr;
  g_display = DisplaySettings{};
  std::fill(std::begin(g_keys), std::end(g_keys), false);
}

}  // namespace plat::ui

namespace win {

// The listener is told the top-level window, whichever child was painted.
void NotifySurface(HWND hwnd) {
  if (plat::ui::g_listener) plat::ui::g_listener(plat::ui::TopOf(hwnd));
}

// A held key sets just the high bit, which makes the result negative; the toggle bit is never
// reported.
short GetKeyState(int vk) { return (vk >= 0 && vk < 256 && plat::ui::g_keys[vk]) ? static_cast<short>(0x8000) : 0; }

}  // namespace win
