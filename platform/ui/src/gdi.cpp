// Device contexts, GDI objects, raster operations, bitmaps, DIBs and
// palettes over the windows' surfaces.
#include <algorithm>
#include <cstring>
#include <set>

#include "platform/ui/driver.h"
#include "platform/ui/src/internal.h"
#include "platform/ui/src/modal.h"

namespace win {
namespace {

// Implements drawing in software on arrays of pixels. A handle is a pointer to its record, and Obj
// and Dc accept it only while it is in these two sets. Drawing calls look up the context, ask
// TargetOf which surface or bitmap it stands for, and go through ReadPixel and WritePixel, which
// do the clipping and the monochrome conversion. Bitmaps are held as one byte per monochrome pixel
// or one COLORREF per colour pixel, and the DIB functions translate between that and packed rows.
// Releasing a window context is what reports its surface as changed.
std::set<GdiObjRec*> g_objects;
std::set<DcRec*> g_dcs;
// DEFAULT_GUI_FONT is the highest stock index served; anything outside 0 to that value gives null.
constexpr int kStockCount = DEFAULT_GUI_FONT + 1;
GdiObjRec* g_stock[kStockCount] = {};

GdiObjRec* NewObj(GdiKind kind) {
  auto* o = new GdiObjRec;
  o->kind = kind;
  g_objects.insert(o);
  return o;
}

// Creates each stock object on first use and returns the same one afterwards. Callers share it, so
// it must never be freed.
GdiObjRec* Stock(int which) {
  if (which < 0 || which >= kStockCount) return nullptr;
  if (!g_stock[which]) {
    GdiObjRec* o = nullptr;
    switch (which) {
      case WHITE_BRUSH: o = NewObj(GdiKind::Brush); o->color = 0xFFFFFF; break;
      case LTGRAY_BRUSH: o = NewObj(GdiKind::Brush); o->color = 0xC0C0C0; break;
      case GRAY_BRUSH: o = NewObj(GdiKind::Brush); o->color = 0x808080; break;
      case DKGRAY_BRUSH: o = NewObj(GdiKind::Brush); o->color = 0x404040; break;
      case BLACK_BRUSH: o = NewObj(GdiKind::Brush); o->color = 0; break;
      case NULL_BRUSH: o = NewObj(GdiKind::Brush); o->nullObject = true; break;
      case WHITE_PEN: o = NewObj(GdiKind::Pen); o->color = 0xFFFFFF; break;
      case BLACK_PEN: o = NewObj(GdiKind::Pen); o->color = 0; break;
      case NULL_PEN: o = NewObj(GdiKind::Pen); o->nullObject = true; break;
      case SYSTEM_FONT: {
        LOGFONTA lf{};
        lf.lfHeight = 16;
        lf.lfWeight = FW_BOLD;
        std::strcpy(lf.lfFaceName, "Liberation Sans");
        o = CreateFontIndirectA(&lf);
        break;
      }
      case DEFAULT_GUI_FONT: {
        // The face of dialogs and menus: 8 points at 96 dpi, regular.
        LOGFONTA lf{};
        // 8 points at 96 dpi is 8 * 96 / 72 = 10.67, rounded to 11. The minus sign asks for
        // character height rather than cell height.
        lf.lfHeight = -11;
        lf.lfWeight = FW_NORMAL;
        std::strcpy(lf.lfFaceName, "Liberation Sans");
        o = CreateFontIndirectA(&lf);
        break;
      }
      case DEFAULT_PALETTE: {
        o = NewObj(GdiKind::Palette);
        static const BYTE base[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                         {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                         {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                         {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        // These sixteen entries also serve GetDIBits as the colour table when a 4-bit fetch has
        // too short a palette.
        for (auto& c : base) o->entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
        break;
      }
      default: return nullptr;
    }
    // The stock mark makes DeleteObject leave the object alone. If font creation gave null, the
    // slot stays null and the next call tries again.
    if (o) o->stock = true;
    g_stock[which] = o;
  }
  return g_stock[which];
}

// Gives the context its starting brush, pen, font and palette, so drawing works before anything is
// selected. A memory context still needs its bitmap, which CreateCompatibleDC adds.
DcRec* NewDc(DcKind kind) {
  auto* d = new DcRec;
  d->kind = kind;
  d->brush = Stock(WHITE_BRUSH);
  d->pen = Stock(BLACK_PEN);
  d->font = Stock(SYSTEM_FONT);
  d->palette = Stock(DEFAULT_PALETTE);
  g_dcs.insert(d);
  return d;
}

// The weights add up to 1000, so white stays 255. Pure green gives 149 and pure red 76, which puts
// them on opposite sides of WritePixel's threshold of 128.
int Luma(COLORREF c) { return (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000; }

// Combines source s, destination d and pattern p for one pixel. The masks clear the unused top
// byte, which an inversion would otherwise set. Codes not listed act as a plain source copy.
COLORREF ApplyRop3(DWORD rop, COLORREF s, COLORREF d, COLORREF p) {
  switch (rop) {
    case SRCCOPY: return s;
    case SRCPAINT: return (s | d) & 0xFFFFFF;
    case SRCAND: return s & d;
    case SRCINVERT: return (s ^ d) & 0xFFFFFF;
    case NOTSRCCOPY: return ~s & 0xFFFFFF;
    case DSTINVERT: return ~d & 0xFFFFFF;
    case PATCOPY: return p;
    case PATINVERT: return (p ^ d) & 0xFFFFFF;
    case BLACKNESS: return 0;
    case WHITENESS: return 0xFFFFFF;
    default: return s;
  }
}

// Drawing the same line twice with R2_XORPEN restores the pixels, since d ^ pen ^ pen is d. Modes
// not listed just write the pen colour.
COLORREF ApplyRop2(int rop2, COLORREF pen, COLORREF d) {
  switch (rop2) {
    case R2_BLACK: return 0;
    case R2_WHITE: return 0xFFFFFF;
    case R2_NOT: return ~d & 0xFFFFFF;
    case R2_XORPEN: return (pen ^ d) & 0xFFFFFF;
    default: return pen;
  }
}

}  // namespace

// Looks the pointer up without reading through it, so a handle whose object has been deleted can
// be tested and gives null.
GdiObjRec* Obj(HGDIOBJ obj) {
  if (!obj) return nullptr;
  return g_objects.count(obj) ? obj : nullptr;
}

DcRec* Dc(HDC dc) {
  if (!dc) return nullptr;
  return g_dcs.count(dc) ? dc : nullptr;
}

// Detaches contexts from the window without freeing them: their holders can still release them,
// and until then TargetOf finds no window surface to draw on.
void ForgetDc(HWND hwnd) {
  for (DcRec* d : g_dcs)
    if (d->hwnd == hwnd) d->hwnd = nullptr;
}

// Works out the destination anew for each call instead of caching it, so a newly selected bitmap
// or a resized surface is picked up. The returned pointers are good only while that window or
// bitmap exists. Info contexts get the default Target.
Target TargetOf(DcRec* dc) {
  Target t;
  if (!dc) return t;
  if (dc->kind == DcKind::Window) {
    WindowRec* w = Rec(dc->hwnd);
    if (w) {
      t.color = &w->surface;
      t.width = w->surface.width;
      t.height = w->surface.height;
    }
  } else if (dc->kind == DcKind::Memory) {
    GdiObjRec* b = Obj(dc->bitmap);
    if (b) {
      // Exactly one of mono and color is set for a bitmap, and the pixel functions choose their
      // storage by testing mono.
      if (b->bpp == 1)
        t.mono = b;
      else
        t.color = &b->bits;
      t.width = b->width;
      t.height = b->height;
    }
  }
  return t;
}

// Outside the target the answer is CLR_INVALID. Inside it, color must be set whenever mono is not,
// as it is read without a check.
COLORREF ReadPixel(const Target& t, int x, int y) {
  if (x < 0 || y < 0 || x >= t.width || y >= t.height) return CLR_INVALID;
  if (t.mono) return t.mono->mono[static_cast<std::size_t>(y) * t.width + x] ? 0xFFFFFF : 0;
  return t.color->at(x, y);
}

// Pixels outside the target are dropped. A monochrome target keeps 1 for colours with a luma of
// 128 or more, otherwise 0.
void WritePixel(const Target& t, int x, int y, COLORREF c) {
  if (x < 0 || y < 0 || x >= t.width || y >= t.height) return;
  if (t.mono)
    t.mono->mono[static_cast<std::size_t>(y) * t.width + x] = Luma(c) >= 128 ? 1 : 0;
  else
    t.color->at(x, y) = c & 0xFFFFFF;
}

// The right and bottom edges are exclusive, and the rectangle is cut to the target first, so an
// empty or fully outside one paints nothing.
void FillTarget(const Target& t, const RECT& r, COLORREF c) {
  int x0 = std::max<int>(r.left, 0), y0 = std::max<int>(r.top, 0);
  int x1 = std::min<int>(r.right, t.width), y1 = std::min<int>(r.bottom, t.height);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) WritePixel(t, x, y, c);
}

HGDIOBJ GetStockObject(int which) { return Stock(which); }

HDC GetDC(HWND hwnd) {
  // A null window asks for the screen: the context answers capability queries but has no pixels.
  // The screen mark lets ReleaseDC accept it although it is not a window context.
  if (!hwnd) {
    DcRec* d = NewDc(DcKind::Info);
    d->screen = true;
    return d;
  }
  WindowRec* w = Rec(hwnd);
  if (!w) return nullptr;
  DcRec* d = NewDc(DcKind::Window);
  d->hwnd = hwnd;
  return d;
}

int ReleaseDC(HWND hwnd, HDC dc) {
  DcRec* d = Dc(dc);
  if (d && d->screen) {
    g_dcs.erase(d);
    delete d;
    return 1;
  }
  if (!d || d->kind != DcKind::Window) return 0;
  // If the window was forgotten in the meantime, the caller's handle is used instead. This must be
  // read before the context is deleted.
  HWND target = d->hwnd ? d->hwnd : hwnd;
  g_dcs.erase(d);
  delete d;
  // Drawing itself reports nothing; the listener hears of it here, once per release, whether or
  // not anything was painted.
  if (Rec(target)) NotifySurface(target);
  return 1;
}

HDC CreateDCA(const char*, const char*, const char*, const void*) { return NewDc(DcKind::Info); }
HDC CreateICA(const char*, const char*, const char*, const void*) { return NewDc(DcKind::Info); }

HDC CreateCompatibleDC(HDC) {
  DcRec* d = NewDc(DcKind::Memory);
  // A new memory context holds a 1 x 1 monochrome bitmap.
  static GdiObjRec* oneByOne = nullptr;
  // The bitmap is made once and shared by new memory contexts. Marking it as stock keeps a caller
  // who gets it back from SelectObject from destroying it with DeleteObject.
  if (!oneByOne) {
    oneByOne = CreateBitmap(1, 1, 1, 1, nullptr);
    oneByOne->stock = true;
  }
  d->bitmap = oneByOne;
  return d;
}

// Frees a context of any kind. The objects selected in it are left alone and stay with their
// owners.
BOOL DeleteDC(HDC dc) {
  DcRec* d = Dc(dc);
  if (!d) return FALSE;
  g_dcs.erase(d);
  delete d;
  return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
  const plat::ui::DisplaySettings& s = plat::ui::Display();
  DcRec* d = Dc(dc);
  int bpp = s.bitsPerPixel;
  // A memory context holding a monochrome bitmap reports 1 bit per pixel; otherwise the display's
  // depth is reported, even though colour pixels are stored at full depth.
  if (d && d->kind == DcKind::Memory) {
    GdiObjRec* b = Obj(d->bitmap);
    if (b && b->bpp == 1) bpp = 1;
  }
  switch (index) {
    case HORZRES: return s.width;
    case VERTRES: return s.height;
    case BITSPIXEL: return bpp;
    case PLANES: return 1;
    // A palette display reports 20 colours rather than 256. Lower depths give 1 << bpp, so 4 bits
    // gives 16, and depths above 8 give -1.
    case NUMCOLORS: return bpp <= 8 ? (bpp == 8 ? 20 : 1 << bpp) : -1;
    case SIZEPALETTE: return bpp == 8 ? 256 : 0;
    case RASTERCAPS: return bpp == 8 ? RC_PALETTE : 0;
    case LOGPIXELSX:
    case LOGPIXELSY: return s.logPixels;
    default: return 0;
  }
}

// The object's own kind decides which slot it fills. The previous object is returned so the caller
// can put it back, which it must do before deleting the new one.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
  DcRec* d = Dc(dc);
  GdiObjRec* o = Obj(obj);
  if (!d || !o) return nullptr;
  HGDIOBJ old = nullptr;
  switch (o->kind) {
    case GdiKind::Brush: old = d->brush; d->brush = o; break;
    case GdiKind::Pen: old = d->pen; d->pen = o; break;
    case GdiKind::Font: old = d->font; d->font = o; break;
    case GdiKind::Palette: old = d->palette; d->palette = o; break;
    case GdiKind::Bitmap:
      // Only memory contexts can have their bitmap exchanged; elsewhere the call fails and nothing
      // changes.
      if (d->kind != DcKind::Memory) return nullptr;
      old = d->bitmap;
      d->bitmap = o;
      break;
  }
  return old;
}

BOOL DeleteObject(HGDIOBJ obj) {
  GdiObjRec* o = Obj(obj);
  if (!o) return FALSE;
  // Reports success without freeing, because stock objects are shared.
  if (o->stock) return TRUE;
  // Looks through the live contexts, so an object in use cannot be freed under a later drawing
  // call.
  for (DcRec* d : g_dcs)
    if (d->bitmap == o || d->brush == o || d->pen == o || d->font == o || d->palette == o)
      return FALSE;   // still selected
  g_objects.erase(o);
  delete o;
  return TRUE;
}

int GetObjectA(HGDIOBJ obj, int size, void* out) {
  GdiObjRec* o = Obj(obj);
  if (!o) return 0;
  if (o->kind == GdiKind::Bitmap) {
    // Without a buffer the call returns the size needed. A buffer that is too small gets nothing,
    // not a partial copy.
    if (!out) return sizeof(BITMAP);
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    BITMAP b{};
    b.bmWidth = o->width;
    b.bmHeight = o->height;
    b.bmPlanes = 1;
    b.bmBitsPixel = static_cast<WORD>(o->bpp);
    // Monochrome rows are padded to whole 16-bit words: 17 pixels take ((17 + 15) / 16) * 2 = 4
    // bytes.
    b.bmWidthBytes = o->bpp == 1 ? ((o->width + 15) / 16) * 2 : o->width * 4;
    std::memcpy(out, &b, sizeof b);
    return sizeof b;
  }
  if (o->kind == GdiKind::Font) {
    if (!out) return sizeof(LOGFONTA);
    if (size < static_cast<int>(sizeof(LOGFONTA))) return 0;
    std::memcpy(out, &o->lf, sizeof(LOGFONTA));
    return sizeof(LOGFONTA);
  }
  return 0;
}

GdiObjRec* NewFontObject(const LOGFONTA& lf) {
  GdiObjRec* o = NewObj(GdiKind::Font);
  o->lf = lf;
  return o;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  GdiObjRec* o = NewObj(GdiKind::Brush);
  o->color = color & 0xFFFFFF;
  return o;
}

HPEN CreatePen(int, int, COLORREF color) {
  GdiObjRec* o = NewObj(GdiKind::Pen);
  o->color = color & 0xFFFFFF;
  return o;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
  DcRec* d = Dc(dc);
  if (!d) return CLR_INVALID;
  COLORREF old = d->textColor;
  d->textColor = color & 0xFFFFFF;
  return old;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
  DcRec* d = Dc(dc);
  if (!d) return CLR_INVALID;
  COLORREF old = d->bkColor;
  d->bkColor = color & 0xFFFFFF;
  return old;
}

int SetBkMode(HDC dc, int mode) {
  DcRec* d = Dc(dc);
  if (!d) return 0;
  int old = d->bkMode;
  d->bkMode = mode;
  return old;
}

int SetROP2(HDC dc, int mode) {
  DcRec* d = Dc(dc);
  if (!d) return 0;
  int old = d->rop2;
  d->rop2 = mode;
  return old;
}

int GetROP2(HDC dc) {
  DcRec* d = Dc(dc);
  return d ? d->rop2 : 0;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  DcRec* d = Dc(dc);
  GdiObjRec* b = Obj(brush);
  if (!d || !rect || !b || b->kind != GdiKind::Brush) return 0;
  // A null brush counts as success but leaves the pixels alone.
  if (!b->nullObject) FillTarget(TargetOf(d), *rect, b->color);
  return 1;
}

BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop) {
  DcRec* d = Dc(dc);
  if (!d) return FALSE;
  // A negative size extends to the left or upwards: x = 10 with w = -4 becomes x = 6 with w = 4.
  if (w < 0) { x += w; w = -w; }
  if (h < 0) { y += h; h = -h; }
  Target t = TargetOf(d);
  GdiObjRec* br = Obj(d->brush);
  COLORREF p = br && !br->nullObject ? br->color : 0xFFFFFF;
  // The brush colour is passed below as both source and pattern, so source-based codes also work
  // here, with the brush as their source.
  for (int yy = std::max(y, 0); yy < std::min(y + h, t.height); ++yy)
    for (int xx = std::max(x, 0); xx < std::min(x + w, t.width); ++xx)
      WritePixel(t, xx, yy, ApplyRop3(rop, p, ReadPixel(t, xx, yy), p));
  return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
  DcRec* d = Dc(dc);
  if (!d) return FALSE;
  if (previous) *previous = d->cur;
  d->cur = POINT{x, y};
  return TRUE;
}

// Bresenham, the end point excluded as in Windows.
BOOL LineTo(HDC dc, int x, int y) {
  DcRec* d = Dc(dc);
  if (!d) return FALSE;
  Target t = TargetOf(d);
  GdiObjRec* pen = Obj(d->pen);
  COLORREF pc = pen ? pen->color : 0;
  bool draw = !(pen && pen->nullObject);
  int x0 = d->cur.x, y0 = d->cur.y;
  int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
  int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
  int err = dx + dy;
  // From (0, 0) to (3, 1), err starts at 2 and the pixels (0, 0), (1, 0) and (2, 1) are drawn. The
  // loop stops on reaching (3, 1) without painting it, and a line of zero length draws nothing.
  while (!(x0 == x && y0 == y)) {
    if (draw) WritePixel(t, x0, y0, ApplyRop2(d->rop2, pc, ReadPixel(t, x0, y0)));
    int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x0 += sx; }
    if (e2 <= dx) { err += dx; y0 += sy; }
  }
  d->cur = POINT{x, y};
  return TRUE;
}

// The fill covers the inside only, leaving the edge to the pen. Each side leaves out its end
// point, which the next side starts with, so the four lines close the outline. The current
// position ends at the top left corner.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  DcRec* d = Dc(dc);
  if (!d) return FALSE;
  GdiObjRec* br = Obj(d->brush);
  if (br && !br->nullObject) FillTarget(TargetOf(d), RECT{left + 1, top + 1, right - 1, bottom - 1}, br->color);
  MoveToEx(dc, left, top, nullptr);
  LineTo(dc, right - 1, top);
  LineTo(dc, right - 1, bottom - 1);
  LineTo(dc, left, bottom - 1);
  LineTo(dc, left, top);
  return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  DcRec* d = Dc(dc);
  if (!d) return CLR_INVALID;
  Target t = TargetOf(d);
  if (x < 0 || y < 0 || x >= t.width || y >= t.height) return CLR_INVALID;
  // The colour is read back afterwards, so a monochrome target returns the black or white it
  // stored, not the colour asked for.
  WritePixel(t, x, y, color);
  return ReadPixel(t, x, y);
}

COLORREF GetPixel(HDC dc, int x, int y) {
  DcRec* d = Dc(dc);
  return d ? ReadPixel(TargetOf(d), x, y) : CLR_INVALID;
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (width <= 0 || height <= 0 || planes != 1) return nullptr;
  // Widened before multiplying so that large sizes cannot overflow. The limit is 2^28 pixels,
  // which 16384 x 16384 just meets.
  if (static_cast<long long>(width) * height > (1LL << 28)) return nullptr;
  GdiObjRec* o = NewObj(GdiKind::Bitmap);
  o->width = width;
  o->height = height;
  if (bitsPerPixel == 1) {
    o->bpp = 1;
    o->mono.assign(static_cast<std::size_t>(width) * height, 0);
  } else {
    // Any depth other than 1 is stored as 32 bits, so initial bits for such a bitmap must supply
    // four bytes per pixel.
    o->bpp = 32;
    o->bits.resize(width, height, 0);
  }
  if (bits) {
    std::size_t bytes = bitsPerPixel == 1 ? static_cast<std::size_t>((width + 15) / 16) * 2 * height
                                          : static_cast<std::size_t>(width) * 4 * height;
    SetBitmapBits(o, static_cast<DWORD>(bytes), bits);
  }
  return o;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  DcRec* d = Dc(dc);
  if (d && d->kind == DcKind::Memory) {
    GdiObjRec* b = Obj(d->bitmap);
    // Follows the bitmap currently selected. A fresh memory context holds a monochrome one, so a
    // colour bitmap has to be requested from a different context or after selecting a colour
    // bitmap.
    if (b && b->bpp == 1) return CreateBitmap(width, height, 1, 1, nullptr);
  }
  return CreateBitmap(width, height, 1, 32, nullptr);
}

LONG SetBitmapBits(HBITMAP bmp, DWORD bytes, const void* bits) {
  GdiObjRec* o = Obj(bmp);
  if (!o || o->kind != GdiKind::Bitmap || !bits) return 0;
  const auto* src = static_cast<const BYTE*>(bits);
  if (o->bpp == 1) {
    // The highest bit of a byte is the leftmost pixel, so pixel 9 is bit 6 of byte 1. Only whole
    // rows are taken; leftover bytes are ignored and not counted in the result.
    std::size_t stride = static_cast<std::size_t>((o->width + 15) / 16) * 2;
    std::size_t rows = std::min<std::size_t>(bytes / stride, static_cast<std::size_t>(o->height));
    for (std::size_t y = 0; y < rows; ++y)
      for (int x = 0; x < o->width; ++x)
        o->mono[y * o->width + x] = (src[y * stride + x / 8] >> (7 - x % 8)) & 1;
    return static_cast<LONG>(rows * stride);
  }
  // Colour data is copied by whole pixels and may stop within a row. The bytes come as blue,
  // green, red and an unused one.
  std::size_t n = std::min<std::size_t>(bytes / 4, o->bits.px.size());
  for (std::size_t i = 0; i < n; ++i)
    o->bits.px[i] = RGB(src[i * 4 + 2], src[i * 4 + 1], src[i * 4]);
  return static_cast<LONG>(n * 4);
}

LONG GetBitmapBits(HBITMAP bmp, LONG bytes, void* bits) {
  GdiObjRec* o = Obj(bmp);
  if (!o || o->kind != GdiKind::Bitmap || !bits || bytes <= 0) return 0;
  auto* dst = static_cast<BYTE*>(bits);
  if (o->bpp == 1) {
    std::size_t stride = static_cast<std::size_t>((o->width + 15) / 16) * 2;
    std::size_t rows = std::min<std::size_t>(static_cast<std::size_t>(bytes) / stride, static_cast<std::size_t>(o->height));
    // The rows are cleared first because the loop only sets bits; this also makes the padding bits
    // zero.
    std::memset(dst, 0, rows * stride);
    for (std::size_t y = 0; y < rows; ++y)
      for (int x = 0; x < o->width; ++x)
        if (o->mono[y * o->width + x]) dst[y * stride + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    return static_cast<LONG>(rows * stride);
  }
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(bytes) / 4, o->bits.px.size());
  for (std::size_t i = 0; i < n; ++i) {
    COLORREF c = o->bits.px[i];
    dst[i * 4] = GetBValue(c);
    dst[i * 4 + 1] = GetGValue(c);
    dst[i * 4 + 2] = GetRValue(c);
    dst[i * 4 + 3] = 0;
  }
  return static_cast<LONG>(n * 4);
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
  DcRec* dd = Dc(dst);
  if (!dd || w == 0 || h == 0) return FALSE;
  DcRec* sd = Dc(src);
  // These operations never look at the source, so a null source context is accepted for them.
  bool needSrc = !(rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY || rop == DSTINVERT || rop == PATINVERT);
  if (needSrc && !sd) return FALSE;
  Target dt = TargetOf(dd);
  Target st = sd ? TargetOf(sd) : Target{};
  GdiObjRec* br = Obj(dd->brush);
  COLORREF p = br && !br->nullObject ? br->color : 0xFFFFFF;
  for (int yy = 0; yy < std::abs(h); ++yy) {
    int ty = y + yy;
    if (ty < 0 || ty >= dt.height) continue;
    for (int xx = 0; xx < std::abs(w); ++xx) {
      int tx = x + xx;
      if (tx < 0 || tx >= dt.width) continue;
      COLORREF s = 0;
      if (needSrc) {
        // Takes the source pixel at the scaled position, without blending: stretching 2 pixels to
        // 4 reads columns 0, 0, 1, 1. The product is widened so it cannot overflow.
        int px = sx + static_cast<int>(static_cast<long long>(xx) * sw / w);
        int py = sy + static_cast<int>(static_cast<long long>(yy) * sh / h);
        // Where the source has no pixel the destination keeps its old value.
        if (px < 0 || py < 0 || px >= st.width || py >= st.height) continue;
        if (st.mono) {
          // Monochrome into colour: 0 takes the text colour, 1 the background.
          bool white = st.mono->mono[static_cast<std::size_t>(py) * st.width + px] != 0;
          // Between two monochrome bitmaps the bits are copied as black and white; the
          // destination's text and background colours count only when it is a colour target.
          s = dt.mono ? (white ? 0xFFFFFF : 0) : (white ? dd->bkColor : dd->textColor);
        } else {
          s = st.color->at(px, py);
          // Colour into monochrome: pixels equal to the source context's background colour become
          // white and all others black. This is how a mask is made from a picture with a key
          // colour.
          if (dt.mono) s = (s == sd->bkColor) ? 0xFFFFFF : 0;
        }
      }
      WritePixel(dt, tx, ty, ApplyRop3(rop, s, ReadPixel(dt, tx, ty), p));
    }
  }
  return TRUE;
}

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
  return StretchBlt(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT startScan,
                      UINT numScans, const void* bits, const BITMAPINFO* info, UINT usage) {
  DcRec* d = Dc(dc);
  if (!d || !bits || !info) return 0;
  const BITMAPINFOHEADER& bh = info->bmiHeader;
  int bpp = bh.biBitCount;
  // Only uncompressed data is drawn; the run-length forms that GetDIBits can produce are refused
  // here.
  if (bh.biCompression != BI_RGB || !(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32)) return 0;
  if (bh.biWidth <= 0 || bh.biHeight == 0) return 0;
  long long width = bh.biWidth;
  bool topDown = bh.biHeight < 0;
  long long height = topDown ? -static_cast<long long>(bh.biHeight) : bh.biHeight;
  // DIB rows are padded to 4 bytes, unlike the 2 of SetBitmapBits: a monochrome row of 10 pixels
  // takes 4 bytes here and 2 there.
  std::size_t stride = static_cast<std::size_t>(((width * bpp + 31) / 32) * 4);
  // The colour table.
  std::vector<COLORREF> table;
  if (bpp <= 8) {
    // A count of zero means the full table for the depth, such as 16 entries for 4 bits.
    std::size_t n = bh.biClrUsed ? bh.biClrUsed : (1u << bpp);
    n = std::min<std::size_t>(n, 256);
    const auto* base = reinterpret_cast<const BYTE*>(info) + bh.biSize;
    GdiObjRec* pal = Obj(d->palette);
    for (std::size_t i = 0; i < n; ++i) {
      if (usage == DIB_PAL_COLORS) {
        WORD idx;
        std::memcpy(&idx, base + 2 * i, 2);
        // With DIB_PAL_COLORS the table holds 16-bit indexes into the context's palette instead of
        // colours. An index beyond the palette gives black.
        PALETTEENTRY e = pal && idx < pal->entries.size() ? pal->entries[idx] : PALETTEENTRY{0, 0, 0, 0};
        table.push_back(RGB(e.peRed, e.peGreen, e.peBlue));
      } else {
        const BYTE* q = base + 4 * i;
        table.push_back(RGB(q[2], q[1], q[0]));
      }
    }
    // Padded to 256 so that any pixel value is a valid index; values without an entry come out
    // black.
    table.resize(256, 0);
  }
  Target t = TargetOf(d);
  const auto* data = static_cast<const BYTE*>(bits);
  for (long long row = 0; row < static_cast<long long>(h); ++row) {
    // Row counted from the bottom of the DIB for the destination row.
    long long srcRowFromBottom = static_cast<long long>(ySrc) + (static_cast<long long>(h) - 1 - row);
    // Rows outside the band supplied in bits are left undrawn, which lets a caller paint a large
    // picture in several calls.
    if (srcRowFromBottom < startScan || srcRowFromBottom >= static_cast<long long>(startScan) + numScans) continue;
    if (srcRowFromBottom < 0 || srcRowFromBottom >= height) continue;
    long long stored = srcRowFromBottom - startScan;          // index in bits, bottom-up
    // Top-down data stores the highest row first. With three rows and ySrc 0, destination row 0 is
    // row 2 from the bottom: stored index 2 bottom-up, but index 0 top-down.
    if (topDown) stored = (numScans - 1) - stored;
    const BYTE* r = data + static_cast<std::size_t>(stored) * stride;
    int ty = yDest + static_cast<int>(row);
    if (ty < 0 || ty >= t.height) continue;
    for (long long col = 0; col < static_cast<long long>(w); ++col) {
      long long sx = xSrc + col;
      int tx = xDest + static_cast<int>(col);
      if (sx < 0 || sx >= width || tx < 0 || tx >= t.width) continue;
      COLORREF c;
      switch (bpp) {
        case 1: c = table[(r[sx / 8] >> (7 - sx % 8)) & 1]; break;
        // The high four bits are the left pixel of each pair.
        case 4: c = table[(sx & 1) ? (r[sx / 2] & 0xF) : (r[sx / 2] >> 4)]; break;
        case 8: c = table[r[sx]]; break;
        case 24: c = RGB(r[sx * 3 + 2], r[sx * 3 + 1], r[sx * 3]); break;
        default: c = RGB(r[sx * 4 + 2], r[sx * 4 + 1], r[sx * 4]); break;
      }
      WritePixel(t, tx, ty, c);
    }
  }
  // The result is the number of rows supplied, even if clipping left some undrawn.
  return static_cast<int>(numScans);
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
  if (!header || header->biWidth <= 0 || header->biHeight == 0) return nullptr;
  int h = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  // The bitmap is always a colour one, whatever the header's depth. Without CBM_INIT or data it is
  // returned as created, with all pixels zero.
  HBITMAP bmp = CreateBitmap(header->biWidth, h, 1, 32, nullptr);
  if (!bmp || !(init & CBM_INIT) || !bits || !info) return bmp;
  HDC mem = CreateCompatibleDC(dc);
  DcRec* src = Dc(dc);
  // The temporary context needs the caller's palette, because DIB_PAL_COLORS indexes are looked up
  // in the context that is drawn to.
  if (src) SelectPalette(mem, src->palette, FALSE);
  HGDIOBJ old = SelectObject(mem, bmp);
  SetDIBitsToDevice(mem, 0, 0, static_cast<DWORD>(header->biWidth), static_cast<DWORD>(h), 0, 0, 0,
                    static_cast<UINT>(h), bits, info, usage);
  SelectObject(mem, old);
  DeleteDC(mem);
  return bmp;
}

namespace {

// Run-length rows of indexes: encoded runs only, end of line after each
// row and end of bitmap after the last.
void RleRow(const std::vector<BYTE>& idx, int bpp, std::vector<BYTE>& out) {
  // With 8 bits, 5 5 5 7 becomes the pairs (3, 5) and (1, 7). With 4 bits a run may alternate
  // between two colours, so 1 2 1 2 3 becomes (4, 0x12) and (1, 0x33). A count is one byte, so
  // longer runs are split at 255.
  std::size_t n = idx.size(), i = 0;
  while (i < n) {
    std::size_t run = 1;
    if (bpp == 8) {
      while (i + run < n && run < 255 && idx[i + run] == idx[i]) ++run;
      out.push_back(static_cast<BYTE>(run));
      out.push_back(idx[i]);
    } else {
      // Alternating pair of colours.
      BYTE a = idx[i], b = i + 1 < n ? idx[i + 1] : idx[i];
      while (i + run < n && run < 255 && idx[i + run] == ((run & 1) ? b : a)) ++run;
      out.push_back(static_cast<BYTE>(run));
      out.push_back(static_cast<BYTE>((a << 4) | b));
    }
    i += run;
  }
  out.push_back(0);
  out.push_back(0);
}

}  // namespace

// Converts rows of a bitmap, counted from the bottom, to the depth and compression named in info.
// The colours come from the palette selected in dc, not from the bitmap. Zero means failure;
// otherwise the result is the number of rows.
int GetDIBits(HDC dc, HBITMAP bmp, UINT startScan, UINT scanLines, void* bits, BITMAPINFO* info, UINT) {
  GdiObjRec* o = Obj(bmp);
  DcRec* d = Dc(dc);
  if (!o || o->kind != GdiKind::Bitmap || !d || !info) return 0;
  BITMAPINFOHEADER& bh = info->bmiHeader;
  int bpp = bh.biBitCount;
  DWORD comp = bh.biCompression;
  if (!(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24)) return 0;
  if (!(comp == BI_RGB || (comp == BI_RLE8 && bpp == 8) || (comp == BI_RLE4 && bpp == 4))) return 0;
  const int w = o->width, h = o->height;
  if (startScan >= static_cast<UINT>(h)) return 0;
  // A request reaching past the top of the bitmap is shortened, so the result can be less than
  // scanLines.
  UINT rows = std::min<UINT>(scanLines, static_cast<UINT>(h) - startScan);
  std::size_t stride = static_cast<std::size_t>(((static_cast<long long>(w) * bpp + 31) / 32) * 4);

  // The colour table.
  std::vector<PALETTEENTRY> table;
  if (bpp == 1) {
    table = {PALETTEENTRY{0, 0, 0, 0}, PALETTEENTRY{255, 255, 255, 0}};
  } else if (bpp <= 8) {
    GdiObjRec* pal = Obj(d->palette);
    if (pal) table = pal->entries;
    std::size_t cap = std::size_t{1} << bpp;
    // Too short a palette is replaced as a whole by the default one. A longer palette is cut to
    // what the depth can index, so a 4-bit fetch uses just its first 16 entries.
    if (bpp == 4 && table.size() < 16) table = Stock(DEFAULT_PALETTE)->entries;
    if (table.size() > cap) table.resize(cap);
  }
  auto pixel = [&](int x, int yFromBottom) -> COLORREF {
    int y = h - 1 - yFromBottom;
    if (o->bpp == 1) return o->mono[static_cast<std::size_t>(y) * w + x] ? 0xFFFFFF : 0;
    return o->bits.px[static_cast<std::size_t>(y) * w + x];
  };
  auto nearest = [&](COLORREF c) -> BYTE {
    long best = -1;
    BYTE bi = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
      long dr = static_cast<long>(GetRValue(c)) - table[i].peRed;
      long dg = static_cast<long>(GetGValue(c)) - table[i].peGreen;
      long db = static_cast<long>(GetBValue(c)) - table[i].peBlue;
      long dist = dr * dr + dg * dg + db * db;
      // The strict comparison gives equal distances to the lowest index, so duplicate palette
      // entries always map to the first. An empty table gives 0.
      if (best < 0 || dist < best) best = dist, bi = static_cast<BYTE>(i);
    }
    return bi;
  };

