// A device setting changed after a scan, as a program written from the
// header makes it: QUORInit, one cheque, QUORSetParam, then the next
// cheques. On every model of the RK200 family, with "Enable Scan" 0 and
// 1, and on the RK400 family: the change answers as documented and reads
// back, the next cheque comes with it (or, when the armed scanner took that
// cheque by itself before the change, with -235 and the settings it was
// taken with, and the one after it with the change), and every image's
// resolution tag (TIFF XResolution, JPEG density, RawImage.dpi) states the
// resolution its pixels have: the cheque's width in millimetres at that
// resolution.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "api/include/quorapi.h"
#include "platform/clock.h"
#include "platform/devices/rk4dll/rk4dll_sim.h"
#include "platform/devices/zo2viv/zo2viv.h"
#include "platform/devices/zo2viv/zo2viv_sim.h"
#include "platform/testing/sandbox.h"
#include "tests/api/scan/capture_fixture.h"
#include "tests/imaging/imaging_support.h"

namespace capturetest {
namespace {

constexpr int kDeck = 3;
// Cheque n: a width of its own, so that an image tells which cheque it is.
int WidthMm(int n) { return 150 + 4 * n; }
constexpr int kHeightMm = 70;
int Pixels(int mm, int dpi) { return static_cast<int>(std::lround(mm * dpi / 25.4)); }
std::string CodeLine(int n) { return ":021000089: 77" + std::to_string(n) + ";"; }
std::string Formatted(int n) { return "E:021000089:77" + std::to_string(n) + ";"; }

// How the cheque after the change is scanned, and what its front tells.
enum class Call { kTiff, kJpeg, kMemory, kMemoryGray };

struct Change {
  const char* name;
  int id, value;
  int readBack;     // QUORGetParam afterwards (-1: the value itself)
  Call call;
  int dpi, bits;    // the front's resolution and depth once the change holds
};

const Change kChanges[] = {
    {"Resolution300", QUOR_PARAM_RESOLUTION, QUOR_RESOLUTION_300_DPI, -1, Call::kTiff, 300, 1},
    {"Resolution100", QUOR_PARAM_RESOLUTION, QUOR_RESOLUTION_100_DPI, -1, Call::kJpeg, 100, 8},
    {"Resolution300Memory", QUOR_PARAM_RESOLUTION, QUOR_RESOLUTION_300_DPI, -1, Call::kMemory, 300, 1},
    {"FrontColour", QUOR_PARAM_FRONT_COLOUR, 1, -1, Call::kMemoryGray, 200, 24},
    {"Gray16", QUOR_PARAM_GRAY_256, 0, -1, Call::kMemoryGray, 200, 4},
    {"DisableScanning", QUOR_PARAM_DISABLE_SCANNING, 1, 0, Call::kTiff, 200, 1},
};

// What one scan handed out of its front.
struct Front {
  int result = 0;
  std::string line;
  int width = 0, height = 0, dpi = 0, bits = 0;
};

// JFIF density and SOF size of a JPEG file.
void ReadJpeg(const std::string& bytes, Front& f) {
  const auto u16 = [&](std::size_t at) {
    return static_cast<int>(static_cast<std::uint8_t>(bytes[at]) << 8 | static_cast<std::uint8_t>(bytes[at + 1]));
  };
  for (std::size_t at = 2; at + 4 < bytes.size();) {
    if (static_cast<std::uint8_t>(bytes[at]) != 0xFF) break;
    const int marker = static_cast<std::uint8_t>(bytes[at + 1]);
    const std::size_t length = static_cast<std::size_t>(u16(at + 2));
    if (marker == 0xE0 && bytes.compare(at + 4, 5, std::string("JFIF\0", 5)) == 0 && bytes[at + 11] == 1)
      f.dpi = u16(at + 12);
    if (marker == 0xC0 || marker == 0xC2) {
      f.height = u16(at + 5);
      f.width = u16(at + 7);
      f.bits = bytes[at + 9] == 3 ? 24 : 8;
      return;
    }
    at += 2 + length;
  }
}

Front Scan(const plat::testing::Sandbox& sandbox, Call call, int n) {
  Front f;
  const std::string front = ".\\images\\f" + std::to_string(n) + (call == Call::kJpeg ? ".jpg" : ".tif");
  const std::string rear = ".\\images\\b" + std::to_string(n);
  char frontSize[16] = "", rearSize[16] = "", line[128] = "", length[16] = "";
  switch (call) {
    case Call::kTiff: {
      f.result = RIVUZada(QUOR_JOB_ALL, front.c_str(), frontSize, rear.c_str(), rearSize, line, length);
      const imaging_test::TiffInfo t = imaging_test::ReadTiff(sandbox.hostPath(front));
      f.width = static_cast<int>(t.width);
      f.height = static_cast<int>(t.length);
      f.dpi = t.resUnit == RESUNIT_INCH ? static_cast<int>(std::lround(t.xres)) : 0;
      f.bits = t.bitsPerSample;
      break;
    }
    case Call::kJpeg:
      f.result = RIVUZadaGray(QUOR_JOB_ALL, front.c_str(), frontSize, rear.c_str(), rearSize, line, length,
                              QUOR_FORMAT_JPEG);
      ReadJpeg(sandbox.readFile(front), f);
      break;
    case Call::kMemory:
    case Call::kMemoryGray: {
      std::vector<std::uint8_t> a(QUOR_MEMORY_IMAGE_BYTES_RK200_COLOUR), b(QUOR_MEMORY_IMAGE_BYTES_RK200_COLOUR);
      auto* fi = reinterpret_cast<RawImage*>(a.data());
      auto* ri = reinterpret_cast<RawImage*>(b.data());
      int fs = 0, rs = 0, len = 0;
      f.result = call == Call::kMemory ? RIVUZadaMemory(QUOR_JOB_ALL, fi, &fs, ri, &rs, line, &len)
                                       : RIVUZadaMemoryGray(QUOR_JOB_ALL, fi, &fs, ri, &rs, line, &len, QUOR_FORMAT_JPEG);
      f.width = fi->width;
      f.height = fi->height;
      f.dpi = fi->dpi;
      f.bits = fi->bitsPerPixel;
      break;
    }
  }
  f.line = line;
  return f;
}

// When the change is made, and how the scanner is left between calls.
struct Timing {
  const char* name;
  int enableScan;
  win::DWORD before;   // ms from the first call's end to the change
};
// Right after a call (the cheque still on its way to its pocket), and a
// moment later, when an armed scanner has taken the next cheque by itself.
const Timing kTimings[] = {{"Off", 0, 0}, {"Off_Later", 0, 2000}, {"On", 1, 0}, {"On_Later", 1, 2000}};

struct Case {
  int family;   // 200 (with the model), 400
  int model;
  Timing timing;
  Change change;
};

std::string Name(const Case& c);
void PrintTo(const Case& c, std::ostream* os) { *os << Name(c); }

std::string Name(const Case& c) {
  return (c.family == 400 ? std::string("RK400") : "RK" + std::to_string(c.model)) + "_" + c.timing.name + "_" +
         c.change.name;
}

std::vector<Case> Cases() {
  std::vector<Case> out;
  for (int model : {200, 205, 215, 220, 230, 240, 440, 30})
    for (const Timing& t : kTimings)
      for (const Change& ch : kChanges) out.push_back({200, model, t, ch});
  // The RK400 family: resolution, gray levels and scanning off; no colour.
  for (const Change& ch : kChanges)
    if (ch.id != QUOR_PARAM_FRONT_COLOUR) out.push_back({400, 400, kTimings[0], ch});
  return out;
}

zo2viv::Model SimModel(int model) {
  using zo2viv::Model;
  switch (model) {
    case 200: return Model::Rk200Mrv;
    case 205: return Model::Rk205;
    case 215: return Model::Rk215;
    case 220: return Model::Rk220Mrv;
    case 240: return Model::Rk240;
    case 440: return Model::Rk440;
    case 30: return Model::Ze30;
    default: return Model::Rk230;
  }
}

// The deck of either stand-in: cheque n with its code line and width.
template <typename Document>
std::vector<Document> Deck(int count) {
  std::vector<Document> deck;
  for (int n = 0; n < count; ++n) {
    Document d;
    d.codeline = CodeLine(n);
    d.widthMm = WidthMm(n);
    d.heightMm = kHeightMm;
    deck.push_back(d);
  }
  return deck;
}

class SettingAfterAScan : public StartedScannerTest, public ::testing::WithParamInterface<Case> {};

INSTANTIATE_TEST_SUITE_P(Table, SettingAfterAScan, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return Name(info.param); });

TEST_P(SettingAfterAScan, NextChequeHasItAndEveryImageSaysItsResolution) {
  const Case& c = GetParam();
  const std::string ini = "[ACQ. SETUP]\r\nEnable Scan=" + std::to_string(c.timing.enableScan) +
                          "\r\nImage: Crop=0\r\nAcq: Front + Rear=1\r\n";
  const bool rk400 = c.family == 400;
  if (rk400) {
    SetUpScsiScanner(sandbox_, rk4dll::Model::Rk400Pvn, 400, ini);
    rk4dll::LoadDeck(Deck<rk4dll::Document>(kDeck));
  } else {
    zo2viv::DeviceSetup setup;
    setup.model = SimModel(c.model);
    SetUpUsbScanner(sandbox_, setup, c.model == 30 ? 30 : 200, ini);
    // The device reads the code line (the plain pages carry no E13B signal).
    QUORSetParamString(QUOR_PARAM_MICR_METHOD, "MRV");
    zo2viv::LoadDeck(Deck<zo2viv::Document>(kDeck));
  }
  ASSERT_EQ(QUORInit(), QUOR_STATUS_DONE);
  auto fed = [&] { return rk400 ? rk4dll::FedDocuments().size() : zo2viv::FedDocuments().size(); };

  // Before the change: 200 dpi, 1 bit (8 in gray, 24 never).
  const Front first = Scan(sandbox_, c.change.call, 0);
  ASSERT_EQ(first.result, 0);
  EXPECT_EQ(first.dpi, 200);
  EXPECT_NEAR(rk400 ? first.height : first.width, Pixels(WidthMm(0), 200), 1) << "the RK400 family turns its images";
  plat::AdvanceClock(c.timing.before);
  // An armed RK200-family scanner has taken cheque 1 by itself by now.
  const bool takenBefore = !rk400 && c.timing.enableScan == 1 && c.timing.before > 0;
  EXPECT_EQ(fed(), takenBefore ? 2u : 1u);

  // The RK200 family answers the reload's 1 (its keyed ZE30 and the RK400
  // family the store's 0); scanning off answers 1.
  const int answer = c.change.id == QUOR_PARAM_DISABLE_SCANNING ? 1 : (rk400 || c.model == 30) ? 0 : 1;
  int value = c.change.value;
  // The models that have 256 gray levels only keep them.
  if (c.change.id == QUOR_PARAM_GRAY_256 && !rk400 && c.model != 200 && c.model != 205 && c.model != 215) value = 1;
  EXPECT_EQ(QUORSetParam(c.change.id, c.change.value), answer);
  EXPECT_EQ(QUORGetParam(c.change.id), c.change.readBack >= 0 ? c.change.readBack : value);
  // Nothing is taken with the settings before the change once it is made.
  plat::AdvanceClock(3000);
  EXPECT_EQ(fed(), takenBefore ? 2u : 1u);

  const int bits = c.change.id == QUOR_PARAM_GRAY_256 && value == 1 ? 8 : c.change.bits;
  for (int n = 1; n < kDeck; ++n) {
    SCOPED_TRACE("cheque " + std::to_string(n));
    const Front f = Scan(sandbox_, c.change.call, n);
    // A cheque taken before the change comes as it was scanned, with -235.
    const bool previous = takenBefore && n == 1 && c.change.id != QUOR_PARAM_DISABLE_SCANNING &&
                          !(c.change.id == QUOR_PARAM_GRAY_256 && value == 1);
    EXPECT_EQ(f.result, previous ? QUOR_STATUS_PREVIOUS_JOB : 0);
    EXPECT_EQ(f.line, Formatted(n));
    const int dpi = previous ? 200 : c.change.dpi;
    EXPECT_EQ(f.dpi, dpi);
    // The device's own rounding may differ by a pixel.
    EXPECT_NEAR(rk400 ? f.height : f.width, Pixels(WidthMm(n), dpi), 1);
    EXPECT_NEAR(rk400 ? f.width : f.height, Pixels(kHeightMm, dpi), 1);
    const int firstBits = c.change.call == Call::kMemoryGray || c.change.call == Call::kJpeg ? 8 : 1;
    EXPECT_EQ(f.bits, previous ? firstBits : bits);
  }
  EXPECT_EQ(fed(), static_cast<std::size_t>(kDeck));
  if (!rk400) {
    EXPECT_TRUE(zo2viv::Violations().empty());
  }
}

}  // namespace
}  // namespace capturetest

