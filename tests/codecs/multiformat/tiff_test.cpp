// TIFF reading: libtiff's files (uncompressed, PackBits, LZW; II and MM),
// pages, crops, and directories this reader must refuse.
#include <gtest/gtest.h>

#include <random>

#include "codecs/multiformat/jpeg_dec.h"
#include "tests/codecs/multiformat/codec_test_util.h"
#include "tests/codecs/multiformat/jpeg_dec_test_util.h"

using namespace codec_test;

namespace {

Picture Gray(int w, int h, unsigned seed) {
  Picture p = RandomIndexed(w, h, 8, seed);
  p.palette.clear();
  return p;
}

void WritePgm(const std::string& path, const Picture& p) {
  std::string head = "P5\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
  Bytes out(head.begin(), head.end());
  out.insert(out.end(), p.pixels.begin(), p.pixels.end());
  WriteFile(path, out);
}

// A TIFF of the picture by pnmtotiff and tiffcp with the given options.
std::string Tiff(const Picture& p, const std::string& name, const std::string& options) {
  const std::string pnm = Scratch(name + (p.channels == 3 ? ".ppm" : ".pgm"));
  const std::string plain = Scratch(name + ".plain.tif"), out = Scratch(name + ".tif");
  if (p.channels == 3)
    WritePpm(pnm, p);
  else
    WritePgm(pnm, p);
  std::string command = p.channels == 3 ? "pnmtotiff -none -truecolor '" : "pnmtotiff -none '";
  command += pnm;
  command += "' > '";
  command += plain;
  command += "'";
  EXPECT_EQ(Tool(command), 0);
  EXPECT_EQ(Tool("tiffcp " + options + " '" + plain + "' '" + out + "'"), 0) << options;
  return out;
}

TEST(TiffRead, LibtiffFilesInBothByteOrders) {
  Picture gray = Gray(53, 37, 1);
  Picture rgb = RandomRgb(41, 29, 2);
  struct Case {
    std::string options;
  } cases[] = {{"-c none -r 7"},       {"-c none -r 1000"},       {"-c packbits -r 5"},
               {"-c packbits -r 1000"}, {"-c lzw -r 1000"},        {"-B -c none -r 6"},
               {"-B -c packbits -r 4"}, {"-B -c lzw -r 1000"},     {"-L -c none -r 3"}};
  int n = 0;
  for (const Case& c : cases) {
    for (const Picture* p : {&gray, &rgb}) {
      const bool lzw = c.options.find("lzw") != std::string::npos;
      if (lzw && p->channels == 3) continue;   // LZW strips are read for 8-bit pages
      const std::string path = Tiff(*p, std::string("t").append(std::to_string(n++)), c.options);
      Decoded d = DecodeFile(path, {.outputKind = p->channels == 3 ? 3 : 1});
      ASSERT_EQ(d.decodeResult, 0) << c.options << " " << d.error << " " << d.initResult;
      EXPECT_EQ(std::string(d.ds.formatTag), lzw ? "LZW" : "TIFF") << c.options;
      EXPECT_EQ(d.ds.bitsPerPixel, p->channels == 3 ? 24 : 8);
      EXPECT_EQ(d.picture.pixels, p->pixels) << c.options << " " << p->channels;
      // The same through a memory source.
      Decoded m = DecodeMemory(ReadFile(path), {.outputKind = p->channels == 3 ? 3 : 1});
      EXPECT_EQ(m.picture.pixels, p->pixels) << c.options;
    }
  }
  // The LZW strip reader takes 8-bit samples only: a 24-bit LZW page is
  // refused at its header.
  const Decoded lzw24 = DecodeFile(Tiff(rgb, "rgblzw", "-c lzw -r 1000"));
  EXPECT_LT(lzw24.initResult, 0);
  EXPECT_EQ(lzw24.error, kCodecUnsupportedDepth);
}

// Strips whose LZW strings take every path of the decoder: noise that
// fills the table again and again (12-bit codes, clear codes), flat and
// ramp areas whose strings grow past 8 characters and up to thousands,
// defined in one batch of rows and used many rows later (when their first
// copy has left the row buffer), rows narrower than a string and wider
// than the input window.
TEST(TiffRead, LzwStringsOfEveryLength) {
  struct Case {
    int width, height;
    int kind;   // 0 noise, 1 flat, 2 flat bands between noise, 3 ramps
  } cases[] = {{1500, 40, 0}, {3, 700, 1}, {2000, 30, 1}, {997, 60, 2}, {311, 90, 3}};
  int n = 0;
  for (const Case& c : cases) {
    Picture p;
    p.width = c.width;
    p.height = c.height;
    p.pixels.resize(static_cast<std::size_t>(c.width) * c.height);
    std::mt19937 rng(77 + n);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        int v = static_cast<int>(rng() % 256);
        if (c.kind == 1) v = 200;
        if (c.kind == 2 && (y / 7) % 2 == 0) v = (x / 50) % 2 ? 17 : 230;
        if (c.kind == 3) v = (x + y / 5) % 256;
        p.pixels[static_cast<std::size_t>(y) * c.width + x] = static_cast<std::uint8_t>(v);
      }
    const std::string path = Tiff(p, "lzwlen" + std::to_string(n++), "-c lzw -r 100000");
    Decoded d = DecodeFile(path, {.outputKind = 1});
    ASSERT_EQ(d.decodeResult, 0) << c.width << " " << d.error;
    EXPECT_EQ(std::string(d.ds.formatTag), "LZW");
    EXPECT_EQ(d.picture.pixels, p.pixels) << c.width << "x" << c.height << " kind " << c.kind;
  }
}

