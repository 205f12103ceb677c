// Records behind the window and GDI handles, shared by the window core's
// source files only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/resources.h"
#include "platform/ui/wingdi.h"

namespace win {

// A block of 32-bit pixels (COLORREF layout 0x00BBGGRR), rows top-down.
struct Surface {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> px;
  void resize(int w, int h, COLORREF fill);
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  COLORREF& at(int x, int y) { return px[static_cast<std::size_t>(y) * width + x]; }
};

struct ScrollBarState {
  int min = 0, max = 0, pos = 0;
  bool shown = false;
};

struct ClassRec {
  std::string name;
  WNDCLASSA wc{};
  std::string menuName;
};

enum class ControlKind { None, Button, Static, Edit, ScrollBar };

struct WindowRec {
  std::uint32_t magic = 0x57494E44;
  std::string className;
  WNDPROC proc = nullptr;
  ClassRec* cls = nullptr;
  ControlKind control = ControlKind::None;
  std::string text;
  DWORD style = 0, exStyle = 0;
  HWND parent = nullptr;        // child windows only
  HWND owner = nullptr;         // a popup's owner: a top-level window of its own
  std::vector<HWND> children;   // creation order, which is z-order bottom first
  RECT rect{};                  // in the parent's client coordinates (screen for top level)
  int id = 0;
  HMENU menu = nullptr;
  HINSTANCE instance = nullptr;
  bool visible = false, enabled = true, destroying = false;
  LONG_PTR userData = 0;
  ScrollBarState hbar, vbar, ctlbar;
  // A scroll-bar control held by the mouse: its thumb dragged (grab: the
  // pointer's offset into the thumb, pos: the position tracked so far), or
  // an arrow or the track pressed.
  struct ScrollPress {
    bool pressed = false, thumb = false;
    int grab = 0, pos = 0;
  } press;
  bool invalid = false, erase = false;
  int check = 0;                // buttons
  // Dialogs.
  bool isDialog = false;
  DLGPROC dlgProc = nullptr;
  LONG_PTR msgResult = 0;
  bool ended = false;
  LONG_PTR endResult = 0;
  Surface surface;              // the client area
  // Top-level windows with a menu: the menu bar above the client area and
  // the bar item whose popup is open (-1: none).
  Surface menuBar;
  int menuOpen = -1;
};

enum class GdiKind { Brush, Pen, Bitmap, Font, Palette };

struct FontFace;   // text.cpp

struct GdiObjRec {
  std::uint32_t magic = 0x47444930;
  GdiKind kind;
  bool stock = false;
  COLORREF color = 0;           // brushes and pens
  bool nullObject = false;      // NULL_BRUSH, NULL_PEN
  // Bitmaps: 1 bit (mono, bits held as 0/1 per pixel, 1 = white) or colour.
  int bpp = 32;
  Surface bits;
  std::vector<std::uint8_t> mono;   // one byte per pixel for monochrome bitmaps
  int width = 0, height = 0;
  // Fonts.
  LOGFONTA lf{};
  std::shared_ptr<FontFace> face;
  // Palettes.
  std::vector<PALETTEENTRY> entries;
};

enum class DcKind { Window, Memory, Info };

struct DcRec {
  std::uint32_t magic = 0x44435243;
  DcKind kind = DcKind::Info;
  HWND hwnd = nullptr;
  bool screen = false;          // GetDC(NULL): the whole screen
  HBITMAP bitmap = nullptr;     // memory DCs
  HBRUSH brush = nullptr;
  HPEN pen = nullptr;
  HFONT font = nullptr;
  HPALETTE palette = nullptr;
  COLORREF textColor = 0x000000, bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  POINT cur{0, 0};
};

// Window core helpers used across files.
WindowRec* Rec(HWND hwnd);            // nullptr when not a live window
GdiObjRec* Obj(HGDIOBJ obj);          // nullptr when not a live object
DcRec* Dc(HDC dc);                    // nullptr when not a live context
void ResizeSurface(WindowRec* w);     // after a size or frame change
RECT ClientRectOf(const WindowRec* w);        // client size at (0, 0)
POINT ClientOriginOnScreen(const WindowRec* w);
int BorderOf(const WindowRec* w);             // 1 with a frame, else 0

// Menus (menu.cpp). A top-level window with a menu has its menu bar,
// kMenuBarHeight high, between its frame and its client area.
constexpr int kMenuBarHeight = 20;
bool HasMenuBar(const WindowRec* w);
void DrawMenuBar(WindowRec* w);               // into w->menuBar, sized to the window
// The bar item at a point of the screen, or -1.
int MenuBarItemAt(const WindowRec* w, int screenX, int screenY);
RECT MenuBarItemScreenRect(const WindowRec* w, int index);   // empty when there is none
// A bar item's popup, or its command. From the keyboard the popup opens
// with its first item marked, from the mouse with none.
void OpenMenuBarItem(HWND owner, int index, bool byKeyboard = false);
// The bar item of a top-level window whose mnemonic ("&F") is the
// character, in either case; -1 when none.
int MenuBarItemOfMnemonic(const WindowRec* w, char c);
LRESULT MenuPopupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
HWND OpenMenuPopup();                         // the popup that is open, or nullptr
RECT MenuPopupItemScreenRect(HWND popup, int index);
void CloseMenuPopupOf(HWND owner);            // when the window goes
void PaintControl(WindowRec* w);      // controls draw themselves
// Where a control draws its text, in its client coordinates, and how
// (DrawTextA's format). Check and radio boxes sit left of the text.
constexpr int kButtonBoxSize = 13, kButtonBoxGap = 4;
struct ControlText {
  RECT area;
  UINT format;
};
ControlText ControlTextOf(const WindowRec* w);
void NotifySurface(HWND hwnd);
LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
std::vector<HWND> LiveWindows();
void ForgetDc(HWND hwnd);
bool NextPaintMessage(MSG* msg);

// Drawing helpers over a DC's target.
struct Target {
  Surface* color = nullptr;         // colour target
  GdiObjRec* mono = nullptr;        // monochrome bitmap target
  int width = 0, height = 0;
};
Target TargetOf(DcRec* dc);
COLORREF ReadPixel(const Target& t, int x, int y);
void WritePixel(const Target& t, int x, int y, COLORREF c);
void FillTarget(const Target& t, const RECT& r, COLORREF c);

// Text (text.cpp).
struct GlyphRun {
  int width = 0, ascent = 0, descent = 0;
};
GlyphRun MeasureText(GdiObjRec* font, const char* text, int length);
void DrawTextRun(DcRec* dc, const Target& t, int x, int y, const char* text, int length);
int FontHeight(GdiObjRec* font);
GdiObjRec* NewFontObject(const LOGFONTA& lf);   // gdi.cpp

}  // namespace win
