/*
 * Builds the inputs of the reader's tests and the positions to expect in them. A cheque
 * specification goes to RenderFront for its pixels and to TruthBoxes for its character boxes, so
 * both must get the same one. Hand-drawn pages start from BlankRaw and gain black pixels through
 * SetPixel, and WriteTiff puts such a record into a file. The fixture clears the reader's shared
 * state around each test.
 */
#include "tests/recognition/ocr/e13b_support.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/param_store.h"
#include "micr/verify.h"
#include "platform/synth/glyphs.h"
#include "recognition/ocr/e13b_image.h"

namespace e13b_test {

// Skew and the 180-degree turn keep the specification's defaults; a test that wants them sets them
// on the result.
synth::DocumentSpec CleanCheque(std::uint32_t seed, const std::string& line, int dpi) {
  synth::DocumentSpec doc;
  doc.seed = seed;
  doc.codeLine = line;
  doc.front.dpi = dpi;
  doc.front.decorations = false;
  doc.front.blurSigma = 0;
  doc.front.noise = 0;
  doc.front.paper = 0.95;
  doc.front.ink = 0.05;
  return doc;
}

std::string GnuMicrFile() {
  const char* dir = std::getenv("QUOR_SHARED_DIR");
  const std::string path = dir ? std::string(dir) + "/fonts/GnuMICR.ttf" : std::string();
  return !path.empty() && std::filesystem::exists(path) ? path : std::string();
}

std::vector<TruthBox> TruthBoxes(const synth::DocumentSpec& doc) {
  const double dpi = doc.front.dpi;
  const double pageW = std::lround(doc.widthIn * dpi), pageH = std::lround(doc.heightIn * dpi);
  const double rad = doc.front.skewDeg * 3.14159265358979 / 180.0;
  const double cx = doc.widthIn / 2, cy = doc.heightIn / 2;
  std::vector<TruthBox> out;
  for (const synth::CharBox& c : synth::CodeLineLayout(doc)) {
    const double x0 = c.xIn, x1 = c.xIn + c.widthIn;
    // The layout measures the baseline up from the bottom edge, while image rows count down from
    // the top, so y0 is the character's top and y1 its baseline.
    const double y1 = doc.heightIn - c.baselineIn, y0 = y1 - c.heightIn;
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    // All four corners are turned about the page centre, since under skew any of them may be the
    // outermost; the box is the upright rectangle around them.
    for (double x : {x0, x1})
      for (double y : {y0, y1}) {
        const double dx = x - cx, dy = y - cy;
        const double px = (cx + dx * std::cos(rad) - dy * std::sin(rad)) * dpi;
        const double py = (cy + dx * std::sin(rad) + dy * std::cos(rad)) * dpi;
        minX = std::min(minX, px), maxX = std::max(maxX, px);
        minY = std::min(minY, py), maxY = std::max(maxY, py);
      }
    if (doc.front.rotate180) {
      // A half turn swaps the sides: on a page 1200 wide, 100 to 120 becomes 1080 to 1100. The new
      // left and top are held in l and t because the old minima are still needed for the new
      // maxima.
      const double l = pageW - maxX, t = pageH - maxY;
      maxX = pageW - minX, maxY = pageH - minY, minX = l, minY = t;
    }
    const double k = 200.0 / dpi;
    // The edges are continuous but the box holds inclusive pixels: edges 10.2 and 19.5 give
    // columns 10 to 19, and 10.0 and 20.0 give the same.
    out.push_back({c.ch, static_cast<int>(std::floor(minX * k)), static_cast<int>(std::floor(minY * k)),
                   static_cast<int>(std::ceil(maxX * k)) - 1, static_cast<int>(std::ceil(maxY * k)) - 1});
  }
  return out;
}

std::vector<std::uint8_t> RenderFront(const synth::DocumentSpec& doc) {
  // Works on a copy, so the caller's specification keeps its own depth.
  synth::DocumentSpec d = doc;
  d.front.bitsPerPixel = 1;
  return synth::RenderRawImage(d, false);
}

std::vector<std::uint8_t> BlankRaw(int width, int height, int dpi) {
  // Header and rows share one buffer, and the zero fill makes the page white. Width and height are
  // stored in 16 bits, so neither may exceed 32767.
  std::vector<std::uint8_t> b(kRawImageHeader + RawRowBytes(width, 1) * static_cast<std::size_t>(height), 0);
  RawImage* r = AsRaw(b);
  r->width = static_cast<std::int16_t>(width);
  r->height = static_cast<std::int16_t>(height);
  r->bitsPerPixel = 1;
  r->dpi = static_cast<std::int16_t>(dpi);
  return b;
}

void SetPixel(std::vector<std::uint8_t>& raw, int x, int y) {
  RawImage* r = AsRaw(raw);
  // Pixels off the page are ignored, so shapes may run over its edge.
  if (x < 0 || y < 0 || x >= r->width || y >= r->height) return;
  // The leftmost pixel is the high bit: x = 10 sets 0x20 in byte 1 of the row.
  RawRows(r)[static_cast<std::size_t>(y) * RawRowBytes(r->width, 1) + static_cast<std::size_t>(x / 8)] |=
      static_cast<std::uint8_t>(0x80 >> (x % 8));
}

void FillRect(std::vector<std::uint8_t>& raw, int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) SetPixel(raw, x, y);
}

