// Menus: the menu bar of a top-level window, a strip between its frame and
// its client area that the window core draws, and the popup a bar item
// opens. A press on a bar item opens its popup (or sends its command when
// it has no items); the popup holds the mouse capture and the focus, a
// click on one of its items sends that item's command to the window, and a
// click anywhere else, or Escape, closes it. From the keyboard, as on
// Windows: Alt with an item's mnemonic letter ("&File": Alt+F) opens that
// item's popup with its first command marked; in the popup Up and Down
// move the mark, Left and Right open the neighbouring items' popups (a
// bar item that is a command of its own is passed over),
// Return chooses the marked command, a mnemonic letter chooses its
// command, and a letter that is none beeps.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/system.h"
#include "platform/ui/src/internal.h"
#include "platform/ui/winuser.h"

namespace win {
namespace {

constexpr int kBarItemPad = 7;        // each side of a bar item's text
constexpr int kItemHeight = 20;       // a popup's command
constexpr int kSeparatorHeight = 7;   // a popup's separator line
constexpr int kPopupTextLeft = 20;    // the text's indent in a popup
constexpr int kPopupTextRight = 24;
constexpr COLORREF kMenuFace = 0xF0F0F0;
constexpr COLORREF kMenuText = 0x000000;
constexpr COLORREF kHotFace = 0xD77800;    // the item under the mouse
constexpr COLORREF kHotText = 0xFFFFFF;
constexpr COLORREF kLine = 0xA0A0A0;

// The popup that is open: its window, the window whose bar opened it, the
// bar item, the item under the mouse and the focus to give back.
struct OpenPopup {
  HWND window = nullptr;
  HWND owner = nullptr;
  int barIndex = -1;
  int hot = -1;
  HWND focusBefore = nullptr;
};
OpenPopup g_popup;

// A menu text as shown: "&" marks the mnemonic and is not drawn ("&&" is
// one '&').
std::string Shown(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// The mnemonic of a menu text, as a capital: the character after a single
// '&'; 0 when it has none.
char MnemonicOf(const std::string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] != '&') return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
    ++i;
  }
  return 0;
}

// The first of the items whose mnemonic is the character, or -1.
int ItemOfMnemonic(const std::vector<plat::ui::MenuItemTemplate>& items, char c) {
  const char want = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (std::size_t i = 0; i < items.size(); ++i)
    if (want != 0 && MnemonicOf(items[i].text) == want) return static_cast<int>(i);
  return -1;
}

