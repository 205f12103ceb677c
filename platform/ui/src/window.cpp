// The window tree: classes, creation and destruction, messages, geometry,
// the frame's scroll bars, invalidation and painting, capture and focus.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "platform/system.h"
#include "platform/ui/driver.h"
#include "platform/ui/src/internal.h"

namespace win {
namespace {

// Keeps the window tree and carries messages, geometry and painting for it. A window handle is the
// address of its WindowRec, and Rec checks it against the set of live windows before use.
// SendMessageA calls the window's procedure directly, and that procedure may destroy windows, so
// creation and resizing look the handle up again after sending. Painting runs on flags:
// InvalidateRect sets them, NextPaintMessage turns them into WM_PAINT, and BeginPaint clears them.
// A child's rectangle is relative to its parent's client area, a top-level one's to the screen.
struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  }
};

// Windows keep pointers to their entries here; std::map leaves entries in place when others are
// added.
std::map<std::string, ClassRec, CaseLess> g_classes;
// The test of whether a handle is alive. It compares addresses only, so a handle of a destroyed
// window can be looked up without touching freed memory.
std::set<WindowRec*> g_live;
std::vector<HWND> g_order;        // every live window in creation order
HWND g_capture = nullptr;
HWND g_focus = nullptr;
bool g_hooksInstalled = false;
ATOM g_nextAtom = 0xC000;

LRESULT DispatchToWindow(const MSG* msg) {
  WindowRec* w = Rec(msg->hwnd);
  if (!w) return 0;
  return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

bool SyntheticSource(MSG* msg) { return NextPaintMessage(msg); }

// Runs from both RegisterClassA and CreateWindowExA, so the hooks are in place before the first
// window exists. The flag makes later calls do nothing.
void InstallHooks() {
  if (g_hooksInstalled) return;
  g_hooksInstalled = true;
  plat::SetDispatchHook(&DispatchToWindow);
  plat::SetSyntheticMessageHook(&SyntheticSource);
  plat::SetInputTargetHook(&GetFocus);
}

ControlKind ControlKindOf(const std::string& cls) {
  if (strcasecmp(cls.c_str(), "BUTTON") == 0) return ControlKind::Button;
  if (strcasecmp(cls.c_str(), "STATIC") == 0) return ControlKind::Static;
  if (strcasecmp(cls.c_str(), "EDIT") == 0) return ControlKind::Edit;
  if (strcasecmp(cls.c_str(), "SCROLLBAR") == 0) return ControlKind::ScrollBar;
  return ControlKind::None;
}

// WM_SIZE carries the client size, not the window size: width in the low word, height in the high
// word.
void SendSize(HWND hwnd) {
  WindowRec* w = Rec(hwnd);
  if (!w) return;
  RECT c = ClientRectOf(w);
  SendMessageA(hwnd, WM_SIZE, 0, MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
}

// SB_CTL is valid only for a scroll bar control. The callers treat null as a bar the window does
// not have.
ScrollBarState* BarOf(WindowRec* w, int bar) {
  switch (bar) {
    case SB_HORZ: return &w->hbar;
    case SB_VERT: return &w->vbar;
    case SB_CTL: return w->control == ControlKind::ScrollBar ? &w->ctlbar : nullptr;
    default: return nullptr;
  }
}

// A frame bar's visibility follows its range; a change alters the client.
void UpdateFrameBar(HWND hwnd, WindowRec* w, ScrollBarState* b, bool wanted) {
  // A scroll bar control's own bar is not part of a frame and takes no client space.
  if (b == &w->ctlbar) return;
  // A bar can appear only if the window's style asked for it, whatever its range.
  bool allowed = (b == &w->hbar) ? (w->style & WS_HSCROLL) != 0 : (w->style & WS_VSCROLL) != 0;
  bool show = wanted && allowed;
  // Stops here when nothing changes. A WM_SIZE handler that sets the same range again would
  // otherwise cause another WM_SIZE without end.
  if (show == b->shown) return;
  b->shown = show;
  // The surface must have its new size before the WM_SIZE handler runs.
  ResizeSurface(w);
  SendSize(hwnd);
  w->invalid = true;
}

}  // namespace

int BorderOf(const WindowRec* w) { return (w->style & (WS_BORDER | WS_DLGFRAME)) ? 1 : 0; }

// Keeps the overlapping top left part and fills the rest. Going from 100x50 to 120x40 keeps 100x40
// pixels and fills the 20 new columns. Negative sizes count as 0.
void Surface::resize(int w, int h, COLORREF fill) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  std::vector<COLORREF> next(static_cast<std::size_t>(w) * h, fill);
  // The copy reads the old pixels by the old dimensions, so width and height may change only after
  // it.
  for (int y = 0; y < std::min(h, height); ++y)
    for (int x = 0; x < std::min(w, width); ++x) next[static_cast<std::size_t>(y) * w + x] = at(x, y);
  px.swap(next);
  width = w;
  height = h;
}