std::vector<std::uint8_t> RealCutPage(const std::string& name) {
  std::vector<std::uint8_t> page = BlankRaw(1700, 733, 200);
  // Beside this file in the source tree (the build names it by its full path).
  std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "real_cuts" / (name + ".txt"));
  std::string line;
  // Leaves the first line that is not a comment in line, for the position parsed below.
  while (std::getline(in, line) && !line.empty() && line[0] == '#') {
  }
  int x0 = -1, y0 = -1;
  std::istringstream(line) >> x0 >> y0;
  // A missing file leaves x0 at -1. EXPECT is used because ASSERT cannot stand in a function that
  // returns a value; the caller then gets a blank page.
  EXPECT_GE(x0, 0) << "real cut " << name << " does not read";
  if (x0 < 0) return page;
  for (int y = y0; std::getline(in, line); ++y)
    for (std::size_t x = 0; x < line.size(); ++x)
      if (line[x] == '#') SetPixel(page, x0 + static_cast<int>(x), y);
  return page;
}

void SetBilevelPage(TIFF* t, int width, int height, int dpi, int compression) {
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(width));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(height));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
  // Matches the raw record, where 1 is black, so rows are written without inverting them.
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(height));
  TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(dpi));
  TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(dpi));
  TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
}

void WriteTiff(const std::string& hostPath, const RawImage* image, int compression, int pages) {
  TIFF* t = TIFFOpen(hostPath.c_str(), "w");
  ASSERT_NE(t, nullptr) << hostPath;
  const std::size_t rowBytes = RawRowBytes(image->width, 1);
  for (int page = 0; page < pages; ++page) {
    // TIFFWriteDirectory ends a page and starts an empty directory, so the tags are set anew for
    // each page.
    SetBilevelPage(t, image->width, image->height, image->dpi, compression);
    if (pages > 1) {
      TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
      TIFFSetField(t, TIFFTAG_PAGENUMBER, page, pages);
    }
    // Page n (from 0) is the image shifted right by 8 n pixels, so that a
    // test can tell the pages apart.
    const std::size_t shift = static_cast<std::size_t>(page);
    std::vector<std::uint8_t> row(rowBytes, 0);
    for (int y = 0; y < image->height; ++y) {
      const std::uint8_t* src = RawRows(image) + static_cast<std::size_t>(y) * rowBytes;
      // The shift counts bytes: page 2 starts with two white bytes and loses its last two. Testing
      // i first keeps the unsigned i - shift from wrapping.
      for (std::size_t i = 0; i < rowBytes; ++i) row[i] = i >= shift ? src[i - shift] : 0;
      ASSERT_EQ(TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y), 0), 1);
    }
    ASSERT_EQ(TIFFWriteDirectory(t), 1);
  }
  TIFFClose(t);
}

bool WorkBlack(int x, int y) { return OCRIsBlack(funcOCRWorkImage(), x, y); }

std::string CaseName(const char* condition) {
  std::string name;
  // The cast matters because isalnum is undefined for negative char values. Names that differ in
  // punctuation alone come out equal, which gtest refuses within one suite.
  for (const char* p = condition; *p; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  return name;
}

void E13BFixture::SetUp() {
  funcOCRFreeImage();
  funcOCRBoxList() = OCRCharBoxList{};
  funcResetMICRVerify();
  funcResetParamStore();
}

void E13BFixture::TearDown() {
  // The box list and verification counters are left as the test made them until the next SetUp.
  funcOCRFreeImage();
  funcResetParamStore();
}

}  // namespace e13b_test
