// ZRNScan on the simulated scanners: the main road with its outputs and
// reports, the options that change what is written, the failures of the
// scan, and the buffers that follow the images.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "api/statistics.h"
#include "api/statistics_record.h"
#include "core/param_store.h"
#include "core/state.h"
#include "platform/devices/zo2viv/zo2viv_synth.h"
#include "platform/memory.h"
#include "recognition/iqa/iqa_status.h"
#include "recognition/ocr/e13b_read.h"
#include "api/zrnscan/zrnscan_blocks.h"
#include "api/zrnscan/zrnscan_buffers.h"
#include "api/zrnscan/zrnscan_call.h"
#include "platform/devices/rk4dll/rk4dll_synth.h"
#include "tests/api/scan/capture_fixture.h"
#include "tests/imaging/imaging_support.h"
#include "tests/api/zrnscan/zrnscan_fixture.h"

namespace zrnscantest {
namespace {

using imaging_test::ReadTiff;
using imaging_test::RunTool;

// The size djpeg reads from a JPEG file, as "w by h".
std::string JpegSize(const std::string& host) {
  int status = 0;
  const std::string info = RunTool("djpeg -pnm '" + host + "' | pnmfile", &status);
  if (status != 0) return "unreadable";
  const std::size_t at = info.find(", ");
  return at == std::string::npos ? info : info.substr(at + 2, info.find("  ", at) - at - 2);
}


// The session block of the statistics file the library wrote at exit.
StatisticsBlock Session(const std::string& host) {
  const std::string bytes = imaging_test::ReadHostFile(host);
  StatisticsBlock b{};
  if (bytes.size() >= kStatRecordSize)
    funcDecodeStatBlock(reinterpret_cast<const unsigned char*>(bytes.data()) + kStatSlotOffset, b);
  return b;
}

std::vector<std::string> Fields(const std::string& record) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t at; (at = record.find('|', from)) != std::string::npos; from = at + 1)
    out.push_back(record.substr(from, at - from));
  return out;
}

// The main road: E13B cheques at 200 dpi, 8-bit gray, the full contrast
// search with the default quality tests. Each document gives its front as
// a Group 4 TIFF, its rear, the gray JPEG copy, the verified code line,
// the quality status and the reports. The cheques are plain: the first
// candidate (450) reads, is not cropped, skewed or bent, and scores 0,
// which ends the search; its status is the 128 of no standard size (the
// table of sizes is empty).
TEST_F(ZRNScanRoad, MainRoadDeliversAndReportsEveryDocument) {
  Start(zo2viv::Model::Rk230);
  // The library decodes the waveform and combines by its own rules, which
  // rebuild the line into a 256-byte output.
  ASSERT_STREQ(QUORGetParamString(159), "YD");
  ASSERT_EQ(QUORGetParam(156), 1);
  ASSERT_EQ(QUORGetParam(146), 0x801AE5);
  std::vector<synth::DocumentSpec> specs;
  std::vector<zo2viv::Document> deck;
  for (std::uint32_t seed : {11u, 12u, 13u}) {
    specs.push_back(Cheque(seed));
    deck.push_back(zo2viv::FromSpec(specs.back()));
  }
  zo2viv::LoadDeck(deck);
  const std::string statistics = funcStatisticsPath();

  for (std::size_t i = 0; i < specs.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string n = std::to_string(i);
    const Scan s = Run(".\\images\\f" + n + ".tif", ".\\images\\r" + n + ".tif", ".\\images\\g" + n + ".jpg");
    ASSERT_EQ(s.result, 0);
    EXPECT_EQ(s.codeLine, Formatted(specs[i].codeLine));
    EXPECT_EQ(s.quality, 128);
    EXPECT_EQ(s.contrast, 450);

    // The gray copy at 200 dpi, of the scanned size; both black-and-white
    // images as Group 4, the edge conversion's two rows less at each end.
    const std::string gray = JpegSize(Host(".\\images\\g" + n + ".jpg"));
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(gray.c_str(), "%d by %d", &w, &h), 2) << gray;
    for (const char* side : {"f", "r"}) {
      const imaging_test::TiffInfo t = ReadTiff(Host(std::string(".\\images\\") + side + n + ".tif"));
      ASSERT_TRUE(t.ok) << side;
      EXPECT_EQ(t.compression, 4);
      EXPECT_EQ(t.bitsPerSample, 1);
      EXPECT_EQ(t.xres, 200);
      EXPECT_EQ(static_cast<int>(t.length), h - 4) << side;
    }

    // The optical line the front search kept reads the printed line.
    char text[256], confidences[256];
    ASSERT_GT(ZRNScanGetOCRMICR(text, confidences), 0);
    EXPECT_EQ(Formatted(text), Formatted(specs[i].codeLine));
    EXPECT_EQ(std::strlen(text), std::strlen(confidences));
  }

  // One document record each in the info file, with its final line.
  std::vector<std::string> records;
  for (const std::string& l : InfoLines())
    if (!l.empty() && l[0] == 'D') records.push_back(l);
  ASSERT_EQ(records.size(), specs.size());
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const std::vector<std::string> f = Fields(records[i]);
    ASSERT_EQ(f.size(), 23u) << records[i];
    EXPECT_EQ(f.back(), Formatted(specs[i].codeLine));
    EXPECT_EQ(f[1], "0") << "no rejects";
  }
  // The monitoring library got each document.
  const std::string journal = Journal();
  std::size_t documents = 0;
  for (std::size_t at = 0; (at = journal.find("BeginDocument", at)) != std::string::npos; ++at) ++documents;
  EXPECT_EQ(documents, specs.size());
  EXPECT_NE(journal.find("WriteData|OEMDocInfo|ImageDpi|200"), std::string::npos) << journal;

  // Both gray images of each document counted once.
  ASSERT_EQ(QUORExit(), 1);
  const StatisticsBlock b = Session(plat::TranslatePath(statistics));
  EXPECT_EQ(b.Gray8Images, 6);
  EXPECT_EQ(b.OtherErrors + b.PaperJamErrors + b.DoubleFeedErrors + b.NoFeedErrors, 0);
}


