// Files the standard tools write, read by the library: tiffcp with every
// compression and fill option, tiffset, cjpeg and ImageMagick make each
// file in the test. Every row is one kind of file: it decodes pixel for
// pixel as libtiff decodes it, within the inverse transform's tolerance of
// libjpeg, or it is refused at its header (or by the page reader) with the
// code the row names. A row whose tool is missing is skipped, saying so.
//
// Not among the rows: a Group 4 page whose rows begin with horizontal runs
// of 0 and 0 (libtiff's testfax4.tiff): none of the tools writes one, so
// the 1-bit decoder's tests code such pages by hand and hold them against
// libtiff.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "codecs/multiformat/codec.h"
#include "codecs/multiformat/codec_error.h"
#include "core/status_codes.h"
#include "imaging/windows/image_window.h"
#include "imaging/tiff/tiff_border.h"
#include "imaging/tiff/tiff_combine.h"
#include "imaging/tiff/tiff_micr_tag.h"
#include "imaging/tiff/tiff_page.h"
#include "platform/files.h"
#include "platform/testing/sandbox.h"
#include "tests/codecs/multiformat/codec_test_util.h"
#include "tests/codecs/multiformat/jpeg_dec_test_util.h"
#include "tests/imaging/imaging_support.h"
// After the platform types, whose TRUE and FALSE jpeglib.h then leaves alone.
#include <jpeglib.h>