// The gate for handles: null and destroyed windows both give null.
WindowRec* Rec(HWND hwnd) {
  if (!hwnd) return nullptr;
  auto it = g_live.find(hwnd);
  return it == g_live.end() ? nullptr : *it;
}

// Returns a copy, so a caller may create or destroy windows while walking it.
std::vector<HWND> LiveWindows() { return g_order; }

namespace {
// From the window's top edge to its client area: the frame and the menu bar.
int TopInset(const WindowRec* w) { return BorderOf(w) + (HasMenuBar(w) ? kMenuBarHeight : 0); }
}  // namespace

// The top border is part of TopInset, so the height subtracts the border once more for the bottom.
// A bordered 200x100 window without menu or bars has a client area of 198x98. A frame larger than
// the window gives 0, not a negative size.
RECT ClientRectOf(const WindowRec* w) {
  int b = BorderOf(w);
  int cw = (w->rect.right - w->rect.left) - 2 * b - (w->vbar.shown ? SCROLLBAR_SIZE : 0);
  int ch = (w->rect.bottom - w->rect.top) - b - TopInset(w) - (w->hbar.shown ? SCROLLBAR_SIZE : 0);
  return RECT{0, 0, std::max(cw, 0), std::max(ch, 0)};
}

// Adds the position and inset of the window and its ancestors. A borderless child at (10,20) in a
// bordered top-level window at (100,50) without a menu bar has its client origin at (111,71).
POINT ClientOriginOnScreen(const WindowRec* w) {
  POINT p{w->rect.left + BorderOf(w), w->rect.top + TopInset(w)};
  for (const WindowRec* p2 = Rec(w->parent); p2; p2 = Rec(p2->parent)) {
    p.x += p2->rect.left + BorderOf(p2);
    p.y += p2->rect.top + TopInset(p2);
  }
  return p;
}

// Old pixels stay and new area starts white. To be called after any change of the rectangle, the
// frame bars or the menu bar, since the client size depends on all of them.
void ResizeSurface(WindowRec* w) {
  RECT c = ClientRectOf(w);
  w->surface.resize(c.right, c.bottom, 0xFFFFFF);
  if (HasMenuBar(w)) DrawMenuBar(w);
}

// DestroyWindow also calls this with the handle of a window already freed, so the handle has to be
// looked up before it is used.
void NotifySurface(HWND hwnd);

ATOM RegisterClassA(const WNDCLASSA* wc) {
  InstallHooks();
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
  // A name already registered, in any letter case, is refused and the first registration stays.
  if (g_classes.count(wc->lpszClassName)) return 0;
  ClassRec c;
  c.name = wc->lpszClassName;
  c.wc = *wc;
  // A value up to 0xFFFF is a numeric resource id packed into the pointer, not a string, and must
  // not be read as one.
  if (wc->lpszMenuName && reinterpret_cast<std::uintptr_t>(wc->lpszMenuName) > 0xFFFF) c.menuName = wc->lpszMenuName;
  // The caller's strings may be gone after this call. The copies above replace them, and the
  // pointers are cleared so that nothing reads them later.
  c.wc.lpszClassName = nullptr;
  c.wc.lpszMenuName = nullptr;
  g_classes[c.name] = c;
  // Failed registrations return earlier and use up no atom.
  return g_nextAtom++;
}

BOOL UnregisterClassA(const char* className, HINSTANCE) {
  return className && g_classes.erase(className) ? TRUE : FALSE;
}