// The gray copies by the options and "JPEGEndResolution": JPEG, BMP, the
// adaptive area conversion, or nothing.
TEST_F(ZRNScanRoad, GrayCopiesFollowTheOptions) {
  Start(zo2viv::Model::Rk230);
  struct Case {
    int options, endResolution;
    const char* name;
    const char* expect;   // what the file reads as
  } cases[] = {
      {0, 200, ".\\images\\c.jpg", "jpeg"},
      {0x8, 200, ".\\images\\c.bmp", "bmp"},
      {0x20, 200, ".\\images\\c.tif", "tiff"},
      {0, 150, ".\\images\\none.jpg", "none"},
  };
  std::uint32_t seed = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zo2viv::LoadDeck({zo2viv::FromSpec(Cheque(++seed))});
    QUORSetParam(156, c.options);
    QUORSetParam(150, c.endResolution);
    const Scan s = Run("", "", c.name);
    ASSERT_EQ(s.result, 0);
    const std::string host = Host(c.name);
    if (std::string(c.expect) == "none") {
      EXPECT_FALSE(Exists(c.name));
    } else if (std::string(c.expect) == "jpeg") {
      EXPECT_NE(JpegSize(host), "unreadable");
    } else if (std::string(c.expect) == "bmp") {
      int status = 0;
      const std::string info = RunTool("bmptopnm '" + host + "' 2>/dev/null | pnmfile", &status);
      EXPECT_EQ(status, 0);
      EXPECT_NE(info.find("PGM raw"), std::string::npos) << info;
    } else {
      const imaging_test::TiffInfo t = ReadTiff(host);
      EXPECT_TRUE(t.ok);
      EXPECT_EQ(t.bitsPerSample, 1);
    }
  }
}

// The black-and-white files carry the private code-line tag while "TIFF
// Micr Tag" is on (19 directory entries, 18 without): the front from the
// search and from the quality test's cleaned image (option 0x4), the rear,
// and a gray copy made by the area conversion (option 0x20).
TEST_F(ZRNScanRoad, BlackAndWhiteFilesTakeTheMicrTagSetting) {
  Start(zo2viv::Model::Rk230);
  std::uint32_t seed = 40;
  for (int options : {0, 0x4, 0x20})
    for (int tag : {0, 1}) {
      SCOPED_TRACE(std::to_string(options) + " " + std::to_string(tag));
      zo2viv::LoadDeck({zo2viv::FromSpec(Cheque(++seed))});
      QUORSetParam(156, options);
      QUORSetParam(QUOR_PARAM_TIFF_MICR_TAG, tag);
      const bool area = options == 0x20;
      ASSERT_EQ(Run(".\\images\\f.tif", ".\\images\\b.tif", area ? ".\\images\\g.tif" : "").result, 0);
      std::vector<const char*> files = {".\\images\\f.tif", ".\\images\\b.tif"};
      if (area) files.push_back(".\\images\\g.tif");
      for (const char* name : files) {
        const std::string file = imaging_test::ReadHostFile(Host(name));
        ASSERT_GT(file.size(), 512u) << name;
        EXPECT_EQ(static_cast<unsigned char>(file[8]), tag ? 19u : 18u) << name;
        EXPECT_TRUE(ReadTiff(Host(name)).ok) << name;
      }
    }
}