namespace {

using codec_test::Bytes;
using codec_test::Picture;

// How the row's file is read and what it is held against.
enum class Check {
  kPage,        // the page reader and the band decoder, against libtiff's bits as the page means them
  kPageRefused, // the page reader refuses the page, and so the file is not opened
  kTiff,        // the multi-format reader, exactly as libtiff's RGBA reader
  kTiffSeen,    // the multi-format reader, exactly as ImageMagick shows the page turned upright (-auto-orient)
  kTiffJpeg,    // the multi-format reader on a JPEG page, against libjpeg on its tables and strip
  kJpeg,        // the multi-format reader on a JPEG file, against libjpeg
  kRefused,     // the multi-format reader refuses the file at its header
};

struct Row {
  const char* name;      // the test's name
  const char* tools;     // the programs the command needs, blank-separated
  const char* command;   // run in the test's folder; writes "out"
  Check check;
  int code = 0;          // kRefused: the reader's code
};

// The sources in the test's folder: "bw.tif" and "bw.pbm" (a bilevel page,
// white is zero), "gray.tif" and "gray.pgm", "rgb.tif" and "rgb.ppm",
// "palette.tif" (8-bit, a 16-bit colour map whose entries are not
// multiples of 257), "bwpal0.tif" and "bwpal1.tif" (1-bit palette pages
// with black as colour 0, or as colour 1).
const Row kRows[] = {
    // Bilevel pages.
    {"TiffcpG4", "tiffcp", "tiffcp -c g4 bw.tif out", Check::kPage},
    {"TiffcpG3", "tiffcp", "tiffcp -c g3 bw.tif out", Check::kPage},
    {"TiffcpG3TwoD", "tiffcp", "tiffcp -c g3:2d bw.tif out", Check::kPage},
    {"TiffcpG3Fill", "tiffcp", "tiffcp -c g3:fill bw.tif out", Check::kPage},
    {"TiffcpG3TwoDFill", "tiffcp", "tiffcp -c g3:2d:fill bw.tif out", Check::kPage},
    {"TiffcpG3TwoDFillBigEndian", "tiffcp", "tiffcp -B -c g3:2d:fill bw.tif out", Check::kPage},
    {"TiffcpBilevelNone", "tiffcp", "tiffcp -c none bw.tif out", Check::kPage},
    {"TiffcpBilevelPackBits", "tiffcp", "tiffcp -c packbits bw.tif out", Check::kPage},
    {"TiffcpG4LsbFirst", "tiffcp", "tiffcp -f lsb2msb -c g4 bw.tif out", Check::kPage},
    {"TiffcpG3FillLsbFirst", "tiffcp", "tiffcp -f lsb2msb -c g3:fill bw.tif out", Check::kPage},
    {"TiffsetG4BlackIsZero", "tiffcp tiffset", "tiffcp -c g4 bw.tif out && tiffset -s 262 1 out", Check::kPage},
    {"TiffsetG3FillBlackIsZero", "tiffcp tiffset", "tiffcp -c g3:2d:fill bw.tif out && tiffset -s 262 1 out",
     Check::kPage},
    {"LibtiffPaletteBlackFirstG4", "tiffcp", "tiffcp -c g4 bwpal0.tif out", Check::kPage},
    {"LibtiffPaletteWhiteFirstG4", "tiffcp", "tiffcp -c g4 bwpal1.tif out", Check::kPage},
    {"MagickFax", "convert", "convert bw.pbm -compress fax tiff:out", Check::kPage},
    {"MagickGroup4", "convert", "convert bw.pbm -compress Group4 tiff:out", Check::kPage},
    {"MagickGroup4MinIsBlack", "convert",
     "convert bw.pbm -compress Group4 -define quantum:polarity=min-is-black tiff:out", Check::kPage},
    {"TiffcpG4SeveralStrips", "tiffcp", "tiffcp -c g4 -r 16 bw.tif out", Check::kPageRefused},
    // Tiles (no strip for the band decoder): several, or one over the page.
    {"TiffcpG4Tiled", "tiffcp", "tiffcp -c g4 -t -w 256 -l 256 bw.tif out", Check::kPageRefused},
    {"TiffcpBilevelOneTile", "tiffcp", "tiffcp -c none -t -w 304 -l 160 bw.tif out", Check::kPageRefused},
    {"TiffcpG4BigTiff", "tiffcp", "tiffcp -8 -c g4 bw.tif out", Check::kPageRefused},
    {"TiffcpG4BigTiffBigEndian", "tiffcp", "tiffcp -8 -B -c g4 bw.tif out", Check::kPageRefused},
    // Gray, colour and palette pages.
    {"TiffcpGrayNone", "tiffcp", "tiffcp -c none -r 9 gray.tif out", Check::kTiff},
    {"TiffcpGrayPackBitsBigEndian", "tiffcp", "tiffcp -B -c packbits -r 7 gray.tif out", Check::kTiff},
    {"TiffcpGrayLzw", "tiffcp", "tiffcp -c lzw -r 100000 gray.tif out", Check::kTiff},
    {"TiffsetGrayWhiteIsZero", "tiffcp tiffset", "tiffcp -c packbits gray.tif out && tiffset -s 262 0 out",
     Check::kTiff},
    {"TiffcpRgbNone", "tiffcp", "tiffcp -c none rgb.tif out", Check::kTiff},
    {"TiffcpRgbPackBitsBigEndian", "tiffcp", "tiffcp -B -c packbits -r 5 rgb.tif out", Check::kTiff},
    {"TiffcpPaletteNone", "tiffcp", "tiffcp -c none palette.tif out", Check::kTiff},
    {"TiffcpPaletteLzw", "tiffcp", "tiffcp -c lzw -r 100000 palette.tif out", Check::kTiff},
    {"MagickPaletteLzw", "convert",
     "convert rgb.ppm -colors 200 -type Palette -compress lzw -define tiff:rows-per-strip=100000 tiff:out",
     Check::kTiff},
    {"MagickGrayPackBits", "convert", "convert gray.pgm -compress RLE tiff:out", Check::kTiff},
    // Bytes stored least significant bit first, which libtiff turns round.
    {"TiffcpGrayLsbFirst", "tiffcp", "tiffcp -f lsb2msb -c none gray.tif out", Check::kTiff},
    {"TiffcpRgbPackBitsLsbFirst", "tiffcp", "tiffcp -f lsb2msb -c packbits rgb.tif out", Check::kTiff},
    {"TiffcpPaletteLsbFirst", "tiffcp", "tiffcp -f lsb2msb -c none palette.tif out", Check::kTiff},
    {"TiffcpGrayLzwLsbFirst", "tiffcp", "tiffcp -f lsb2msb -c lzw -r 100000 gray.tif out", Check::kTiff},
    {"MagickGrayLsbFirst", "convert", "convert gray.pgm -define tiff:fill-order=lsb -compress none tiff:out",
     Check::kTiff},
    {"MagickRgbLsbFirst", "convert", "convert rgb.ppm -define tiff:fill-order=lsb -compress RLE tiff:out",
     Check::kTiff},
    // Pages stored mirrored or turned (Orientation): libtiff's RGBA reader
    // flips them (2 to 4); it takes 5 to 8 as 1 to 4, so those are held
    // against ImageMagick, which turns them as the tag means.
    {"TiffsetRgbMirrored", "tiffcp tiffset", "tiffcp -c none rgb.tif out && tiffset -s 274 2 out", Check::kTiff},
    {"TiffsetGrayUpsideDown", "tiffcp tiffset", "tiffcp -c packbits -r 7 gray.tif out && tiffset -s 274 3 out",
     Check::kTiff},
    {"TiffsetPaletteFlipped", "tiffcp tiffset", "tiffcp -c none palette.tif out && tiffset -s 274 4 out",
     Check::kTiff},
    {"TiffsetRgbPackBitsTransposed", "tiffcp tiffset convert",
     "tiffcp -c packbits rgb.tif out && tiffset -s 274 5 out", Check::kTiffSeen},
    {"TiffsetRgbTurnedClockwise", "tiffcp tiffset convert", "tiffcp -c none rgb.tif out && tiffset -s 274 6 out",
     Check::kTiffSeen},
    {"TiffsetGrayTransverse", "tiffcp tiffset convert", "tiffcp -c none -r 5 gray.tif out && tiffset -s 274 7 out",
     Check::kTiffSeen},
    {"TiffsetGrayLzwTurnedAnticlockwise", "tiffcp tiffset convert",
     "tiffcp -c lzw -r 100000 gray.tif out && tiffset -s 274 8 out", Check::kTiffSeen},
    // JPEG pages: the tables in JPEGTables, one strip.
    {"TiffcpJpegYCbCr", "tiffcp", "tiffcp -c jpeg -r 100000 rgb.tif out", Check::kTiffJpeg},
    {"TiffcpJpegRgb", "tiffcp", "tiffcp -c jpeg:r -r 100000 rgb.tif out", Check::kTiffJpeg},
    {"TiffcpJpegGray", "tiffcp", "tiffcp -c jpeg -r 100000 gray.tif out", Check::kTiffJpeg},
    {"TiffcpJpegQuality95", "tiffcp", "tiffcp -c jpeg:95 -r 100000 rgb.tif out", Check::kTiffJpeg},
    {"MagickJpeg", "convert", "convert rgb.ppm -compress jpeg -define tiff:rows-per-strip=100000 tiff:out",
     Check::kTiffJpeg},
    // A JPEG strip is read as it stands whatever FillOrder says, as libtiff reads it.
    {"TiffcpJpegLsbFirst", "tiffcp", "tiffcp -f lsb2msb -c jpeg -r 100000 rgb.tif out", Check::kTiffJpeg},
    // Pages refused at their header.
    {"TiffcpRgbLzw", "tiffcp", "tiffcp -c lzw -r 100000 rgb.tif out", Check::kRefused, kCodecUnsupportedDepth},
    {"TiffcpBilevelLzw", "tiffcp", "tiffcp -c lzw -r 100000 bw.tif out", Check::kRefused, kCodecUnsupportedDepth},
    {"TiffcpGrayTiled", "tiffcp", "tiffcp -c none -t -w 64 -l 64 gray.tif out", Check::kRefused,
     kCodecTiffUnsupported},
    {"TiffcpGrayZip", "tiffcp", "tiffcp -c zip gray.tif out", Check::kRefused, kCodecTiffUnsupported},
    // BigTIFF: the new version of TIFF, 43.
    {"TiffcpGrayBigTiff", "tiffcp", "tiffcp -8 -c none gray.tif out", Check::kRefused, kCodecTiffVersion},
    {"TiffcpRgbBigTiffBigEndian", "tiffcp", "tiffcp -8 -B -c none rgb.tif out", Check::kRefused, kCodecTiffVersion},
    {"TiffcpGrayLzwPredictor", "tiffcp", "tiffcp -c lzw:2 -r 100000 gray.tif out", Check::kRefused,
     kCodecTiffUnsupported},
    {"TiffcpGrayLzwStrips", "tiffcp", "tiffcp -c lzw -r 16 gray.tif out", Check::kRefused, kCodecTiffUnsupported},
    {"TiffcpJpegStrips", "tiffcp", "tiffcp -c jpeg -r 16 rgb.tif out", Check::kRefused, kCodecTiffUnsupported},
    {"TiffcpRgbSeparatePlanes", "tiffcp", "tiffcp -c none -p separate rgb.tif out", Check::kRefused,
     kCodecTiffUnsupported},
    // BMP and PCX files refused at their header, each by its own cause.
    {"MagickBmpPaletteRle8", "convert", "convert rgb.ppm -colors 200 -type Palette bmp:out", Check::kRefused,
     kCodecBmpCompressed},
    {"MagickBmp3PaletteRle8", "convert", "convert rgb.ppm -colors 200 -type Palette -compress RLE bmp3:out",
     Check::kRefused, kCodecBmpCompressed},
    {"MagickPcxTrueColor", "convert", "convert rgb.ppm -type TrueColor pcx:out", Check::kRefused,
     kCodecUnsupportedDepth},
    {"MagickPcxWithoutTrailer", "convert head", "convert rgb.ppm -colors 200 pcx:t.pcx && head -c -769 t.pcx > out",
     Check::kRefused, kCodecBadPalette},
    // JPEG files.
    {"Cjpeg", "cjpeg", "cjpeg -outfile out rgb.ppm", Check::kJpeg},
    {"CjpegSample1x1", "cjpeg", "cjpeg -sample 1x1 -outfile out rgb.ppm", Check::kJpeg},
    {"CjpegSample2x1", "cjpeg", "cjpeg -sample 2x1 -outfile out rgb.ppm", Check::kJpeg},
    {"CjpegSample1x2", "cjpeg", "cjpeg -sample 1x2 -outfile out rgb.ppm", Check::kJpeg},
    {"CjpegSample4x1", "cjpeg", "cjpeg -sample 4x1 -outfile out rgb.ppm", Check::kJpeg},
    {"CjpegRestartRows", "cjpeg", "cjpeg -restart 1 -outfile out rgb.ppm", Check::kJpeg},
    {"CjpegRestartBlocks", "cjpeg", "cjpeg -restart 3B -sample 1x1 -outfile out rgb.ppm", Check::kJpeg},
    {"CjpegProgressive", "cjpeg", "cjpeg -progressive -outfile out rgb.ppm", Check::kJpeg},
    {"CjpegOptimize", "cjpeg", "cjpeg -optimize -outfile out rgb.ppm", Check::kJpeg},
    {"CjpegQuality10Baseline", "cjpeg", "cjpeg -quality 10 -baseline -outfile out rgb.ppm", Check::kJpeg},
    {"CjpegQuality100", "cjpeg", "cjpeg -quality 100 -outfile out rgb.ppm", Check::kJpeg},
    {"CjpegGrayscale", "cjpeg", "cjpeg -grayscale -outfile out rgb.ppm", Check::kJpeg},
    {"CjpegGray", "cjpeg", "cjpeg -progressive -optimize -outfile out gray.pgm", Check::kJpeg},
    {"MagickJpegFile", "convert", "convert rgb.ppm -quality 85 jpeg:out", Check::kJpeg},
    // Quantisation values above 255 make an extended frame (SOF1): 22.
    {"CjpegQuality10", "cjpeg", "cjpeg -quality 10 -outfile out rgb.ppm", Check::kRefused, 22},
    // A factor of 3 between the sampling of two components: 39 and 40, the
    // codes of the horizontal and vertical placement.
    {"CjpegSample3x1", "cjpeg", "cjpeg -sample 3x1 -outfile out rgb.ppm", Check::kRefused, 39},
    {"CjpegSample1x3", "cjpeg", "cjpeg -sample 1x3 -outfile out rgb.ppm", Check::kRefused, 40},
};

// ---- the sources ----

// A bilevel page: strokes and dots as text has them, a solid block, and an
// odd width.
std::vector<std::uint8_t> BilevelPage() {
  std::mt19937 rng(45);
  return imaging_test::MakeBW(301, 157, 200, [&](int x, int y) {
    if (x >= 200 && x < 260 && y >= 20 && y < 60) return true;
    if ((x / 3 + y / 5) % 11 == 0 && (y / 9) % 3 != 1) return true;
    return rng() % 29 == 0;
  });
}

bool WriteTiff(const std::string& host, int width, int height, int samples, int bits, int photometric,
               const Bytes& rows, const std::uint16_t* map = nullptr) {
  TIFF* t = TIFFOpen(host.c_str(), "w");
  if (!t) return false;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, height);
  TIFFSetField(t, TIFFTAG_XRESOLUTION, 200.0f);
  TIFFSetField(t, TIFFTAG_YRESOLUTION, 200.0f);
  TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  if (map) TIFFSetField(t, TIFFTAG_COLORMAP, map, map + (1 << bits), map + 2 * (1 << bits));
  const std::size_t stride = (static_cast<std::size_t>(width) * samples * bits + 7) / 8;
  bool ok = true;
  for (int y = 0; y < height && ok; ++y)
    ok = TIFFWriteScanline(t, const_cast<std::uint8_t*>(rows.data()) + stride * y, static_cast<std::uint32_t>(y), 0) == 1;
  TIFFClose(t);
  return ok;
}