TEST(TiffRead, CropsAndPages) {
  Picture gray = Gray(100, 30, 3);
  for (const char* options : {"-c none -r 4", "-c packbits -r 4", "-c lzw -r 100"}) {
    const std::string path = Tiff(gray, std::string("crop") + options[4], options);
    Decoded d = DecodeFile(path, {.outputKind = 1, .firstRow = 5, .firstColumn = 10, .outWidth = 50, .outHeight = 20});
    ASSERT_EQ(d.decodeResult, 0) << options << " " << d.error;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 50; ++x)
        ASSERT_EQ(d.picture.pixels[y * 50 + x], gray.pixels[(y + 5) * 100 + x + 10]) << options;
    EXPECT_EQ(DecodeFile(path, {.outputKind = 1, .firstRow = 20, .outHeight = 11}).error, kCodecBadDimensions);
  }
  const std::string one = Tiff(gray, "page0", "-c none");
  EXPECT_EQ(DecodeFile(one, {.tiffPage = 1}).error, kCodecTiffIfdOffset);
  Picture second = Gray(20, 10, 4);
  const std::string other = Tiff(second, "page1", "-c packbits");
  const std::string both = Scratch("both.tif");
  ASSERT_EQ(Tool("tiffcp '" + one + "' '" + other + "' '" + both + "'"), 0);
  Decoded d = DecodeFile(both, {.tiffPage = 1});
  ASSERT_EQ(d.decodeResult, 0) << d.error;
  EXPECT_EQ(d.picture.pixels, second.pixels);
  EXPECT_EQ(DecodeFile(both, {.tiffPage = 2}).error, kCodecTiffIfdOffset);
}

// Pages stored turned or mirrored come out as ImageMagick shows them
// turned upright (-auto-orient), the crop window taken on that view, from
// uncompressed, PackBits and LZW strips alike.
TEST(TiffRead, OrientedPagesAndTheirCrops) {
  const Picture rgb = RandomRgb(41, 29, 5);
  const Picture gray = Gray(37, 23, 6);
  struct Case {
    const Picture* p;
    const char* options;
    int orientation;
  } cases[] = {{&rgb, "-c none -r 4", 3}, {&rgb, "-c packbits -r 5", 6}, {&gray, "-c lzw -r 1000", 8},
               {&gray, "-c packbits -r 3", 5}, {&rgb, "-c none -r 1000", 7}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.options) + " orientation " + std::to_string(c.orientation));
    const std::string path = Tiff(*c.p, "turned" + std::to_string(n++), c.options);
    ASSERT_EQ(Tool("tiffset -s 274 " + std::to_string(c.orientation) + " '" + path + "'"), 0);
    const bool across = c.orientation >= 5;
    const int seenWidth = across ? c.p->height : c.p->width, seenHeight = across ? c.p->width : c.p->height;
    const int kind = c.p->channels == 3 ? 3 : 1;
    const Decoded whole = DecodeFile(path, {.outputKind = kind});
    ASSERT_EQ(whole.decodeResult, 0) << whole.error;
    EXPECT_EQ(whole.ds.width, seenWidth);
    EXPECT_EQ(whole.ds.height, seenHeight);
    const std::string seen = path + ".seen.ppm", part = path + ".part.ppm";
    ASSERT_EQ(Tool("convert '" + path + "' -auto-orient ppm:'" + seen + "'"), 0);
    EXPECT_EQ(whole.picture.Rgb(), ToolRgb(seen));
    ASSERT_EQ(Tool("convert '" + path + "' -auto-orient +repage -crop 12x9+5+3 +repage ppm:'" + part + "'"), 0);
    const Decoded crop =
        DecodeFile(path, {.outputKind = kind, .firstRow = 3, .firstColumn = 5, .outWidth = 12, .outHeight = 9});
    ASSERT_EQ(crop.decodeResult, 0) << crop.error;
    EXPECT_EQ(crop.picture.Rgb(), ToolRgb(part));
    // The window is held against the page as seen.
    EXPECT_EQ(DecodeFile(path, {.outputKind = kind, .outWidth = static_cast<int>(seenWidth) + 1}).error,
              kCodecBadDimensions);
  }
  // A JPEG strip, turned as the others: near the picture it was made from,
  // turned a quarter clockwise by ImageMagick (orientation 6).
  const Picture smooth = jpeg_test::Synth(64, 40, 1, 7);
  const std::string jpeg = Tiff(smooth, "turnedjpeg", "-c jpeg -r 1000");
  ASSERT_EQ(Tool("tiffset -s 274 6 '" + jpeg + "'"), 0);
  const Decoded d = DecodeFile(jpeg, {.outputKind = 1});
  ASSERT_EQ(d.decodeResult, 0) << d.error;
  const std::string turned = Scratch("turnedjpeg.seen.ppm");
  ASSERT_EQ(Tool("convert '" + Scratch("turnedjpeg.pgm") + "' -rotate 90 ppm:'" + turned + "'"), 0);
  int w = 0, h = 0;
  const Bytes seen = ToolRgb(turned, &w, &h);
  ASSERT_EQ(w, 40);
  ASSERT_EQ(h, 64);
  EXPECT_GE(jpeg_test::Compare(d.picture.Rgb(), seen).psnr, 35.0);
}

