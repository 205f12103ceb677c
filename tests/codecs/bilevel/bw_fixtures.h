// Generated 1-bit pages for the codec tests (fixed seeds), and the codec
// driven end to end in memory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace bwtest {

// A 1-bit page in the codec's layout: rows of (width+7)/8 bytes, leftmost
// pixel in the high bit, 1 = black (the PBM layout).
struct Page {
  int width = 0;
  int height = 0;
  int rowBytes = 0;
  std::vector<std::uint8_t> bits;

  Page() = default;
  Page(int w, int h) : width(w), height(h), rowBytes((w + 7) / 8), bits(std::size_t(rowBytes) * h) {}
  std::uint8_t* row(int y) { return bits.data() + std::size_t(y) * rowBytes; }
  const std::uint8_t* row(int y) const { return bits.data() + std::size_t(y) * rowBytes; }
  bool get(int x, int y) const { return (row(y)[x >> 3] >> (7 - (x & 7))) & 1; }
  void set(int x, int y, bool black = true) {
    std::uint8_t& b = row(y)[x >> 3];
    const std::uint8_t m = static_cast<std::uint8_t>(0x80 >> (x & 7));
    b = black ? (b | m) : (b & ~m);
  }
  void fillRect(int x0, int y0, int x1, int y1);  // clipped, x1/y1 exclusive
  // Pixels equal, bits beyond the width ignored.
  bool samePixels(const Page& o) const;
  // First differing pixel as "x,y", or "" when equal.
  std::string firstDifference(const Page& o) const;
};

Page blankPage(int w, int h);
Page blackPage(int w, int h);
Page edgePixelsPage(int w, int h);     // single pixels at both edges
Page alternatingPage(int w, int h);    // 1-pixel checkerboard (worst case)
Page noisePage(int w, int h, double density, unsigned seed);
Page textPage(int w, int h, unsigned seed);    // strokes of text-like lines
Page chequePage(int w, int h, unsigned seed);  // border, fields, code line
// A smooth gray picture screened to 1 bit: an 8x8 ordered dither, or
// Floyd-Steinberg error diffusion. Changes close together on every row,
// the densest pages Group 4 meets.
Page halftonePage(int w, int h, unsigned seed, bool diffused);

// Our encoder into memory; answers the coded bytes (empty on failure).
std::vector<std::uint8_t> encodeOurs(const Page& p, int compression, int fillOrder = 0,
                                     int kFactor = 4, int minLineBits = 0);
// Our band decoder at 1:1 from memory; answers the page (height rows;
// `errorLine` gets the view's error row).
Page decodeOurs(const std::vector<std::uint8_t>& data, int width, int height, int compression,
                int fillOrder = 0, int* errorLine = nullptr, int* errorCode = nullptr);

}  // namespace bwtest