// Checks the arguments, picks the procedure, fills in and registers the record, then sends
// WM_CREATE and WM_SIZE and shows the window last. Returns null if the class is unknown, or if the
// window refuses creation or is destroyed by its handlers for those two messages.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param) {
  InstallHooks();
  if (!className) return nullptr;
  // These checks come before the allocation, so there is nothing to free yet.
  if (parent && !Rec(parent)) return nullptr;
  if ((style & WS_CHILD) && !parent) return nullptr;
  auto* w = new WindowRec;
  w->className = className;
  w->control = ControlKindOf(className);
  // Built-in names are tested first, so a registered class of the same name does not replace them.
  if (w->control != ControlKind::None) {
    w->proc = &ControlProc;
  } else if (strcasecmp(className, "#32770") == 0) {
    w->proc = &DialogProc;
    w->isDialog = true;
  } else if (strcasecmp(className, "#32768") == 0) {
    w->proc = &MenuPopupProc;
  } else {
    auto it = g_classes.find(className);
    if (it == g_classes.end()) {
      // The record is in no list yet, so a plain delete is enough. Later failures must go through
      // DestroyWindow.
      delete w;
      return nullptr;
    }
    w->cls = &it->second;
    w->proc = it->second.wc.lpfnWndProc;
  }
  w->text = title ? title : "";
  w->style = style;
  w->exStyle = exStyle;
  // A window without WS_CHILD is top-level; the window given is its owner.
  if (style & WS_CHILD) w->parent = parent;
  else w->owner = parent;
  w->instance = instance;
  // CW_USEDEFAULT is a marker, not a coordinate, and has to be replaced before the rectangle is
  // summed up. The default is the display's origin and size.
  if (x == CW_USEDEFAULT) x = 0;
  if (y == CW_USEDEFAULT) y = 0;
  if (width == CW_USEDEFAULT) width = plat::ui::Display().width;
  if (height == CW_USEDEFAULT) height = plat::ui::Display().height;
  w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  if (style & WS_CHILD) {
    // One argument with two meanings: the control id of a child, the menu of a top-level window.
    w->id = static_cast<int>(reinterpret_cast<std::uintptr_t>(menuOrId));
  } else {
    w->menu = menuOrId;
    // The class menu is used only when the caller gave none. It has to be set before the surface
    // is sized, since a menu bar takes height from the client area.
    if (!w->menu && w->cls && !w->cls->menuName.empty()) w->menu = LoadMenuA(instance, w->cls->menuName.c_str());
  }
  w->enabled = (style & WS_DISABLED) == 0;
  // UpdateFrameBar never touches this bar, so it is marked as shown here.
  if (w->control == ControlKind::ScrollBar) w->ctlbar.shown = true;
  ResizeSurface(w);
  HWND hwnd = w;
  // Registered before WM_CREATE, so the handler can already use the handle in other calls.
  g_live.insert(w);
  g_order.push_back(hwnd);
  // The end of the list is the top: WindowAt searches children from the back.
  if (w->parent) Rec(w->parent)->children.push_back(hwnd);

  // The structure holds height before width and y before x. The values are those after the
  // defaults were filled in.
  CREATESTRUCTA cs{param, instance, menuOrId, parent, height, width, y, x, static_cast<LONG>(style),
                   title, className, exStyle};
  // A result of -1 refuses the creation. If the handler has already destroyed the window, the call
  // below finds no record and does nothing.
  if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // The handler may have destroyed the window, and w would then point to freed memory. The same
  // holds after WM_SIZE.
  if (!Rec(hwnd)) return nullptr;
  SendSize(hwnd);
  if (!Rec(hwnd)) return nullptr;
  if (style & WS_VISIBLE) {
    // ShowWindow acts only on a change, so the flag must be off for it to send WM_SHOWWINDOW and
    // mark the window for painting.
    w->visible = false;
    ShowWindow(hwnd, SW_SHOW);
  }
  return hwnd;
}

