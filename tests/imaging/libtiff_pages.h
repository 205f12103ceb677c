// Bilevel pages written by libtiff, the independent writer of the files
// the page reader and the image windows are tested on.
#pragma once
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace imaging_test {

// A 1-bit page: 1 = black.
struct Page {
  int w, h;
  std::vector<std::uint8_t> px;
  int at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
};

inline Page RandomPage(int w, int h, unsigned seed) {
  Page p{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h)};
  std::mt19937 rng(seed);
  // Blocks of ink, so that every coding has runs to find.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.px[static_cast<std::size_t>(y) * w + x] = ((x / 3 + y / 2 + (rng() % 4 == 0)) % 3) == 0;
  return p;
}

struct TiffOptions {
  bool bigEndian = false;
  int compression = COMPRESSION_CCITTFAX4;
  int t4options = -1;     // -1: no tag
  int bits = 1;
  int pages = 1;
  int orientation = ORIENTATION_TOPLEFT;
  float xres = 200, yres = 200;
  // 1-bit pages that store black as 0: PHOTOMETRIC_MINISBLACK, or
  // PHOTOMETRIC_PALETTE with black as the first colour.
  int blackAtZero = 0;
};

inline void WriteTiff(const std::string& host, const Page& p, const TiffOptions& o) {
  TIFF* t = TIFFOpen(host.c_str(), o.bigEndian ? "wb" : "wl");
  ASSERT_NE(t, nullptr);
  for (int page = 0; page < o.pages; ++page) {
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, o.bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, p.h);
    TIFFSetField(t, TIFFTAG_COMPRESSION, o.bits == 1 ? o.compression : COMPRESSION_NONE);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC,
                 o.bits != 1 ? PHOTOMETRIC_MINISBLACK : o.blackAtZero ? o.blackAtZero : PHOTOMETRIC_MINISWHITE);
    std::uint16_t map[3][2] = {{0, 65535}, {0, 65535}, {0, 65535}};
    if (o.blackAtZero == PHOTOMETRIC_PALETTE) TIFFSetField(t, TIFFTAG_COLORMAP, map[0], map[1], map[2]);
    TIFFSetField(t, TIFFTAG_ORIENTATION, o.orientation);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, o.xres);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, o.yres);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (o.t4options >= 0) TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, o.t4options);
    if (o.pages > 1) TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(o.bits == 1 ? (p.w + 7) / 8 : p.w));
    for (int y = 0; y < p.h; ++y) {
      std::fill(row.begin(), row.end(), 0);
      for (int x = 0; x < p.w; ++x) {
        if (o.bits == 1) {
          if (p.at(x, y) != (o.blackAtZero != 0)) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        } else {
          row[x] = p.at(x, y) ? 0 : 255;
        }
      }
      ASSERT_EQ(TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y), 0), 1);
    }
    TIFFWriteDirectory(t);
  }
  TIFFClose(t);
}

}  // namespace imaging_test