namespace capturetest {
namespace {

// A second program (or anything else) gives the scanner a configuration
// behind the library's back, with the rear image off: the cheque fed for a
// job that asks for the rear comes as far as it came, front and code line,
// with -235, never as an empty feeder; the library loads its own
// configuration again, and the next cheque comes whole.
TEST(ForeignConfiguration, AFedChequeIsHandedOutWith235AndTheNextIsWhole) {
  for (int enableScan : {0, 1}) {
    SCOPED_TRACE("Enable Scan " + std::to_string(enableScan));
    plat::testing::Sandbox sandbox;
    SetUpUsbScanner(sandbox, {}, 200, "[ACQ. SETUP]\r\nEnable Scan=" + std::to_string(enableScan) + "\r\n");
    QUORSetParamString(QUOR_PARAM_MICR_METHOD, "MRV");
    zo2viv::LoadDeck(Deck<zo2viv::Document>(5));
    ASSERT_EQ(QUORInit(), QUOR_STATUS_DONE);
    auto scan = [&](int n, int result, bool rear) {
      SCOPED_TRACE("cheque " + std::to_string(n));
      const std::string f = ".\\images\\f" + std::to_string(n) + ".tif", b = ".\\images\\b" + std::to_string(n) + ".tif";
      char frontSize[16] = "", rearSize[16] = "", line[128] = "", length[16] = "";
      EXPECT_EQ(RIVUZada(QUOR_JOB_ALL, f.c_str(), frontSize, b.c_str(), rearSize, line, length), result);
      EXPECT_EQ(std::string(line), Formatted(n));
      EXPECT_TRUE(imaging_test::ReadTiff(sandbox.hostPath(f)).ok);
      EXPECT_NE(std::string(frontSize), "0");
      EXPECT_EQ(sandbox.exists(b), rear);
      EXPECT_EQ(std::string(rearSize) != "0", rear);
      plat::AdvanceClock(1000);
    };
    scan(0, 0, true);

    std::string other = sandbox.readFile(".\\rk4cfg.tmp");
    const std::string on = "REAR_IMG Enable=1";
    ASSERT_NE(other.find(on), std::string::npos);
    other.replace(other.find(on), on.size(), "REAR_IMG Enable=0");
    sandbox.writeFile("C:\\other\\rk4cfg.tmp", other);
    ASSERT_NE(RK2InitDeviceFromFile(funcRK200Session().dwDeviceID, "C:\\other\\rk4cfg.tmp", "RK200 CONFIG") & 0xFF,
              0);
    ASSERT_FALSE(zo2viv::ActiveConfig().rearEnable);

    // An armed scanner took cheque 1 with the library's configuration
    // before the other one reached it.
    int n = 1;
    if (enableScan == 1) scan(n++, 0, true);
    scan(n++, QUOR_STATUS_PREVIOUS_JOB, false);
    scan(n, 0, true);
    EXPECT_TRUE(zo2viv::ActiveConfig().rearEnable) << "the library's own configuration is loaded again";
    EXPECT_TRUE(zo2viv::Violations().empty());
    QUORExit();
    TearDownScsiScanner();
  }
}

}  // namespace
}  // namespace capturetest
