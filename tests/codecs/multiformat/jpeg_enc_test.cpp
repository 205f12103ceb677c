// JPEG writer against libjpeg-turbo: byte-identical to cjpeg's fast
// integer path where the frame has no padding blocks, identical decoded
// pixels and coefficients where it has, clean in-process decoding, and
// the writer's own rules (bands, windows, qualities, restarts, errors).
#include <gtest/gtest.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>

#include "codecs/multiformat/codec_block_store.h"
#include "codecs/multiformat/codec_cpu.h"
#include "codecs/multiformat/jpeg_enc.h"
#include "platform/system.h"
#include "tests/codecs/multiformat/jpeg_enc_test_util.h"

namespace {

using codec_test::Bytes;
using codec_test::Picture;
using namespace jpeg_test;

struct EncodeOptions {
  const char* tag = "JPEG";
  int quality = 75;
  int band = 16;
  int useMmx = 0;
  int restartHeader = 0;
  int restartInterval = 0;
  std::size_t window = 0;   // 0: large enough
  bool blockStore = true;
};

struct Encoded {
  int status = 0;   // Feed's answer: 0, a line function's code, or -1
  int error = 0;    // CodecLastError after it
  Bytes bytes;
  CompStruct cs{};
};

bool IsGrayTag(const std::string& t) { return t == "JPEGG" || t == "PROGG"; }

int DepthOf(const Picture& p) { return p.channels == 3 ? 24 : 8; }

void Prepare(CompStruct& cs, const EncodeOptions& o) {
  cs.quality = static_cast<std::uint16_t>(o.quality);
  cs.useMmx = static_cast<std::uint8_t>(o.useMmx);
  cs.restartHeader = static_cast<std::uint16_t>(o.restartHeader);
  cs.restartInterval = static_cast<std::uint16_t>(o.restartInterval);
  if (o.blockStore) {
    cs.allocateBlocks = funcHeapAllocateBlocks;
    cs.getBlocks = funcHeapGetBlocks;
    cs.releaseBlocks = funcHeapReleaseBlocks;
  }
}

Encoded Encode(const Picture& p, const EncodeOptions& o = {}) {
  Encoded e;
  e.bytes.resize(o.window ? o.window : static_cast<std::size_t>(p.width) * p.height * 4 + 65536);
  funcClearCompStruct(&e.cs);
  e.cs.memBase = e.bytes.data();
  e.cs.windowSize = static_cast<std::int64_t>(e.bytes.size());
  Prepare(e.cs, o);
  e.status = codec_test::Feed(e.cs, p, o.tag, DepthOf(p), o.band);
  e.error = funcGetCodecError();
  e.bytes.resize(static_cast<std::size_t>(e.cs.writePos));
  return e;
}

// Gray pictures go to cjpeg as PGM.
void WriteNetpbm(const std::string& path, const Picture& p, bool gray) {
  if (!gray) return codec_test::WritePpm(path, p);
  std::string head = "P5\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
  Bytes out(head.begin(), head.end());
  out.insert(out.end(), p.pixels.begin(), p.pixels.end());
  codec_test::WriteFile(path, out);
}

// cjpeg's fast integer path without SIMD (the SIMD run is checked too).
Bytes Cjpeg(const Picture& p, const std::string& options, bool simd = false, bool gray = false) {
  static int n = 0;
  const std::string in = codec_test::Scratch("cj" + std::to_string(++n) + ".pnm");
  const std::string out = in + ".jpg";
  WriteNetpbm(in, p, gray);
  const std::string env = simd ? "" : "JSIMD_FORCENONE=1 ";
  if (codec_test::Tool(env + "cjpeg -dct fast " + options + " -outfile '" + out + "' '" + in + "'") != 0) return {};
  return codec_test::ReadFile(out);
}

std::string CjpegOptions(const char* tag, int quality, bool grayFromColour) {
  std::string o = "-quality " + std::to_string(quality);
  const std::string t = tag;
  if (t == "PROG" || t == "PROGG") o += " -progressive";
  if (grayFromColour) o += " -grayscale";
  return o;
}

// --- byte-identical output -------------------------------------------------

struct ExactCase {
  const char* name;
  const char* tag;
  int width, height, channels, quality;
  bool indexed;
};

class ByteExact : public ::testing::TestWithParam<ExactCase> {};

TEST_P(ByteExact, MatchesCjpegFastIntegerPath) {
  const ExactCase& c = GetParam();
  Picture p = c.indexed ? codec_test::RandomIndexed(c.width, c.height, 8, 7) : Cheque(c.width, c.height, c.channels, 11);
  EncodeOptions o;
  o.tag = c.tag;
  o.quality = c.quality;
  Encoded e = Encode(p, o);
  ASSERT_EQ(e.status, 0) << e.error;
  const bool pgm = c.channels == 1 && !c.indexed;
  const bool grayFromColour = !pgm && IsGrayTag(c.tag);
  Bytes want = Cjpeg(p, CjpegOptions(c.tag, c.quality, grayFromColour), false, pgm);
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(e.bytes.size(), want.size());
  EXPECT_TRUE(e.bytes == want);
  // The SIMD build of the peer gives the same bytes on its fast path.
  EXPECT_TRUE(Cjpeg(p, CjpegOptions(c.tag, c.quality, grayFromColour), true, pgm) == want);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ByteExact,
    ::testing::Values(ExactCase{"Colour64x48", "JPEG", 64, 48, 3, 75, false},
                      ExactCase{"Colour32x32Q50", "JPEG", 32, 32, 3, 50, false},
                      ExactCase{"Colour48x16Q95", "JPEG", 48, 16, 3, 95, false},
                      ExactCase{"IndexedColour", "JPEG", 32, 48, 1, 75, true},
                      ExactCase{"Gray40x24", "JPEGG", 40, 24, 1, 75, false},
                      // Rows of more blocks than the writer takes in one go.
                      ExactCase{"Gray264x24", "JPEGG", 264, 24, 1, 75, false},
                      ExactCase{"GrayFromRgb", "JPEGG", 32, 16, 3, 60, false},
                      ExactCase{"GrayFromIndexed", "JPEGG", 24, 16, 1, 75, true},
                      ExactCase{"ProgressiveColour", "PROG", 64, 48, 3, 75, false},
                      ExactCase{"ProgressiveColourQ92", "PROG", 32, 32, 3, 92, false},
                      ExactCase{"ProgressiveGray", "PROGG", 40, 24, 1, 75, false},
                      ExactCase{"ProgressiveGray264x16", "PROGG", 264, 16, 1, 75, false},
                      ExactCase{"ProgressiveGrayQ10", "PROGG", 16, 16, 1, 25, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// --- frames with padding blocks --------------------------------------------

struct PaddedCase {
  const char* name;
  const char* tag;
  int width, height, channels;
};

class PaddedFrames : public ::testing::TestWithParam<PaddedCase> {};

// Blocks libjpeg counts for a component are exactly those that touch the
// image; only the MCU's padding blocks beyond them may differ.
TEST_P(PaddedFrames, DecodeLikeCjpegWithCoefficientsEqualInsideTheImage) {
  const PaddedCase& c = GetParam();
  Picture p = Cheque(c.width, c.height, c.channels, 5);
  EncodeOptions o;
  o.tag = c.tag;
  Encoded e = Encode(p, o);
  ASSERT_EQ(e.status, 0) << e.error;
  const bool gray = c.channels == 1;
  Bytes want = Cjpeg(p, CjpegOptions(c.tag, 75, false), false, gray);
  ASSERT_FALSE(want.empty());

  LibjpegImage ours = Libjpeg(e.bytes), theirs = Libjpeg(want);
  ASSERT_TRUE(ours.ok);
  EXPECT_EQ(ours.warnings, 0);
  EXPECT_EQ(ours.width, c.width);
  EXPECT_EQ(ours.height, c.height);
  EXPECT_TRUE(ours.pixels == theirs.pixels);

  LibjpegImage oc = Libjpeg(e.bytes, true), tc = Libjpeg(want, true);
  ASSERT_TRUE(oc.ok && tc.ok);
  ASSERT_EQ(oc.coefficients.size(), tc.coefficients.size());
  for (std::size_t k = 0; k < oc.coefficients.size(); ++k) {
    EXPECT_EQ(oc.blocks[k], tc.blocks[k]);
    EXPECT_TRUE(oc.coefficients[k] == tc.coefficients[k]) << "component " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PaddedFrames,
    ::testing::Values(PaddedCase{"Colour17x17", "JPEG", 17, 17, 3}, PaddedCase{"Colour33x18", "JPEG", 33, 18, 3},
                      PaddedCase{"Colour1x1", "JPEG", 1, 1, 3}, PaddedCase{"Colour100x37", "JPEG", 100, 37, 3},
                      PaddedCase{"Gray9x9", "JPEGG", 9, 9, 1}, PaddedCase{"Gray1x13", "JPEGG", 1, 13, 1},
                      PaddedCase{"ProgressiveColour50x30", "PROG", 50, 30, 3},
                      PaddedCase{"ProgressiveGray23x41", "PROGG", 23, 41, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the writer's own rules --------------------------------------------------

TEST(JpegWriter, BandSizesGiveIdenticalBytes) {
  for (const char* tag : {"JPEG", "PROG", "JPEGG"}) {
    Picture p = Cheque(37, 45, std::string(tag) == "JPEGG" ? 1 : 3, 3);
    EncodeOptions o;
    o.tag = tag;
    o.band = 16;
    const Bytes reference = Encode(p, o).bytes;
    for (int band : {1, 3}) {
      o.band = band;
      Encoded e = Encode(p, o);
      EXPECT_EQ(e.status, 0);
      EXPECT_TRUE(e.bytes == reference) << tag << " band " << band;
    }
  }
}

TEST(JpegWriter, QualitiesOutsideTheRangeActAs75) {
  Picture p = Cheque(32, 16, 3, 9);
  EncodeOptions o;
  const Bytes q75 = Encode(p, o).bytes;
  for (int q : {0, 3, 96, 100}) {
    o.quality = q;
    EXPECT_TRUE(Encode(p, o).bytes == q75) << q;
  }
  o.quality = 5;   // the smallest quality kept: every table entry forced to 8 bits
  Encoded low = Encode(p, o);
  EXPECT_TRUE(low.bytes == Cjpeg(p, "-quality 5 -baseline"));
}

TEST(JpegWriter, MemoryWindowExactFitAndOneByteShort) {
  Picture p = Cheque(40, 40, 3, 2);
  for (const char* tag : {"JPEG", "PROG"}) {
    EncodeOptions o;
    o.tag = tag;
    const Bytes full = Encode(p, o).bytes;
    o.window = full.size();
    Encoded exact = Encode(p, o);
    EXPECT_EQ(exact.status, 0) << tag;
    EXPECT_TRUE(exact.bytes == full);
    o.window = full.size() - 1;
    Encoded cut = Encode(p, o);
    EXPECT_NE(cut.status, 0) << tag;
    EXPECT_EQ(cut.error, 19);
    EXPECT_EQ(cut.bytes.size(), full.size() - 1);
    EXPECT_TRUE(std::equal(cut.bytes.begin(), cut.bytes.end(), full.begin()));
  }
}

TEST(JpegWriter, MemoryOutputIsAPrefixOfFileOutput) {
  Picture p = Cheque(300, 200, 3, 4);   // larger than one flush
  const std::string path = codec_test::Scratch("prefix.jpg");
  ASSERT_EQ(codec_test::EncodeFile(path, p, "JPEG", 24, 16), 0);
  const Bytes file = codec_test::ReadFile(path);
  EncodeOptions o;
  EXPECT_TRUE(Encode(p, o).bytes == file);
  o.window = 10000;
  Encoded cut = Encode(p, o);
  EXPECT_EQ(cut.status, 19);   // the line function that met the full window
  EXPECT_EQ(cut.error, 19);    // and the end after it
  ASSERT_EQ(cut.bytes.size(), 10000u);
  EXPECT_TRUE(std::equal(cut.bytes.begin(), cut.bytes.end(), file.begin()));
}

TEST(JpegWriter, LargeProgressiveImagesAreAccepted) {
  // 2048 x 2040 gray is 65280 MCUs; 2048 x 2048 (65536) is taken too now
  // that the store counts MCUs in 32 bits.
  for (int h : {2040, 2048}) {
    Picture p;
    p.width = 2048;
    p.height = h;
    p.channels = 1;
    for (int i = 0; i < 256; ++i) p.palette.insert(p.palette.end(), 3, static_cast<std::uint8_t>(i));
    p.pixels.resize(static_cast<std::size_t>(2048) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < 2048; ++x) p.pixels[static_cast<std::size_t>(y) * 2048 + x] = static_cast<std::uint8_t>((x ^ y) & 0xF0);
    EncodeOptions o;
    o.tag = "PROGG";
    Encoded e = Encode(p, o);
    ASSERT_EQ(e.status, 0) << e.error;
    LibjpegImage img = Libjpeg(e.bytes);
    EXPECT_TRUE(img.ok && img.progressive);
    EXPECT_EQ(img.warnings, 0);
    EXPECT_GT(Psnr(img.pixels, p.pixels), 30.0);
  }
}

// A uniform image has only end-of-band blocks in its AC scans: the run
// reaches its limit of 0x7FFF and is emitted there.
TEST(JpegWriter, EndOfBandRunLimitMatchesCjpeg) {
  Picture p;
  p.width = 2048;
  p.height = 1024;   // 32768 blocks
  p.channels = 1;
  for (int i = 0; i < 256; ++i) p.palette.insert(p.palette.end(), 3, static_cast<std::uint8_t>(i));
  p.pixels.assign(static_cast<std::size_t>(2048) * 1024, 131);
  EncodeOptions o;
  o.tag = "PROGG";
  Encoded e = Encode(p, o);
  ASSERT_EQ(e.status, 0);
  EXPECT_TRUE(e.bytes == Cjpeg(p, "-quality 75 -progressive", false, true));
}

TEST(JpegWriter, NoisyProgressiveRefinementMatchesCjpeg) {
  // Noise fills the correction-bit buffer of the refinement scans.
  Picture p = codec_test::RandomRgb(128, 96, 21);
  for (int q : {90, 60}) {
    EncodeOptions o;
    o.tag = "PROG";
    o.quality = q;
    Encoded e = Encode(p, o);
    ASSERT_EQ(e.status, 0);
    EXPECT_TRUE(e.bytes == Cjpeg(p, "-progressive -quality " + std::to_string(q))) << q;
  }
}

TEST(JpegWriter, SequentialQualityPsnrEqualsCjpeg) {
  Picture p = Cheque(200, 120, 3, 8);
  for (int q : {30, 75, 95}) {
    EncodeOptions o;
    o.quality = q;
    LibjpegImage ours = Libjpeg(Encode(p, o).bytes);
    LibjpegImage theirs = Libjpeg(Cjpeg(p, "-quality " + std::to_string(q)));
    ASSERT_TRUE(ours.ok && theirs.ok);
    EXPECT_EQ(ours.warnings, 0);
    EXPECT_NEAR(Psnr(ours.pixels, p.pixels), Psnr(theirs.pixels, p.pixels), 0.05) << q;
  }
}

// --- header choices ------------------------------------------------------------

std::size_t Find(const Bytes& b, std::uint8_t marker, std::size_t from = 0) {
  for (std::size_t i = from; i + 1 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] == marker) return i;
  return std::string::npos;
}

TEST(JpegWriter, GrayRestartHeaderForm) {
  for (int h : {40, 37}) {
    Picture p = Cheque(100, h, 1, 6);
    EncodeOptions o;
    o.tag = "JPEGG";
    o.restartHeader = 1;
    Encoded e = Encode(p, o);
    ASSERT_EQ(e.status, 0);
    EXPECT_EQ(Find(e.bytes, 0xE0), std::string::npos);   // no APP0
    const std::size_t dri = Find(e.bytes, 0xDD);
    ASSERT_EQ(dri, 2u);
    EXPECT_EQ(e.bytes[dri + 4] * 256 + e.bytes[dri + 5], 13);
    const std::size_t sos = Find(e.bytes, 0xDA);
    const std::size_t data = sos + 2 + (e.bytes[sos + 2] * 256 + e.bytes[sos + 3]);
    EXPECT_EQ(data % 4, 0u);
    EXPECT_NE(e.bytes[data], 0xFF);   // coded data follows SOS at once
    // One marker per MCU row but the last, cycling RST0..RST7.
    int markers = 0;
    for (std::size_t i = data; i + 1 < e.bytes.size(); ++i)
      if (e.bytes[i] == 0xFF && e.bytes[i + 1] >= 0xD0 && e.bytes[i + 1] <= 0xD7) {
        EXPECT_EQ(e.bytes[i + 1], 0xD0 + markers % 8);
        ++markers;
      }
    EXPECT_EQ(markers, (h + 7) / 8 - 1);
    LibjpegImage img = Libjpeg(e.bytes);
    ASSERT_TRUE(img.ok);
    EXPECT_EQ(img.warnings, 0);
    LibjpegImage plain = Libjpeg(Encode(p, EncodeOptions{"JPEGG"}).bytes);
    EXPECT_TRUE(img.pixels == plain.pixels);
  }
}

TEST(JpegWriter, RestartHeaderIgnoredForColourAndProgressive) {
  for (const char* tag : {"JPEG", "PROG", "PROGG"}) {
    Picture p = Cheque(48, 32, std::string(tag) == "PROGG" ? 1 : 3, 6);
    EncodeOptions o;
    o.tag = tag;
    const Bytes plain = Encode(p, o).bytes;
    o.restartHeader = 1;
    EXPECT_TRUE(Encode(p, o).bytes == plain) << tag;
  }
}

// The caller's restart interval, as cjpeg -restart NB writes it: DRI, and
// a marker every N MCUs but after the last, RST0 to RST7 in turn. Frames
// without padding blocks give cjpeg's bytes; in every frame libjpeg reads
// the interval and each marker in order without a warning, djpeg decodes
// without one, and the pixels are those of the stream without restarts.
TEST(JpegWriter, CallersRestartIntervalAsCjpegWritesIt) {
  struct Case {
    const char* tag;
    int width, height, channels, interval;
    bool exact;
  };
  const Case cases[] = {
      {"JPEG", 64, 48, 3, 1, true},      // 12 MCUs: 11 markers, the cycle passed
      {"JPEG", 64, 48, 3, 5, true},      // an interval that does not divide the MCUs
      {"JPEGG", 40, 24, 1, 2, true},     // 15 MCUs
      {"JPEGG", 40, 24, 1, 15, true},    // all MCUs in one interval: DRI, no marker
      {"JPEG", 100, 37, 3, 3, false},    // padding blocks, a partial last MCU row
      {"JPEGG", 9, 13, 1, 1, false},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.tag) + " " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                             " every " + std::to_string(c.interval);
    const bool gray = c.channels == 1;
    Picture p = Cheque(c.width, c.height, c.channels, 9);
    EncodeOptions o;
    o.tag = c.tag;
    const Encoded plain = Encode(p, o);
    o.restartInterval = c.interval;
    const Encoded e = Encode(p, o);
    ASSERT_EQ(e.status, 0) << name << " " << e.error;
    EXPECT_EQ(e.cs.restartInterval, c.interval) << name;
    const Bytes want = Cjpeg(p, "-quality 75 -restart " + std::to_string(c.interval) + "B", false, gray);
    ASSERT_FALSE(want.empty());
    if (c.exact) {
      EXPECT_TRUE(e.bytes == want) << name;
    }

    const int mcu = gray ? 8 : 16;
    const int mcus = ((c.width + mcu - 1) / mcu) * ((c.height + mcu - 1) / mcu);
    const std::size_t sos = Find(e.bytes, 0xDA);
    ASSERT_NE(sos, std::string::npos);
    int markers = 0;
    for (std::size_t i = sos; i + 1 < e.bytes.size(); ++i)
      if (e.bytes[i] == 0xFF && e.bytes[i + 1] >= 0xD0 && e.bytes[i + 1] <= 0xD7) {
        EXPECT_EQ(e.bytes[i + 1], 0xD0 + markers % 8) << name;
        ++markers;
      }
    EXPECT_EQ(markers, (mcus + c.interval - 1) / c.interval - 1) << name;

    const LibjpegImage img = Libjpeg(e.bytes);
    ASSERT_TRUE(img.ok) << name;
    EXPECT_EQ(img.warnings, 0) << name;
    EXPECT_EQ(img.restartInterval, static_cast<unsigned>(c.interval)) << name;
    EXPECT_TRUE(img.pixels == Libjpeg(plain.bytes).pixels) << name;
    EXPECT_TRUE(img.pixels == Libjpeg(want).pixels) << name;

    // djpeg answers 2 when it met a warning (a marker missing or out of
    // place), 0 on a clean stream.
    const std::string file = codec_test::Scratch("restart.jpg"), out = file + ".pnm";
    codec_test::WriteFile(file, e.bytes);
    EXPECT_EQ(codec_test::Tool("djpeg -dct fast -pnm -outfile '" + out + "' '" + file + "'"), 0) << name;
    const Bytes ours = codec_test::ReadFile(out);
    codec_test::WriteFile(file, plain.bytes);
    ASSERT_EQ(codec_test::Tool("djpeg -dct fast -pnm -outfile '" + out + "' '" + file + "'"), 0);
    EXPECT_FALSE(ours.empty());
    EXPECT_TRUE(ours == codec_test::ReadFile(out)) << name;
  }
}

// Beside the restart-header form the caller's interval must be the form's
// own ((width + 7) / 8), else the start refuses the second interval (49);
// progressive scans carry no markers, so the interval is dropped there.
TEST(JpegWriter, CallersRestartIntervalBesideTheOtherForms) {
  Picture gray = Cheque(100, 40, 1, 6);
  EncodeOptions o;
  o.tag = "JPEGG";
  o.restartHeader = 1;
  const Bytes form = Encode(gray, o).bytes;
  o.restartInterval = 13;
  EXPECT_TRUE(Encode(gray, o).bytes == form);
  o.restartInterval = 10;
  const Encoded refused = Encode(gray, o);
  EXPECT_EQ(refused.status, -1);
  EXPECT_EQ(refused.error, kJpegRestartConflict);

  for (const char* tag : {"PROG", "PROGG"}) {
    Picture p = Cheque(48, 32, std::string(tag) == "PROGG" ? 1 : 3, 6);
    EncodeOptions q;
    q.tag = tag;
    const Bytes plain = Encode(p, q).bytes;
    q.restartInterval = 2;
    const Encoded e = Encode(p, q);
    EXPECT_TRUE(e.bytes == plain) << tag;
    EXPECT_EQ(e.cs.restartInterval, 0) << tag;
    EXPECT_EQ(Find(e.bytes, 0xDD), std::string::npos) << tag;
  }
}

TEST(JpegWriter, JfifDensitiesAndComments) {
  Picture p = Cheque(24, 16, 1, 1);
  const std::string longText(70000, 'x');
  const char* comments[] = {"first", longText.c_str(), nullptr};
  Bytes out(200000);
  CompStruct cs;
  funcClearCompStruct(&cs);
  cs.memBase = out.data();
  cs.windowSize = static_cast<std::int64_t>(out.size());
  cs.writeJfif = 1;
  cs.densityUnit = 1;
  cs.densityX = 300;
  cs.densityY = 200;
  cs.comments = comments;
  ASSERT_EQ(codec_test::Feed(cs, p, "JPEGG", 8, 16), 0);
  out.resize(static_cast<std::size_t>(cs.writePos));

  jpeg_decompress_struct d;
  LibjpegError err;
  d.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnError;
  err.mgr.emit_message = OnMessage;
  if (setjmp(err.jump)) FAIL() << "libjpeg failed";
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, out.data(), static_cast<unsigned long>(out.size()));
  jpeg_save_markers(&d, JPEG_COM, 0xFFFF);
  jpeg_read_header(&d, TRUE);
  EXPECT_EQ(d.density_unit, 1);
  EXPECT_EQ(d.X_density, 300);
  EXPECT_EQ(d.Y_density, 200);
  std::vector<unsigned> lengths;
  for (jpeg_saved_marker_ptr m = d.marker_list; m; m = m->next) lengths.push_back(m->data_length);
  EXPECT_EQ(lengths, (std::vector<unsigned>{5, 65533}));
  jpeg_destroy_decompress(&d);
  EXPECT_EQ(err.warnings, 0);

  // Without densities: unit 0 and 1:1.
  Encoded plain = Encode(p, EncodeOptions{"JPEGG"});
  const std::size_t app0 = Find(plain.bytes, 0xE0);
  ASSERT_EQ(app0, 2u);
  EXPECT_EQ(plain.bytes[app0 + 11], 0);
  EXPECT_EQ(plain.bytes[app0 + 13], 1);
  EXPECT_EQ(plain.bytes[app0 + 15], 1);
}

// --- failures ------------------------------------------------------------------

std::uintptr_t NoStorage(std::uint32_t, std::uint32_t) { return 0; }
void* NoUnit(std::uint32_t, std::uint32_t, std::uintptr_t, std::uint32_t) { return nullptr; }
int ReleaseFails(std::uint32_t c, std::uint32_t u, std::uintptr_t s) {
  funcHeapReleaseBlocks(c, u, s);
  return 0;
}
std::uint32_t gUnitSize = 0, gUnitCount = 0;
std::uintptr_t RecordingAllocate(std::uint32_t count, std::uint32_t unit) {
  gUnitCount = count;
  gUnitSize = unit;
  return funcHeapAllocateBlocks(count, unit);
}

TEST(JpegWriter, BlockStoreFailures) {
  Picture p = Cheque(32, 32, 3, 1);
  struct Case {
    CodecAllocateBlocks allocate;
    CodecGetBlocks get;
    CodecReleaseBlocks release;
    int code;
  } cases[] = {
      {nullptr, funcHeapGetBlocks, funcHeapReleaseBlocks, 54},
      {funcHeapAllocateBlocks, nullptr, funcHeapReleaseBlocks, 54},
      {funcHeapAllocateBlocks, funcHeapGetBlocks, nullptr, 54},
      {NoStorage, funcHeapGetBlocks, funcHeapReleaseBlocks, 54},
      {funcHeapAllocateBlocks, NoUnit, funcHeapReleaseBlocks, 55},
      {funcHeapAllocateBlocks, funcHeapGetBlocks, ReleaseFails, 2},
  };
  for (const Case& c : cases) {
    CompStruct cs;
    funcClearCompStruct(&cs);
    Bytes out(100000);
    cs.memBase = out.data();
    cs.windowSize = static_cast<std::int64_t>(out.size());
    cs.allocateBlocks = c.allocate;
    cs.getBlocks = c.get;
    cs.releaseBlocks = c.release;
    EXPECT_NE(codec_test::Feed(cs, p, "PROG", 24, 16), 0);
    EXPECT_EQ(funcGetCodecError(), c.code);
  }
  // Units are 128 bytes per block: 16-bit coefficients.
  CompStruct cs;
  funcClearCompStruct(&cs);
  Bytes out(100000);
  cs.memBase = out.data();
  cs.windowSize = static_cast<std::int64_t>(out.size());
  cs.allocateBlocks = RecordingAllocate;
  cs.getBlocks = funcHeapGetBlocks;
  cs.releaseBlocks = funcHeapReleaseBlocks;
  ASSERT_EQ(codec_test::Feed(cs, p, "PROG", 24, 16), 0);
  EXPECT_EQ(gUnitCount, 4u);
  EXPECT_EQ(gUnitSize, 6u * 128u);
}

TEST(JpegWriter, StartRefusals) {
  struct Case {
    const char* name;
    int handle, width, height, depth, colorSpace;
    bool palette;
    int code;
  } cases[] = {
      {"handle 0", 0, 16, 16, 24, 0, false, 1},
      {"depth 16", -1, 16, 16, 16, 0, false, 52},
      {"depth 1", -1, 16, 16, 1, 0, true, 52},
      {"indexed without palette", -1, 16, 16, 8, 0, false, 51},
      {"colour space 5", -1, 16, 16, 24, 5, false, 46},
      {"width 0", -1, 0, 16, 24, 0, false, 8},
      {"height 0", -1, 16, 0, 24, 0, false, 8},
  };
  const Bytes palette(768, 7);
  for (const Case& c : cases) {
    Bytes out(10000);
    CompStruct cs;
    funcClearCompStruct(&cs);
    cs.handle = c.handle;
    cs.memBase = out.data();
    cs.windowSize = 10000;
    std::strcpy(cs.formatTag, "JPEG");
    cs.width = static_cast<std::uint16_t>(c.width);
    cs.height = static_cast<std::uint16_t>(c.height);
    cs.bitsPerPixel = static_cast<std::uint16_t>(c.depth);
    cs.colorSpace = static_cast<std::uint8_t>(c.colorSpace);
    if (c.palette) cs.palette = palette.data();
    EXPECT_EQ(funcInitComp(&cs), -1) << c.name;
    EXPECT_EQ(funcGetCodecError(), c.code) << c.name;
    EXPECT_EQ(cs.jpeg, nullptr) << c.name;
  }
}

TEST(JpegWriter, RowsMustStayInsideTheImage) {
  Picture p = Cheque(16, 16, 3, 1);
  Bytes out(100000);
  CompStruct cs;
  funcClearCompStruct(&cs);
  cs.memBase = out.data();
  cs.windowSize = 100000;
  std::strcpy(cs.formatTag, "JPEG");
  cs.width = cs.height = 16;
  cs.bitsPerPixel = 24;
  ASSERT_EQ(funcInitComp(&cs), 0);
  EXPECT_EQ(cs.lineFunc(0, 0, 16, 17, p.pixels.data()), 8);       // past the bottom
  EXPECT_EQ(cs.lineFunc(0, 0, 15, 8, p.pixels.data()), 8);        // not the whole row
  EXPECT_EQ(cs.lineFunc(0, 0, 16, 8, p.pixels.data()), 0);
  // Ending with rows missing is a failure, not a short image.
  EXPECT_EQ(funcEndComp(&cs), -1);
  EXPECT_EQ(funcGetCodecError(), 8);
  EXPECT_EQ(cs.jpeg, nullptr);
  EXPECT_EQ(funcEndComp(&cs), -1);   // ended already
}

}  // namespace
