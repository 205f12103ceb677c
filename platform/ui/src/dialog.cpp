// Controls (buttons, statics, edits, scroll bars), dialogs from templates,
// the modal loop, menus and accelerators.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>

#include "platform/ui/driver.h"
#include "platform/ui/src/internal.h"
#include "platform/ui/src/modal.h"

namespace plat::ui {
namespace {

std::deque<DialogTemplate> g_dialogs;
std::deque<MenuTemplate> g_menus;
std::deque<AccelTemplate> g_accels;
std::function<bool(win::HWND)> g_modalDriver;

bool NameMatches(const std::string& name, const char* nameOrId) {
  auto v = reinterpret_cast<std::uintptr_t>(nameOrId);
  if (v <= 0xFFFF) {
    char id[16];
    std::snprintf(id, sizeof id, "#%u", static_cast<unsigned>(v));
    return name == id;
  }
  return strcasecmp(name.c_str(), nameOrId) == 0;
}

}  // namespace

void RegisterDialog(DialogTemplate t) {
  for (auto& d : g_dialogs)
    if (strcasecmp(d.name.c_str(), t.name.c_str()) == 0) {
      d = std::move(t);
      return;
    }
  g_dialogs.push_back(std::move(t));
}

void RegisterMenu(MenuTemplate t) {
  for (auto& m : g_menus)
    if (strcasecmp(m.name.c_str(), t.name.c_str()) == 0) {
      m = std::move(t);
      return;
    }
  g_menus.push_back(std::move(t));
}

void RegisterAccelerators(AccelTemplate t) {
  for (auto& a : g_accels)
    if (strcasecmp(a.name.c_str(), t.name.c_str()) == 0) {
      a = std::move(t);
      return;
    }
  g_accels.push_back(std::move(t));
}

const DialogTemplate* FindDialog(const char* nameOrId) {
  if (!nameOrId) return nullptr;
  for (auto& d : g_dialogs)
    if (NameMatches(d.name, nameOrId)) return &d;
  return nullptr;
}

const MenuTemplate* FindMenu(const char* nameOrId) {
  if (!nameOrId) return nullptr;
  for (auto& m : g_menus)
    if (NameMatches(m.name, nameOrId)) return &m;
  return nullptr;
}

void SetModalDriver(std::function<bool(win::HWND)> driver) { g_modalDriver = std::move(driver); }

void ResetResources() {
  g_dialogs.clear();
  g_menus.clear();
  g_accels.clear();
  g_modalDriver = nullptr;
}

const AccelTemplate* FindAccel(const char* nameOrId) {
  if (!nameOrId) return nullptr;
  for (auto& a : g_accels)
    if (NameMatches(a.name, nameOrId)) return &a;
  return nullptr;
}

bool RunModalDriver(win::HWND dialog) { return g_modalDriver && g_modalDriver(dialog); }

}  // namespace plat::ui

namespace win {

struct MenuRec {
  const plat::ui::MenuTemplate* t;
};
struct AccelRec {
  const plat::ui::AccelTemplate* t;
};

namespace {

constexpr COLORREF kFace = 0xC0C0C0;

DWORD ButtonType(const WindowRec* w) { return w->style & BS_TYPEMASK; }

bool IsRadio(const WindowRec* w) {
  DWORD t = ButtonType(w);
  return w->control == ControlKind::Button && (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON);
}

// The auto radio buttons of one group: from the last WS_GROUP control at or
// before the button to the next WS_GROUP control.
void UncheckGroup(HWND button) {
  WindowRec* w = Rec(button);
  WindowRec* p = w ? Rec(w->parent) : nullptr;
  if (!p) return;
  auto& kids = p->children;
  auto it = std::find(kids.begin(), kids.end(), button);
  if (it == kids.end()) return;
  auto first = it;
  while (first != kids.begin() && !(Rec(*first)->style & WS_GROUP)) --first;
  for (auto k = first; k != kids.end(); ++k) {
    WindowRec* c = Rec(*k);
    if (k != first && (c->style & WS_GROUP)) break;
    if (*k != button && IsRadio(c) && ButtonType(c) == BS_AUTORADIOBUTTON && c->check) {
      c->check = 0;
      InvalidateRect(*k, nullptr, TRUE);
    }
  }
}

void DrawFrame(DcRec* dc, const Target& t, RECT r) {
  (void)dc;
  for (int x = r.left; x < r.right; ++x) {
    WritePixel(t, x, r.top, 0);
    WritePixel(t, x, r.bottom - 1, 0);
  }
  for (int y = r.top; y < r.bottom; ++y) {
    WritePixel(t, r.left, y, 0);
    WritePixel(t, r.right - 1, y, 0);
  }
}

}  // namespace

void ClickButton(HWND hwnd) {
  WindowRec* w = Rec(hwnd);
  if (!w || w->control != ControlKind::Button || !w->enabled) return;
  DWORD t = ButtonType(w);
  if (t == BS_AUTOCHECKBOX) {
    w->check = w->check ? 0 : 1;
    InvalidateRect(hwnd, nullptr, TRUE);
  } else if (t == BS_AUTORADIOBUTTON) {
    w->check = 1;
    UncheckGroup(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  if (t == BS_GROUPBOX) return;
  HWND parent = w->parent;
  SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), BN_CLICKED),
               reinterpret_cast<LPARAM>(hwnd));
}

