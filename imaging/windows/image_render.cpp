// Image window rendering: codec files decoded once into strips of 16 rows
// and resampled at every paint; bilevel pages decoded band by band at the
// zoom, or at two or four times the zoom and averaged into gray.
#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/bilevel/bw_common.h"
#include "codecs/multiformat/codec.h"
#include "codecs/multiformat/pixel_services.h"
#include "core/apilog.h"
#include "platform/bit_count.h"
#include "imaging/dibutil.h"
#include "imaging/windows/image_window.h"
#include "imaging/tiff/tiff_page.h"
#include "platform/files.h"

namespace {

// Row r of a decoded image stands in strip r / 16 at row r % 16, so row 37 is row 5 of strip 2.
// StoreRows writes by this rule and PaintStrips reads by it; both must change together.
constexpr int kStripRows = 16;
// With 16 rows to a strip this allows 4096 rows; Decode cuts the height to that before it
// allocates.
constexpr int kMaxStrips = 256;

// The row callbacks are handed no slot that they use, so funcDrawImageWindow leaves the slot here
// before it calls Decode. Only one decode can therefore run at a time.
ImageWindowSlot* g_decodeSlot = nullptr;
// Size of the picture in the window, set by funcDrawImageWindow before it calls a strip painter.
// The padded width is the drawn width rounded up to a multiple of 16 (100 becomes 112) and sets
// the row length of the resampler output and the band bitmap.
std::uint32_t g_drawnWidth = 0, g_drawnHeight = 0, g_paddedWidth = 0;

// Holds a global memory block locked for the length of a scope. p is null when the lock failed,
// and then nothing is unlocked; users test p before they touch the memory.
struct Locked {
  win::HGLOBAL h;
  std::uint8_t* p;
  explicit Locked(win::HGLOBAL handle) : h(handle), p(static_cast<std::uint8_t*>(win::GlobalLock(handle))) {}
  ~Locked() {
    if (p) win::GlobalUnlock(h);
  }
};

void FillWhite(win::HDC dc, win::RECT r) {
  win::FillRect(dc, &r, static_cast<win::HBRUSH>(win::GetStockObject(win::WHITE_BRUSH)));
}

// Copies rows [firstRow, endRow) into the strips of the decode slot.
int StoreRows(int firstColumn, int firstRow, int endColumn, int endRow, const unsigned char* rows, int pixelBytes) {
  ImageWindowSlot* s = g_decodeSlot;
  // The end column and end row are exclusive. Empty ranges, and a call with no slot set, are
  // answered with 0 like a stored one.
  if (!s || endRow <= firstRow || endColumn <= firstColumn) return 0;
  std::size_t rowBytes = static_cast<std::size_t>(endColumn - firstColumn) * pixelBytes;
  std::size_t stripRowBytes = static_cast<std::size_t>(s->view.imageWidth) * pixelBytes;
  rowBytes = std::min(rowBytes, stripRowBytes);
  int r = firstRow;
  // Splits the incoming rows where strips meet: rows 10 to 39 go as 10 to 15 into strip 0, 16 to
  // 31 into strip 1 and 32 to 39 into strip 2.
  while (r < endRow) {
    int strip = r / kStripRows;
    int stripEnd = std::min(endRow, (strip + 1) * kStripRows);
    // Strips are allocated from index 0 without gaps, so the first missing one ends the image and
    // the rows after it are dropped.
    if (strip >= kMaxStrips || !s->hStrip[strip]) break;
    Locked l(s->hStrip[strip]);
    if (l.p) {
      for (int k = r; k < stripEnd; ++k)
        std::memcpy(l.p + static_cast<std::size_t>(k % kStripRows) * stripRowBytes,
                    rows + static_cast<std::size_t>(k - firstRow) * rowBytes, rowBytes);
    }
    r = stripEnd;
  }
  return 0;
}

// One band's gray levels for the averaged paths: n black pixels of a block.
void SetGrayTable(win::HGLOBAL dib, int blocks) {
  Locked l(dib);
  if (!l.p) return;
  // The colour table follows the 40-byte bitmap header. It has 16 entries for the 4-bit bitmap of
  // 2 x 2 blocks and 256 for the 8-bit one of 4 x 4 blocks; entries beyond the possible counts
  // stay black.
  auto* table = reinterpret_cast<win::RGBQUAD*>(l.p + 40);
  int entries = blocks == 2 ? 16 : 256;
  std::memset(table, 0, sizeof(win::RGBQUAD) * static_cast<std::size_t>(entries));
  if (blocks == 2) {
    // Indexed by the black pixels of a 2 x 2 block. The steps are darker than an even scale: one
    // black pixel of four already gives 128, and three give full black.
    static const std::uint8_t levels[5] = {255, 128, 64, 0, 0};
    for (int i = 0; i < 5; ++i) table[i] = win::RGBQUAD{levels[i], levels[i], levels[i], 0};
  } else {
    for (int n = 0; n <= 16; ++n) {
      // An all-white block needs its own case: (16 - 0) x 16 is 256, which would wrap to 0 in a
      // byte and show as black. Four black pixels of 16 give 192.
      std::uint8_t g = n == 0 ? 255 : static_cast<std::uint8_t>((16 - n) * 16);
      table[n] = win::RGBQUAD{g, g, g, 0};
    }
  }
}

// The resampler keeps its steps in 16 bits: codec images are shown at most
// 32 times enlarged (the view may zoom further; the picture then stays at
// that scale).
std::int32_t ResamplerZoom(std::int32_t zoom) { return std::clamp<std::int32_t>(zoom, 1, 65535); }

// Averages a band of w x h 1-bit pixels (1 = black) into blocks of f x f.
void AverageBand(const std::uint8_t* band, std::uint32_t w, std::uint32_t h, int f, win::HGLOBAL dib) {
  Locked l(dib);
  if (!l.p) return;
  // Pixels left over when the band does not divide by f are dropped. DrawBilevel computes the
  // bitmap size with the same division, so the two must agree.
  std::uint32_t ow = w / f, oh = h / f;
  int bits = f == 2 ? 4 : 8;
  std::size_t stride = DIBStride(static_cast<long>(ow), bits);
  std::uint8_t* rows = DIBBitsPtr(static_cast<void*>(l.p));
  std::size_t bandStride = w / 8;
  for (std::uint32_t oy = 0; oy < oh; ++oy) {
    // The band's first block row goes to the bitmap's last stored row.
    std::uint8_t* out = rows + static_cast<std::size_t>(oh - 1 - oy) * stride;
    // Needed for the 4-bit case, where two pixels are ORed into each byte.
    std::memset(out, 0, stride);
    for (std::uint32_t ox = 0; ox < ow; ++ox) {
      int n = 0;
      for (int dy = 0; dy < f; ++dy) {
        const std::uint8_t* in = band + static_cast<std::size_t>(oy * f + dy) * bandStride;
        std::uint32_t x0 = ox * f;
        unsigned byte = in[x0 / 8];
        // A block's f pixels lie within one byte because f is 2 or 4 and x0 is a multiple of it.
        // For f = 2 and ox = 3, x0 is 6, the shift 0 and the mask 3, which picks the two rightmost
        // pixels of the byte.
        unsigned shift = 8 - f - (x0 % 8);
        unsigned mask = (1u << f) - 1;
        unsigned group = (byte >> shift) & mask;
        n += funcBitCount(group);
      }
      if (bits == 4)
        out[ox / 2] |= static_cast<std::uint8_t>((ox & 1) ? n : n << 4);
      else
        out[ox] = static_cast<std::uint8_t>(n);
    }
  }
}

// Bilevel pages: decode bands at the zoom (factor 1) or at 2 or 4 times it.
void DrawBilevel(ImageWindowSlot* s, win::HDC dc, int fd, int factor) {
  // Works on a copy, so the enlarged zoom and the decoder's changes never reach the slot's own
  // view.
  BWView v = s->view;
  if (factor > 1) {
    // View size and zoom grow by the same factor, so the decoder covers the same part of the page
    // with more pixels, which AverageBand then brings back to window size.
    v.viewWidth *= factor;
    v.viewHeight *= factor;
    v.zoomX *= factor;
    v.zoomY *= factor;
  }
  v.control = BWViewInit;
  v.fd = fd;
  win::HDC mem = factor == 1 ? win::CreateCompatibleDC(dc) : nullptr;
  win::HBITMAP bmp = nullptr;
  win::HGDIOBJ former = nullptr;
  win::HGLOBAL dib = nullptr;
  win::HPALETTE pal = nullptr;
  std::uint32_t bw = 0, bh = 0;
  for (;;) {
    int r = BWDecompBand(&v);
    // This is the way out when decoding ends; the cleanup after the loop also serves the break on
    // a failed bitmap.
    if (r >= BWBandFailed) break;
    if (r != BWBandReady) continue;
    BWBandRect rect;
    BWGetBandRect(&v, &rect);
    std::uint32_t w = rect.width, h = rect.rows;
    if (w == 0 || h == 0) continue;
    if (factor == 1) {
      // The bitmap is kept from band to band and made anew only when the band size changes, as it
      // can for a shorter last band.
      if (!bmp || w != bw || h != bh) {
        if (bmp) {
          // GDI does not delete a bitmap that is still selected into a device context, so the
          // former one goes back first.
          win::SelectObject(mem, former);
          win::DeleteObject(bmp);
        }
        bmp = win::CreateBitmap(static_cast<int>(w), static_cast<int>(h), 1, 1, nullptr);
        if (!bmp) break;
        former = win::SelectObject(mem, bmp);
        bw = w;
        bh = h;
      }
      // The decoder gives 1 for black; the monochrome bitmap shows 0 as black.
      std::size_t bytes = static_cast<std::size_t>(w / 8) * h;
      BWInvertBytes(v.band, bytes);
      // SetBitmapBits expects rows padded to 16 bits, while the band's rows are w / 8 bytes long;
      // the two layouts agree when w is a multiple of 16.
      win::SetBitmapBits(bmp, static_cast<win::DWORD>(bytes), v.band);
      win::BitBlt(dc, rect.x, rect.y, static_cast<int>(w), static_cast<int>(h), mem, 0, 0, win::SRCCOPY);
      continue;
    }
    std::uint32_t ow = w / factor, oh = h / factor;
    // On this path bw and bh hold the size of the averaged bitmap. After a failed allocation dib
    // is null, so the next band tries again.
    if (!dib || ow != bw || oh != bh) {
      if (dib) win::GlobalFree(dib);
      if (pal) win::DeleteObject(pal);
      dib = DIBAllocate(static_cast<int>(ow), static_cast<int>(oh), factor == 2 ? 4 : 8);
      pal = nullptr;
      bw = ow;
      bh = oh;
      if (!dib) {
        funcTraceDetail("Error: CreateDIB");
        continue;
      }
      // The gray levels must be in the colour table before the palette is made from the bitmap.
      SetGrayTable(dib, factor);
      pal = DIBMakePalette(dib);
    }
    if (!dib) continue;
    AverageBand(v.band, w, h, factor, dib);
    // The band's place is in enlarged pixels and is divided back to window pixels: at factor 2 a
    // band at row 64 with 32 rows is painted on window rows 32 to 47.
    win::RECT wr{rect.x / factor, rect.y / factor, static_cast<win::LONG>((rect.x + w) / factor),
                 static_cast<win::LONG>((rect.y + h) / factor)};
    win::RECT sr{0, 0, static_cast<win::LONG>(ow), static_cast<win::LONG>(oh)};
    funcPaintDIBBand(dc, &wr, dib, &sr, pal);
  }
  BWDecompFree(&v);
  if (bmp) {
    win::SelectObject(mem, former);
    win::DeleteObject(bmp);
  }
  if (mem) win::DeleteDC(mem);
  if (dib) win::GlobalFree(dib);
  if (pal) win::DeleteObject(pal);
}

// Decodes a codec file into the slot's strips.
void Decode(ImageWindowSlot* s, win::HDC dc, int fd) {
  // Drops earlier strips and clears bDecoded, so each early return below leaves the slot undecoded
  // and the next paint tries again.
  funcFreeWindowImage(s);
  DecompStruct ds;
  auto fail = [&]() {
    const char* text = funcCodecErrorText(funcGetCodecError());
    win::TextOutA(dc, 0, 0, text, static_cast<int>(std::strlen(text)));
  };
  if (funcClearDecompStruct(&ds) != 0) {
    fail();
    return;
  }
  ds.allocateBlocks = &funcBlockStoreAlloc;
  ds.getBlocks = &funcBlockStoreGet;
  ds.releaseBlocks = &funcBlockStoreFree;
  ds.useMmx = 1;
  ds.handle = fd;
  // DisplayPalette is shared by all decodes; the copy made at the end of this function keeps the
  // slot's colours when another file is decoded.
  ds.paletteOut = DisplayPalette;
  if (funcInitDecomp(&ds) < 0) {
    fail();
    return;
  }
  s->iOutKind = g_iDisplayOutKind;
  s->iDither = g_iDisplayDither;
  // Files of up to 8 bits per pixel override the display settings. The next test then overrides
  // this one for gray JPEGs and for the other codec files of that depth.
  if (ds.bitsPerPixel <= 8) {
    s->iOutKind = 0;
    s->iDither = 2;
  }
  if (s->view.compression == BWCompFileJPEGGray || (s->view.compression == BWCompFileOther && ds.bitsPerPixel <= 8)) {
    s->iOutKind = 1;
    s->iDither = 0;
  }
  // Three bytes per pixel are kept only for files of more than 8 bits with output kind 3. This
  // value fixes the strip size, the row callback and the painter, so it has to be settled before
  // the allocation.
  s->iPixelBytes = (ds.bitsPerPixel > 8 && s->iOutKind == 3) ? 3 : 1;
  std::uint32_t height = std::min<std::uint32_t>(ds.height, kMaxStrips * kStripRows);
  // Rounds up, so 100 rows take 7 strips. The last strip is allocated at full size too.
  std::uint32_t strips = (height + kStripRows - 1) / kStripRows;
  std::size_t stripBytes = static_cast<std::size_t>(ds.width) * s->iPixelBytes * kStripRows + 32;
  for (std::uint32_t i = 0; i < strips; ++i) {
    // Zeroed memory gives rows that the decoder does not deliver a defined content.
    s->hStrip[i] = win::GlobalAlloc(win::GMEM_FIXED | win::GMEM_ZEROINIT, stripBytes);
    if (!s->hStrip[i]) {
      funcFreeWindowImage(s);
      return;
    }
  }
  ds.rowCallback = s->iPixelBytes == 3 ? &funcStoreStripRows24 : &funcStoreStripRows8;
  ds.ditherMethod = static_cast<std::uint8_t>(s->iDither);
  ds.outputKind = static_cast<std::uint8_t>(s->iOutKind);
  // 2048 is a scale of one to one. The strips hold the picture unscaled, so a change of zoom needs
  // no new decode.
  ds.scaleX = ds.scaleY = 2048;
  ds.firstRow = ds.firstColumn = 0;
  ds.outWidth = ds.width;
  ds.outHeight = static_cast<std::uint16_t>(height);
  if (funcDecomp(&ds) < 0) {
    // The error text is fetched before the partly filled strips are released.
    fail();
    funcFreeWindowImage(s);
    return;
  }
  s->bDecoded = 1;
  if (s->iPixelBytes == 1) {
    s->hPalette = win::GlobalAlloc(win::GMEM_FIXED | win::GMEM_ZEROINIT, 1024);
    if (!s->hPalette) {
      funcTraceDetail("Error: No memory for palette");
      funcFreeWindowImage(s);
      return;
    }
    // Keeps 256 colours of three bytes each; PaintStrips reads them back for the one-byte painter.
    Locked l(s->hPalette);
    if (l.p) std::memcpy(l.p, DisplayPalette, 768);
  }
}

// The strip painters' shared loop. pixelBytes 3 or 1; bandRows 8 or 32.
enum class Painter { Rgb24, Mapped, Gray8 };

// Takes up to k source rows at a time from the strips through the resampler and, for Mapped, the
// colour mapper, and lays the result bottom-up into a bitmap of R rows that is painted whenever it
// is full. Answers 2 when the bitmap cannot be locked and 44 when the resampler fails; early ends
// such as no memory for the bitmap answer 0, like success.
int PaintStrips(ImageWindowSlot* s, win::HDC dc, Painter kind) {
  const BWView& v = s->view;
  const int B = kind == Painter::Gray8 ? 1 : 3;
  const int R = kind == Painter::Rgb24 ? 8 : 32;
  const std::uint32_t width = v.imageWidth, height = v.imageHeight;
  if (width == 0 || height == 0 || g_drawnHeight == 0 || g_drawnWidth == 0) return 0;
  // Source rows per pass, halved until a pass fits 64 KB of input (32 KB for one-byte pixels) and
  // 64 KB of output. A 24-bit image 2000 wide needs 96032 bytes for 16 rows, so it starts from 8.
  int k = 16;
  if (B == 3)
    while (k > 0 && static_cast<long long>(width) * 3 * k + 32 > 65536) k /= 2;
  else
    while (k > 0 && static_cast<long long>(width) * k > 32768) k /= 2;
  auto outBytes = [&](int rows) {
    // One row more than the scaled count leaves room for rounding: 16 rows at zoom 4096 are
    // counted as 33.
    return (static_cast<long long>(rows) * ResamplerZoom(v.zoomY) / 2048 + 1) * g_paddedWidth * B + (B == 1 ? 128 : 32);
  };
  while (k > 0 && outBytes(k) > 65536) k /= 2;
  // Not even one source row fits the limits, so nothing is painted.
  if (k == 0) return 0;

  ColorMap map{};
  if (kind == Painter::Mapped) {
    map.method = static_cast<std::uint8_t>(s->iDither);
    map.palette = DisplayPalette;
    map.colours = 256;
    map.channels = 3;
    map.width = static_cast<std::int32_t>(g_paddedWidth);
    if (funcInitColorMap(&map) < 0) {
      funcTraceDetail("Error: funcInitColorMap");
      return 0;
    }
  }
  win::HGLOBAL dib = DIBAllocate(static_cast<int>(g_paddedWidth), R, kind == Painter::Rgb24 ? 24 : 8);
  if (!dib) {
    if (kind != Painter::Rgb24) funcTraceDetail("Error: CreateDIB");
    if (kind == Painter::Mapped) funcFreeColorMap(&map);
    return 0;
  }
  win::HPALETTE pal = nullptr;
  {
    Locked l(dib);
    if (!l.p) {
      win::GlobalFree(dib);
      if (kind == Painter::Mapped) funcFreeColorMap(&map);
      return 2;
    }
    if (kind != Painter::Rgb24) {
      auto* table = reinterpret_cast<win::RGBQUAD*>(l.p + 40);
      const std::uint8_t* src = DisplayPalette;
      Locked lp(s->hPalette);
      // One-byte strips hold indexes into the slot's own palette. The mapped painter instead uses
      // DisplayPalette, the same table its colour map was built on.
      if (kind == Painter::Gray8 && lp.p) src = lp.p;
      // The palette bytes stand red first, while RGBQUAD begins with blue.
      for (int i = 0; i < 256; ++i) table[i] = win::RGBQUAD{src[i * 3 + 2], src[i * 3 + 1], src[i * 3], 0};
    }
    std::uint8_t* bits = DIBBitsPtr(static_cast<void*>(l.p));
    std::memset(bits, 255, DIBStride(static_cast<long>(g_paddedWidth), kind == Painter::Rgb24 ? 24 : 8) * R);
  }
  if (kind != Painter::Rgb24) pal = DIBMakePalette(dib);

  std::size_t inBytes = static_cast<std::size_t>(width) * B * k + (B == 1 ? 128 : 32);
  std::vector<std::uint8_t> in(inBytes), out(static_cast<std::size_t>(outBytes(k)));
  std::vector<std::uint8_t> index;
  if (kind == Painter::Mapped)
    index.resize(static_cast<std::size_t>((static_cast<long long>(k) * ResamplerZoom(v.zoomY) / 2048 + 1) * g_paddedWidth + 32));
  ScaleNtoM sc{};
  sc.srcWidth = static_cast<std::uint16_t>(width);
  sc.srcHeight = static_cast<std::uint16_t>(height);
  sc.stepX = static_cast<std::uint16_t>(ResamplerZoom(v.zoomX));
  sc.stepY = static_cast<std::uint16_t>(ResamplerZoom(v.zoomY));
  sc.firstRow = static_cast<std::uint16_t>(v.originY);
  sc.firstColumn = static_cast<std::uint16_t>(v.originX);
  sc.outWidth = static_cast<std::uint16_t>(g_paddedWidth);
  sc.outHeight = static_cast<std::uint16_t>(g_drawnHeight);
  int result = 0;
  if (funcInitScaleNtoM(&sc, s->iOutKind) < 0) {
    win::GlobalFree(dib);
    if (pal) win::DeleteObject(pal);
    if (kind == Painter::Mapped) funcFreeColorMap(&map);
    return 0;
  }
  std::size_t stripRowBytes = static_cast<std::size_t>(width) * B;
  std::size_t dibStride = DIBStride(static_cast<long>(g_paddedWidth), kind == Painter::Rgb24 ? 24 : 8);
  // s0 is the next source row, done the output rows finished so far, and bandTop the window row
  // where the next band goes.
  std::uint32_t s0 = v.originY, done = 0, bandTop = 0;
  // Rows of the current band: R, or what is left at the end. A drawn height of 70 in bands of 32
  // gives 32, 32 and 6.
  std::uint32_t r = std::min<std::uint32_t>(R, g_drawnHeight);
  bool last = false;
  auto paintBand = [&]() {
    win::RECT wr{0, static_cast<win::LONG>(bandTop), static_cast<win::LONG>(g_drawnWidth),
                 static_cast<win::LONG>(bandTop + r)};
    // The source rectangle always reaches down to R, so funcPaintDIBBand starts at stored row 0. A
    // short band must therefore stand in the lowest r stored rows.
    win::RECT sr{0, 0, static_cast<win::LONG>(g_paddedWidth), R};
    funcPaintDIBBand(dc, &wr, dib, &sr, pal);
    bandTop += r;
    if (bandTop + r > g_drawnHeight) r = g_drawnHeight > bandTop ? g_drawnHeight - bandTop : 0;
  };
  while (done < g_drawnHeight && !last && r > 0) {
    std::uint32_t n = k;
    if (s0 + n >= height) {
      // Cannot go below zero: an origin at or beyond the image height gives a drawn height of 0,
      // which returned at the top.
      n = height - s0;
      last = true;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
      std::uint32_t row = s0 + i;
      Locked l(s->hStrip[row / kStripRows]);
      // A strip that cannot be locked leaves the buffer's earlier content in these rows, and the
      // pass goes on.
      if (!l.p) continue;
      std::memcpy(in.data() + i * stripRowBytes, l.p + (row % kStripRows) * stripRowBytes, stripRowBytes);
    }
    s0 += n;
    sc.srcRows = in.data();
    sc.outRows = out.data();
    int m = B == 3 ? funcScaleNtoM24(&sc, static_cast<int>(n)) : funcScaleNtoM8(&sc, static_cast<int>(n));
    if (m < 0) {
      result = 44;
      break;
    }
    // Rows that the resampler gives beyond the drawn height are cut off.
    m = static_cast<int>(std::min<std::uint32_t>(static_cast<std::uint32_t>(m), g_drawnHeight - done));
    const std::uint8_t* rowsOut = out.data();
    std::size_t outStride = static_cast<std::size_t>(g_paddedWidth) * B;
    if (kind == Painter::Mapped) {
      // Method 0 is reached only through a direct call of funcPaintStripsMapped, since
      // funcDrawImageWindow sends it to the 24-bit painter.
      if (s->iDither == 0) funcColorMapNearest(&map, m, out.data(), index.data());
      else if (s->iDither == 1) funcColorMapOrdered(&map, m, out.data(), index.data());
      else funcColorMapDiffuse(&map, m, out.data(), index.data());
      rowsOut = index.data();
      outStride = g_paddedWidth;
    }
    Locked l(dib);
    if (!l.p) {
      result = 2;
      break;
    }
    std::uint8_t* bits = DIBBitsPtr(static_cast<void*>(l.p));
    for (int j = 0; j < m && r > 0; ++j) {
      // Turns the output row upside down within its band. With R = 32 and a last band of 6 rows,
      // output row 64 goes to stored row 5 and row 69 to row 0. This relies on all bands before
      // the last having R rows.
      std::uint32_t bitmapRow = (r - 1) - ((done + j) % R);
      std::uint8_t* dst = bits + static_cast<std::size_t>(bitmapRow) * dibStride;
      const std::uint8_t* src = rowsOut + static_cast<std::size_t>(j) * outStride;
      if (kind == Painter::Rgb24) {
        for (std::uint32_t x = 0; x < g_drawnWidth; ++x) {
          // The resampler's pixels are red first, the bitmap's blue first.
          dst[x * 3] = src[x * 3 + 2];
          dst[x * 3 + 1] = src[x * 3 + 1];
          dst[x * 3 + 2] = src[x * 3];
        }
      } else {
        std::memcpy(dst, src, g_drawnWidth);
      }
      // Stored row 0 is the last to be filled, so the band is complete. Painting also updates r,
      // which the next turn of the loop uses.
      if (bitmapRow == 0) paintBand();
    }
    done += static_cast<std::uint32_t>(m);
  }
  // The resampler rounds its row count while the drawn height rounds up: a
  // short band is finished by repeating its last row.
  if (result == 0 && done < g_drawnHeight && r > 0) {
    Locked l(dib);
    if (l.p) {
      std::uint8_t* bits = DIBBitsPtr(static_cast<void*>(l.p));
      while (done < g_drawnHeight) {
        std::uint32_t bitmapRow = (r - 1) - (done % R);
        // Copies the row shown just above. The test skips the first row of a full band, which has
        // no row above it in the bitmap.
        if (bitmapRow + 1 < static_cast<std::uint32_t>(R))
          std::memcpy(bits + bitmapRow * dibStride, bits + (bitmapRow + 1) * dibStride, dibStride);
        ++done;
        if (bitmapRow == 0) {
          paintBand();
          break;
        }
      }
    }
  }
  funcFreeScaleNtoM(&sc);
  win::GlobalFree(dib);
  if (pal) win::DeleteObject(pal);
  if (kind == Painter::Mapped) funcFreeColorMap(&map);
  return result;
}

}  // namespace