TEST(TiffRead, RgbToPaletteAndGrayOutput) {
  Picture p;
  p.width = 24;
  p.height = 16;
  p.channels = 3;
  for (int i = 0; i < 24 * 16; ++i) p.pixels.insert(p.pixels.end(), {102, 204, 0});
  for (const char* options : {"-c none", "-c packbits"}) {
    const std::string path = Tiff(p, std::string("map") + options[4], options);
    for (int dither : {0, 1, 2}) {
      Decoded d = DecodeFile(path, {.outputKind = 0, .dither = dither});
      ASSERT_EQ(d.decodeResult, 0) << d.error;
      const int index = (2 * 6 + 4) * 6 + 0;
      for (std::uint8_t v : d.picture.pixels) ASSERT_EQ(v, index) << dither;
      d = DecodeFile(path, {.outputKind = 1, .dither = dither});
      ASSERT_EQ(d.decodeResult, 0);
      const int luma = (77 * 102 + 150 * 204 + 128) >> 8;
      for (std::uint8_t v : d.picture.pixels) ASSERT_NEAR(v, luma, dither == 0 ? 0 : 1);
      EXPECT_EQ(d.picture.palette[3 * 200], 200);
    }
    DecodeOptions none{.outputKind = 0};
    none.palette = false;
    // Uncompressed RGB asks for the palette; PackBits RGB is not taken without one.
    EXPECT_EQ(DecodeFile(path, none).error, options[3] == 'n' ? kCodecNoPalette : kCodecTiffUnsupported);
  }
}

TEST(TiffRead, PagesThisReaderRefuses) {
  Picture gray = Gray(40, 20, 5);
  Picture rgb = RandomRgb(40, 20, 6);
  struct Case {
    const Picture* picture;
    std::string options;
    int error;
  } cases[] = {
      {&gray, "-c lzw:2 -r 100", kCodecTiffUnsupported},   // horizontal predictor
      {&rgb, "-c none -p separate", kCodecTiffUnsupported},
      {&gray, "-c lzw -r 4", kCodecTiffUnsupported},        // LZW in several strips
      {&gray, "-c zip", kCodecTiffUnsupported},
  };
  for (const Case& c : cases) {
    const std::string path = Tiff(*c.picture, "bad" + std::to_string(&c - cases), c.options);
    EXPECT_EQ(DecodeFile(path, {.outputKind = 3}).error, c.error) << c.options;
  }
  DecodeOptions noPalette{.outputKind = 1};
  noPalette.palette = false;
  EXPECT_EQ(DecodeFile(Tiff(gray, "nopal", "-c none"), noPalette).error, kCodecTiffUnsupported);
}