  std::vector<BYTE> out;
  if (comp == BI_RGB) {
    // Zeroed first because the 1-bit and 4-bit cases only add bits; row padding also stays zero.
    out.assign(stride * rows, 0);
    for (UINT r = 0; r < rows; ++r) {
      BYTE* row = out.data() + r * stride;
      for (int x = 0; x < w; ++x) {
        COLORREF c = pixel(x, static_cast<int>(startScan + r));
        switch (bpp) {
          case 1: if (nearest(c)) row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8)); break;
          case 4: row[x / 2] |= static_cast<BYTE>(nearest(c) << ((x & 1) ? 0 : 4)); break;
          case 8: row[x] = nearest(c); break;
          default:
            row[3 * x] = GetBValue(c), row[3 * x + 1] = GetGValue(c), row[3 * x + 2] = GetRValue(c);
        }
      }
    }
  } else {
    std::vector<BYTE> idx(static_cast<std::size_t>(w));
    for (UINT r = 0; r < rows; ++r) {
      for (int x = 0; x < w; ++x) idx[x] = nearest(pixel(x, static_cast<int>(startScan + r)));
      RleRow(idx, bpp, out);
    }
    // The final pair 0, 0 becomes 0, 1. This happens in each call, so a band fetched separately is
    // a complete run-length bitmap of its own.
    if (out.size() >= 2) out[out.size() - 1] = 1;   // the last end of line becomes end of bitmap
  }
  if (!bits) {
    // Run-length forms: room for the worst case (runs of one or two pixels),
    // whatever palette the fetch is made with.
    std::size_t worst = (bpp == 8 ? 2 * static_cast<std::size_t>(w) : 2 * ((static_cast<std::size_t>(w) + 1) / 2)) + 2;
    // The size query gives an upper bound for run-length output: an 8-bit row of 10 pixels counts
    // 2 * 10 + 2 = 22 bytes, a 4-bit one 2 * 5 + 2 = 12.
    bh.biSizeImage = static_cast<DWORD>(comp == BI_RGB ? out.size() : worst * rows);
    return static_cast<int>(rows);
  }
  // For run-length output a nonzero biSizeImage on entry is the size of the caller's buffer, and a
  // larger result fails before anything is written. On success the field becomes the actual size,
  // which a reused header would carry into the next call as its limit.
  if (comp != BI_RGB && bh.biSizeImage && out.size() > bh.biSizeImage) return 0;
  std::memcpy(bits, out.data(), out.size());
  bh.biSizeImage = static_cast<DWORD>(out.size());
  if (bpp <= 8) {
    // The whole table for the depth is written, with unused entries black, so info must have room
    // for 2, 16 or 256 entries after its header.
    auto* q = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(info) + bh.biSize);
    for (std::size_t i = 0; i < (std::size_t{1} << bpp); ++i)
      q[i] = i < table.size() ? RGBQUAD{table[i].peBlue, table[i].peGreen, table[i].peRed, 0} : RGBQUAD{0, 0, 0, 0};
  }
  return static_cast<int>(rows);
}

UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* out) {
  DcRec* d = Dc(dc);
  // A system palette exists only on an 8-bit display. Its contents are taken to be the palette
  // selected in dc.
  if (!d || plat::ui::Display().bitsPerPixel != 8) return 0;
  GdiObjRec* pal = Obj(d->palette);
  if (!pal) return 0;
  if (!out) return 256;
  UINT n = 0;
  // Stops at the end of the palette or after count entries, so fewer may be written than asked
  // for, or none if start is past the end.
  for (UINT i = start; i < pal->entries.size() && n < count; ++i) out[n++] = pal->entries[i];
  return n;
}

HPALETTE CreatePalette(const LOGPALETTE* pal) {
  if (!pal || pal->palNumEntries == 0) return nullptr;
  GdiObjRec* o = NewObj(GdiKind::Palette);
  // Reads palNumEntries entries from the variable-length array at the end of the structure, so the
  // caller must have allocated that many.
  o->entries.assign(pal->palPalEntry, pal->palPalEntry + pal->palNumEntries);
  return o;
}

HPALETTE SelectPalette(HDC dc, HPALETTE pal, BOOL) {
  DcRec* d = Dc(dc);
  GdiObjRec* o = Obj(pal);
  // Any other kind of object is refused and the current palette stays selected.
  if (!d || !o || o->kind != GdiKind::Palette) return nullptr;
  HPALETTE old = d->palette;
  d->palette = o;
  return old;
}

// Pixels are stored as colours rather than indexes, so nothing needs remapping and the result is
// just the palette's size.
UINT RealizePalette(HDC dc) {
  DcRec* d = Dc(dc);
  GdiObjRec* p = d ? Obj(d->palette) : nullptr;
  return p ? static_cast<UINT>(p->entries.size()) : 0;
}

UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* out) {
  GdiObjRec* o = Obj(pal);
  if (!o || o->kind != GdiKind::Palette) return 0;
  if (!out) return static_cast<UINT>(o->entries.size());
  UINT n = 0;
  for (UINT i = start; i < o->entries.size() && n < count; ++i) out[n++] = o->entries[i];
  return n;
}

}  // namespace win

namespace plat::ui {

// Window and memory contexts alike are freed here, so any handle to one is refused by Dc
// afterwards.
void ResetGdi() {
  for (win::DcRec* d : win::g_dcs) delete d;
  win::g_dcs.clear();
  // Objects stay: handles held by modules outlive a reset only as stale
  // values that every call refuses, never as dangling pointers.
}

}  // namespace plat::ui