// The gray JPEG copies take "JPEG Quality", as ImageMagick reads it from
// their tables.
TEST_F(ZRNScanRoad, GrayJpegCopiesTakeTheJpegQuality) {
  Start(zo2viv::Model::Rk230);
  std::uint32_t seed = 30;
  for (int quality : {35, 90}) {
    SCOPED_TRACE(quality);
    zo2viv::LoadDeck({zo2viv::FromSpec(Cheque(++seed))});
    QUORSetParam(QUOR_PARAM_JPEG_QUALITY, quality);
    ASSERT_EQ(Run("", "", ".\\images\\q.jpg").result, 0);
    int status = 0;
    const std::string q = RunTool("identify -format %Q '" + Host(".\\images\\q.jpg") + "'", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(std::atoi(q.c_str()), quality);
  }
}

// The gray copies at "JPEGEndResolution" 120 and 100 from a 200-dpi scan:
// three columns and rows of five, and every other one.
TEST_F(ZRNScanRoad, GrayCopiesReducedToTheirResolution) {
  Start(zo2viv::Model::Rk230);
  QUORSetParam(156, 0);
  const zo2viv::Document doc = zo2viv::FromSpec(Cheque(25));
  zo2viv::LoadDeck({doc, doc, doc});
  int w = 0, h = 0;
  for (int dpi : {200, 120, 100}) {
    SCOPED_TRACE(dpi);
    QUORSetParam(150, dpi);
    ASSERT_EQ(Run("", "", ".\\images\\r.jpg").result, 0);
    int cw = 0, ch = 0;
    ASSERT_EQ(std::sscanf(JpegSize(Host(".\\images\\r.jpg")).c_str(), "%d by %d", &cw, &ch), 2);
    if (dpi == 200) {
      w = cw, h = ch;
    } else if (dpi == 120) {
      EXPECT_EQ(cw, (3 * w + 2) / 5);
      EXPECT_EQ(ch, (3 * h + 2) / 5);
    } else {
      EXPECT_EQ(cw, (w + 1) / 2);
      EXPECT_EQ(ch, (h + 1) / 2);
    }
  }
}

// Without option 0x1 exactly one contrast, StartContrast, is tried.
TEST_F(ZRNScanRoad, OneContrastWithoutTheFullSearch) {
  Start(zo2viv::Model::Rk230);
  QUORSetParam(156, 0);
  QUORSetParam(147, 500);
  zo2viv::LoadDeck({zo2viv::FromSpec(Cheque(26))});
  const Scan s = Run(".\\images\\f1.tif");
  ASSERT_EQ(s.result, 0);
  EXPECT_EQ(s.contrast, 500);
  std::vector<std::string> tried;
  for (const std::string& l : LogLines())
    if (l.rfind("ZRNScanFront ContrastEdge", 0) == 0 && l.find("MVer") != std::string::npos) tried.push_back(l);
  EXPECT_EQ(tried, (std::vector<std::string>{"ZRNScanFront ContrastEdge 500, (150) MVer 4"}));
  EXPECT_FALSE(Logged("ZRNScan Best Image iBestContrast 500"));
}

// The quality answers are the quality analysis's: the document status is
// what it finds in the kept front (as libtiff reads the file), graded with
// the scan's settings and lines. The cheque is skewed by 2.5 degrees (the
// grade finds the skew: 256 in the status, with the 128 of the size) and
// speckled below half "MaxSpeckles" (their pixels cost nothing): 384.
TEST_F(ZRNScanRoad, QualityAnswersAreTheGradeOfTheKeptFront) {
  Start(zo2viv::Model::Rk230);
  QUORSetParam(156, 0);
  synth::DocumentSpec spec = Cheque(27);
  spec.front.skewDeg = 2.5;
  spec.front.speckles = 60;
  // On the dark track (which the capture crops to the document) the skew
  // shows in the document's edges.
  spec.front.darkTrack = spec.rear.darkTrack = true;
  zo2viv::LoadDeck({zo2viv::FromSpec(spec)});
  const Scan s = Run(".\\images\\fq.tif");
  ASSERT_EQ(s.result, 0);

  const imaging_test::TiffInfo t = ReadTiff(Host(".\\images\\fq.tif"));
  ASSERT_TRUE(t.ok);
  std::vector<std::uint8_t> kept(sizeof(RawImage));
  *reinterpret_cast<RawImage*>(kept.data()) = RawImage{static_cast<std::int16_t>(t.width),
                                                       static_cast<std::int16_t>(t.length), 1,
                                                       static_cast<std::int16_t>(t.xres)};
  kept.insert(kept.end(), t.rows.begin(), t.rows.end());
  char text[256], confidences[256];
  ZRNScanGetOCRMICR(text, confidences);
  // The scan's settings are the defaults: the mask 0x801AE5, 1200
  // speckles, grade 5, corner 60.
  IQAResults again{};
  const int flags = IQAStatusMem(reinterpret_cast<RawImage*>(kept.data()), 0, 0x801AE5, 1200, 5, 60,
                                 s.codeLine.c_str(), text, confidences, 0, 0, 0, 0, &again);
  ASSERT_GE(flags, 0);
  EXPECT_NE(flags, 0) << "nothing to grade";
  for (int i = 0; i < kIQAResultSlots; ++i) {
    // The scan's own slots: the file's size, the rear's marks and
    // blackness, the reversed flag.
    if (i == kIQASlotCompressedSize || i == kIQASlotEndorsement || i >= kIQASlotReversed) continue;
    EXPECT_EQ(s.status.slot[i], again.slot[i]) << "slot " << i;
  }
  EXPECT_GT(s.status.slot[kIQASlotSpeckles], 0);
  EXPECT_LT(s.status.slot[kIQASlotSpeckles], 600);
  EXPECT_GT(s.status.slot[kIQASlotSkew], 0);
  EXPECT_EQ(s.status.slot[kIQASlotResolution], 200);
  EXPECT_EQ(s.status.slot[kIQASlotCompressedSize],
            static_cast<int>(std::filesystem::file_size(Host(".\\images\\fq.tif"))));
  EXPECT_EQ(s.quality, 128 + 256);
}

// The kept candidate is the one the score prefers. On a noisy front the
// first, lowest contrast is plainly worse (its edges catch the noise and
// the code line does not read) and a later one is kept; on a faded front
// the first is the best, so after the others it is made again and
// written.
TEST_F(ZRNScanRoad, KeptCandidateIsTheOneTheScorePrefers) {
  struct Case {
    const char* name;
    double noise, ink;
    int start;
    bool firstBest;
  } cases[] = {{"noisy", 0.08, 0.12, 200, false}, {"faded", 0.02, 0.5, 450, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(zo2viv::Model::Rk230);
    QUORSetParam(147, c.start);
    synth::DocumentSpec spec = Cheque(151);
    spec.front.noise = c.noise;
    spec.front.ink = c.ink;
    zo2viv::LoadDeck({zo2viv::FromSpec(spec)});
    const Scan s = Run(".\\images\\fk.tif");
    ASSERT_EQ(s.result, 0);
    // Each candidate's score as the search logged it; the first of the
    // lowest wins.
    std::vector<std::pair<int, int>> scored;
    for (const std::string& l : LogLines()) {
      int contrast = 0, score = 0;
      if (std::sscanf(l.c_str(), "ZRNScanFront ContrastEdge %d, iImageQuality %d", &contrast, &score) == 2)
        scored.emplace_back(contrast, score);
    }
    ASSERT_GE(scored.size(), 2u);
    std::pair<int, int> best = scored[0];
    for (const auto& p : scored)
      if (p.second < best.second) best = p;
    EXPECT_EQ(s.contrast, best.first);
    EXPECT_EQ(best.first == c.start, c.firstBest);
    EXPECT_EQ(Logged("ZRNScan Best Image iBestContrast " + std::to_string(best.first)),
              best.first != scored.back().first);
    // What was written is the kept candidate: it reads as the kept
    // optical line.
    char kept[256], keptConfidences[256], text[256], confidences[256];
    ASSERT_GT(ZRNScanGetOCRMICR(kept, keptConfidences), 0);
    ASSERT_EQ(funcOCRE13BFile(".\\images\\fk.tif", 1, 0, text, confidences, 0), kOCRRead);
    EXPECT_STREQ(text, kept);
    EXPECT_STREQ(confidences, keptConfidences);
  }
}

// No black-and-white names: the document is scanned and reported, the
// code line is the magnetic one.
TEST_F(ZRNScanRoad, WithoutImagesTheMagneticLineIsHandedOut) {
  Start(zo2viv::Model::Rk205);
  zo2viv::Document d = zo2viv::FromSpec(Cheque(31));
  d.codeline = ":091000019: 87654@2109<  0123";
  zo2viv::LoadDeck({d, d});
  const Scan s = Run("");
  ASSERT_EQ(s.result, 0);
  EXPECT_EQ(s.codeLine, Formatted(d.codeline));
  EXPECT_EQ(s.quality, 0);
  EXPECT_EQ(s.contrast, 0);
  // No front was graded: the record is empty, the code-line grade (1 to 10
  // for a graded front) among its slots, whatever it held before.
  IQAResults status;
  std::memset(&status, 0x5A, sizeof status);
  char line[256];
  int quality = -1, contrast = -1;
  ASSERT_EQ(ZRNScan(nullptr, nullptr, nullptr, nullptr, line, &quality, &contrast, &status), 0);
  for (int slot = 0; slot < 27; ++slot) EXPECT_EQ(status.slot[slot], 0) << slot;
  bool reported = false;
  for (const std::string& l : InfoLines()) reported |= !l.empty() && l[0] == 'D';
  EXPECT_TRUE(reported);
}

// Option 0x80 copies each gray image whole into the caller's buffer, but
// only into a block of the library's memory (ZRNScanAllocBuffer's, given
// by its address or by an "MD:" name of it) with room for it.
TEST_F(ZRNScanRoad, GrayImagesCopiedIntoBuffersWithRoom) {
  Start(zo2viv::Model::Rk230);
  QUORSetParam(156, 0x80);
  zo2viv::LoadDeck({zo2viv::FromSpec(Cheque(41)), zo2viv::FromSpec(Cheque(42)), zo2viv::FromSpec(Cheque(43))});
  const std::size_t large = QUOR_MEMORY_IMAGE_BYTES_RK200;
  auto* f = static_cast<char*>(ZRNScanAllocBuffer(static_cast<int>(large)));
  auto* rearBlock = static_cast<char*>(ZRNScanAllocBuffer(static_cast<int>(large)));
  ASSERT_NE(f, nullptr);
  ASSERT_NE(rearBlock, nullptr);
  char r[48];
  plat::FormatMemoryName(rearBlock, r, sizeof r);
  char line[256];
  int quality = 0, contrast = 0;
  ASSERT_EQ(ZRNScan(nullptr, nullptr, f, r, line, &quality, &contrast, nullptr), 0);
  const auto* image = reinterpret_cast<const RawImage*>(f);
  EXPECT_EQ(image->bitsPerPixel, 8);
  EXPECT_EQ(image->dpi, 200);
  EXPECT_GT(image->width, 1000);
  EXPECT_EQ(std::memcmp(image, funcZRNScanBuffers().frontGray, funcRawImageSize(image)), 0);
  EXPECT_EQ(reinterpret_cast<const RawImage*>(rearBlock)->height, image->height);

  // A block too small, and a buffer the library does not know: nothing is
  // copied and the call fails.
  win::HGLOBAL small = win::GlobalAlloc(win::GPTR, 100'000);
  auto* smallBuffer = static_cast<char*>(win::GlobalLock(small));
  ASSERT_EQ(ZRNScan(nullptr, nullptr, smallBuffer, nullptr, line, &quality, &contrast, nullptr), -552);
  for (int i = 0; i < 100'000; ++i) ASSERT_EQ(smallBuffer[i], 0);
  std::vector<char> unknown(large, 0);
  EXPECT_EQ(ZRNScan(nullptr, nullptr, unknown.data(), nullptr, line, &quality, &contrast, nullptr), -552);
  EXPECT_EQ(unknown[0], 0);
  win::GlobalFree(small);
  ZRNScanFreeBuffer(f);
  ZRNScanFreeBuffer(rearBlock);
  ZRNScanFreeBuffer(unknown.data());   // not a block of the library's: left alone
  EXPECT_EQ(unknown[0], 0);
}

// Outputs into memory: the front as a Group 4 memory image, the rear by a
// fixed threshold (option 0x2000) into memory too.
TEST_F(ZRNScanRoad, BlackAndWhiteImagesIntoMemory) {
  Start(zo2viv::Model::Rk230);
  QUORSetParam(156, 0x2001);
  const synth::DocumentSpec spec = Cheque(51);
  zo2viv::LoadDeck({zo2viv::FromSpec(spec)});
  const std::size_t room = QUOR_MEMORY_IMAGE_BYTES_RK200;
  win::HGLOBAL fb = win::GlobalAlloc(win::GPTR, room), rb = win::GlobalAlloc(win::GPTR, room);
  char frontName[48], rearName[48];
  plat::FormatMemoryName(win::GlobalLock(fb), frontName, sizeof frontName);
  plat::FormatMemoryName(win::GlobalLock(rb), rearName, sizeof rearName);
  const Scan s = Run(frontName, rearName);
  ASSERT_EQ(s.result, 0);
  EXPECT_EQ(s.codeLine, Formatted(spec.codeLine));
  const imaging_test::TiffInfo front =
      imaging_test::ReadTiffMemory(static_cast<const std::uint8_t*>(win::GlobalLock(fb)), room);
  const imaging_test::TiffInfo rear =
      imaging_test::ReadTiffMemory(static_cast<const std::uint8_t*>(win::GlobalLock(rb)), room);
  ASSERT_TRUE(front.ok);
  ASSERT_TRUE(rear.ok);
  EXPECT_EQ(front.compression, 4);
  EXPECT_EQ(rear.compression, 4);
  // The fixed threshold keeps every row; the edge conversion drops four.
  EXPECT_EQ(rear.length, front.length + 4);
  win::GlobalFree(fb);
  win::GlobalFree(rb);
}

// At 300 dpi the images may be reduced after the code-line step: to 240
// dpi (0x200) or 200 dpi (0x1000); the gray copy comes at 200 dpi either
// way unless the image is already there.
TEST_F(ZRNScanRoad, ThreeHundredDpiReductions) {
  Start(zo2viv::Model::Rk230, 4);
  struct Case { int options; float bwDpi; } cases[] = {{0x1, 300}, {0x201, 240}, {0x1001, 200}};
  std::uint32_t seed = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // A long cheque: its black-and-white candidates take more than 350 KB.
    synth::DocumentSpec spec = Cheque(++seed);
    spec.widthIn = 8.5;
    spec.heightIn = 3.7;
    zo2viv::LoadDeck({zo2viv::FromSpec(spec)});
    QUORSetParam(156, c.options);
    const Scan s = Run(".\\images\\f300.tif", ".\\images\\r300.tif", ".\\images\\g300.jpg");
    ASSERT_EQ(s.result, 0);
    EXPECT_EQ(s.codeLine, Formatted(spec.codeLine));
    const imaging_test::TiffInfo t = ReadTiff(Host(".\\images\\f300.tif"));
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.xres, c.bwDpi);
    EXPECT_NE(JpegSize(Host(".\\images\\g300.jpg")), "unreadable");
  }
  EXPECT_GT(funcZRNScanBuffers().bwWorkSize, 350'000u);
}

// A 24-bit 300-dpi cheque needs more than the gray buffers' first size:
// they grow, and the front is searched through its file.
TEST_F(ZRNScanRoad, ColourAt300DpiGrowsTheBuffers) {
  Start(zo2viv::Model::Rk205, 4);
  QUORSetParam(119, 1);
  QUORSetParam(126, 1);
  synth::DocumentSpec spec = Cheque(71);
  spec.widthIn = 8.5;
  spec.heightIn = 3.7;
  zo2viv::LoadDeck({zo2viv::FromSpec(spec)});
  const Scan s = Run(".\\images\\fc.tif", ".\\images\\rc.tif", ".\\images\\gc.jpg");
  ASSERT_EQ(s.result, 0);
  EXPECT_EQ(s.codeLine, Formatted(spec.codeLine));
  EXPECT_GT(funcZRNScanBuffers().frontGraySize, kZRNScanGrayBytes);
  EXPECT_TRUE(ReadTiff(Host(".\\images\\fc.tif")).ok);
  int status = 0;
  const std::string info = RunTool("djpeg -pnm '" + Host(".\\images\\gc.jpg") + "' | pnmfile", &status);
  EXPECT_NE(info.find("PPM raw"), std::string::npos) << info;
}

// A jam: nothing is written, the call fails with the jam, the failure is
// reported and counted once; the next document goes through.
TEST_F(ZRNScanRoad, JamWritesNothingAndCountsOnce) {
  Start(zo2viv::Model::Rk230);
  synth::DocumentSpec jammed = Cheque(81);
  jammed.faults = {"jam-after-codeline"};
  zo2viv::LoadDeck({zo2viv::FromSpec(jammed)});
  const std::string statistics = funcStatisticsPath();
  const Scan s = Run(".\\images\\fj.tif", ".\\images\\rj.tif", ".\\images\\gj.jpg");
  EXPECT_EQ(s.result, -220);
  EXPECT_EQ(s.quality, -1);
  EXPECT_EQ(s.codeLine, "");
  for (const char* n : {".\\images\\fj.tif", ".\\images\\rj.tif", ".\\images\\gj.jpg"}) EXPECT_FALSE(Exists(n));
  std::vector<std::string> records;
  for (const std::string& l : InfoLines())
    if (!l.empty() && (l[0] == 'D' || l[0] == 'E')) records.push_back(l);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], "E220|");

  QUORClearDocument();
  QUOREjectDocument();
  const synth::DocumentSpec next = Cheque(82);
  zo2viv::LoadDeck({zo2viv::FromSpec(next)});
  const Scan t = Run(".\\images\\fj.tif");
  ASSERT_EQ(t.result, 0);
  EXPECT_EQ(t.codeLine, Formatted(next.codeLine));
  ASSERT_EQ(QUORExit(), 1);
  const StatisticsBlock b = Session(plat::TranslatePath(statistics));
  EXPECT_EQ(b.PaperJamErrors, 1);
  EXPECT_EQ(b.Gray8Images, 2);
}

// A double feed that parameter 7 lets through: the document is processed
// in full, its outputs set with 256 in the quality status, and the call
// answers -217 after reporting it as a double feed. The second sheet
// shows on the front, so the image test confirms what the device reports;
// it stands out behind the top-left corner, bent as far as the grade goes
// ("MaxBentCorner" lowered to 40): the one candidate scores 0, its status
// is 128 for the size and 256 for the corner, and 256 for the double feed.
TEST_F(ZRNScanRoad, DoubleFeedLetThroughIsProcessedThenReported) {
  Start(zo2viv::Model::Rk230);
  QUORSetParam(7, 2);
  QUORSetParam(156, 0);   // one candidate: its grade is the document status
  QUORSetParam(153, 40);
  synth::DocumentSpec spec = Cheque(91);
  spec.front.darkTrack = spec.rear.darkTrack = true;
  spec.secondSheet = synth::OverlappingSheet(spec, 2.5, spec.widthIn, spec.heightIn + 0.3, 0.5);
  zo2viv::LoadDeck({zo2viv::FromSpec(spec)});
  const Scan s = Run(".\\images\\fd.tif", ".\\images\\rd.tif", ".\\images\\gd.jpg");
  ASSERT_EQ(s.result, -217);
  EXPECT_EQ(s.codeLine, Formatted(spec.codeLine));
  EXPECT_EQ(s.quality, 128 + 256 + 256);
  EXPECT_GE(s.status.slot[kIQASlotCornerTopLeft], 40);
  for (const char* n : {".\\images\\fd.tif", ".\\images\\rd.tif", ".\\images\\gd.jpg"}) EXPECT_TRUE(Exists(n)) << n;
  std::vector<std::string> records;
  for (const std::string& l : InfoLines())
    if (!l.empty() && (l[0] == 'D' || l[0] == 'E')) records.push_back(l);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].substr(0, 5), "E217.");
}