// Takes down owned windows, then the window and its children, and frees the record only after it
// has left the lists that Rec and the parent use. The handle is dead on return.
BOOL DestroyWindow(HWND hwnd) {
  WindowRec* w = Rec(hwnd);
  // The flag stops a second entry: a handler that calls DestroyWindow on the same window during
  // WM_DESTROY gets FALSE.
  if (!w || w->destroying) return FALSE;
  w->destroying = true;
  // A top-level window that goes with the focus inside it hands the focus
  // to its owner, as Windows activates the owner of a dialog that ends.
  HWND focusTo = nullptr;
  // Decided before anything is torn down, because the walk from the focused window up to this one
  // needs the parent links intact.
  if (!w->parent && Rec(w->owner)) {
    for (HWND f = g_focus; Rec(f); f = Rec(f)->parent)
      if (f == hwnd) {
        focusTo = w->owner;
        break;
      }
  }
  // The windows it owns go first.
  std::vector<HWND> owned;
  // Collected first, because destroying a window changes g_order during the walk.
  for (HWND h : g_order)
    if (Rec(h) && Rec(h)->owner == hwnd) owned.push_back(h);
  for (HWND h : owned) DestroyWindow(h);
  CloseMenuPopupOf(hwnd);
  if (w->visible) {
    w->visible = false;
    NotifySurface(hwnd);
  }
  // A window's WM_DESTROY comes before its children's.
  SendMessageA(hwnd, WM_DESTROY, 0, 0);
  // A copy, because each child removes itself from w->children as it goes.
  std::vector<HWND> kids = w->children;
  for (HWND k : kids) DestroyWindow(k);
  // The last message the window gets, sent when its children are gone but its record is still
  // valid.
  SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
  if (WindowRec* p = Rec(w->parent)) {
    auto& c = p->children;
    c.erase(std::remove(c.begin(), c.end(), hwnd), c.end());
  }
  // Capture and focus are dropped without a message, as there is no longer a window to tell.
  if (g_capture == hwnd) g_capture = nullptr;
  if (g_focus == hwnd) g_focus = nullptr;
  ForgetDc(hwnd);
  g_order.erase(std::remove(g_order.begin(), g_order.end(), hwnd), g_order.end());
  // Must come before the delete, so that Rec never returns a freed record.
  g_live.erase(w);
  // Only a top-level window owns a menu; for a child that argument was an id.
  if (w->menu && !w->parent) DestroyMenu(w->menu);
  // Read now, because the record is gone when it is needed.
  const bool topLevel = !w->parent;
  delete w;
  // A screen back end takes a top-level window's place off the screen.
  if (topLevel) NotifySurface(hwnd);
  // Only if no handler has moved the focus elsewhere meanwhile and the owner is still alive.
  if (focusTo && !g_focus && Rec(focusTo)) SetFocus(focusTo);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Rec(hwnd) ? TRUE : FALSE; }

// A direct call that returns when the procedure does. A destroyed window answers 0.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowRec* w = Rec(hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(hwnd, msg, wParam, lParam);
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowRec* w = Rec(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Painting nothing still clears the invalid flag. Without this NextPaintMessage would offer
      // the same WM_PAINT again and again.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH br = w->cls ? w->cls->wc.hbrBackground : nullptr;
      // Windows without a registered class or a brush report 0, which BeginPaint passes on as
      // fErase.
      if (!br) return 0;
      RECT r = ClientRectOf(w);
      FillRect(reinterpret_cast<HDC>(wParam), &r, br);
      return 1;
    }
    case WM_SETTEXT:
      w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      NotifySurface(hwnd);
      return TRUE;
    case WM_GETTEXT: {
      if (wParam == 0 || !lParam) return 0;
      auto* out = reinterpret_cast<char*>(lParam);
      // wParam is the buffer size with the terminator: "Window" into a buffer of 5 copies 4
      // characters and returns 4.
      std::size_t n = std::min<std::size_t>(w->text.size(), wParam - 1);
      std::memcpy(out, w->text.data(), n);
      out[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_SYSKEYDOWN:
      // Alt with a letter or a digit: the menu's mnemonic (Windows makes a
      // WM_SYSCHAR of it first; the character goes straight on here).
      if ((wParam >= 'A' && wParam <= 'Z') || (wParam >= '0' && wParam <= '9'))
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are reserved for the system, so they are masked off
      // before comparing.
      if ((wParam & 0xFFF0) == SC_KEYMENU) {
        // The menu bar of the top-level window that holds this one; a
        // window without one, or a mnemonic none of its items has, beeps.
        HWND top = hwnd;
        while (Rec(top) && (Rec(top)->style & WS_CHILD) && Rec(Rec(top)->parent)) top = Rec(top)->parent;
        const int index = MenuBarItemOfMnemonic(Rec(top), static_cast<char>(lParam));
        if (index >= 0 && IsWindowEnabled(top)) OpenMenuBarItem(top, index, true);
        else MessageBeep(0);
      }
      return 0;
    case WM_NCLBUTTONDOWN:
      if (wParam == HTMENU && IsWindowEnabled(hwnd)) {
        // Coordinates are signed 16-bit halves. Without the cast to short, a position left of or
        // above the origin would become a large positive number.
        const int index = MenuBarItemAt(w, static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                                        static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam))));
        if (index >= 0) OpenMenuBarItem(hwnd, index);
      }
      return 0;
    default:
      return 0;
  }
}