// The character a key stands for as a mnemonic (a letter or a digit), or 0.
char KeyCharacter(WPARAM vk) {
  return (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') ? static_cast<char>(vk) : 0;
}

GdiObjRec* MenuFont() { return Obj(GetStockObject(DEFAULT_GUI_FONT)); }

int TextWidth(const std::string& text) { return MeasureText(MenuFont(), text.c_str(), static_cast<int>(text.size())).width; }

const plat::ui::MenuTemplate* MenuOfWindow(const WindowRec* w) {
  return w && !w->parent ? plat::ui::MenuOf(w->menu) : nullptr;
}

// A bar item's rectangle in the bar (bar coordinates).
std::vector<RECT> BarItemRects(const WindowRec* w) {
  std::vector<RECT> out;
  const plat::ui::MenuTemplate* m = MenuOfWindow(w);
  if (!m) return out;
  int x = 0;
  for (const plat::ui::MenuItemTemplate& item : m->items) {
    const int width = TextWidth(Shown(item.text)) + 2 * kBarItemPad;
    out.push_back(RECT{x, 0, x + width, kMenuBarHeight});
    x += width;
  }
  return out;
}

void Fill(Surface* surface, RECT r, COLORREF c) { FillTarget(Target{surface, nullptr, surface->width, surface->height}, r, c); }

// A menu text on a surface in the menu face, with its background left as
// it is, and its mnemonic underlined.
void DrawLabel(Surface* surface, int x, int y, const std::string& menuText, COLORREF color) {
  const std::string text = Shown(menuText);
  DcRec dc;
  dc.kind = DcKind::Info;
  dc.font = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  dc.textColor = color;
  dc.bkMode = TRANSPARENT;
  Target t{surface, nullptr, surface->width, surface->height};
  DrawTextRun(&dc, t, x, y, text.c_str(), static_cast<int>(text.size()));
  // The character after the single '&', at its place in the text shown.
  std::size_t at = std::string::npos, shown = 0;
  for (std::size_t i = 0; i + 1 < menuText.size() && at == std::string::npos; ++i, ++shown) {
    if (menuText[i] != '&') continue;
    if (menuText[i + 1] != '&') at = shown;
    ++i;
  }
  if (at == std::string::npos) return;
  const int left = x + TextWidth(text.substr(0, at)), right = x + TextWidth(text.substr(0, at + 1));
  const int underline = y + MeasureText(MenuFont(), "A", 1).ascent + 1;
  Fill(surface, RECT{left, underline, right, underline + 1}, color);
}

const std::vector<plat::ui::MenuItemTemplate>* PopupItems() {
  const plat::ui::MenuTemplate* m = MenuOfWindow(Rec(g_popup.owner));
  if (!m || g_popup.barIndex < 0 || g_popup.barIndex >= static_cast<int>(m->items.size())) return nullptr;
  return &m->items[static_cast<std::size_t>(g_popup.barIndex)].items;
}

// The popup's rows, in its client coordinates.
std::vector<RECT> PopupItemRects(const std::vector<plat::ui::MenuItemTemplate>& items, int width) {
  std::vector<RECT> out;
  int y = 0;
  for (const plat::ui::MenuItemTemplate& item : items) {
    const int h = item.text.empty() ? kSeparatorHeight : kItemHeight;
    out.push_back(RECT{0, y, width, y + h});
    y += h;
  }
  return out;
}

int PopupItemAt(HWND popup, int clientX, int clientY) {
  const auto* items = PopupItems();
  if (!items) return -1;
  const RECT c = ClientRectOf(Rec(popup));
  const std::vector<RECT> rects = PopupItemRects(*items, c.right);
  for (std::size_t i = 0; i < rects.size(); ++i)
    if (clientX >= rects[i].left && clientX < rects[i].right && clientY >= rects[i].top && clientY < rects[i].bottom)
      return (*items)[i].text.empty() ? -1 : static_cast<int>(i);
  return -1;
}

void PaintPopup(HWND popup) {
  WindowRec* w = Rec(popup);
  const auto* items = PopupItems();
  if (!w || !items) return;
  Surface* s = &w->surface;
  Fill(s, RECT{0, 0, s->width, s->height}, kMenuFace);
  const std::vector<RECT> rects = PopupItemRects(*items, s->width);
  const int textTop = (kItemHeight - FontHeight(MenuFont())) / 2;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const plat::ui::MenuItemTemplate& item = (*items)[i];
    const RECT& r = rects[i];
    if (item.text.empty()) {
      Fill(s, RECT{2, r.top + kSeparatorHeight / 2, s->width - 2, r.top + kSeparatorHeight / 2 + 1}, kLine);
      continue;
    }
    const bool hot = static_cast<int>(i) == g_popup.hot;
    if (hot) Fill(s, r, kHotFace);
    DrawLabel(s, kPopupTextLeft, r.top + textTop, item.text, hot ? kHotText : kMenuText);
  }
  NotifySurface(popup);
}

// Ends the popup: capture and focus back, the bar item no longer open;
// destroys its window unless that is being destroyed already.
void EndPopup(bool destroyWindow) {
  if (!g_popup.window) return;
  OpenPopup was = g_popup;
  g_popup = OpenPopup{};
  if (GetCapture() == was.window) ReleaseCapture();
  if (destroyWindow && Rec(was.window)) DestroyWindow(was.window);
  // The focus goes back where it was; where nothing had it, to the window
  // whose menu it was (the keys typed next go to that window).
  if (Rec(was.focusBefore)) SetFocus(was.focusBefore);
  else if (Rec(was.owner) && GetFocus() == nullptr) SetFocus(was.owner);
  if (WindowRec* owner = Rec(was.owner)) {
    owner->menuOpen = -1;
    DrawMenuBar(owner);
    NotifySurface(was.owner);
  }
}

void CloseMenuPopup() { EndPopup(true); }

void Choose(int index) {
  const auto* items = PopupItems();
  if (!items || index < 0 || index >= static_cast<int>(items->size())) return;
  const int id = (*items)[static_cast<std::size_t>(index)].id;
  HWND owner = g_popup.owner;
  CloseMenuPopup();
  if (id != 0 && Rec(owner)) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
}