// A document fed upside down: its poor magnetic line sends it to the
// reversed test, its front read turned round reads, both images are
// turned, and after the search the optical line is handed out. The
// magnetic line is mostly rejects, so every candidate's combination gives
// up on it (not verified) and its graded line keeps them: grade 1, 256 on
// each of the three candidates, the first kept with the 128 of the size,
// and 256 for the reversed document. A good magnetic line is never tested:
// still upside down, no candidate reads (8192; graded here without the
// code-line test), and the magnetic line is handed out.
TEST_F(ZRNScanRoad, ReversedDocumentIsTurnedAndReadOptically) {
  Start(zo2viv::Model::Rk205);
  QUORSetParam(156, 0x401);
  synth::DocumentSpec spec = Cheque(101);
  spec.front.rotate180 = spec.rear.rotate180 = true;
  zo2viv::Document d = zo2viv::FromSpec(spec);
  d.codeline = "@@ @@5@@ @@@@ @@";
  zo2viv::LoadDeck({d});
  const Scan s = Run(".\\images\\fr.tif");
  ASSERT_EQ(s.result, 0);
  EXPECT_EQ(s.status.slot[kIQASlotReversed], 1);
  EXPECT_EQ(Formatted(s.codeLine), Formatted(spec.codeLine));
  EXPECT_EQ(s.quality, 256 + 128 + 256);
  EXPECT_EQ(s.contrast, 450);
  // The kept front is upright: it reads the right way round.
  char text[256], conf[256];
  ASSERT_GT(ZRNScanGetOCRMICR(text, conf), 0);
  EXPECT_EQ(Formatted(text), Formatted(spec.codeLine));

  zo2viv::Document good = zo2viv::FromSpec(spec);
  zo2viv::LoadDeck({good});
  QUORSetParam(146, 0x801AE5 & ~0x200);
  const Scan t = Run(".\\images\\fr.tif");
  ASSERT_EQ(t.result, 0);
  EXPECT_EQ(t.status.slot[kIQASlotReversed], 0);
  // Still upside down, its front does not read.
  EXPECT_EQ(t.quality, 8192 + 128);
  EXPECT_EQ(t.codeLine, Formatted(spec.codeLine));
}