namespace {

// A radio button's round box, 12 pixels across, with the dot when checked.
void DrawRadio(const Target& t, int top, bool checked) {
  constexpr int kSize = 12;
  const int c2 = kSize - 1;   // centre and radii in half pixels
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const int dx = 2 * x - c2, dy = 2 * y - c2;
      const int d2 = dx * dx + dy * dy;
      if (d2 > kSize * kSize) continue;
      COLORREF c = d2 > (kSize - 3) * (kSize - 3) ? 0 : 0xFFFFFF;
      if (checked && d2 <= 5 * 5) c = 0;
      WritePixel(t, x, top + y, c);
    }
}

// A check box's square box with a tick when checked.
void DrawCheck(DcRec* dc, const Target& t, int top, bool checked) {
  constexpr int kSize = 13;
  RECT b{0, top, kSize, top + kSize};
  FillTarget(t, b, 0xFFFFFF);
  DrawFrame(dc, t, b);
  if (!checked) return;
  for (int i = 0; i < 3; ++i)     // the short stroke down to the right
    for (int k = 0; k < 2; ++k) WritePixel(t, 3 + i, top + 6 + i + k, 0);
  for (int i = 0; i < 5; ++i)     // the long stroke up to the right
    for (int k = 0; k < 2; ++k) WritePixel(t, 5 + i, top + 8 - i + k, 0);
}

// A scroll-bar control's parts along its length: an arrow box at each
// end, as long as the bar is thick, and the thumb, as long too, between
// them at the place of its position in the range.
struct BarParts {
  bool vert;
  int len, thick, track, thumb;   // thumb: where the thumb begins
};

BarParts PartsOf(const WindowRec* w) {
  const RECT r = ClientRectOf(w);
  const ScrollBarState& b = w->ctlbar;
  BarParts p{};
  p.vert = (w->style & SBS_VERT) != 0;
  p.len = p.vert ? r.bottom : r.right;
  p.thick = p.vert ? r.right : r.bottom;
  p.track = std::max(0, p.len - 3 * p.thick);
  const int span = std::max(1, b.max - b.min);
  p.thumb = p.thick + (b.max == b.min ? 0 : static_cast<int>(static_cast<long long>(p.track) * (b.pos - b.min) / span));
  return p;
}

// A solid triangle pointing away from the bar's middle, in an end box.
void DrawArrow(const Target& t, const RECT& box, bool vert, bool atStart) {
  const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  for (int i = 0; i < 4; ++i) {
    const int along = (atStart ? -2 : 2) + (atStart ? i : -i);   // tip first
    for (int k = -i; k <= i; ++k) {
      if (vert) WritePixel(t, cx + k, cy + along, 0);
      else WritePixel(t, cx + along, cy + k, 0);
    }
  }
}

