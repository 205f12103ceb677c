#include "tests/codecs/bilevel/bw_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "codecs/bilevel/bw_encoder.h"
#include "codecs/bilevel/bw_view.h"

namespace bwtest {

void Page::fillRect(int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width);
  y1 = std::min(y1, height);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) set(x, y);
}

bool Page::samePixels(const Page& o) const { return firstDifference(o).empty(); }

std::string Page::firstDifference(const Page& o) const {
  if (width != o.width || height != o.height)
    return "size " + std::to_string(o.width) + "x" + std::to_string(o.height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (get(x, y) != o.get(x, y)) return std::to_string(x) + "," + std::to_string(y);
  return "";
}

Page blankPage(int w, int h) { return Page(w, h); }

Page blackPage(int w, int h) {
  Page p(w, h);
  p.fillRect(0, 0, w, h);
  return p;
}

Page edgePixelsPage(int w, int h) {
  Page p(w, h);
  for (int y = 0; y < h; y += 3) {
    p.set(0, y);
    p.set(w - 1, y);
  }
  return p;
}

Page alternatingPage(int w, int h) {
  Page p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = (y & 1); x < w; x += 2) p.set(x, y);
  return p;
}

Page noisePage(int w, int h, double density, unsigned seed) {
  Page p(w, h);
  std::mt19937 rng(seed);
  std::bernoulli_distribution black(density);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (black(rng)) p.set(x, y);
  return p;
}

Page halftonePage(int w, int h, unsigned seed, bool diffused) {
  // The picture: a diagonal gradient under a few soft blobs, with grain.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  struct Blob {
    double x, y, r, depth;
  } blobs[6];
  for (Blob& b : blobs) b = {unit(rng) * w, unit(rng) * h, (0.1 + 0.3 * unit(rng)) * w, unit(rng) - 0.5};
  std::vector<double> gray(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double v = 0.15 + 0.7 * (x + y) / (w + h);
      for (const Blob& b : blobs) {
        const double dx = (x - b.x) / b.r, dy = (y - b.y) / b.r;
        v += b.depth * std::exp(-(dx * dx + dy * dy));
      }
      v += 0.04 * (unit(rng) - 0.5);
      gray[static_cast<std::size_t>(y) * w + x] = std::clamp(v, 0.0, 1.0);
    }
  Page p(w, h);
  if (!diffused) {
    static const int kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                     {12, 44, 4, 36, 14, 46, 6, 38},  {60, 28, 52, 20, 62, 30, 54, 22},
                                     {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
                                     {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (gray[static_cast<std::size_t>(y) * w + x] * 64 <= kBayer[y & 7][x & 7]) p.set(x, y);
    return p;
  }
  // Floyd-Steinberg: the error of each pixel spread right and down.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      const bool black = gray[i] < 0.5;
      if (black) p.set(x, y);
      const double e = gray[i] - (black ? 0.0 : 1.0);
      if (x + 1 < w) gray[i + 1] += e * 7 / 16;
      if (y + 1 < h) {
        if (x > 0) gray[i + w - 1] += e * 3 / 16;
        gray[i + w] += e * 5 / 16;
        if (x + 1 < w) gray[i + w + 1] += e / 16;
      }
    }
  return p;
}

namespace {

// A line of glyph-like marks: vertical and horizontal strokes, dots and
// diagonals of 1 to 4 pixels, in boxes of a character's size.
void textLine(Page& p, std::mt19937& rng, int x0, int y0, int x1, int size) {
  std::uniform_int_distribution<int> any(0, 1 << 20);
  int x = x0;
  while (x + size < x1) {
    if (any(rng) % 7 == 0) {  // word gap
      x += size;
      continue;
    }
    const int pen = 1 + any(rng) % 3;
    const int w = size * 2 / 3;
    switch (any(rng) % 5) {
      case 0:  // letter with a stem and a bowl
        p.fillRect(x, y0, x + pen, y0 + size);
        p.fillRect(x, y0 + size / 2, x + w, y0 + size / 2 + pen);
        p.fillRect(x + w - pen, y0 + size / 2, x + w, y0 + size);
        break;
      case 1:  // round letter
        p.fillRect(x, y0 + size / 3, x + pen, y0 + size);
        p.fillRect(x + w - pen, y0 + size / 3, x + w, y0 + size);
        p.fillRect(x, y0 + size / 3, x + w, y0 + size / 3 + pen);
        p.fillRect(x, y0 + size - pen, x + w, y0 + size);
        break;
      case 2:  // diagonal
        for (int i = 0; i < size; ++i) p.fillRect(x + i * w / size, y0 + i, x + i * w / size + pen, y0 + i + 1);
        break;
      case 3:  // dot and stem
        p.fillRect(x + w / 2, y0, x + w / 2 + pen, y0 + pen);
        p.fillRect(x + w / 2, y0 + size / 3, x + w / 2 + pen, y0 + size);
        break;
      default:  // bar letter
        p.fillRect(x, y0, x + w, y0 + pen);
        p.fillRect(x + w / 2 - pen / 2, y0, x + w / 2 + (pen + 1) / 2, y0 + size);
        break;
    }
    x += w + 2 + any(rng) % 3;
  }
}

}  // namespace