// The expected-document table is looked up again with the line handed
// out after the search: a reversed document's optical line finds the row
// its magnetic line could not, and the front is made again by the row.
TEST_F(ZRNScanRoad, SecondLookUpFindsTheRowOfTheOpticalLine) {
  Start(zo2viv::Model::Rk205);
  QUORSetParam(156, 0x401);
  synth::DocumentSpec spec = Cheque(102, ":091000019: 8765432109<  0123");
  spec.front.rotate180 = spec.rear.rotate180 = true;
  zo2viv::Document d = zo2viv::FromSpec(spec);
  d.codeline = "@@ @@5@@ @@@@ @@";
  zo2viv::LoadDeck({d});
  ASSERT_EQ(ZRNScanExpectSet(1, 1, ":091000019:", "8765432109", 3, 0, 10, 0), 0);
  const Scan s = Run(".\\images\\fr.tif");
  ZRNScanExpectSet(0, 0, nullptr, nullptr, 0, 0, 0, 0);
  ASSERT_EQ(s.result, 0);
  EXPECT_EQ(s.contrast, 128);
  EXPECT_EQ(s.status.slot[kIQASlotReversed], 1);
  EXPECT_EQ(Formatted(s.codeLine), Formatted(spec.codeLine));
  EXPECT_TRUE(Logged("Setting Final Image Quality"));
  EXPECT_TRUE(Logged("Setting Final ImageQuality"));
  EXPECT_TRUE(ReadTiff(Host(".\\images\\fr.tif")).ok);
}