// Releases the slot's palette and strips and may be called again on an emptied slot. The paint
// looks only at bDecoded, so a slot that is given another file or output kind shows the old
// picture until this is called.
void funcFreeWindowImage(ImageWindowSlot* s) {
  if (s->hPalette) {
    win::GlobalFree(s->hPalette);
    s->hPalette = nullptr;
  }
  for (int i = 0; i < kMaxStrips && s->hStrip[i]; ++i) {
    win::GlobalFree(s->hStrip[i]);
    s->hStrip[i] = nullptr;
  }
  s->bDecoded = 0;
  s->bErase = 1;
}

// Row callbacks that Decode hands to the codec. Each fixes a pixel size, which the callback's
// arguments do not carry, so the choice must match the slot's iPixelBytes.
int funcStoreStripRows8(int firstColumn, int firstRow, int endColumn, int endRow, unsigned char* rows,
                        std::uintptr_t) {
  return StoreRows(firstColumn, firstRow, endColumn, endRow, rows, 1);
}

int funcStoreStripRows24(int firstColumn, int firstRow, int endColumn, int endRow, unsigned char* rows,
                         std::uintptr_t) {
  return StoreRows(firstColumn, firstRow, endColumn, endRow, rows, 3);
}

int funcPaintStrips24(ImageWindowSlot* s, win::HDC dc) { return PaintStrips(s, dc, Painter::Rgb24); }
int funcPaintStripsMapped(ImageWindowSlot* s, win::HDC dc) { return PaintStrips(s, dc, Painter::Mapped); }
// Serves all strips of one byte per pixel, coloured ones too: the colours come from the slot's
// palette.
int funcPaintStrips8(ImageWindowSlot* s, win::HDC dc) { return PaintStrips(s, dc, Painter::Gray8); }

