// BMP and PCX writing and reading, against ImageMagick and netpbm.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/codecs/multiformat/codec_test_util.h"

using namespace codec_test;

namespace {

std::uint32_t Le32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Pictures to write; RGB ones carry a palette too, which BMP asks for.
Picture Source(int w, int h, int depth, unsigned seed) {
  if (depth != 24) return RandomIndexed(w, h, depth, seed);
  Picture p = RandomRgb(w, h, seed);
  p.palette.assign(768, 0);
  return p;
}

// Writes `p` as BMP in bands of `band` rows, in the order given.
Bytes BmpInBands(const Picture& p, int depth, int band, bool reverse) {
  Bytes out(static_cast<std::size_t>(p.width) * p.height * 4 + 4096);
  CompStruct cs;
  funcClearCompStruct(&cs);
  cs.memBase = out.data();
  cs.windowSize = static_cast<std::int64_t>(out.size());
  std::strcpy(cs.formatTag, "BMP");
  cs.width = static_cast<std::uint16_t>(p.width);
  cs.height = static_cast<std::uint16_t>(p.height);
  cs.bitsPerPixel = static_cast<std::uint16_t>(depth);
  cs.rowsPerCall = static_cast<std::uint16_t>(band);
  Bytes palette = p.palette.empty() ? Bytes(768, 0) : p.palette;
  cs.palette = palette.data();
  cs.paletteInput = 1;
  EXPECT_EQ(funcInitComp(&cs), 0);
  std::vector<int> starts;
  for (int y = 0; y < p.height; y += band) starts.push_back(y);
  if (reverse) std::reverse(starts.begin(), starts.end());
  const std::size_t stride = static_cast<std::size_t>(p.width) * p.channels;
  for (int y : starts)
    EXPECT_EQ(cs.lineFunc(0, y, p.width, std::min(y + band, p.height), p.pixels.data() + y * stride), 0);
  EXPECT_EQ(funcEndComp(&cs), 0);
  out.resize(static_cast<std::size_t>(cs.windowSize));
  return out;
}

TEST(BmpWrite, LayoutAndBandOrder) {
  for (int depth : {1, 4, 8, 24}) {
    Picture p = Source(37, 45, depth, 7 + depth);
    Bytes a = BmpInBands(p, depth, 16, false);
    Bytes b = BmpInBands(p, depth, 16, true);
    Bytes c = BmpInBands(p, depth, 1, false);
    EXPECT_EQ(a, b) << depth;
    EXPECT_EQ(a, c) << depth;
    const std::uint32_t row = funcRowBytes(37, depth, 1);
    const std::uint32_t header = depth == 24 ? 54 : 54 + (4u << depth);
    EXPECT_EQ(Le32(a, 2), header + row * 45) << depth;
    EXPECT_EQ(a.size(), header + row * 45) << depth;
    EXPECT_EQ(Le32(a, 10), header);
    EXPECT_EQ(Le32(a, 30), 0u);
  }
}

TEST(BmpWrite, ReadByImageMagickAndBack) {
  for (int depth : {1, 4, 8, 24}) {
    Picture p = Source(29, 23, depth, 100 + depth);
    const std::string path = Scratch("ours" + std::to_string(depth) + ".bmp");
    ASSERT_EQ(EncodeFile(path, p, "BMP", depth, 16), 0);
    int w = 0, h = 0;
    EXPECT_EQ(ToolRgb(path, &w, &h), p.Rgb()) << depth;
    EXPECT_EQ(w, 29);
    Decoded d = DecodeFile(path, {.outputKind = depth == 24 ? 3 : 0});
    ASSERT_EQ(d.decodeResult, 0) << d.error;
    EXPECT_EQ(d.ds.bitsPerPixel, depth);
    EXPECT_EQ(d.picture.Rgb(), p.Rgb()) << depth;
  }
}

TEST(BmpWrite, DensityAndRefusals) {
  Picture p = RandomIndexed(8, 8, 8, 3);
  Bytes out(8192);
  CompStruct cs;
  funcClearCompStruct(&cs);
  cs.memBase = out.data();
  cs.windowSize = 8192;
  cs.densityX = cs.densityY = 300;
  ASSERT_EQ(Feed(cs, p, "BMP", 8, 8), 0);
  EXPECT_EQ(Le32(out, 38), 11811u);
  out.resize(static_cast<std::size_t>(cs.windowSize));
  EXPECT_EQ(DecodeMemory(out).ds.dpi, 300);

  Picture rgb = RandomRgb(8, 8, 4);   // no palette pointer
  funcClearCompStruct(&cs);
  cs.memBase = out.data();
  cs.windowSize = 8192;
  EXPECT_EQ(Feed(cs, rgb, "BMP", 24, 8), -1);
  EXPECT_EQ(funcGetCodecError(), kCodecNoPalette);
  funcClearCompStruct(&cs);
  cs.memBase = out.data();
  cs.windowSize = 8192;
  EXPECT_EQ(Feed(cs, p, "BMP", 2, 8), -1);
  EXPECT_EQ(funcGetCodecError(), kCodecWriterDepth);
}

TEST(BmpWrite, SmallMemoryWindowIsNeverPassed) {
  Picture p = RandomIndexed(40, 40, 8, 9);
  Bytes block(3000, 0xEE);
  CompStruct cs;
  funcClearCompStruct(&cs);
  cs.memBase = block.data();
  cs.windowSize = 2000;   // the file needs 54 + 1024 + 1600
  const int r = Feed(cs, p, "BMP", 8, 16);
  EXPECT_EQ(r, kCodecShortWrite);
  EXPECT_EQ(cs.windowSize, 2000);
  EXPECT_TRUE(std::all_of(block.begin() + 2000, block.end(), [](std::uint8_t b) { return b == 0xEE; }));
}

// BMPs written by other programs: 40-byte (ImageMagick BMP3, ppmtobmp,
// djpeg) and 12-byte (ppmtobmp -os2, djpeg -os2) headers.
TEST(BmpRead, FilesOfTheTools) {
  Picture colour = RandomRgb(31, 17, 21);
  Picture indexed = RandomIndexed(31, 17, 4, 22);
  WritePpm(Scratch("c.ppm"), colour);
  WritePpm(Scratch("i.ppm"), indexed);
  const std::string c = Scratch("c.ppm"), i = Scratch("i.ppm");
  struct Case {
    std::string command, file;
    const Picture* picture;
    int depth;
  } cases[] = {
      {"convert '" + c + "' BMP3:'" + Scratch("im24.bmp") + "'", Scratch("im24.bmp"), &colour, 24},
      {"convert '" + i + "' -type Palette BMP3:'" + Scratch("im8.bmp") + "'", Scratch("im8.bmp"), &indexed, 0},
      {"ppmtobmp -windows '" + c + "' > '" + Scratch("nw24.bmp") + "'", Scratch("nw24.bmp"), &colour, 24},
      {"ppmtobmp -os2 '" + c + "' > '" + Scratch("no24.bmp") + "'", Scratch("no24.bmp"), &colour, 24},
      {"ppmtobmp -os2 '" + i + "' > '" + Scratch("no4.bmp") + "'", Scratch("no4.bmp"), &indexed, 4},
      {"ppmtobmp -windows '" + i + "' > '" + Scratch("nw4.bmp") + "'", Scratch("nw4.bmp"), &indexed, 4},
  };
  for (const Case& k : cases) {
    ASSERT_EQ(Tool(k.command), 0) << k.command;
    Decoded d = DecodeFile(k.file, {.outputKind = 3});
    ASSERT_EQ(d.decodeResult, 0) << k.file << " " << d.error;
    if (k.depth) {
      EXPECT_EQ(d.ds.bitsPerPixel, k.depth) << k.file;
    }
    if (d.ds.bitsPerPixel != 24) {
      d = DecodeFile(k.file);
      ASSERT_EQ(d.decodeResult, 0) << k.file;
    }
    EXPECT_EQ(d.picture.Rgb(), k.picture->Rgb()) << k.file;
  }
  // ImageMagick's own defaults: V5 headers (V4 for gray) over RGB rows,
  // and 16- and 32-bit pixels with channel masks; its palette default is
  // run-length coded, which this reader refuses by its own code.
  Picture gray = RandomIndexed(31, 17, 8, 23);
  gray.palette.clear();
  WritePpm(Scratch("g.ppm"), gray);
  const std::string g = Scratch("g.ppm");
  struct Default {
    std::string options;
    const std::string* source;
  } defaults[] = {{"", &c},
                  {"-colorspace Gray", &g},
                  {"-define bmp:subtype=RGB565", &c},
                  {"-define bmp:subtype=RGB555", &c},
                  {"-define bmp:subtype=ARGB8888", &c},
                  {"-define bmp:subtype=RGB888", &c}};
  int n = 0;
  for (const Default& k : defaults) {
    const std::string bmp = Scratch(std::string("imv").append(std::to_string(n++)).append(".bmp"));
    ASSERT_EQ(Tool("convert '" + *k.source + "' " + k.options + " '" + bmp + "'"), 0) << k.options;
    ASSERT_GT(ReadFile(bmp)[14], 40) << k.options;   // a longer header than 40 bytes
    Decoded d = DecodeFile(bmp, {.outputKind = 3});
    ASSERT_EQ(d.decodeResult, 0) << k.options << " " << d.error;
    EXPECT_EQ(d.ds.bitsPerPixel, 24);
    EXPECT_EQ(d.picture.pixels, ToolRgb(bmp)) << k.options;
  }
  ASSERT_EQ(Tool("convert '" + g + "' -type Palette -compress RLE '" + Scratch("rle8.bmp") + "'"), 0);
  EXPECT_EQ(ReadFile(Scratch("rle8.bmp"))[30], 1);   // BI_RLE8
  EXPECT_EQ(DecodeFile(Scratch("rle8.bmp")).error, kCodecBmpCompressed);

  // djpeg: the pixels are whatever the JPEG decodes to; ImageMagick reads
  // the same BMP as the reference.
  ASSERT_EQ(Tool("cjpeg -quality 90 '" + c + "' > '" + Scratch("c.jpg") + "'"), 0);
  for (const char* opt : {"-bmp", "-os2"}) {
    const std::string bmp = Scratch(std::string("dj") + opt + ".bmp");
    ASSERT_EQ(Tool(std::string("djpeg ") + opt + " '" + Scratch("c.jpg") + "' > '" + bmp + "'"), 0);
    Decoded d = DecodeFile(bmp, {.outputKind = 3});
    ASSERT_EQ(d.decodeResult, 0) << opt;
    EXPECT_EQ(d.picture.pixels, ToolRgb(bmp)) << opt;
  }
}

TEST(BmpRead, CropReadsOnlyTheRowsAsked) {
  Picture p = RandomIndexed(24, 40, 8, 31);
  Bytes bmp = EncodeMemory(p, "BMP", 8);
  Decoded d = DecodeMemory(bmp, {.firstRow = 10, .firstColumn = 3, .outWidth = 7, .outHeight = 10});
  ASSERT_EQ(d.decodeResult, 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 7; ++x)
      ASSERT_EQ(d.picture.pixels[y * 7 + x], p.pixels[(y + 10) * 24 + x + 3]) << x << "," << y;
  // Stored rows are bottom-up: the first stored row read is image row 19.
  EXPECT_EQ(DecodeMemory(bmp, {.firstRow = 35, .outHeight = 6}).error, kCodecBadDimensions);
}

TEST(BmpRead, ColourMapsForPaletteOutput) {
  // A 24-bit BMP read as palette indexes: the palette is the 216-colour
  // cube, and a constant picture of a cube colour maps to that colour.
  Picture p;
  p.width = 16;
  p.height = 12;
  p.channels = 3;
  for (int i = 0; i < 16 * 12; ++i) p.pixels.insert(p.pixels.end(), {51, 153, 255});
  p.palette.assign(768, 0);
  Bytes bmp = EncodeMemory(p, "BMP", 24);
  for (int dither : {0, 1, 2}) {
    Decoded d = DecodeMemory(bmp, {.outputKind = 0, .dither = dither});
    ASSERT_EQ(d.decodeResult, 0) << dither;
    const int expected = (1 * 6 + 3) * 6 + 5;
    EXPECT_TRUE(std::all_of(d.picture.pixels.begin(), d.picture.pixels.end(),
                            [&](std::uint8_t v) { return v == expected; }))
        << dither;
    EXPECT_EQ(d.picture.palette[3 * expected + 1], 153);
  }
}

Bytes HandBmp(std::uint32_t infoSize, std::uint32_t compression, std::uint32_t offBits,
              std::uint32_t clrUsed, int depth = 8) {
  Bytes b(14 + 40, 0);
  b[0] = 'B';
  b[1] = 'M';
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put32(10, offBits);
  put32(14, infoSize);
  put32(18, 4);
  put32(22, 2);
  b[26] = 1;
  b[28] = static_cast<std::uint8_t>(depth);
  put32(30, compression);
  put32(46, clrUsed);
  if (infoSize > 40) b.resize(14 + infoSize, 0);
  return b;
}

TEST(BmpRead, HonoursOffsetAndPaletteSizeAndRefusesWhatItCannotRead) {
  // Two palette entries (biClrUsed 2), then 6 bytes of gap, then the rows.
  Bytes b = HandBmp(40, 0, 54 + 8 + 6, 2);
  const std::uint8_t palette[8] = {10, 20, 30, 0, 40, 50, 60, 0};
  b.insert(b.end(), palette, palette + 8);
  b.insert(b.end(), 6, 0xAA);
  const std::uint8_t rows[8] = {1, 0, 1, 0, 0, 1, 1, 0};   // bottom row first
  b.insert(b.end(), rows, rows + 8);
  Decoded d = DecodeMemory(b);
  ASSERT_EQ(d.decodeResult, 0) << d.error;
  EXPECT_EQ(d.ds.colours, 2);
  EXPECT_EQ(d.picture.palette[0], 30);   // R of entry 0 (stored B, G, R)
  EXPECT_EQ(d.picture.palette[3], 60);
  EXPECT_EQ(d.picture.pixels, (Bytes{0, 1, 1, 0, 1, 0, 1, 0}));

  struct Case {
    Bytes file;
    int error;
  } cases[] = {
      {HandBmp(40, 1, 0, 0), kCodecBmpCompressed},      // RLE8
      {HandBmp(64, 0, 0, 0), kCodecBadGifCode},         // OS/2 2.x header
      {HandBmp(40, 0, 20, 0), kCodecBadDataOffset},     // pixel data inside the header
      {HandBmp(40, 3, 0, 0, 24), kCodecBmpCompressed},  // channel masks over 24 bits
      {HandBmp(40, 4, 0, 0, 24), kCodecBmpCompressed},  // a JPEG inside
  };
  for (Case& c : cases) {
    c.file.resize(c.file.size() + 2048, 0);
    EXPECT_EQ(DecodeMemory(c.file).error, c.error);
  }
  Bytes top = HandBmp(40, 0, 0, 0);
  top[25] = 0xFF;   // negative height: rows stored top-down
  top.resize(4096, 0);
  EXPECT_EQ(DecodeMemory(top).error, kCodecBmpTopDown);
  // A header that announces more than the memory holds reads no further.
  Bytes cut = EncodeMemory(RandomIndexed(64, 64, 8, 5), "BMP", 8);
  cut.resize(cut.size() - 100);
  EXPECT_EQ(DecodeMemory(cut).error, kCodecReadFailed);
}

// The same picture with its rows stored top first: the height made
// negative and the rows turned round (no tool writes such a file).
Bytes TopDown(const Bytes& bmp) {
  Bytes b = bmp;
  const std::uint32_t at = Le32(b, 10), width = Le32(b, 18), height = Le32(b, 22);
  const std::size_t row = (static_cast<std::size_t>(width) * (b[28] | b[29] << 8) + 31) / 32 * 4;
  for (std::uint32_t y = 0; y < height; ++y)
    std::copy_n(bmp.begin() + at + (height - 1 - y) * row, row, b.begin() + at + y * row);
  const std::uint32_t negative = ~height + 1;
  for (int i = 0; i < 4; ++i) b[22 + i] = static_cast<std::uint8_t>(negative >> (8 * i));
  return b;
}

// Files this reader does not take, each refused at its header by its own
// cause: rows stored top first at every depth and header version (which
// Pillow reads as the picture they store), and run-length coded ones
// (ImageMagick's default for palette pictures, RLE8; RLE4 as coded by
// hand), which Pillow and ImageMagick read.
TEST(BmpRead, TopDownAndCompressedFilesAreRefusedByTheirCause) {
  Picture colour = RandomRgb(31, 17, 24);
  Picture indexed = RandomIndexed(31, 17, 4, 25);
  Picture gray = RandomIndexed(31, 17, 8, 26);
  gray.palette.clear();
  WritePpm(Scratch("td.ppm"), colour);
  WritePpm(Scratch("td16.ppm"), indexed);
  WritePpm(Scratch("tdg.ppm"), gray);
  const std::string c = Scratch("td.ppm"), i = Scratch("td16.ppm"), g = Scratch("tdg.ppm");
  const std::string kinds[] = {
      "convert '" + c + "' -monochrome BMP3:",                 // 1 bit, 40-byte header
      "ppmtobmp -windows -bpp 4 '" + i + "' > ",                // 4 bits
      "convert '" + i + "' -type Palette -compress none BMP3:", // 8 bits
      "convert '" + c + "' BMP3:",                              // 24 bits
      "convert '" + c + "' ",                                   // 24 bits, V5 header
      "convert '" + g + "' -colorspace Gray ",                  // V4 header
      "convert '" + c + "' -define bmp:subtype=RGB565 ",        // 16 bits, channel masks
      "convert '" + c + "' -define bmp:subtype=ARGB8888 ",      // 32 bits
  };
  int n = 0;
  for (const std::string& k : kinds) {
    const std::string up = Scratch("up" + std::to_string(n) + ".bmp"), down = Scratch("down" + std::to_string(n) + ".bmp");
    ++n;
    ASSERT_EQ(Tool(k + (k.back() == ' ' ? "'" + up + "'" : "'" + up + "'")), 0) << k;
    const Bytes file = ReadFile(up);
    ASSERT_GT(file.size(), 54u);
    ASSERT_EQ(Le32(file, 30) == 0 || Le32(file, 30) == 3, true) << k;
    WriteFile(down, TopDown(file));
    const Bytes seen = PillowRgb(up);
    ASSERT_FALSE(seen.empty()) << k;
    EXPECT_EQ(PillowRgb(down), seen) << k << ": Pillow reads the same picture stored top first";
    ASSERT_EQ(DecodeFile(up, {.outputKind = 3}).decodeResult, 0) << k;
    const Decoded d = DecodeFile(down, {.outputKind = 3});
    EXPECT_LT(d.initResult, 0) << k;
    EXPECT_EQ(d.error, kCodecBmpTopDown) << k;
  }

  // Run-length coded: ImageMagick's palette default, and its BMP3 form.
  for (const char* form : {"", "BMP3:"}) {
    const std::string rle = Scratch(std::string("rle").append(form[0] ? "3" : "5").append(".bmp"));
    ASSERT_EQ(Tool("convert '" + i + "' -type Palette -compress RLE " + form + "'" + rle + "'"), 0);
    ASSERT_EQ(ReadFile(rle)[30], 1);   // BI_RLE8
    ASSERT_FALSE(PillowRgb(rle).empty());
    const Decoded d = DecodeFile(rle);
    EXPECT_LT(d.initResult, 0);
    EXPECT_EQ(d.error, kCodecBmpCompressed) << form;
  }
  // RLE4, 4 x 2: a run of 4 pixels of colours 1 and 2 alternating, end of
  // line; four pixels of colour 3, end of picture.
  Bytes rle4 = HandBmp(40, 2, 54 + 64, 16, 4);
  for (int e = 0; e < 16; ++e) rle4.insert(rle4.end(), {static_cast<std::uint8_t>(e * 16), 0, 0, 0});
  rle4.insert(rle4.end(), {4, 0x12, 0, 0, 4, 0x33, 0, 1});
  rle4[2] = static_cast<std::uint8_t>(rle4.size());
  rle4[34] = 8;   // the coded bytes
  WriteFile(Scratch("rle4.bmp"), rle4);
  const Bytes rle4Seen = ToolRgb(Scratch("rle4.bmp"));
  ASSERT_EQ(rle4Seen.size(), 4u * 2 * 3) << "ImageMagick reads it";
  EXPECT_EQ(PillowRgb(Scratch("rle4.bmp")), rle4Seen) << "and Pillow alike";
  const Decoded d = DecodeFile(Scratch("rle4.bmp"));
  EXPECT_LT(d.initResult, 0);
  EXPECT_EQ(d.error, kCodecBmpCompressed);
}

TEST(BmpRead, TwelveByteHeaderPalette) {
  Picture p = RandomIndexed(9, 5, 4, 50);
  WritePpm(Scratch("os2.ppm"), p);
  ASSERT_EQ(Tool("ppmtobmp -os2 -bpp 4 '" + Scratch("os2.ppm") + "' > '" + Scratch("os2.bmp") + "'"), 0);
  Bytes b = ReadFile(Scratch("os2.bmp"));
  ASSERT_EQ(Le32(b, 14), 12u);
  Decoded d = DecodeMemory(b);
  ASSERT_EQ(d.decodeResult, 0);
  EXPECT_EQ(d.ds.colours, 16);
  EXPECT_EQ(d.picture.Rgb(), p.Rgb());
}

// ---- PCX ----

TEST(PcxWrite, LineCodingAndPadding) {
  Picture p;
  p.width = 5;
  p.height = 1;
  p.pixels = {1, 0, 1, 0, 0};
  p.palette.assign(768, 0);
  Bytes b = EncodeMemory(p, "PCX", 1);
  ASSERT_GE(b.size(), 128u);
  EXPECT_EQ(b[66] | (b[67] << 8), 2);   // bytes per line, even
  EXPECT_EQ(b[1], 2);
  // 10100111 as itself, then 0xFF, a single byte at or above 0xC0.
  EXPECT_EQ(Bytes(b.begin() + 128, b.end()), (Bytes{0xA7, 0xC1, 0xFF}));

  Picture run;
  run.width = 131;
  run.height = 1;
  run.pixels.assign(130, 0x41);
  run.pixels.push_back(0xC8);
  run.palette.assign(768, 1);
  b = EncodeMemory(run, "PCX", 8);
  const Bytes expected{0xFF, 0x41, 0xFF, 0x41, 0xC4, 0x41, 0xC1, 0xC8, 0x0C};
  ASSERT_GE(b.size(), 128 + expected.size());
  EXPECT_EQ(Bytes(b.begin() + 128, b.begin() + 128 + 9), expected);
  EXPECT_EQ(b.size(), 128u + 8 + 769);   // palette trailer after the data
}

TEST(PcxWrite, TrailerThatDoesNotFitIsAFailure) {
  Picture p = RandomIndexed(16, 4, 8, 90);
  Bytes full = EncodeMemory(p, "PCX", 8);
  int status = 0;
  Bytes cut = EncodeMemory(p, "PCX", 8, 16, full.size() - 100, &status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(funcGetCodecError(), kCodecShortWrite);
  EXPECT_EQ(Bytes(cut.begin(), cut.begin() + 128), Bytes(full.begin(), full.begin() + 128));
}

// Every depth the writer makes, read exactly by netpbm, ImageMagick and
// Pillow: 8-bit files carry version 5, the version of the 256-colour
// trailer (with version 2 Pillow refuses them and ImageMagick takes other
// colours), the others version 2 with the colours in the header. A 1-bit
// file is black and white to ImageMagick and Pillow, so it is written so;
// ImageMagick shows its set bits black, whatever the header's colours.
TEST(PcxWrite, ReadByTheToolsAndBack) {
  for (int depth : {1, 4, 8}) {
    SCOPED_TRACE(depth);
    Picture p = RandomIndexed(45, 19, depth, 60 + depth);
    if (depth == 1) p.palette = {0, 0, 0, 255, 255, 255};
    p.palette.resize(768, 0);
    const std::string path = Scratch("ours" + std::to_string(depth) + ".pcx");
    ASSERT_EQ(EncodeFile(path, p, "PCX", depth, 16), 0);
    Bytes file = ReadFile(path);
    EXPECT_EQ(file[1], depth == 8 ? 5 : 2);
    if (depth == 8) {
      ASSERT_GT(file.size(), 769u);
      EXPECT_EQ(file[file.size() - 769], 0x0C);
    }
    const std::string ppm = path + ".ppm";
    ASSERT_EQ(Tool("pcxtoppm '" + path + "' > '" + ppm + "'"), 0);
    EXPECT_EQ(ToolRgb(ppm), p.Rgb()) << "netpbm";
    Picture magick = p;
    if (depth == 1) magick.palette = {255, 255, 255, 0, 0, 0};
    magick.palette.resize(768, 0);
    EXPECT_EQ(ToolRgb(path), magick.Rgb()) << "ImageMagick";
    EXPECT_EQ(PillowRgb(path), p.Rgb()) << "Pillow";
    Decoded d = DecodeFile(path);
    ASSERT_EQ(d.decodeResult, 0) << d.error;
    EXPECT_EQ(d.picture.pixels, p.pixels) << depth;
    EXPECT_EQ(d.picture.Rgb(), p.Rgb()) << depth;
  }
}

TEST(PcxRead, FilesOfTheTools) {
  Picture sixteen = RandomIndexed(33, 14, 4, 70);
  Picture many = RandomIndexed(33, 14, 8, 71);
  WritePpm(Scratch("p16.ppm"), sixteen);
  WritePpm(Scratch("p256.ppm"), many);
  struct Case {
    std::string command, file;
    const Picture* picture;
    int depth;
  } cases[] = {
      {"ppmtopcx '" + Scratch("p16.ppm") + "'", Scratch("planar.pcx"), &sixteen, 4},
      {"ppmtopcx -packed '" + Scratch("p16.ppm") + "'", Scratch("packed.pcx"), &sixteen, 4},
      {"ppmtopcx '" + Scratch("p256.ppm") + "'", Scratch("p8.pcx"), &many, 8},
  };
  for (const Case& k : cases) {
    ASSERT_EQ(Tool(k.command + " > '" + k.file + "'"), 0) << k.command;
    Decoded d = DecodeFile(k.file);
    ASSERT_EQ(d.decodeResult, 0) << k.file << " " << d.error;
    EXPECT_EQ(d.ds.bitsPerPixel, k.depth);
    EXPECT_EQ(d.picture.Rgb(), k.picture->Rgb()) << k.file;
  }
  EXPECT_NE(ReadFile(Scratch("packed.pcx"))[65], ReadFile(Scratch("planar.pcx"))[65]);
  // A 24-bit PCX (three planes of 8 bits) is not decoded.
  ASSERT_EQ(Tool("convert '" + Scratch("p256.ppm") + "' -type TrueColor '" + Scratch("t24.pcx") + "'"), 0);
  EXPECT_EQ(DecodeFile(Scratch("t24.pcx")).error, kCodecUnsupportedDepth);
}

TEST(PcxRead, HostileHeadersAndTruncation) {
  Picture p = RandomIndexed(40, 10, 8, 80);
  Bytes good = EncodeMemory(p, "PCX", 8);
  Bytes wide = good;
  wide[8] = 200;   // x max 200 with 40 bytes per line
  EXPECT_EQ(DecodeMemory(wide).error, kCodecBadDimensions);
  Bytes inverted = good;
  inverted[10] = 0;
  inverted[11] = 0;
  inverted[6] = 5;   // y min above y max
  EXPECT_EQ(DecodeMemory(inverted).error, kCodecBadDimensions);
  Bytes cut(good.begin(), good.begin() + 200);
  DecodeOptions noPalette;
  noPalette.palette = false;
  EXPECT_EQ(DecodeMemory(cut, noPalette).error, kCodecReadFailed);
  Bytes header(good.begin(), good.begin() + 100);
  EXPECT_EQ(DecodeMemory(header).error, kCodecReadFailed);
}

}  // namespace

namespace {

// Bands of 16 rows of a few thousand pixels need buffers past 64 KB.
TEST(WideBands, RoundTripEveryWriter) {
  struct Case {
    const char* tag;
    int width, depth;
  } cases[] = {{"BMP", 3000, 24}, {"BMP", 5000, 8}, {"PCX", 5000, 8}, {"PCX", 9000, 1}, {"GIF", 5000, 8}};
  for (const Case& c : cases) {
    Picture p = c.depth == 24 ? RandomRgb(c.width, 20, 11) : RandomIndexed(c.width, 20, c.depth, 12);
    if (p.palette.empty()) p.palette.assign(768, 0);
    int status = 1;
    Bytes file = EncodeMemory(p, c.tag, c.depth, 16, 0, &status);
    ASSERT_EQ(status, 0) << c.tag << " " << c.width;
    Decoded d = DecodeMemory(file, {.outputKind = c.depth == 24 ? 3 : 0});
    ASSERT_EQ(d.decodeResult, 0) << c.tag << " " << d.error;
    EXPECT_EQ(d.picture.pixels, p.pixels) << c.tag << " " << c.width;
  }
}

}  // namespace

// Plane layouts the reader does not decode are refused at the header,
// never read past their lines: those whose depth matches one it decodes
// (eight 1-bit planes, two 2-bit planes), two or three 1-bit planes, and
// 24 bits in three planes.
TEST(PcxRead, UnknownPlaneLayoutsAreRefused) {
  struct Layout { int bitsPerPlane, planes; };
  for (Layout l : {Layout{1, 8}, Layout{2, 2}, Layout{4, 2}, Layout{1, 2}, Layout{1, 3}, Layout{8, 3}}) {
    Bytes pcx(128 + 64, 0);
    pcx[0] = 0x0A;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = static_cast<std::uint8_t>(l.bitsPerPlane);
    pcx[8] = 7;    // xmax: 8 pixels wide
    pcx[10] = 3;   // ymax: 4 rows
    pcx[65] = static_cast<std::uint8_t>(l.planes);
    pcx[66] = 8;   // bytes per plane line
    const Decoded d = DecodeMemory(pcx);
    EXPECT_LT(d.initResult, 0) << l.bitsPerPlane << "x" << l.planes;
    EXPECT_EQ(d.error, kCodecUnsupportedDepth) << l.bitsPerPlane << "x" << l.planes;
  }
}

// An 8-bit PCX without its palette trailer (0x0C and 768 bytes at the end)
// has no colours: netpbm and ImageMagick refuse it, and so does this
// reader, at its header.
TEST(PcxRead, EightBitsWithoutTheTrailerAreRefused) {
  // A picture whose rows take more than a trailer's bytes, and one whose
  // file without the trailer is shorter than a trailer.
  for (const Picture& many : {RandomIndexed(133, 44, 8, 72), RandomIndexed(33, 14, 8, 73)}) {
    SCOPED_TRACE(many.width);
    WritePpm(Scratch("t256.ppm"), many);
    ASSERT_EQ(Tool("ppmtopcx '" + Scratch("t256.ppm") + "' > '" + Scratch("t8.pcx") + "'"), 0);
    Bytes file = ReadFile(Scratch("t8.pcx"));
    ASSERT_EQ(file[3], 8);
    ASSERT_EQ(file[file.size() - 769], 0x0C);
    file.resize(file.size() - 769);
    const std::string cut = Scratch("cut8.pcx");
    WriteFile(cut, file);
    EXPECT_NE(Tool("pcxtoppm '" + cut + "' > /dev/null"), 0);
    EXPECT_TRUE(ToolRgb(cut).empty());
    const Decoded d = DecodeFile(cut);
    EXPECT_LT(d.initResult, 0);
    EXPECT_EQ(d.error, kCodecBadPalette);
    EXPECT_FALSE(d.ds.paletteBuilt);
  }
}