// A little-endian TIFF of one page built entry by entry.
struct HandTiff {
  struct E {
    std::uint16_t tag, type;
    std::uint32_t count, value;
  };
  std::vector<E> entries;
  Bytes tail;   // data placed after the directory, at DataAt()
  std::uint16_t countOverride = 0;
  static constexpr std::uint32_t kDir = 8;
  std::uint32_t DataAt() const { return kDir + 2 + 12 * static_cast<std::uint32_t>(entries.size()) + 4; }
  Bytes Build() const {
    Bytes b{'I', 'I', 42, 0, kDir, 0, 0, 0};
    auto put = [&](std::uint32_t v, int n) {
      for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put(countOverride ? countOverride : static_cast<std::uint32_t>(entries.size()), 2);
    for (const E& e : entries) {
      put(e.tag, 2);
      put(e.type, 2);
      put(e.count, 4);
      put(e.value, 4);
    }
    put(0, 4);
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
  }
};

HandTiff GrayPage(std::uint32_t w, std::uint32_t h, std::uint16_t compression, const Bytes& strip) {
  HandTiff t;
  t.entries = {{256, 4, 1, w}, {257, 4, 1, h}, {258, 3, 1, 8}, {259, 3, 1, compression},
               {262, 3, 1, 1}, {273, 4, 1, 0}, {278, 4, 1, h}, {279, 4, 1, static_cast<std::uint32_t>(strip.size())}};
  t.entries[5].value = t.DataAt();
  t.tail = strip;
  return t;
}

TEST(TiffRead, PackBitsCodesAndBitsPerSample) {
  // FE 41: three more 0x41; 80: skipped; 02 41 42 43: three literals.
  HandTiff t = GrayPage(6, 1, 32773, {0xFE, 0x41, 0x80, 0x02, 0x41, 0x42, 0x43});
  Decoded d = DecodeMemory(t.Build(), {.outputKind = 1});
  ASSERT_EQ(d.decodeResult, 0) << d.error;
  EXPECT_EQ(d.picture.pixels, (Bytes{0x41, 0x41, 0x41, 0x41, 0x42, 0x43}));
  // A row whose code runs out of data.
  t = GrayPage(6, 1, 32773, {0xFE, 0x41, 0x05, 0x41});
  EXPECT_EQ(DecodeMemory(t.Build(), {.outputKind = 1}).error, kCodecReadFailed);

  // BitsPerSample 8, 8, 8 at an offset: 24 bits.
  HandTiff rgb = GrayPage(2, 1, 1, {});
  rgb.entries[2] = {258, 3, 3, 0};
  rgb.entries.push_back({277, 3, 1, 3});
  rgb.entries[2].value = rgb.DataAt();
  rgb.entries[5].value = rgb.DataAt() + 6;
  rgb.tail = {8, 0, 8, 0, 8, 0, 1, 2, 3, 4, 5, 6};
  d = DecodeMemory(rgb.Build(), {.outputKind = 3});
  ASSERT_EQ(d.decodeResult, 0) << d.error;
  EXPECT_EQ(d.ds.bitsPerPixel, 24);
  EXPECT_EQ(d.picture.pixels, (Bytes{1, 2, 3, 4, 5, 6}));
}

// PackBits strips laid out in any order, with literals that run past their
// row's end (the rest is dropped) and runs of every length, in rows
// narrower and wider than the decoder's moves; cropped and whole.
TEST(TiffRead, PackBitsStripsInAnyOrder) {
  for (int width : {3, 37, 200}) {
    const int height = 11, rowsPerStrip = 3, strips = (height + rowsPerStrip - 1) / rowsPerStrip;
    std::mt19937 rng(static_cast<unsigned>(width));
    Bytes want(static_cast<std::size_t>(width) * height);
    std::vector<Bytes> code(strips);
    for (int y = 0; y < height; ++y) {
      Bytes& c = code[y / rowsPerStrip];
      for (int x = 0; x < width;) {
        const int left = width - x;
        if (rng() % 2) {   // a literal, now and then longer than the row
          const int n = 1 + static_cast<int>(rng() % (rng() % 4 ? 20u : 128u));
          c.push_back(static_cast<std::uint8_t>(n - 1));
          for (int k = 0; k < n; ++k) {
            const auto v = static_cast<std::uint8_t>(rng());
            c.push_back(v);
            if (k < left) want[static_cast<std::size_t>(y) * width + x + k] = v;
          }
          x += n;
        } else {           // a repeat of 2 to 128, or the no-op
          const int n = 2 + static_cast<int>(rng() % (rng() % 4 ? 6u : 127u));
          if (rng() % 9 == 0) c.push_back(0x80);
          const auto v = static_cast<std::uint8_t>(rng());
          c.push_back(static_cast<std::uint8_t>(257 - n));
          c.push_back(v);
          for (int k = 0; k < n && k < left; ++k) want[static_cast<std::size_t>(y) * width + x + k] = v;
          x += n;
        }
      }
    }
    // The strips back to front in the file, a gap between two of them.
    HandTiff t = GrayPage(static_cast<std::uint32_t>(width), height, 32773, {});
    t.entries[6].value = rowsPerStrip;
    t.entries[5] = {273, 4, static_cast<std::uint32_t>(strips), 0};
    t.entries[7] = {279, 4, static_cast<std::uint32_t>(strips), 0};
    t.entries[5].value = t.DataAt();
    t.entries[7].value = t.DataAt() + 4 * strips;
    Bytes offsets, counts, data;
    std::vector<std::uint32_t> at(strips);
    const std::uint32_t first = t.DataAt() + 8 * strips;
    for (int s = strips - 1; s >= 0; --s) {
      at[s] = first + static_cast<std::uint32_t>(data.size());
      data.insert(data.end(), code[s].begin(), code[s].end());
      if (s == 2) data.insert(data.end(), 5, 0xEE);
    }
    for (int s = 0; s < strips; ++s)
      for (int k = 0; k < 4; ++k) {
        offsets.push_back(static_cast<std::uint8_t>(at[s] >> (8 * k)));
        counts.push_back(static_cast<std::uint8_t>(code[s].size() >> (8 * k)));
      }
    t.tail = offsets;
    t.tail.insert(t.tail.end(), counts.begin(), counts.end());
    t.tail.insert(t.tail.end(), data.begin(), data.end());
    const Bytes file = t.Build();
    Decoded d = DecodeMemory(file, {.outputKind = 1});
    ASSERT_EQ(d.decodeResult, 0) << width << " " << d.error;
    EXPECT_EQ(d.picture.pixels, want) << width;
    const int cw = width > 2 ? width - 2 : 1;
    d = DecodeMemory(file, {.outputKind = 1, .firstRow = 4, .firstColumn = 1, .outWidth = cw, .outHeight = 6});
    ASSERT_EQ(d.decodeResult, 0) << width << " " << d.error;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < cw; ++x)
        ASSERT_EQ(d.picture.pixels[static_cast<std::size_t>(y) * cw + x], want[static_cast<std::size_t>(y + 4) * width + x + 1])
            << width << " " << x << "," << y;
  }
}

// A picture of few colours: pnmtotiff writes it as an 8-bit palette page.
Picture FewColours(int w, int h, unsigned seed) {
  Picture p = RandomIndexed(w, h, 8, seed);
  for (auto& v : p.pixels) v = static_cast<std::uint8_t>(v % 150);
  p.pixels = p.Rgb();
  p.palette.clear();
  p.channels = 3;
  return p;
}