// The scroll message of a bar to its parent: WM_HSCROLL or WM_VSCROLL
// with the code and, for the thumb's codes, the position.
void SendScroll(HWND bar, WindowRec* w, WORD code, int pos) {
  SendMessageA(w->parent, (w->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL,
               MAKEWPARAM(code, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(bar));
}

int Along(const BarParts& p, LPARAM lParam) {
  return static_cast<short>(p.vert ? HIWORD(static_cast<std::uintptr_t>(lParam)) : LOWORD(static_cast<std::uintptr_t>(lParam)));
}

// The thumb's position for the pointer at `along`, the thumb held `grab`
// pixels from its start.
int ThumbPositionAt(const WindowRec* w, const BarParts& p, int along, int grab) {
  const ScrollBarState& b = w->ctlbar;
  if (p.track <= 0 || b.max == b.min) return b.min;
  const int at = std::clamp(along - grab, p.thick, p.thick + p.track) - p.thick;
  const int span = b.max - b.min;
  return b.min + static_cast<int>((static_cast<long long>(at) * span + p.track / 2) / p.track);
}

// The mouse on a scroll-bar control, as the system's bars take it: a
// press on an arrow scrolls a line, on the track a page towards the
// pointer, on the thumb starts dragging it (the position tracked while it
// moves, taken when it is let go); letting go ends the scroll.
void ScrollBarMouse(HWND bar, WindowRec* w, UINT msg, LPARAM lParam) {
  const BarParts p = PartsOf(w);
  const int along = Along(p, lParam);
  WindowRec::ScrollPress& press = w->press;
  switch (msg) {
    case WM_LBUTTONDOWN: {
      press = WindowRec::ScrollPress{};
      press.pressed = true;
      SetCapture(bar);
      if (along < p.thick) {
        SendScroll(bar, w, SB_LINELEFT, 0);
      } else if (along >= p.len - p.thick) {
        SendScroll(bar, w, SB_LINERIGHT, 0);
      } else if (along < p.thumb) {
        SendScroll(bar, w, SB_PAGELEFT, 0);
      } else if (along >= p.thumb + p.thick) {
        SendScroll(bar, w, SB_PAGERIGHT, 0);
      } else {
        press.thumb = true;
        press.grab = along - p.thumb;
        press.pos = w->ctlbar.pos;
      }
      break;
    }
    case WM_MOUSEMOVE:
      if (!press.pressed || !press.thumb) break;
      press.pos = ThumbPositionAt(w, p, along, press.grab);
      SendScroll(bar, w, SB_THUMBTRACK, press.pos);
      break;
    case WM_LBUTTONUP: {
      if (!press.pressed) break;
      const WindowRec::ScrollPress was = press;
      press = WindowRec::ScrollPress{};
      if (GetCapture() == bar) ReleaseCapture();
      if (was.thumb) SendScroll(bar, w, SB_THUMBPOSITION, ThumbPositionAt(w, p, along, was.grab));
      if (Rec(bar)) SendScroll(bar, w, SB_ENDSCROLL, 0);
      break;
    }
    default: break;
  }
}

}  // namespace

ControlText ControlTextOf(const WindowRec* w) {
  const RECT r = ClientRectOf(w);
  switch (w->control) {
    case ControlKind::Button:
      switch (ButtonType(w)) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON: return {RECT{2, 2, r.right - 2, r.bottom - 2}, DT_CENTER | DT_VCENTER | DT_SINGLELINE};
        case BS_GROUPBOX: return {RECT{8, 0, r.right - 8, r.bottom}, DT_LEFT | DT_TOP | DT_SINGLELINE};
        default: return {RECT{kButtonBoxSize + kButtonBoxGap, 0, r.right, r.bottom}, DT_LEFT | DT_VCENTER | DT_SINGLELINE};
      }
    case ControlKind::Static:
      return {r, (w->style & SS_CENTER) ? DT_CENTER | DT_WORDBREAK : static_cast<UINT>(DT_WORDBREAK)};
    case ControlKind::Edit: return {RECT{3, 0, r.right - 2, r.bottom}, DT_LEFT | DT_VCENTER | DT_SINGLELINE};
    default: return {RECT{0, 0, 0, 0}, 0};
  }
}