// Returns whether the window was visible before. Any command but SW_HIDE shows it, and asking for
// the present state sends nothing.
BOOL ShowWindow(HWND hwnd, int cmd) {
  WindowRec* w = Rec(hwnd);
  if (!w) return FALSE;
  bool was = w->visible;
  bool now = cmd != SW_HIDE;
  if (was != now) {
    w->visible = now;
    SendMessageA(hwnd, WM_SHOWWINDOW, now ? TRUE : FALSE, 0);
    if (now) {
      // The window is painted anew, background included, when it appears.
      w->invalid = true;
      w->erase = true;
    }
    NotifySurface(hwnd);
  }
  return was ? TRUE : FALSE;
}

// Sends WM_PAINT at once instead of leaving it to NextPaintMessage; a window with nothing to paint
// gets none.
BOOL UpdateWindow(HWND hwnd) {
  WindowRec* w = Rec(hwnd);
  if (!w) return FALSE;
  if (w->invalid && w->visible) SendMessageA(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

// A window counts as visible only if its ancestors are too. The lookup at the end covers a dead
// handle, for which the loop does not run.
BOOL IsWindowVisible(HWND hwnd) {
  for (WindowRec* w = Rec(hwnd); w; w = Rec(w->parent))
    if (!w->visible) return FALSE;
  return Rec(hwnd) ? TRUE : FALSE;
}

// Returns whether the window was disabled before, not whether the call worked. WM_ENABLE goes out
// only on a change.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  WindowRec* w = Rec(hwnd);
  if (!w) return FALSE;
  bool wasDisabled = !w->enabled;
  if (w->enabled != (enable != FALSE)) {
    w->enabled = enable != FALSE;
    SendMessageA(hwnd, WM_ENABLE, enable, 0);
    if (w->control != ControlKind::None) InvalidateRect(hwnd, nullptr, TRUE);
  }
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  WindowRec* w = Rec(hwnd);
  return w && w->enabled ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  WindowRec* w = Rec(hwnd);
  if (!w) return FALSE;
  // Only a move to the top is carried out, by putting the window at the end of its parent's list.
  // Other positions leave the order as it is.
  if (!(flags & SWP_NOZORDER) && after == HWND_TOP()) {
    if (WindowRec* p = Rec(w->parent)) {
      auto& c = p->children;
      c.erase(std::remove(c.begin(), c.end(), hwnd), c.end());
      c.push_back(hwnd);
    }
  }
  RECT r = w->rect;
  if (!(flags & SWP_NOMOVE)) {
    // Right and bottom come first because they need the old left and top for the size: 10 to 60
    // moved to x 30 gives a right edge of 80.
    r.right = x + (r.right - r.left);
    r.bottom = y + (r.bottom - r.top);
    r.left = x;
    r.top = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    // Sizes count from the position set above, so a move and a resize in one call combine.
    r.right = r.left + std::max(cx, 0);
    r.bottom = r.top + std::max(cy, 0);
  }
  // Compared before the new rectangle is stored, so that WM_MOVE and WM_SIZE go out only for real
  // changes.
  bool moved = r.left != w->rect.left || r.top != w->rect.top;
  bool sized = (r.right - r.left) != (w->rect.right - w->rect.left) ||
               (r.bottom - r.top) != (w->rect.bottom - w->rect.top);
  w->rect = r;
  // The surface follows before any message, so handlers see the new client size.
  if (sized) ResizeSurface(w);
  if (moved) SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(r.left), static_cast<WORD>(r.top)));
  if (sized) {
    SendSize(hwnd);
    // The handlers may have destroyed the window. Rec is tested first so that w is not read after
    // that.
    if (Rec(hwnd) && !(flags & SWP_NOREDRAW) && w->cls && (w->cls->wc.style & (CS_HREDRAW | CS_VREDRAW)))
      InvalidateRect(hwnd, nullptr, TRUE);
  }
  if (Rec(hwnd)) NotifySurface(hwnd);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  // SWP_NOZORDER keeps the null second argument from being taken as a position in the order.
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  WindowRec* w = Rec(hwnd);
  if (!w || !rect) return FALSE;
  *rect = ClientRectOf(w);
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  WindowRec* w = Rec(hwnd);
  if (!w || !rect) return FALSE;
  // A top-level rectangle is already in screen coordinates; a child's needs its parent's client
  // origin added.
  POINT o{w->rect.left, w->rect.top};
  if (WindowRec* p = Rec(w->parent)) {
    POINT po = ClientOriginOnScreen(p);
    o.x += po.x;
    o.y += po.y;
  }
  *rect = RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
  WindowRec* w = Rec(hwnd);
  if (!w || !pt) return FALSE;
  POINT o = ClientOriginOnScreen(w);
  pt->x += o.x;
  pt->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
  WindowRec* w = Rec(hwnd);
  if (!w || !pt) return FALSE;
  POINT o = ClientOriginOnScreen(w);
  pt->x -= o.x;
  pt->y -= o.y;
  return TRUE;
}