// RGB output of a file whose bitsPerPixel is 8: the rows as handed over.
Bytes RgbRows(const std::string& path) {
  struct Rows {
    Bytes rgb;
    static int Take(int, int first, int end, int last, unsigned char* rows, std::uintptr_t user) {
      auto* self = reinterpret_cast<Rows*>(user);
      self->rgb.insert(self->rgb.end(), rows, rows + static_cast<std::size_t>(last - first) * end * 3);
      return 0;
    }
  } rows;
  const Bytes file = ReadFile(path);
  DecompStruct ds;
  funcClearDecompStruct(&ds);
  std::uint8_t palette[768];
  ds.memBase = file.data();
  ds.memSize = static_cast<std::int64_t>(file.size());
  ds.paletteOut = palette;
  if (funcInitDecomp(&ds) < 0) return {};
  ds.outputKind = 3;
  ds.rowCallback = Rows::Take;
  ds.userData = reinterpret_cast<std::uintptr_t>(&rows);
  if (funcDecomp(&ds) != 0) return {};
  return rows.rgb;
}

// Pages whose 8-bit samples are not gray with black at 0: netpbm's
// white-is-zero gray and its palette pages, read as they mean.
TEST(TiffRead, WhiteIsZeroAndPalettePages) {
  Picture gray = Gray(45, 21, 11);
  const std::string pgm = Scratch("miw.pgm"), miw = Scratch("miw.tif");
  WritePgm(pgm, gray);
  ASSERT_EQ(Tool("pamtotiff -miniswhite '" + pgm + "' > '" + miw + "'"), 0);
  Picture colours = FewColours(37, 23, 12);
  const std::string ppm = Scratch("pal.ppm"), pal = Scratch("pal.tif");
  WritePpm(ppm, colours);
  ASSERT_EQ(Tool("pnmtotiff '" + ppm + "' > '" + pal + "'"), 0);
  int n = 0;
  for (const std::string options : {"-c none -r 5", "-c packbits -r 1000", "-c lzw -r 1000"}) {
    const std::string w = Scratch(std::string("miw").append(std::to_string(++n)).append(".tif"));
    ASSERT_EQ(Tool("tiffcp " + options + " '" + miw + "' '" + w + "'"), 0);
    Decoded d = DecodeFile(w, {.outputKind = 1});
    ASSERT_EQ(d.decodeResult, 0) << options << " " << d.error;
    EXPECT_EQ(d.picture.pixels, gray.pixels) << options;
    EXPECT_EQ(d.picture.palette[3 * 10], 10);

    const std::string c = Scratch(std::string("pal").append(std::to_string(n)).append(".tif"));
    ASSERT_EQ(Tool("tiffcp " + options + " '" + pal + "' '" + c + "'"), 0);
    // Indexes with the page's own colour map.
    d = DecodeFile(c, {.outputKind = 0});
    ASSERT_EQ(d.decodeResult, 0) << options << " " << d.error;
    EXPECT_EQ(d.ds.bitsPerPixel, 8);
    EXPECT_EQ(d.picture.Rgb(), colours.pixels) << options;
    // Gray: the luminance of each entry, as RGB pages give it.
    d = DecodeFile(c, {.outputKind = 1, .firstRow = 2, .firstColumn = 3, .outWidth = 30, .outHeight = 19});
    ASSERT_EQ(d.decodeResult, 0) << options << " " << d.error;
    for (int y = 0; y < 19; ++y)
      for (int x = 0; x < 30; ++x) {
        const std::uint8_t* rgb = &colours.pixels[3 * ((y + 2) * 37 + x + 3)];
        ASSERT_EQ(d.picture.pixels[y * 30 + x], (77 * rgb[0] + 150 * rgb[1] + 29 * rgb[2] + 128) >> 8) << options;
      }
    // RGB triples.
    EXPECT_EQ(RgbRows(c), colours.pixels) << options;
  }

  // Photometric interpretations this reader does not take.
  HandTiff t = GrayPage(4, 4, 1, Bytes(16, 1));
  t.entries[4].value = 3;   // palette without a colour map
  EXPECT_EQ(DecodeMemory(t.Build(), {.outputKind = 1}).error, kCodecTiffUnsupported);
  t.entries[4].value = 5;   // separated
  EXPECT_EQ(DecodeMemory(t.Build(), {.outputKind = 1}).error, kCodecTiffUnsupported);
  t = GrayPage(2, 1, 1, Bytes(6, 1));
  t.entries[2] = {258, 3, 3, t.DataAt()};
  t.entries[4].value = 6;   // uncompressed YCbCr
  t.entries[5].value = t.DataAt() + 6;
  t.tail = {8, 0, 8, 0, 8, 0, 1, 2, 3, 4, 5, 6};
  EXPECT_EQ(DecodeMemory(t.Build(), {.outputKind = 3}).error, kCodecTiffUnsupported);
}