void PaintControl(WindowRec* w) {
  HWND hwnd = w;
  HDC hdc = GetDC(hwnd);
  DcRec* dc = Dc(hdc);
  // Controls draw with the dialog face, as dialogs do on the original.
  SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
  Target t = TargetOf(dc);
  RECT r = ClientRectOf(w);
  ControlText text = ControlTextOf(w);
  switch (w->control) {
    case ControlKind::Button: {
      DWORD type = ButtonType(w);
      SetBkColor(hdc, kFace);
      SetTextColor(hdc, w->enabled ? 0 : 0x808080);
      FillTarget(t, r, kFace);
      if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
        DrawFrame(dc, t, r);
        if (type == BS_DEFPUSHBUTTON) DrawFrame(dc, t, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
      } else if (type == BS_GROUPBOX) {
        // The frame runs through the middle of the title line.
        DrawFrame(dc, t, RECT{r.left, r.top + FontHeight(Obj(dc->font)) / 2, r.right, r.bottom});
        RECT cut = text.area;
        DrawTextA(hdc, w->text.c_str(), -1, &cut, text.format | DT_CALCRECT);
        FillTarget(t, RECT{cut.left - 2, cut.top, cut.right + 2, cut.bottom}, kFace);
      } else {
        const int top = (r.bottom - kButtonBoxSize) / 2;
        if (IsRadio(w)) DrawRadio(t, top, w->check != 0);
        else DrawCheck(dc, t, top, w->check != 0);
      }
      DrawTextA(hdc, w->text.c_str(), -1, &text.area, text.format);
      break;
    }
    case ControlKind::Static: {
      SetBkColor(hdc, kFace);
      FillTarget(t, r, kFace);
      DrawTextA(hdc, w->text.c_str(), -1, &text.area, text.format);
      break;
    }
    case ControlKind::Edit: {
      FillTarget(t, r, 0xFFFFFF);
      DrawFrame(dc, t, r);
      SetBkColor(hdc, 0xFFFFFF);
      DrawTextA(hdc, w->text.c_str(), -1, &text.area, text.format);
      break;
    }
    case ControlKind::ScrollBar: {
      FillTarget(t, r, 0xE0E0E0);
      DrawFrame(dc, t, r);
      const BarParts p = PartsOf(w);
      const int at = p.thumb, thick = p.thick;
      RECT th = p.vert ? RECT{1, at, r.right - 1, at + thick} : RECT{at, 1, at + thick, r.bottom - 1};
      FillTarget(t, th, 0x808080);
      const RECT first = p.vert ? RECT{0, 0, r.right, thick} : RECT{0, 0, thick, r.bottom};
      const RECT last = p.vert ? RECT{0, p.len - thick, r.right, p.len} : RECT{p.len - thick, 0, p.len, r.bottom};
      DrawFrame(dc, t, first);
      DrawFrame(dc, t, last);
      DrawArrow(t, first, p.vert, true);
      DrawArrow(t, last, p.vert, false);
      break;
    }
    case ControlKind::None: break;
  }
  ReleaseDC(hwnd, hdc);
}

LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowRec* w = Rec(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      PaintControl(w);
      NotifySurface(hwnd);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_SETTEXT: {
      DefWindowProcA(hwnd, msg, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      if (w->control == ControlKind::Edit && Rec(w->parent))
        SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), EN_CHANGE),
                     reinterpret_cast<LPARAM>(hwnd));
      return TRUE;
    }
    case WM_CHAR:
      // A field takes the characters typed into it; a backspace takes the
      // last one back.
      if (w->control == ControlKind::Edit) {
        std::string text = w->text;
        if (wParam == '\b') {
          if (text.empty()) return 0;
          text.pop_back();
        } else if (wParam >= 0x20 && wParam <= 0xFF && wParam != 0x7F) {
          text += static_cast<char>(wParam);
        } else {
          return 0;
        }
        SetWindowTextA(hwnd, text.c_str());
      }
      return 0;
    case BM_SETCHECK:
      if (w->control == ControlKind::Button) {
        w->check = static_cast<int>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case BM_GETCHECK: return w->control == ControlKind::Button ? w->check : 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
      if (w->control == ControlKind::ScrollBar) ScrollBarMouse(hwnd, w, msg, lParam);
      return 0;
    case WM_LBUTTONUP:
      if (w->control == ControlKind::Button) ClickButton(hwnd);
      else if (w->control == ControlKind::ScrollBar) ScrollBarMouse(hwnd, w, msg, lParam);
      return 0;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

LRESULT DefDlgProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowRec* w = Rec(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_ERASEBKGND: {
      RECT r = ClientRectOf(w);
      HBRUSH br = CreateSolidBrush(kFace);
      FillRect(reinterpret_cast<HDC>(wParam), &r, br);
      DeleteObject(br);
      return 1;
    }
    case WM_CLOSE:
      SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(2 /* IDCANCEL */, 0), 0);
      return 0;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

LRESULT DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowRec* w = Rec(hwnd);
  if (!w) return 0;
  if (w->dlgProc) {
    w->msgResult = 0;
    LONG_PTR handled = w->dlgProc(hwnd, msg, wParam, lParam);
    if (!Rec(hwnd)) return 0;
    if (handled) return msg == WM_INITDIALOG ? handled : w->msgResult;
  }
  return DefDlgProcA(hwnd, msg, wParam, lParam);
}