// Paints a part of a bitmap at wr without scaling: the size comes from wr, and sr gives only the
// left edge and the bottom. Returns what SetDIBitsToDevice answers, or 0 when the bitmap cannot be
// locked.
int funcPaintDIBBand(win::HDC dc, const win::RECT* wr, win::HGLOBAL dib, const win::RECT* sr, win::HPALETTE pal) {
  Locked l(dib);
  if (!l.p) return 0;
  win::HPALETTE former = nullptr;
  if (pal) {
    former = win::SelectPalette(dc, pal, win::TRUE);
    win::RealizePalette(dc);
  }
  // SetDIBitsToDevice counts the source row from the bottom of a bottom-up bitmap, hence height -
  // sr->bottom in the call.
  int height = DIBPixelHeight(l.p);
  int r = win::SetDIBitsToDevice(dc, wr->left, wr->top, static_cast<win::DWORD>(wr->right - wr->left),
                                 static_cast<win::DWORD>(wr->bottom - wr->top), sr->left, height - sr->bottom, 0,
                                 static_cast<win::UINT>(height), DIBBitsPtr(static_cast<void*>(l.p)),
                                 reinterpret_cast<const win::BITMAPINFO*>(l.p), win::DIB_RGB_COLORS);
  // Puts the former palette back, so that the caller can delete its own.
  if (former) win::SelectPalette(dc, former, win::TRUE);
  return r;
}