// An owner is reported as the parent only for WS_POPUP windows; use GetWindow with GW_OWNER for
// the others.
HWND GetParent(HWND hwnd) {
  WindowRec* w = Rec(hwnd);
  if (!w) return nullptr;
  if (w->parent) return w->parent;
  return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  WindowRec* w = Rec(hwnd);
  return w && relation == GW_OWNER ? w->owner : nullptr;
}

// Returns the window that had the focus before. Null takes the focus away, and setting the same
// window again sends nothing.
HWND SetFocus(HWND hwnd) {
  HWND old = g_focus;
  if (hwnd && !Rec(hwnd)) return nullptr;
  if (old == hwnd) return old;
  if (old) SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // Changed between the two messages: GetFocus still gives the old window during WM_KILLFOCUS and
  // the new one during WM_SETFOCUS.
  g_focus = hwnd;
  if (hwnd) SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() { return g_focus; }

// Searches direct children only and returns the oldest in list order if several share the id.
HWND GetDlgItem(HWND dialog, int id) {
  WindowRec* w = Rec(dialog);
  if (!w) return nullptr;
  for (HWND c : w->children)
    if (Rec(c) && Rec(c)->id == id) return c;
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  WindowRec* w = Rec(hwnd);
  return w ? w->id : 0;
}

BOOL SetWindowTextA(HWND hwnd, const char* text) {
  if (!Rec(hwnd)) return FALSE;
  // Goes through a message, not straight to the record, so that a window procedure can handle its
  // text itself.
  return static_cast<BOOL>(SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")));
}

int GetWindowTextA(HWND hwnd, char* out, int size) {
  if (!out || size <= 0) return 0;
  // The caller gets an empty string even if the window is gone or its procedure writes nothing.
  out[0] = 0;
  if (!Rec(hwnd)) return 0;
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(out)));
}

int GetWindowTextLengthA(HWND hwnd) {
  return Rec(hwnd) ? static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

// Returns the previous value. An index not handled here changes nothing and gives 0, as does the
// message result of a window that is not a dialog.
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  WindowRec* w = Rec(hwnd);
  if (!w) return 0;
  LONG_PTR old = 0;
  if (index == GWLP_USERDATA) {
    old = w->userData;
    w->userData = value;
  } else if (index == GWLP_ID) {
    old = w->id;
    w->id = static_cast<int>(value);
  } else if (index == DWLP_MSGRESULT && w->isDialog) {
    old = w->msgResult;
    w->msgResult = value;
  }
  return old;
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
  WindowRec* w = Rec(hwnd);
  if (!w) return 0;
  if (index == GWLP_USERDATA) return w->userData;
  if (index == GWLP_ID) return w->id;
  if (index == GWL_STYLE) return static_cast<LONG_PTR>(w->style);
  if (index == DWLP_MSGRESULT && w->isDialog) return w->msgResult;
  return 0;
}