class ToolFiles : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    std::vector<std::uint8_t> bw = BilevelPage();
    const RawImage* page = imaging_test::AsRaw(bw);
    const Bytes bits(RawRows(page), RawRows(page) + RawRowBytes(page->width, 1) * page->height);
    ASSERT_TRUE(WriteTiff(Host("bw.tif"), page->width, page->height, 1, 1, PHOTOMETRIC_MINISWHITE, bits));
    sb.writeFile("bw.pbm", imaging_test::ToPbm(page));
    // The same page stored both ways round, as 1-bit palette pages.
    Bytes turned = bits;
    for (auto& b : turned) b = static_cast<std::uint8_t>(~b);
    const std::uint16_t blackFirst[6] = {0, 65535, 0, 65535, 0, 65535}, whiteFirst[6] = {65535, 0, 65535, 0, 65535, 0};
    ASSERT_TRUE(WriteTiff(Host("bwpal0.tif"), page->width, page->height, 1, 1, PHOTOMETRIC_PALETTE, turned, blackFirst));
    ASSERT_TRUE(WriteTiff(Host("bwpal1.tif"), page->width, page->height, 1, 1, PHOTOMETRIC_PALETTE, bits, whiteFirst));

    const Picture gray = jpeg_test::Synth(211, 97, 1, 3), rgb = jpeg_test::Synth(173, 85, 3, 4);
    ASSERT_TRUE(WriteTiff(Host("gray.tif"), gray.width, gray.height, 1, 8, PHOTOMETRIC_MINISBLACK, gray.pixels));
    ASSERT_TRUE(WriteTiff(Host("rgb.tif"), rgb.width, rgb.height, 3, 8, PHOTOMETRIC_RGB, rgb.pixels));
    jpeg_test::WritePnm(Host("gray.pgm"), gray);
    jpeg_test::WritePnm(Host("rgb.ppm"), rgb);
    // 16-bit colour entries whose low byte is below their high byte: their
    // high byte is not what a scale by 255 / 65535 gives.
    std::uint16_t map[768];
    for (int i = 0; i < 256; ++i) {
      map[i] = static_cast<std::uint16_t>(((i * 37 + 11) & 255) << 8 | (i % 7));
      map[256 + i] = static_cast<std::uint16_t>((255 - i) << 8 | (i % 5));
      map[512 + i] = static_cast<std::uint16_t>(((i * 91 + 3) & 255) << 8 | (i % 3 ? 0 : 0x40));
    }
    const Picture indexes = codec_test::RandomIndexed(97, 61, 8, 5);
    ASSERT_TRUE(WriteTiff(Host("palette.tif"), indexes.width, indexes.height, 1, 8, PHOTOMETRIC_PALETTE,
                          indexes.pixels, map));
  }

  std::string Host(const char* name) const { return sb.hostPath(name); }
  plat::testing::Sandbox sb;
};