TEST(TiffRead, HostileDirectories) {
  const Bytes strip(16, 7);
  struct Case {
    const char* what;
    HandTiff tiff;
    int error;
  };
  std::vector<Case> cases;
  auto page = [&] { return GrayPage(4, 4, 1, strip); };
  {
    HandTiff t = page();
    t.countOverride = 0xFFFF;   // far more entries than the source holds
    cases.push_back({"entry count", t, kCodecReadFailed});
  }
  {
    HandTiff t = page();
    t.entries[6].value = 0;
    cases.push_back({"rows per strip 0", t, kCodecTiffUnsupported});
  }
  {
    HandTiff t = page();
    t.entries[6].value = 1;   // four strips, one offset
    cases.push_back({"strip index", t, kCodecTiffUnsupported});
  }
  {
    HandTiff t = page();
    t.entries[5] = {273, 4, 0x40000001u, 8};   // count x size wraps in 32 bits
    cases.push_back({"offset count", t, kCodecTiffUnsupported});
  }
  {
    HandTiff t = page();
    t.entries[5] = {273, 4, 3, 0x7FFFFFF0u};   // values beyond the source
    t.entries[6].value = 2;
    cases.push_back({"offsets outside", t, kCodecSeekFailed});
  }
  {
    HandTiff t = page();
    t.entries[5].type = 1;   // BYTE offsets
    cases.push_back({"offset type", t, kCodecTiffStripType});
  }
  {
    HandTiff t = page();
    t.entries[0].type = 99;
    cases.push_back({"field type", t, kCodecTiffType});
  }
  {
    HandTiff t = page();
    t.entries[0].type = 5;   // a RATIONAL width
    cases.push_back({"rational in entry", t, kCodecTiffNotInEntry});
  }
  {
    HandTiff t = page();
    t.entries[0].value = 0;
    cases.push_back({"zero width", t, kCodecBadDimensions});
  }
  {
    HandTiff t = page();
    t.entries[5].value = 0x10000;   // the strip lies past the end
    cases.push_back({"strip outside", t, kCodecSeekFailed});   // a memory source ends there
  }
  for (Case& c : cases) EXPECT_EQ(DecodeMemory(c.tiff.Build(), {.outputKind = 1}).error, c.error) << c.what;

  Bytes version = page().Build();
  version[3] = 1;
  EXPECT_EQ(DecodeMemory(version).error, kCodecTiffVersion);
  Bytes noIfd = page().Build();
  noIfd[4] = 0;
  EXPECT_EQ(DecodeMemory(noIfd).error, kCodecTiffIfdOffset);
  Bytes farIfd = page().Build();
  farIfd[6] = 0x40;
  EXPECT_NE(DecodeMemory(farIfd).error, 0);
  Bytes cut = page().Build();
  cut.resize(cut.size() - 5);
  EXPECT_EQ(DecodeMemory(cut, {.outputKind = 1}).error, kCodecReadFailed);
}

// Where a directory or its link runs into the end of the source: a memory
// source cannot be positioned at or past its end (seek failed), a file can
// and then reads short (read failed); each part of a directory is read
// where it lies, so the part that is missing decides. A chain that comes
// back to a directory is followed as its links say.
TEST(TiffRead, DirectoryChainsThatEndEarly) {
  const Bytes strip(16, 7);
  const HandTiff page = GrayPage(4, 4, 1, strip);
  const Bytes whole = page.Build();
  const std::uint32_t dir = HandTiff::kDir, link = dir + 2 + 12 * static_cast<std::uint32_t>(page.entries.size());
  auto withDirectoryAt = [&](std::uint32_t at) {
    Bytes b = whole;
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<std::uint8_t>(at >> (8 * i));
    return b;
  };
  auto cutAt = [&](std::size_t n) { return Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)); };
  struct Case {
    const char* what;
    Bytes bytes;
    int page;
    int memoryError, fileError;
  } cases[] = {
      {"directory at the end", withDirectoryAt(static_cast<std::uint32_t>(whole.size())), 0, kCodecSeekFailed,
       kCodecReadFailed},
      {"one byte of its count", withDirectoryAt(static_cast<std::uint32_t>(whole.size() - 1)), 0, kCodecReadFailed,
       kCodecReadFailed},
      // The last two bytes of the strip (7, 7) read as a count of 1799.
      {"its entries past the end", withDirectoryAt(static_cast<std::uint32_t>(whole.size() - 2)), 0,
       kCodecSeekFailed, kCodecReadFailed},
      {"link of the first page missing", cutAt(link), 1, kCodecSeekFailed, kCodecReadFailed},
      {"link of the first page cut", cutAt(link + 2), 1, kCodecReadFailed, kCodecReadFailed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeMemory(c.bytes, {.outputKind = 1, .tiffPage = c.page}).error, c.memoryError) << c.what;
    const std::string path = Scratch("chainend.tif");
    WriteFile(path, c.bytes);
    EXPECT_EQ(DecodeFile(path, {.outputKind = 1, .tiffPage = c.page}).error, c.fileError) << c.what;
  }

  // A directory longer than a block of 2048 bytes (200 private tags behind
  // the page's own) is read whole.
  HandTiff wide = GrayPage(4, 4, 1, strip);
  for (std::uint16_t tag = 65000; tag < 65200; ++tag) wide.entries.push_back({tag, 3, 1, 0});
  wide.entries[5].value = wide.DataAt();
  const Decoded many = DecodeMemory(wide.Build(), {.outputKind = 1});
  ASSERT_EQ(many.decodeResult, 0) << many.error;
  EXPECT_EQ(many.picture.pixels, Bytes(16, 7));

  Bytes loop = whole;
  loop[link] = static_cast<std::uint8_t>(dir);   // the page's link: itself
  const Decoded first = DecodeMemory(whole, {.outputKind = 1});
  ASSERT_EQ(first.decodeResult, 0) << first.error;
  const Decoded third = DecodeMemory(loop, {.outputKind = 1, .tiffPage = 2});
  ASSERT_EQ(third.decodeResult, 0) << third.error;
  EXPECT_EQ(third.picture.pixels, first.picture.pixels);
}