void SetHot(HWND popup, int index) {
  if (g_popup.hot == index) return;
  g_popup.hot = index;
  PaintPopup(popup);
}

// The next command of the popup from the hot one, in a direction.
int Step(int from, int direction) {
  const auto* items = PopupItems();
  if (!items || items->empty()) return -1;
  const int n = static_cast<int>(items->size());
  int i = from;
  for (int tries = 0; tries < n; ++tries) {
    i = (i + direction + n) % n;
    if (!(*items)[static_cast<std::size_t>(i)].text.empty()) return i;
  }
  return -1;
}

// The popup of the next bar item in a direction (1 right, -1 left, round
// the bar) that has one, opened as from the keyboard.
void OpenNeighbour(int direction) {
  const plat::ui::MenuTemplate* m = MenuOfWindow(Rec(g_popup.owner));
  if (!m || m->items.empty()) return;
  const int n = static_cast<int>(m->items.size());
  for (int step = 1; step < n; ++step) {
    const int i = ((g_popup.barIndex + direction * step) % n + n) % n;
    if (!m->items[static_cast<std::size_t>(i)].items.empty()) {
      OpenMenuBarItem(g_popup.owner, i, true);
      return;
    }
  }
}

void PopupKey(HWND popup, WPARAM vk) {
  switch (vk) {
    case VK_ESCAPE: CloseMenuPopup(); return;
    case VK_DOWN: SetHot(popup, Step(g_popup.hot, 1)); return;
    case VK_UP: SetHot(popup, Step(g_popup.hot < 0 ? 0 : g_popup.hot, -1)); return;
    case VK_RIGHT: OpenNeighbour(1); return;
    case VK_LEFT: OpenNeighbour(-1); return;
    case VK_RETURN:
      if (g_popup.hot >= 0) Choose(g_popup.hot);
      return;
    default: break;
  }
  const auto* items = PopupItems();
  if (!items || !KeyCharacter(vk)) return;
  const int index = ItemOfMnemonic(*items, KeyCharacter(vk));
  if (index >= 0) Choose(index);
  else MessageBeep(0);
}

}  // namespace

bool HasMenuBar(const WindowRec* w) { return MenuOfWindow(w) != nullptr && !(w->style & WS_CHILD); }

void DrawMenuBar(WindowRec* w) {
  if (!HasMenuBar(w)) return;
  const int width = std::max<int>(0, (w->rect.right - w->rect.left) - 2 * BorderOf(w));
  Surface* s = &w->menuBar;
  s->resize(width, kMenuBarHeight, kMenuFace);
  Fill(s, RECT{0, 0, width, kMenuBarHeight}, kMenuFace);
  Fill(s, RECT{0, kMenuBarHeight - 1, width, kMenuBarHeight}, kLine);
  const plat::ui::MenuTemplate* m = MenuOfWindow(w);
  const std::vector<RECT> rects = BarItemRects(w);
  const int textTop = (kMenuBarHeight - FontHeight(MenuFont())) / 2;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const bool open = static_cast<int>(i) == w->menuOpen;
    if (open) Fill(s, RECT{rects[i].left, 0, rects[i].right, kMenuBarHeight - 1}, kHotFace);
    DrawLabel(s, rects[i].left + kBarItemPad, textTop, m->items[i].text, open ? kHotText : kMenuText);
  }
}

RECT MenuBarItemScreenRect(const WindowRec* w, int index) {
  const std::vector<RECT> rects = BarItemRects(w);
  if (!HasMenuBar(w) || index < 0 || index >= static_cast<int>(rects.size())) return RECT{0, 0, 0, 0};
  // The bar starts inside the frame, at the top of the window.
  POINT origin = ClientOriginOnScreen(w);
  origin.y -= kMenuBarHeight;
  const RECT& r = rects[static_cast<std::size_t>(index)];
  return RECT{origin.x + r.left, origin.y + r.top, origin.x + r.right, origin.y + r.bottom};
}

int MenuBarItemAt(const WindowRec* w, int sx, int sy) {
  if (!HasMenuBar(w)) return -1;
  const int n = static_cast<int>(BarItemRects(w).size());
  for (int i = 0; i < n; ++i) {
    const RECT r = MenuBarItemScreenRect(w, i);
    if (sx >= r.left && sx < r.right && sy >= r.top && sy < r.bottom) return i;
  }
  return -1;
}