// Whether every program is on the PATH.
std::string MissingTool(const std::string& tools) {
  std::size_t at = 0;
  while (at < tools.size()) {
    const std::size_t end = tools.find(' ', at) == std::string::npos ? tools.size() : tools.find(' ', at);
    const std::string tool = tools.substr(at, end - at);
    int status = 0;
    imaging_test::RunTool("command -v " + tool + " >/dev/null 2>&1", &status);
    if (status != 0) return tool;
    at = end + 1;
  }
  return "";
}

// libtiff's RGBA reader: three bytes a pixel, rows top first.
Bytes LibtiffRgb(const std::string& host, int* width, int* height) {
  TIFFSetWarningHandler(nullptr);
  TIFF* t = TIFFOpen(host.c_str(), "r");
  if (!t) return {};
  std::uint32_t w = 0, h = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  std::vector<std::uint32_t> raster(static_cast<std::size_t>(w) * h);
  Bytes rgb;
  if (TIFFReadRGBAImageOriented(t, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
    for (std::uint32_t p : raster) rgb.insert(rgb.end(), {static_cast<std::uint8_t>(TIFFGetR(p)),
                                                          static_cast<std::uint8_t>(TIFFGetG(p)),
                                                          static_cast<std::uint8_t>(TIFFGetB(p))});
  }
  TIFFClose(t);
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return rgb;
}

// libjpeg's pixels (fast integer transform, no smoothing of chroma or of
// blocks, as the library's reader works): tables first when they are kept
// apart, then the image. RGB, or gray for one component.
Picture Libjpeg(const Bytes& image, const Bytes& tables = {}) {
  Picture p;
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  if (!tables.empty()) {
    jpeg_mem_src(&cinfo, tables.data(), static_cast<unsigned long>(tables.size()));
    jpeg_read_header(&cinfo, FALSE);
  }
  jpeg_mem_src(&cinfo, image.data(), static_cast<unsigned long>(image.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.dct_method = JDCT_IFAST;
  cinfo.do_fancy_upsampling = FALSE;
  cinfo.do_block_smoothing = FALSE;
  cinfo.out_color_space = cinfo.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  p.width = static_cast<int>(cinfo.output_width);
  p.height = static_cast<int>(cinfo.output_height);
  p.channels = cinfo.output_components;
  p.pixels.resize(static_cast<std::size_t>(p.width) * p.height * p.channels);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = p.pixels.data() + static_cast<std::size_t>(cinfo.output_scanline) * p.width * p.channels;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return p;
}

// A JPEG page's tables (JPEGTables) and its one strip, as stored.
bool TiffJpegParts(const std::string& host, Bytes* tables, Bytes* strip) {
  TIFF* t = TIFFOpen(host.c_str(), "r");
  if (!t) return false;
  std::uint32_t count = 0;
  void* data = nullptr;
  if (TIFFGetField(t, TIFFTAG_JPEGTABLES, &count, &data) && data)
    tables->assign(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + count);
  const bool one = TIFFNumberOfStrips(t) == 1;
  if (one) {
    strip->resize(static_cast<std::size_t>(TIFFGetStrileByteCount(t, 0)));
    TIFFReadRawStrip(t, 0, strip->data(), static_cast<tmsize_t>(strip->size()));
  }
  TIFFClose(t);
  return one;
}

// The file through the multi-format reader, with the library's store for
// progressive coefficients, as the image code reads files.
codec_test::Decoded Decode(const std::string& host, int outputKind) {
  const int fd = win::_open(host.c_str(), win::oRdOnly | win::oBinary);
  codec_test::Decoded d = codec_test::DecodeWith(
      [&](DecompStruct& ds) {
        ds.handle = fd;
        ds.allocateBlocks = &funcBlockStoreAlloc;
        ds.getBlocks = &funcBlockStoreGet;
        ds.releaseBlocks = &funcBlockStoreFree;
      },
      {.outputKind = outputKind});
  if (fd >= 0) win::_close(fd);
  return d;
}

// Our pixels as RGB against a peer's: 8-bit pages as their indexes into
// the palette they come with (the gray ramp or the page's colours), 24-bit
// ones as RGB triples.
void ExpectSameRgb(const std::string& file, const Bytes& theirs, int width, int height) {
  codec_test::Decoded ours = Decode(file, 0);
  if (ours.ds.bitsPerPixel == 24) ours = Decode(file, 3);
  ASSERT_GE(ours.initResult, 0) << "code " << ours.error;
  ASSERT_EQ(ours.decodeResult, 0) << "code " << ours.error;
  ASSERT_EQ(ours.picture.width, width);
  ASSERT_EQ(ours.picture.height, height);
  const Bytes rgb = ours.picture.channels == 3 ? ours.picture.pixels : ours.picture.Rgb();
  ASSERT_EQ(rgb.size(), theirs.size());
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < rgb.size(); ++i) wrong += rgb[i] != theirs[i];
  EXPECT_EQ(wrong, 0u) << "of " << rgb.size() << " samples";
}

// Our pixels against libjpeg's: RGB for colour, one byte for gray.
void ExpectNearJpeg(const codec_test::Decoded& ours, const Picture& want) {
  ASSERT_GE(ours.initResult, 0) << "code " << ours.error;
  ASSERT_EQ(ours.decodeResult, 0) << "code " << ours.error;
  ASSERT_EQ(ours.picture.width, want.width);
  ASSERT_EQ(ours.picture.height, want.height);
  const jpeg_test::Difference d = jpeg_test::Compare(ours.picture.pixels, want.pixels);
  EXPECT_LE(d.maxAbs, 6);
  EXPECT_GE(d.psnr, 40.0);
}

TEST_P(ToolFiles, ReadAsTheToolsLibrariesReadThem) {
  const Row& row = GetParam();
  const std::string missing = MissingTool(row.tools);
  if (!missing.empty()) GTEST_SKIP() << "skipped: " << missing << " is not installed";
  int status = 0;
  const std::string said = imaging_test::RunTool("cd '" + sb.cwd() + "' && " + row.command + " 2>&1", &status);
  ASSERT_EQ(status, 0) << row.command << ": " << said;
  const std::string out = Host("out");
  switch (row.check) {
    case Check::kPage: {
      const imaging_test::TiffInfo theirs = imaging_test::ReadTiff(out);
      ASSERT_TRUE(theirs.ok) << "libtiff does not read it";
      const imaging_test::OurPage ours = imaging_test::ReadPageAsLibraryDoes("out");
      ASSERT_TRUE(ours.ok);
      ASSERT_EQ(ours.width, theirs.width);
      ASSERT_EQ(ours.height, theirs.length);
      const std::size_t rb = (ours.width + 7) / 8;
      for (std::size_t y = 0; y < ours.height; ++y)
        ASSERT_EQ(0, std::memcmp(&ours.rows[rb * y], &theirs.ink[rb * y], rb)) << "row " << y;
      break;
    }
    case Check::kPageRefused: {
      const int fd = win::_open("out", win::oRdOnly | win::oBinary);
      ASSERT_GE(fd, 0);
      BWView v{};
      EXPECT_EQ(funcReadTIFFPageInfo(fd, &v, 1), 1);
      win::_close(fd);
      EXPECT_EQ(funcOpenImageFile(nullptr, "out", &v, 1), 1);
      break;
    }
    case Check::kTiff: {
      int w = 0, h = 0;
      const Bytes theirs = LibtiffRgb(out, &w, &h);
      ASSERT_FALSE(theirs.empty()) << "libtiff does not read it";
      ExpectSameRgb(out, theirs, w, h);
      break;
    }
    case Check::kTiffSeen: {
      const std::string said =
          imaging_test::RunTool("cd '" + sb.cwd() + "' && convert out -auto-orient ppm:seen.ppm 2>&1", &status);
      ASSERT_EQ(status, 0) << said;
      const Picture seen = jpeg_test::ReadPnm(Host("seen.ppm"));
      ASSERT_EQ(seen.channels, 3);
      ExpectSameRgb(out, seen.pixels, seen.width, seen.height);
      break;
    }
    case Check::kTiffJpeg: {
      Bytes tables, strip;
      ASSERT_TRUE(TiffJpegParts(out, &tables, &strip)) << "not a single strip";
      const Picture want = Libjpeg(strip, tables);
      ExpectNearJpeg(Decode(out, want.channels == 3 ? 3 : 1), want);
      break;
    }
    case Check::kJpeg: {
      const Picture want = Libjpeg(codec_test::ReadFile(out));
      ExpectNearJpeg(Decode(out, want.channels == 3 ? 3 : 1), want);
      break;
    }
    case Check::kRefused: {
      const codec_test::Decoded ours = Decode(out, 3);
      EXPECT_LT(ours.initResult, 0) << "refused at the header";
      EXPECT_EQ(ours.error, row.code) << funcCodecErrorText(ours.error);
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ToolFiles, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

win::LRESULT ParentProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) { return win::DefWindowProcA(h, m, w, l); }

// A tiled 1-bit page, which libtiff reads whole, on every road of the
// library that opens a 1-bit page: each refuses it, none shows, copies or
// frames the file's header read as coded rows.
TEST_F(ToolFiles, ATiledBilevelPageIsRefusedOnEveryRoad) {
  if (!MissingTool("tiffcp").empty()) GTEST_SKIP() << "skipped: tiffcp is not installed";
  int status = 0;
  imaging_test::RunTool("cd '" + sb.cwd() + "' && tiffcp -c g4 -t -w 256 -l 256 bw.tif tiled.tif && "
                        "tiffcp -c g4 bw.tif strip.tif 2>&1", &status);
  ASSERT_EQ(status, 0);
  TIFF* t = TIFFOpen(Host("tiled.tif").c_str(), "r");
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(TIFFIsTiled(t));
  TIFFClose(t);
  int w = 0, h = 0;
  ASSERT_FALSE(LibtiffRgb(Host("tiled.tif"), &w, &h).empty()) << "libtiff reads the page";

  BWView v{};
  EXPECT_EQ(funcOpenImageFile(nullptr, "tiled.tif", &v, 1), 1);
  win::WNDCLASSA wc{};
  wc.lpfnWndProc = &ParentProc;
  wc.lpszClassName = "TiledPageParent";
  win::RegisterClassA(&wc);
  win::HWND parent = win::CreateWindowExA(0, "TiledPageParent", "parent", win::WS_OVERLAPPED | win::WS_VISIBLE, 0,
                                          0, 208, 104, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  ASSERT_EQ(funcQUORStartImageWindow(parent, 1), 0);
  EXPECT_EQ(funcQUORSetImageMultPage("tiled.tif", 1, 1), -112);
  funcQUORlose(1);
  win::DestroyWindow(parent);
  EXPECT_EQ(funcQUORSetMicrTag("tiled.tif", 1, "T123456789T", 11, "tagged.tif"), kStatusNotTiff);
  EXPECT_EQ(funcQUORAddTIFFBorder("tiled.tif", "framed.tif", 10), kStatusBadFileName);
  EXPECT_EQ(funcQUORCombineTIFFS("strip.tif", "tiled.tif"), kStatusUnsupportedImage);
  EXPECT_FALSE(sb.exists("tagged.tif") || sb.exists("framed.tif"));
}

}  // namespace