// libtiff's tiled pages (tiles in place of strips, uncompressed or in
// PackBits): refused at the header, as this reader reads strips only.
TEST(TiffRead, TiledPagesAreRefused) {
  const Picture gray = Gray(40, 40, 12);
  const char* options[] = {"-t -w 16 -l 16 -c none", "-t -w 32 -l 16 -c packbits"};
  for (const char* const& o : options) {
    const Decoded d = DecodeFile(Tiff(gray, "tiled" + std::to_string(&o - options), o), {.outputKind = 1});
    EXPECT_LT(d.initResult, 0) << o;
    EXPECT_EQ(d.error, kCodecTiffUnsupported) << o;
  }
}

// libtiff's JPEG strips are abbreviated: their tables stand in JPEGTables.
// YCbCr and RGB colour, gray; near the picture they were made from (the
// JPEG oracle tests hold them against libjpeg).
TEST(TiffRead, JpegStripsWithTheirTablesApart) {
  const Picture rgb = jpeg_test::Synth(61, 35, 3, 8), gray = jpeg_test::Synth(45, 23, 1, 9);
  struct Case {
    const Picture* picture;
    const char* options;
  } cases[] = {{&rgb, "-c jpeg -r 1000"}, {&rgb, "-c jpeg:r -r 1000"}, {&gray, "-c jpeg -r 1000"}};
  for (const Case& c : cases) {
    const std::string path = Tiff(*c.picture, "jpeg" + std::to_string(&c - cases), c.options);
    Decoded d = DecodeFile(path, {.outputKind = c.picture->channels == 3 ? 3 : 1});
    EXPECT_EQ(std::string(d.ds.formatTag), "JPEG");
    ASSERT_EQ(d.decodeResult, 0) << c.options << " " << d.error << " init " << d.initResult;
    // (2x2 chroma at quality 75 keeps the picture's hard edges to about 28 dB.)
    EXPECT_GE(jpeg_test::Compare(d.picture.pixels, c.picture->pixels).psnr, 25.0) << c.options;
  }
  // In several strips: not read.
  EXPECT_EQ(DecodeFile(Tiff(rgb, "jpegstrips", "-c jpeg -r 16")).error, kCodecTiffUnsupported);
}

// A 40 x 24 YCbCr JPEG page of one strip, `strip`, its tables apart in
// JPEGTables (`tables`, stored behind the bits per sample; the entry
// points at `tablesAt` instead when that is given).
Bytes JpegPage(const Bytes& tables, const Bytes& strip, std::uint32_t tablesAt = 0) {
  HandTiff t;
  t.entries = {{256, 4, 1, 40}, {257, 4, 1, 24}, {258, 3, 3, 0},   {259, 3, 1, 7},
               {262, 3, 1, 6},  {273, 4, 1, 0},  {277, 3, 1, 3},   {278, 4, 1, 24},
               {279, 4, 1, static_cast<std::uint32_t>(strip.size())},
               {347, 7, static_cast<std::uint32_t>(tables.size()), 0}};
  t.entries[2].value = t.DataAt();
  t.entries[9].value = tablesAt ? tablesAt : t.DataAt() + 6;
  t.entries[5].value = t.DataAt() + 6 + static_cast<std::uint32_t>(tables.size());
  t.tail = {8, 0, 8, 0, 8, 0};
  t.tail.insert(t.tail.end(), tables.begin(), tables.end());
  t.tail.insert(t.tail.end(), strip.begin(), strip.end());
  return t.Build();
}

// A JPEG file cut as libtiff keeps a JPEG page: its DQT and DHT segments,
// with a comment of `padding` bytes before them, as JPEGTables; the rest as
// the strip. The page reads as the file does, whatever the tables' length
// up to 4096 bytes; longer tables are not taken.
TEST(TiffRead, JpegTablesOfEveryLength) {
  const Picture rgb = jpeg_test::Synth(40, 24, 3, 10);
  const Bytes jpeg = jpeg_test::MakeJpeg(rgb, "-sample 1x1");
  ASSERT_FALSE(jpeg.empty());
  const Decoded whole = DecodeMemory(jpeg, {.outputKind = 3});
  ASSERT_EQ(whole.decodeResult, 0);
  for (int padding : {0, 2000, 3400, 5000}) {
    Bytes tables = {0xFF, 0xD8}, strip = {0xFF, 0xD8};
    if (padding > 0) {
      tables.insert(tables.end(), {0xFF, 0xFE, static_cast<std::uint8_t>((padding + 2) >> 8),
                                   static_cast<std::uint8_t>(padding + 2)});
      tables.insert(tables.end(), static_cast<std::size_t>(padding), 'c');
    }
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at + 1] != 0xDA) {
      const std::size_t length = 2 + ((jpeg[at + 2] << 8) | jpeg[at + 3]);
      Bytes& to = jpeg[at + 1] == 0xDB || jpeg[at + 1] == 0xC4 ? tables : strip;
      to.insert(to.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at),
                jpeg.begin() + static_cast<std::ptrdiff_t>(at + length));
      at += length;
    }
    tables.insert(tables.end(), {0xFF, 0xD9});
    strip.insert(strip.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.end());
    const Decoded d = DecodeMemory(JpegPage(tables, strip), {.outputKind = 3});
    if (tables.size() > 4096) {
      EXPECT_EQ(d.error, kCodecQuantUndefined) << "the quantisation tables stay unknown";
      continue;
    }
    ASSERT_EQ(d.decodeResult, 0) << padding << " " << d.error;
    EXPECT_EQ(d.picture.pixels, whole.picture.pixels) << padding;
  }
}