HWND CreateDialogParamA(HINSTANCE instance, const char* name, HWND parent, DLGPROC proc, LPARAM param) {
  const plat::ui::DialogTemplate* t = plat::ui::FindDialog(name);
  if (!t) return nullptr;
  plat::ui::DialogTemplate tc = *t;   // the template may be re-registered from a dialog procedure
  DWORD style = tc.style & ~WS_VISIBLE;
  if (!(style & WS_CHILD)) style |= WS_POPUP;
  // A popup dialog is placed by its owner's client area, on the screen.
  POINT at{tc.x, tc.y};
  if (!(style & WS_CHILD) && Rec(parent)) ClientToScreen(parent, &at);
  HWND dlg = CreateWindowExA(0, "#32770", tc.title.c_str(), style, at.x, at.y, tc.cx, tc.cy, parent, nullptr,
                             instance, nullptr);
  if (!dlg) return nullptr;
  Rec(dlg)->dlgProc = proc;
  Rec(dlg)->erase = true;
  HWND first = nullptr;
  for (const auto& c : tc.controls) {
    HWND h = CreateWindowExA(0, c.className.c_str(), c.text.c_str(), c.style | WS_CHILD | WS_VISIBLE, c.x, c.y,
                             c.cx, c.cy, dlg, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(c.id)),
                             instance, nullptr);
    if (h && !first) first = h;
  }
  LONG_PTR focus = SendMessageA(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!Rec(dlg)) return nullptr;
  if (focus && first) SetFocus(first);
  if (tc.style & WS_VISIBLE) ShowWindow(dlg, SW_SHOW);
  return dlg;
}

LONG_PTR DialogBoxParamA(HINSTANCE instance, const char* name, HWND parent, DLGPROC proc, LPARAM param) {
  const plat::ui::DialogTemplate* t = plat::ui::FindDialog(name);
  if (!t) return -1;
  HWND dlg = CreateDialogParamA(instance, name, parent, proc, param);
  if (!dlg) return -1;
  bool ownerWasEnabled = parent && IsWindowEnabled(parent);
  if (ownerWasEnabled) EnableWindow(parent, FALSE);
  if (Rec(dlg) && !Rec(dlg)->ended) ShowWindow(dlg, SW_SHOW);
  bool quit = false;
  int quitCode = 0;
  while (Rec(dlg) && !Rec(dlg)->ended) {
    MSG msg;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit = true;
        quitCode = static_cast<int>(msg.wParam);
        break;
      }
      if (!IsDialogMessageA(dlg, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
      continue;
    }
    // Nothing queued: a test's script acts for the person; otherwise wait
    // as the main loop does (device events, a screen back end's input).
    // When nothing can ever arrive the dialog ends with -1.
    if (plat::ui::RunModalDriver(dlg)) continue;
    BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      quit = true;
      quitCode = static_cast<int>(msg.wParam);
      break;
    }
    if (got < 0) {
      if (Rec(dlg)) {
        Rec(dlg)->ended = true;
        Rec(dlg)->endResult = -1;
      }
      break;
    }
    if (!IsDialogMessageA(dlg, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  LONG_PTR result = Rec(dlg) ? Rec(dlg)->endResult : -1;
  if (ownerWasEnabled && Rec(parent)) EnableWindow(parent, TRUE);
  if (Rec(dlg)) DestroyWindow(dlg);
  if (quit) PostQuitMessage(quitCode);
  return result;
}

BOOL EndDialog(HWND dialog, LONG_PTR result) {
  WindowRec* w = Rec(dialog);
  if (!w || !w->isDialog) return FALSE;
  w->ended = true;
  w->endResult = result;
  ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

BOOL IsDialogMessageA(HWND dialog, MSG* msg) {
  WindowRec* d = Rec(dialog);
  if (!d || !msg || msg->message != WM_KEYDOWN) return FALSE;
  bool mine = msg->hwnd == dialog || (Rec(msg->hwnd) && Rec(msg->hwnd)->parent == dialog);
  if (!mine) return FALSE;
  if (msg->wParam == VK_RETURN) {
    int id = 1;   // IDOK, or the default push button
    for (HWND c : d->children)
      if (Rec(c)->control == ControlKind::Button && ButtonType(Rec(c)) == BS_DEFPUSHBUTTON) id = Rec(c)->id;
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    return TRUE;
  }
  if (msg->wParam == VK_ESCAPE) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(2, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 2)));
    return TRUE;
  }
  return FALSE;
}