// Paints a slot into the window: codec files from their strips, bilevel pages straight from the
// decoder. The file is opened at every paint, even when the strips are ready, and the answer is 0
// in every case, errors included.
int funcDrawImageWindow(ImageWindowSlot* s, win::HDC dc, win::HWND hwnd) {
  if (!s->szFileName[0]) return 0;
  win::HCURSOR cursor = win::SetCursor(win::LoadCursorA(nullptr, win::IDC_WAIT));
  win::RECT client;
  win::GetClientRect(hwnd, &client);
  BWView& v = s->view;
  if (static_cast<win::LONG>(v.viewWidth) < client.right)
    FillWhite(dc, win::RECT{static_cast<win::LONG>(v.viewWidth), 0, client.right, client.bottom});
  if (static_cast<win::LONG>(v.viewHeight) < client.bottom)
    FillWhite(dc, win::RECT{0, static_cast<win::LONG>(v.viewHeight), client.right, client.bottom});
  int fd = win::_open(s->szFileName, win::oRdOnly | win::oBinary);
  if (fd < 0) {
    const char* text = "Error Opening Image File";
    win::TextOutA(dc, 0, 0, text, static_cast<int>(std::strlen(text)));
    win::SetCursor(cursor);
    return 0;
  }
  if (v.compression >= BWCompFileBMP) {
    g_decodeSlot = s;
    if (!s->bDecoded) Decode(s, dc, fd);
    if (s->bDecoded) {
      // 64-bit: (size - origin) x zoom passes 32 bits for large zooms.
      auto drawn = [](std::uint32_t size, std::uint32_t origin, std::int32_t zoom, std::uint32_t limit) {
        // Rounds up: 1000 pixels at zoom 3000 make 1464.8 and count as 1465. An origin at or
        // beyond the size gives 0.
        long long d = size > origin ? (static_cast<long long>(size - origin) * zoom + 2047) / 2048 : 0;
        return static_cast<std::uint32_t>(std::min<long long>(d, limit));
      };
      g_drawnHeight = drawn(v.imageHeight, v.originY, ResamplerZoom(v.zoomY), v.viewHeight);
      g_drawnWidth = drawn(v.imageWidth, v.originX, ResamplerZoom(v.zoomX), v.viewWidth);
      g_paddedWidth = (g_drawnWidth + 15) & ~15u;
      if (s->iPixelBytes == 3 && s->iDither == 0) funcPaintStrips24(s, dc);
      else if (s->iPixelBytes == 3) funcPaintStripsMapped(s, dc);
      else funcPaintStrips8(s, dc);
      if (g_drawnWidth < v.viewWidth)
        FillWhite(dc, win::RECT{static_cast<win::LONG>(g_drawnWidth), 0, static_cast<win::LONG>(v.viewWidth),
                                static_cast<win::LONG>(v.viewHeight)});
      if (g_drawnHeight < v.viewHeight)
        FillWhite(dc, win::RECT{0, static_cast<win::LONG>(g_drawnHeight), static_cast<win::LONG>(v.viewWidth),
                                static_cast<win::LONG>(v.viewHeight)});
    }
  } else if (v.zoomX >= 2048 && v.zoomY >= 2048) {
    DrawBilevel(s, dc, fd, 1);
  } else if (v.zoomX >= 1024 && v.zoomY >= 1024) {
    // Doubling lifts these zooms to at least one to one: 1500 is decoded at 3000, then averaged in
    // 2 x 2 blocks. Both axes must reach 1024, or the page is decoded at four times the zoom.
    DrawBilevel(s, dc, fd, 2);
  } else {
    DrawBilevel(s, dc, fd, 4);
  }
  win::SetCursor(cursor);
  win::_close(fd);
  return 0;
}
