// The GDI subset the library and the application draw with: device
// contexts over window surfaces and memory bitmaps, brushes, pens,
// monochrome and colour bitmaps with BitBlt colour mapping, device-
// independent bitmaps (bottom-up), palettes, raster operations, and text
// (1-bit FreeType rendering of fontconfig faces; "Arial" and "Courier New"
// resolve to metric-compatible faces).
#pragma once
#include "platform/ui/winuser.h"

namespace win {

using HGDIOBJ = struct GdiObjRec*;
using HBITMAP = struct GdiObjRec*;
using HPEN = struct GdiObjRec*;
using HFONT = struct GdiObjRec*;
using HPALETTE = struct GdiObjRec*;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Stock objects.
constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
              NULL_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8, SYSTEM_FONT = 13,
              DEFAULT_PALETTE = 15, DEFAULT_GUI_FONT = 17;
HGDIOBJ GetStockObject(int which);

// Device capabilities.
constexpr int HORZRES = 8, VERTRES = 10, BITSPIXEL = 12, PLANES = 14, NUMCOLORS = 24, RASTERCAPS = 38,
              LOGPIXELSX = 88, LOGPIXELSY = 90, SIZEPALETTE = 104;
constexpr int RC_PALETTE = 0x0100;

// Raster operations.
constexpr DWORD SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
                NOTSRCCOPY = 0x00330008, DSTINVERT = 0x00550009, PATCOPY = 0x00F00021,
                PATINVERT = 0x005A0049, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062;
constexpr int R2_BLACK = 1, R2_NOT = 6, R2_XORPEN = 7, R2_COPYPEN = 13, R2_WHITE = 16;
constexpr int TRANSPARENT = 1, OPAQUE = 2;
constexpr int PS_SOLID = 0;

// Device-independent bitmaps.
constexpr UINT DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1;
constexpr DWORD BI_RGB = 0;
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
struct RGBQUAD { BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved; };
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
struct BITMAP {
  LONG bmType, bmWidth, bmHeight, bmWidthBytes;
  WORD bmPlanes, bmBitsPixel;
  void* bmBits;
};

struct PALETTEENTRY { BYTE peRed, peGreen, peBlue, peFlags; };
struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};

// Fonts and text.
constexpr int FW_DONTCARE = 0, FW_NORMAL = 400, FW_BOLD = 700;
constexpr int LF_FACESIZE = 32;
// lfPitchAndFamily: the pitch in the low two bits, the family above.
constexpr BYTE DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00, FF_ROMAN = 0x10, FF_SWISS = 0x20, FF_MODERN = 0x30, FF_SCRIPT = 0x40,
               FF_DECORATIVE = 0x50;
constexpr BYTE ANSI_CHARSET = 0, DEFAULT_CHARSET = 1;
constexpr BYTE OUT_DEFAULT_PRECIS = 0, OUT_STRING_PRECIS = 1, CLIP_DEFAULT_PRECIS = 0, CLIP_STROKE_PRECIS = 2,
               DEFAULT_QUALITY = 0;
struct LOGFONTA {
  LONG lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight;
  BYTE lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality,
      lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};
struct TEXTMETRICA {
  LONG tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading, tmAveCharWidth,
      tmMaxCharWidth, tmWeight;
};
constexpr UINT DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4,
               DT_BOTTOM = 0x8, DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40,
               DT_NOCLIP = 0x100, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800;

// Device contexts. "DISPLAY" is the screen; an information context
// answers GetDeviceCaps only.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
HDC CreateDCA(const char* driver, const char* device, const char* output, const void* init);
HDC CreateICA(const char* driver, const char* device, const char* output, const void* init);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
int GetDeviceCaps(HDC dc, int index);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
BOOL DeleteObject(HGDIOBJ obj);
int GetObjectA(HGDIOBJ obj, int size, void* out);

HBRUSH CreateSolidBrush(COLORREF color);
HPEN CreatePen(int style, int width, COLORREF color);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);

int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop);
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);

// Bitmaps: 1 plane of 1 bit (monochrome, rows padded to 16 bits, 1 =
// white as in Windows) or the screen's colour format.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
LONG SetBitmapBits(HBITMAP bmp, DWORD bytes, const void* bits);
LONG GetBitmapBits(HBITMAP bmp, LONG bytes, void* bits);
// Monochrome sources map 0 bits to the destination's text colour and 1
// bits to its background colour; colour sources into a monochrome
// destination give 1 where the pixel equals the background colour.
BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop);
// Rows of the DIB are bottom-up (a positive biHeight); ySrc counts from
// the bottom row; startScan/numScans select the rows held in bits.
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT startScan,
                      UINT numScans, const void* bits, const BITMAPINFO* info, UINT usage);

// Device-dependent bitmaps from and to DIBs. CreateDIBitmap makes a
// bitmap in the screen's colour format (CBM_INIT: drawn from the DIB).
// GetDIBits answers the rows of 1, 4, 8 or 24 bits (BI_RGB, or BI_RLE8 /
// BI_RLE4 at 8 / 4 bits), the colour table of a palette depth taken from
// the context's palette (1 bit: black and white; 4 bits: the default
// sixteen colours when the palette has fewer), each pixel the nearest
// entry; with no bits it only fills biSizeImage. It answers the rows
// copied, 0 on failure.
constexpr DWORD CBM_INIT = 4;
constexpr DWORD BI_RLE8 = 1, BI_RLE4 = 2;
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
int GetDIBits(HDC dc, HBITMAP bmp, UINT startScan, UINT scanLines, void* bits, BITMAPINFO* info, UINT usage);
// The system palette of a palette device (the context's realised palette);
// 0 on other devices.
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* out);

HPALETTE CreatePalette(const LOGPALETTE* pal);
HPALETTE SelectPalette(HDC dc, HPALETTE pal, BOOL forceBackground);
UINT RealizePalette(HDC dc);
UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* out);

// A logical font. The face is found when first used: the face name (up
// to the first NUL of its 32 bytes; empty: the default face of the pitch
// and family), bold from weight 600, italic, a preference for monospaced
// faces at FIXED_PITCH. A negative height is the character (em) height,
// a positive one the cell height, 0 16 pixels; a width asks for that
// average character width. Text bytes are Windows-1252.
HFONT CreateFontIndirectA(const LOGFONTA* lf);
// Text is drawn with each line's cell top at y (the baseline at y plus the
// ascent), in the text colour over the background colour when the
// background mode is OPAQUE; widths are the sums of the hinted advances.
BOOL TextOutA(HDC dc, int x, int y, const char* text, int length);
int DrawTextA(HDC dc, const char* text, int length, RECT* rect, UINT format);
BOOL GetTextExtentPointA(HDC dc, const char* text, int length, SIZE* size);
inline BOOL GetTextExtentPoint32A(HDC dc, const char* text, int length, SIZE* size) {
  return GetTextExtentPointA(dc, text, length, size);
}
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* tm);
// The family name of the face the selected font resolved to: the
// characters copied (without the NUL), or with no buffer the size needed
// with the NUL; 0 when the font has no face.
int GetTextFaceA(HDC dc, int count, char* name);

}  // namespace win