HINSTANCE GetWindowInstance(HWND hwnd) {
  WindowRec* w = Rec(hwnd);
  return w ? w->instance : nullptr;
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return plat::ui::Display().width;
    case SM_CYSCREEN: return plat::ui::Display().height;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return SCROLLBAR_SIZE;
    default: return 0;
  }
}

// The rectangle is ignored and the whole window becomes invalid. A null window means every live
// one. A request to erase stays until the next BeginPaint, even if later calls do not ask for it.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL erase) {
  if (!hwnd) {
    for (HWND h : g_order) InvalidateRect(h, nullptr, erase);
    return TRUE;
  }
  WindowRec* w = Rec(hwnd);
  if (!w) return FALSE;
  w->invalid = true;
  if (erase) w->erase = true;
  return TRUE;
}

// Leaves the erase flag alone, so a background still owed is erased at the next paint.
BOOL ValidateRect(HWND hwnd, const RECT*) {
  WindowRec* w = Rec(hwnd);
  if (!w) return FALSE;
  w->invalid = false;
  return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  WindowRec* w = Rec(hwnd);
  if (!w || !ps) return nullptr;
  HDC dc = GetDC(hwnd);
  ps->hdc = dc;
  // Invalid areas are not tracked, so the whole client area is reported.
  ps->rcPaint = ClientRectOf(w);
  ps->fErase = FALSE;
  if (w->erase) {
    // Cleared before the message, so a handler that asks for another erase is not overruled.
    w->erase = false;
    // fErase tells the caller that the background is still to be drawn, so it is the opposite of
    // the handler's answer.
    ps->fErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  }
  w->invalid = false;
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  ReleaseDC(hwnd, ps->hdc);
  return TRUE;
}

// Offers windows in creation order and leaves the flag set; only painting or ValidateRect clears
// it. A hidden window stays invalid and gets its turn once it is visible.
bool NextPaintMessage(MSG* msg) {
  for (HWND h : g_order) {
    WindowRec* w = Rec(h);
    if (w && w->invalid && IsWindowVisible(h)) {
      *msg = MSG{h, WM_PAINT, 0, 0, 0, {0, 0}};
      return true;
    }
  }
  return false;
}

HWND SetCapture(HWND hwnd) {
  HWND old = g_capture;
  // A dead handle releases the capture instead of storing it.
  g_capture = Rec(hwnd) ? hwnd : nullptr;
  return old;
}

BOOL ReleaseCapture() {
  HWND old = g_capture;
  // Cleared before the message, so that GetCapture gives null inside the handler.
  g_capture = nullptr;
  if (old) SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return g_capture; }

BOOL ClipCursor(const RECT*) { return TRUE; }

HCURSOR LoadCursorA(HINSTANCE, const char* name) {
  // The name or id itself serves as the handle; nothing is loaded, so there is nothing to free.
  return reinterpret_cast<HCURSOR>(const_cast<char*>(name));
}

HCURSOR SetCursor(HCURSOR cursor) {
  static HCURSOR current = nullptr;
  HCURSOR old = current;
  current = cursor;
  return old;
}

HICON LoadIconA(HINSTANCE, const char* name) { return reinterpret_cast<HICON>(const_cast<char*>(name)); }

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  WindowRec* w = Rec(hwnd);
  if (!w) return 0;
  ScrollBarState* b = BarOf(w, bar);
  if (!b) return 0;
  int old = b->pos;
  // std::clamp needs its bounds in order, and a range may be given backwards: for 100 to 0,
  // position 120 becomes 100.
  b->pos = std::clamp(pos, std::min(b->min, b->max), std::max(b->min, b->max));
  if (redraw && w->control == ControlKind::ScrollBar) InvalidateRect(hwnd, nullptr, TRUE);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  WindowRec* w = Rec(hwnd);
  ScrollBarState* b = w ? BarOf(w, bar) : nullptr;
  return b ? b->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
  WindowRec* w = Rec(hwnd);
  if (!w) return FALSE;
  ScrollBarState* b = BarOf(w, bar);
  if (!b) return FALSE;
  b->min = min;
  b->max = max;
  // The position is pulled into the new range: 80 becomes 50 when the range shrinks to 0 to 50.
  b->pos = std::clamp(b->pos, std::min(min, max), std::max(min, max));
  // An empty range hides a frame bar. That widens the client area, so the window can get WM_SIZE
  // from inside this call.
  UpdateFrameBar(hwnd, w, b, min != max);
  if (redraw && w->control == ControlKind::ScrollBar) InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
  WindowRec* w = Rec(hwnd);
  ScrollBarState* b = w ? BarOf(w, bar) : nullptr;
  if (!b) return FALSE;
  if (min) *min = b->min;
  if (max) *max = b->max;
  return TRUE;
}

