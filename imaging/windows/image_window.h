// The library's two image windows: child windows that cover a caller's
// window and show a page of an image file, with scroll bars, keyboard
// scrolling, zoom to a dragged rectangle and zoom to fit.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "codecs/bilevel/bw_view.h"
#include "platform/memory.h"
#include "platform/ui/wingdi.h"

struct ImageWindowSlot {
  win::HWND hParent;
  win::HWND hWnd;               // 0 while the slot is free
  BWView view;
  char szFileName[256];         // empty while the window shows nothing
  std::int32_t iPage;
  std::int32_t bErase;          // fill the window white before the next paint
  std::int32_t iOutKind;        // decoder output kind of the strips
  std::int32_t iDither;         // decoder dither and colour-map method
  win::HGLOBAL hPalette;        // 1024 bytes: the 256 RGB triples of 1-byte strips
  win::HGLOBAL hStrip[256];     // strips of 16 decoded rows, the used ones first
  std::int32_t bDecoded;        // the strips hold the current file's pixels
  std::int32_t iPixelBytes;     // 1 or 3
};

// The slot of window 1 or 2 (tests and the painters).
ImageWindowSlot* funcImageWindowSlot(int number);

// Both slots freed and the window class forgotten, as at load; for a
// window layer that was itself reset (tests).
void funcResetImageWindows();

// Display settings measured when the class is registered.
extern int g_iDisplayOutKind;
extern int g_iDisplayDither;

short funcQUORStartImageWindow(win::HWND parent, short number);
short funcQUORlose(short number);
short funcQUORSizeImageWindow(short number);
short funcQUORSetImageMultPage(const char* name, short page, short number);

win::LRESULT funcImageWindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
void funcSetImageScrollBars(win::HWND hwnd, ImageWindowSlot* slot);
short funcCopyFile(const char* source, const char* destination);

// Rendering.
int funcDrawImageWindow(ImageWindowSlot* slot, win::HDC dc, win::HWND hwnd);
void funcFreeWindowImage(ImageWindowSlot* slot);
int funcStoreStripRows8(int firstColumn, int firstRow, int endColumn, int endRow, unsigned char* rows,
                        std::uintptr_t userData);
int funcStoreStripRows24(int firstColumn, int firstRow, int endColumn, int endRow, unsigned char* rows,
                         std::uintptr_t userData);
int funcPaintStrips24(ImageWindowSlot* slot, win::HDC dc);
int funcPaintStripsMapped(ImageWindowSlot* slot, win::HDC dc);
int funcPaintStrips8(ImageWindowSlot* slot, win::HDC dc);
int funcPaintDIBBand(win::HDC dc, const win::RECT* windowRect, win::HGLOBAL dib, const win::RECT* sourceRect,
                     win::HPALETTE palette);