// Expected documents: a row matching the code line makes the front by
// its method, once, and hands out the row's contrast; the edge method's
// min fills the top byte of the edge options (here 200, above any signed
// byte).
TEST_F(ZRNScanRoad, ExpectedDocumentsUseTheirRowsMethod) {
  Start(zo2viv::Model::Rk230);
  const synth::DocumentSpec spec = Cheque(111, ":091000019: 8765432109<  0123");
  // (Method 2 with a min of 51 to 99 searches its level: its own test
  // works the level out from the scanned gray image.)
  struct Case { int method, min, contrast, expected; } cases[] = {
      {1, 200, 500, 500}, {2, 50, 7, 7}, {3, 0, 10, 128}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method * 1000 + c.min);
    ASSERT_EQ(ZRNScanExpectSet(1, 1, ":091000019:", "", c.method, c.min, c.contrast, 0), 0);
    zo2viv::LoadDeck({zo2viv::FromSpec(spec)});
    log_.clear();
    const Scan s = Run(".\\images\\fx.tif");
    ASSERT_EQ(s.result, 0);
    EXPECT_EQ(s.codeLine, Formatted(spec.codeLine));
    EXPECT_EQ(s.contrast, c.expected);
    const imaging_test::TiffInfo t = ReadTiff(Host(".\\images\\fx.tif"));
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.compression, 4);
    // One candidate, made by the row: no contrast search.
    int searched = 0;
    for (const std::string& l : LogLines()) searched += l.rfind("ZRNScanFront ContrastEdge", 0) == 0 && l.find("MVer") != std::string::npos;
    EXPECT_EQ(searched, 0);
    EXPECT_TRUE(Logged("Setting Final ImageQuality"));
  }
  ZRNScanExpectSet(0, 0, nullptr, nullptr, 0, 0, 0, 0);
}