int MenuBarItemOfMnemonic(const WindowRec* w, char c) {
  const plat::ui::MenuTemplate* m = HasMenuBar(w) ? MenuOfWindow(w) : nullptr;
  return m ? ItemOfMnemonic(m->items, c) : -1;
}

void OpenMenuBarItem(HWND owner, int index, bool byKeyboard) {
  // A second press of the mouse on the open item closes it.
  const bool wasOpen = !byKeyboard && g_popup.window && g_popup.owner == owner && g_popup.barIndex == index;
  CloseMenuPopup();
  WindowRec* w = Rec(owner);
  const plat::ui::MenuTemplate* m = MenuOfWindow(w);
  if (wasOpen || !m || index < 0 || index >= static_cast<int>(m->items.size())) return;
  const plat::ui::MenuItemTemplate& item = m->items[static_cast<std::size_t>(index)];
  if (item.items.empty()) {
    if (item.id != 0) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(item.id), 0), 0);
    return;
  }
  int width = 0, height = 0;
  for (const plat::ui::MenuItemTemplate& sub : item.items) {
    width = std::max(width, TextWidth(Shown(sub.text)));
    height += sub.text.empty() ? kSeparatorHeight : kItemHeight;
  }
  width += kPopupTextLeft + kPopupTextRight;
  const RECT at = MenuBarItemScreenRect(w, index);
  g_popup.owner = owner;
  g_popup.barIndex = index;
  g_popup.focusBefore = GetFocus();
  // The frame of the popup (WS_BORDER) is one pixel on each side.
  HWND popup = CreateWindowExA(0, "#32768", "", WS_POPUP | WS_BORDER, at.left, at.bottom, width + 2, height + 2,
                               nullptr, nullptr, w->instance, nullptr);
  if (!popup) {
    g_popup = OpenPopup{};
    return;
  }
  g_popup.window = popup;
  if (byKeyboard) g_popup.hot = Step(-1, 1);
  w->menuOpen = index;
  DrawMenuBar(w);
  NotifySurface(owner);
  PaintPopup(popup);
  ShowWindow(popup, SW_SHOW);
  SetCapture(popup);
  SetFocus(popup);
}

HWND OpenMenuPopup() { return g_popup.window; }

RECT MenuPopupItemScreenRect(HWND popup, int index) {
  const auto* items = PopupItems();
  WindowRec* w = Rec(popup);
  if (!w || popup != g_popup.window || !items || index < 0 || index >= static_cast<int>(items->size()))
    return RECT{0, 0, 0, 0};
  const RECT r = PopupItemRects(*items, ClientRectOf(w).right)[static_cast<std::size_t>(index)];
  const POINT o = ClientOriginOnScreen(w);
  return RECT{o.x + r.left, o.y + r.top, o.x + r.right, o.y + r.bottom};
}

LRESULT MenuPopupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int x = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)));
  const int y = static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam)));
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      PaintPopup(hwnd);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEMOVE:
      SetHot(hwnd, PopupItemAt(hwnd, x, y));
      return 0;
    case WM_LBUTTONDOWN: {
      const RECT c = ClientRectOf(Rec(hwnd));
      if (x >= 0 && y >= 0 && x < c.right && y < c.bottom) return 0;
      // Outside: the popup closes; a press on another bar item of the same
      // window opens that one.
      HWND owner = g_popup.owner;
      const int open = g_popup.barIndex;
      POINT p{x, y};
      ClientToScreen(hwnd, &p);
      CloseMenuPopup();
      const int index = MenuBarItemAt(Rec(owner), p.x, p.y);
      if (index >= 0 && index != open) OpenMenuBarItem(owner, index);
      return 0;
    }
    case WM_LBUTTONUP: {
      const int index = PopupItemAt(hwnd, x, y);
      if (index >= 0) Choose(index);
      return 0;
    }
    case WM_KEYDOWN:
      PopupKey(hwnd, wParam);
      return 0;
    case WM_SYSKEYDOWN:
      // Alt ends the menu; Alt with a letter finds no command here.
      if (wParam == VK_MENU) CloseMenuPopup();
      else if (KeyCharacter(wParam)) MessageBeep(0);
      return 0;
    case WM_DESTROY:
      if (g_popup.window == hwnd) EndPopup(false);   // destroyed from outside
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

void CloseMenuPopupOf(HWND owner) {
  if (g_popup.window && g_popup.owner == owner) CloseMenuPopup();
}

}  // namespace win