// JPEGTables that are not tables, or lie past the end of the source: the
// page is refused with the reader's code, and nothing of it is handed out.
TEST(TiffRead, JpegTablesThatCannotBeTaken) {
  const Bytes jpeg = jpeg_test::MakeJpeg(jpeg_test::Synth(40, 24, 3, 10), "-sample 1x1");
  ASSERT_FALSE(jpeg.empty());
  const Bytes notTables = {0x12, 0x34, 0xFF, 0xDB, 0, 0, 0xFF, 0xD9};   // no SOI in front
  struct {
    const char* what;
    Bytes file;
    int error;
  } cases[] = {
      {"no SOI", JpegPage(notTables, jpeg), kCodecBadHeaderId},
      {"past the end", JpegPage(notTables, jpeg, 0x100000), kCodecSeekFailed},
  };
  for (const auto& c : cases) {
    const Decoded d = DecodeMemory(c.file, {.outputKind = 3});
    EXPECT_EQ(d.error, c.error) << c.what;
    EXPECT_TRUE(d.picture.pixels.empty()) << c.what;
  }
}

// An old-style JPEG page (compression 6) that keeps its tables in tags of
// their own (JPEGQTables, JPEGDCTables, JPEGACTables) and its strip as the
// bare scan, with no JPEG stream to read: libtiff makes the stream up from
// the tags and reads the page; this reader refuses it at its header, by
// that cause.
TEST(TiffRead, OldStyleJpegWithoutAStreamIsRefusedByItsCause) {
  const Picture gray = jpeg_test::Synth(64, 40, 1, 12);
  const Bytes jpeg = jpeg_test::MakeJpeg(gray, "-baseline -grayscale");
  ASSERT_FALSE(jpeg.empty());
  // The one quantisation table, the DC and AC tables and the scan's data.
  Bytes q, dc, ac, scan;
  for (std::size_t i = 2; i + 4 <= jpeg.size() && jpeg[i] == 0xFF;) {
    const int marker = jpeg[i + 1];
    const std::size_t length = static_cast<std::size_t>(jpeg[i + 2]) << 8 | jpeg[i + 3];
    const std::uint8_t* segment = jpeg.data() + i + 4;
    if (marker == 0xDB) q.assign(segment + 1, segment + 65);
    for (std::size_t k = 0; marker == 0xC4 && k + 17 <= length - 2;) {
      std::size_t n = 0;
      for (int c = 1; c <= 16; ++c) n += segment[k + c];
      (segment[k] >> 4 ? ac : dc).assign(segment + k + 1, segment + k + 17 + n);
      k += 17 + n;
    }
    if (marker == 0xDA) {
      scan.assign(jpeg.begin() + static_cast<std::ptrdiff_t>(i + 2 + length), jpeg.end() - 2);
      break;
    }
    i += 2 + length;
  }
  ASSERT_EQ(q.size(), 64u);
  ASSERT_FALSE(dc.empty() || ac.empty() || scan.empty());
  HandTiff t;
  t.entries = {{256, 3, 1, 64}, {257, 3, 1, 40}, {258, 3, 1, 8}, {259, 3, 1, 6}, {262, 3, 1, 1},
               {273, 4, 1, 0},  {277, 3, 1, 1},  {278, 3, 1, 40}, {279, 4, 1, static_cast<std::uint32_t>(scan.size())},
               {512, 3, 1, 1},  {519, 4, 1, 0},  {520, 4, 1, 0},  {521, 4, 1, 0}};
  const std::uint32_t at = t.DataAt();
  t.entries[10].value = at;
  t.entries[11].value = at + 64;
  t.entries[12].value = at + 64 + static_cast<std::uint32_t>(dc.size());
  t.entries[5].value = t.entries[12].value + static_cast<std::uint32_t>(ac.size());
  for (const Bytes* part : {&q, &dc, &ac, &scan}) t.tail.insert(t.tail.end(), part->begin(), part->end());
  const std::string path = Scratch("ojpeg.tif"), plain = Scratch("ojpeg.plain.tif");
  WriteFile(path, t.Build());
  ASSERT_EQ(Tool("tiffcp -c none '" + path + "' '" + plain + "'"), 0) << "libtiff reads the page";
  EXPECT_GE(jpeg_test::Compare(ToolRgb(plain), gray.Rgb()).psnr, 30.0);
  const Decoded d = DecodeFile(path, {.outputKind = 1});
  EXPECT_LT(d.initResult, 0);
  EXPECT_EQ(d.error, kCodecTiffOldJpeg);
}

}  // namespace