Page textPage(int w, int h, unsigned seed) {
  Page p(w, h);
  std::mt19937 rng(seed);
  const int size = std::max(6, std::min(w, h) / 60);
  for (int y = size; y + size * 2 < h; y += size * 2) textLine(p, rng, size, y, w - size, size);
  return p;
}

Page chequePage(int w, int h, unsigned seed) {
  Page p(w, h);
  std::mt19937 rng(seed);
  const int m = std::max(2, w / 100);
  // Border and the amount box.
  p.fillRect(m, m, w - m, m + 2);
  p.fillRect(m, h - m - 2, w - m, h - m);
  p.fillRect(m, m, m + 2, h - m);
  p.fillRect(w - m - 2, m, w - m, h - m);
  p.fillRect(w * 3 / 4, h / 4, w - 3 * m, h / 4 + 2);
  p.fillRect(w * 3 / 4, h / 4 + h / 8, w - 3 * m, h / 4 + h / 8 + 2);
  // Signature line, payee line and a speckle of dust.
  p.fillRect(w / 2, h * 3 / 4, w - 4 * m, h * 3 / 4 + 1);
  p.fillRect(4 * m, h / 2, w * 2 / 3, h / 2 + 1);
  std::uniform_int_distribution<int> xs(0, w - 1), ys(0, h - 1);
  for (int i = 0; i < w * h / 5000; ++i) p.set(xs(rng), ys(rng));
  const int size = std::max(6, h / 30);
  textLine(p, rng, 4 * m, 3 * m, w / 2, size);
  textLine(p, rng, 4 * m, h / 2 - size - 2, w * 2 / 3, size);
  // Code line at the bottom.
  textLine(p, rng, w / 8, h - 6 * m - size, w * 7 / 8, size);
  return p;
}

std::vector<std::uint8_t> encodeOurs(const Page& p, int compression, int fillOrder, int kFactor,
                                     int minLineBits) {
  // Room for the worst case: two bytes per pixel and row, plus the page end.
  std::vector<std::uint8_t> out(std::size_t(p.width) * p.height * 2 + 4096);
  BWEncoder enc{};
  std::strcpy(enc.name, kBWMemoryDirect);
  enc.compression = compression;
  enc.width = p.width;
  enc.offset = reinterpret_cast<std::uintptr_t>(out.data());
  enc.memoryLimit = out.size();
  enc.fillOrder = fillOrder;
  enc.kFactor = kFactor;
  enc.minLineBits = minLineBits;
  enc.xResolution = enc.yResolution = 200;
  if (BWCompStart(&enc) != 0) return {};
  for (int y = 0; y < p.height; ++y) BWCompLine(&enc, p.row(y));
  if (BWCompEnd(&enc) != 0) return {};
  out.resize(enc.totalBytes);
  return out;
}

Page decodeOurs(const std::vector<std::uint8_t>& data, int width, int height, int compression,
                int fillOrder, int* errorLine, int* errorCode) {
  const int viewWidth = (width + 7) & ~7;
  Page page(width, height);
  BWView v{};
  v.fd = -1;
  v.source = reinterpret_cast<std::uintptr_t>(data.data());
  v.bytesLeft = static_cast<std::int32_t>(data.size());
  v.imageWidth = width;
  v.imageHeight = height;
  v.viewWidth = viewWidth;
  v.viewHeight = height;
  v.zoomX = v.zoomY = 2048;
  v.compression = compression;
  v.fillOrder = fillOrder;
  v.control = BWViewInit | BWViewBytesLeftSet;
  BWBandRect rect{};
  int r;
  while ((r = BWDecompBand(&v)) == BWBandReady) {
    BWGetBandRect(&v, &rect);
    for (std::uint32_t i = 0; i < rect.rows; ++i) {
      const int y = rect.y + static_cast<int>(i);
      if (y < height) std::memcpy(page.row(y), v.band + std::size_t(i) * v.rowBytes, page.rowBytes);
    }
  }
  if (errorLine) *errorLine = r == BWBandPageDone ? v.errorLine : -1;
  if (errorCode) *errorCode = r == BWBandPageDone ? v.errorCode : -1;
  if (r != BWBandPageDone) return Page();
  // Bits beyond the width are not part of the page.
  if (width % 8)
    for (int y = 0; y < height; ++y) page.row(y)[page.rowBytes - 1] &= static_cast<std::uint8_t>(0xFF00 >> (width % 8));
  return page;
}

}  // namespace bwtest