// The ZE30's second pass: the code line read again at gain 200, the gain
// back at 100 and the scan mode at 1 afterwards; the second pass is not
// counted as another document.
TEST_F(ZRNScanRoad, ZE30SecondPassReadsAtDoubleGain) {
  Start(zo2viv::Model::Ze30);
  QUORSetParam(156, 0x801);
  QUORSetParam(191, 0);
  const synth::DocumentSpec spec = Cheque(121);
  zo2viv::LoadDeck({zo2viv::FromSpec(spec), zo2viv::FromSpec(spec)});
  const std::string statistics = funcStatisticsPath();
  zo2viv::ClearCallLog();
  const Scan s = Run(".\\images\\fz.tif");
  ASSERT_EQ(s.result, 0);
  EXPECT_EQ(s.codeLine, Formatted(spec.codeLine));
  EXPECT_EQ(zo2viv::FedDocuments().size(), 2u);
  EXPECT_EQ(QUORGetParam(191), 1);
  EXPECT_EQ(QUORGetParam(193), 100);
  EXPECT_EQ(QUORGetParam(194), 0);
  std::vector<int> gains;
  for (const zo2viv::CallRecord& r : zo2viv::CallLog())
    if (r.call == zo2viv::Call::SetMICRGain) gains.push_back(std::atoi(r.args.c_str()));
  EXPECT_EQ(gains, (std::vector<int>{200, 100}));
  ASSERT_EQ(QUORExit(), 1);
  EXPECT_EQ(Session(plat::TranslatePath(statistics)).Gray8Images, 2);
}