// Works on frame bars only, and a bar whose style the window lacks stays hidden.
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  WindowRec* w = Rec(hwnd);
  if (!w) return FALSE;
  if (bar == SB_HORZ || bar == SB_BOTH) UpdateFrameBar(hwnd, w, &w->hbar, show != FALSE);
  if (bar == SB_VERT || bar == SB_BOTH) UpdateFrameBar(hwnd, w, &w->vbar, show != FALSE);
  return TRUE;
}

}  // namespace win

namespace plat::ui {

void ResetWindows() {
  std::vector<win::HWND> tops;
  // Gathered first, because destroying changes g_order. Children go with their parents, and a
  // window already gone with its owner is passed over by DestroyWindow.
  for (win::HWND h : win::g_order)
    if (!win::Rec(h)->parent) tops.push_back(h);
  for (win::HWND h : tops) win::DestroyWindow(h);
  // Only after the windows are gone, since their records point into this map.
  win::g_classes.clear();
  win::g_capture = nullptr;
  win::g_focus = nullptr;
}

// Looks through child windows too, needs an exact match and returns the oldest one.
win::HWND FindWindowByTitle(const std::string& title) {
  for (win::HWND h : win::g_order)
    if (win::Rec(h)->text == title) return h;
  return nullptr;
}

std::vector<win::HWND> TopLevelWindows() {
  std::vector<win::HWND> out;
  for (win::HWND h : win::g_order)
    if (!win::Rec(h)->parent) out.push_back(h);
  return out;
}

std::vector<win::HWND> ChildWindows(win::HWND parent) {
  win::WindowRec* w = win::Rec(parent);
  return w ? w->children : std::vector<win::HWND>{};
}

std::string WindowTitle(win::HWND hwnd) {
  win::WindowRec* w = win::Rec(hwnd);
  return w ? w->text : std::string();
}

std::string ClassNameOf(win::HWND hwnd) {
  win::WindowRec* w = win::Rec(hwnd);
  return w ? w->className : std::string();
}

// A dead window or a bar it does not have gives a default state, which looks the same as a bar
// never set.
ScrollState ScrollOf(win::HWND hwnd, int bar) {
  win::WindowRec* w = win::Rec(hwnd);
  if (!w) return {};
  win::ScrollBarState* b = win::BarOf(w, bar);
  if (!b) return {};
  return ScrollState{b->min, b->max, b->pos, b->shown};
}

win::HWND WindowAt(int sx, int sy) {
  win::HWND found = nullptr;
  // Later top-level windows are above earlier ones.
  for (win::HWND top : TopLevelWindows()) {
    win::RECT r;
    win::GetWindowRect(top, &r);
    // Right and bottom edges are outside: a window from 0 to 100 is hit at 99 but not at 100.
    if (!win::Rec(top)->visible || sx < r.left || sy < r.top || sx >= r.right || sy >= r.bottom) continue;
    win::HWND cur = top;
    // Goes down one level per round and stops when no visible child contains the point.
    for (bool deeper = true; deeper;) {
      deeper = false;
      win::WindowRec* w = win::Rec(cur);
      // From the back, because the last child lies on top; the first hit hides those below it.
      for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        win::WindowRec* c = win::Rec(*it);
        if (!c || !c->visible) continue;
        win::RECT cr;
        win::GetWindowRect(*it, &cr);
        if (sx >= cr.left && sy >= cr.top && sx < cr.right && sy < cr.bottom) {
          cur = *it;
          deeper = true;
          break;
        }
      }
    }
    // No early exit: a later top-level window that also contains the point replaces this one.
    found = cur;
  }
  return found;
}

}  // namespace plat::ui