BOOL SetDlgItemTextA(HWND dialog, int id, const char* text) { return SetWindowTextA(GetDlgItem(dialog, id), text); }

UINT GetDlgItemTextA(HWND dialog, int id, char* out, int size) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) {
    if (out && size > 0) out[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextA(c, out, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  char buf[16];
  if (isSigned)
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
  else
    std::snprintf(buf, sizeof buf, "%u", value);
  return SetDlgItemTextA(dialog, id, buf);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  char buf[64];
  GetDlgItemTextA(dialog, id, buf, sizeof buf);
  char* end = nullptr;
  const char* s = buf;
  while (*s == ' ') ++s;
  long long v = isSigned ? std::strtoll(s, &end, 10) : static_cast<long long>(std::strtoull(s, &end, 10));
  bool ok = end && end != s && *end == 0 && (!isSigned ? s[0] != '-' : true);
  if (translated) *translated = ok ? TRUE : FALSE;
  return ok ? static_cast<UINT>(v) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) return FALSE;
  SendMessageA(c, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  return c ? static_cast<UINT>(SendMessageA(c, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  for (int id = firstId; id <= lastId; ++id) CheckDlgButton(dialog, id, id == checkId ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  return SendMessageA(GetDlgItem(dialog, id), msg, wParam, lParam);
}

HMENU LoadMenuA(HINSTANCE, const char* name) {
  const plat::ui::MenuTemplate* t = plat::ui::FindMenu(name);
  return t ? new MenuRec{t} : nullptr;
}

HMENU GetMenu(HWND hwnd) {
  WindowRec* w = Rec(hwnd);
  return w && !w->parent ? w->menu : nullptr;
}

BOOL DestroyMenu(HMENU menu) {
  delete menu;
  return menu ? TRUE : FALSE;
}

// A loaded table lives as long as its template, as resources do.
HACCEL LoadAcceleratorsA(HINSTANCE, const char* name) {
  static std::map<const plat::ui::AccelTemplate*, AccelRec> loaded;
  const plat::ui::AccelTemplate* t = plat::ui::FindAccel(name);
  if (!t) return nullptr;
  auto it = loaded.try_emplace(t, AccelRec{t}).first;
  return &it->second;
}

int TranslateAcceleratorA(HWND hwnd, HACCEL accel, MSG* msg) {
  if (!accel || !msg || !Rec(hwnd) || msg->message != WM_KEYDOWN) return 0;
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  bool shift = GetKeyState(VK_SHIFT) < 0;
  for (const auto& e : accel->t->entries) {
    if (e.key != msg->wParam) continue;
    if (((e.flags & FCONTROL) != 0) != ctrl || ((e.flags & FSHIFT) != 0) != shift) continue;
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(e.command, 1), 0);
    return 1;
  }
  return 0;
}

}  // namespace win

namespace plat::ui {
const MenuTemplate* MenuOf(win::HMENU menu) { return menu ? menu->t : nullptr; }
}  // namespace plat::ui