// CMC7 cheques: at 300 dpi the code line is read optically from the gray
// front and merged into the magnetic one, filling its rejects; at 200 dpi
// the magnetic line is handed out as it is.
TEST_F(ZRNScanRoad, CMC7LineMergedWithTheOpticalReadAt300Dpi) {
  synth::DocumentSpec spec = Cheque(141);
  spec.font = synth::Font::CMC7;
  spec.codeLine = synth::Corpus(141, 205, synth::Font::CMC7, 1).docs[0].codeLine;
  std::string magnetic = spec.codeLine;
  for (std::size_t i = 0, n = 0; i < magnetic.size() && n < 2; ++i)
    if (magnetic[i] >= '0' && magnetic[i] <= '9' && i % 5 == 3) magnetic[i] = '@', ++n;
  for (int resolution : {4, 1}) {
    SCOPED_TRACE(resolution);
    Start(zo2viv::Model::Rk205, resolution);
    QUORSetParam(2, 0);
    zo2viv::Document d = zo2viv::FromSpec(spec);
    d.codeline = magnetic;
    zo2viv::LoadDeck({d});
    const Scan s = Run(".\\images\\fm.tif");
    ASSERT_EQ(s.result, 0);
    EXPECT_EQ(s.codeLine, Formatted(resolution == 4 ? spec.codeLine : magnetic));
    if (resolution == 4) {
      EXPECT_EQ(s.quality & 512, 0) << "a confident optical read";
    }
    EXPECT_TRUE(ReadTiff(Host(".\\images\\fm.tif")).ok);
  }
}

// The RK400 family: the device writes each side into the gray buffers,
// told the room they have (the device's largest image).
class ZRNScanRK400 : public ::testing::Test {
 protected:
  void SetUp() override {
    capturetest::SetUpScsiScanner(sandbox_, rk4dll::Model::Rk400Mrv, 400, "[ACQ. SETUP]\r\nImage: Rotate=0\r\n");
    ASSERT_EQ(QUORInit(), 1);
    QUORSetParam(6, 1);
  }
  void TearDown() override {
    capturetest::TearDownScsiScanner();
    ZRNScanReleaseMemory();
  }
  plat::testing::Sandbox sandbox_;
};

// A block for an output needs the family's room, QUOR_MEMORY_IMAGE_BYTES_
// RK400 here: a byte short is refused before the feed.
TEST_F(ZRNScanRK400, ABlockNeedsTheFamilysRoom) {
  const synth::DocumentSpec spec = Cheque(132);
  rk4dll::LoadDeck({rk4dll::FromSpec(spec)});
  char* small = static_cast<char*>(ZRNScanAllocBuffer(QUOR_MEMORY_IMAGE_BYTES_RK400 - 1));
  char* room = static_cast<char*>(ZRNScanAllocBuffer(QUOR_MEMORY_IMAGE_BYTES_RK400));
  char smallName[48], roomName[48];
  plat::FormatMemoryName(small, smallName, sizeof smallName);
  plat::FormatMemoryName(room, roomName, sizeof roomName);
  char line[256];
  int quality = 0, contrast = 0;
  EXPECT_EQ(ZRNScan(smallName, nullptr, nullptr, nullptr, line, &quality, &contrast, nullptr), -552);
  EXPECT_EQ(rk4dll::FeederCount(), 1u);
  ASSERT_EQ(ZRNScan(roomName, nullptr, nullptr, nullptr, line, &quality, &contrast, nullptr), 0);
  EXPECT_EQ(std::string(line), Formatted(spec.codeLine));
  const imaging_test::TiffInfo t = imaging_test::ReadTiffMemory(reinterpret_cast<const std::uint8_t*>(room),
                                                                QUOR_MEMORY_IMAGE_BYTES_RK400);
  EXPECT_TRUE(t.ok);
  EXPECT_EQ(t.compression, 4);
  ZRNScanFreeBuffer(small);
  ZRNScanFreeBuffer(room);
}

TEST_F(ZRNScanRK400, ScansIntoTheGrayBuffers) {
  const synth::DocumentSpec spec = Cheque(131);
  rk4dll::LoadDeck({rk4dll::FromSpec(spec)});
  rk4dll::ClearCallLog();
  char front[] = ".\\images\\f4.tif", rear[] = ".\\images\\r4.tif", gray[] = ".\\images\\g4.jpg";
  char line[256];
  int quality = 0, contrast = 0;
  ASSERT_EQ(ZRNScan(front, rear, gray, nullptr, line, &quality, &contrast, nullptr), 0);
  EXPECT_EQ(std::string(line), Formatted(spec.codeLine));
  for (const char* n : {front, rear}) {
    const imaging_test::TiffInfo t = ReadTiff(sandbox_.hostPath(n));
    ASSERT_TRUE(t.ok) << n;
    EXPECT_EQ(t.compression, 4);
  }
  EXPECT_NE(JpegSize(sandbox_.hostPath(gray)), "unreadable");
  ASSERT_EQ(rk4dll::CountCalls(rk4dll::Call::ScanDocToMem), 1);
  for (const rk4dll::CallRecord& r : rk4dll::CallLog())
    if (r.call == rk4dll::Call::ScanDocToMem) {
      EXPECT_NE(r.args.find("front, rear, 4320000,"), std::string::npos) << r.args;
    }
}

}  // namespace
}  // namespace zrnscantest
