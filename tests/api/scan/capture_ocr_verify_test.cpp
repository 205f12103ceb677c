// The optical verification of the magnetic code line on the main road:
// initialisation from rivuzada.ini, then the scan calls through each back
// end and its simulated scanner, with synthetic cheques whose magnetic
// line (as the scanner decodes it) has rejects or substitutions the
// optical read of the front image can repair, and lines it must not touch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/include/quorapi.h"
#include "api/library_reset.h"
#include "core/param_ids.h"
#include "core/state.h"
#include "devices/rk200/rk200_connect.h"
#include "devices/rk400/rk4dll.h"
#include "micr/verify.h"
#include "platform/clock.h"
#include "platform/devices/rk4dll/rk4dll_synth.h"
#include "platform/devices/zo2viv/zo2viv_synth.h"
#include "platform/paths.h"
#include "platform/testing/sandbox.h"
#include "tests/api/scan/capture_fixture.h"

namespace {

using capturetest::Formatted;

std::string Replace(std::string line, std::initializer_list<std::pair<std::size_t, char>> changes) {
  for (const auto& [at, ch] : changes) line[at] = ch;
  return line;
}

// A cheque of the demonstration's kind with a known line.
synth::DocumentSpec Cheque(const std::string& line, std::uint32_t seed) {
  synth::DocumentSpec doc = synth::DefaultDeck(seed, 1).docs[0];
  doc.codeLine = line;
  return doc;
}

constexpr const char* kLine = ":091000019: 8765432109<  0123";

// What the scanner's own reader delivers, what the caller must get, and
// the verification flags the combination must have set and left clear.
struct Road {
  const char* name;
  std::string magnetic, expected;
  int flagsSet, flagsClear;
};

std::vector<Road> Roads() {
  const std::string t = kLine;
  const int anyRemark = kVerifyNotVerified | kVerifyTransitTaken | kVerifyRejectFilled | kVerifyPairCorrected |
                        kVerifyEvent;
  return {
      {"RejectsFilled", Replace(t, {{3, '@'}, {15, '@'}}), Formatted(t), kVerifyRejectFilled,
       kVerifyNotVerified | kVerifyEvent},
      {"ConfusionPairCorrected", Replace(t, {{15, '2'}}), Formatted(t), kVerifyPairCorrected,
       kVerifyNotVerified | kVerifyEvent},
      // Not a pair the rules correct: the optical read disputes the
      // magnetic character, which becomes a reject.
      {"SubstitutionBecomesAReject", Replace(t, {{17, '8'}}), Formatted(Replace(t, {{17, '@'}})),
       kVerifyEvent | kVerifyNotVerified, 0},
      {"CleanLineUntouched", t, Formatted(t), 0, anyRemark},
      {"TooManyRejectsUntouched", Replace(t, {{2, '@'}, {3, '@'}, {4, '@'}, {5, '@'}, {6, '@'}}),
       Formatted(Replace(t, {{2, '@'}, {3, '@'}, {4, '@'}, {5, '@'}, {6, '@'}})), kVerifyNotVerified, 0},
  };
}

::testing::AssertionResult FlagsAsExpected(const Road& r) {
  const int flags = funcMICRVerifyFlags();
  if ((flags & r.flagsSet) == r.flagsSet && (flags & r.flagsClear) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << r.name << ": flags 0x" << std::hex << flags;
}

// --- RK200 family -----------------------------------------------------

class OpticalCheckRK200 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (g_bInitialised) QUORExit();
    funcRK200Disconnect();
    funcResetLibraryState();
    zo2viv::DeviceSetup setup;
    setup.model = model_;
    zo2viv::Reset(setup);
    sandbox_.writeFile(".\\rk4cfg.tmp", "");
    sandbox_.writeFile("C:\\WINDOWS\\rivuzada.ini", "[SCANNER]\r\nType=200\r\n");
    win::CreateDirectoryA(".\\images", nullptr);
    ASSERT_EQ(QUORInit(), 1);
    QUORSetParam(kParamResolution, 1);  // 200 dpi
  }
  void TearDown() override {
    if (g_bInitialised) QUORExit();
    funcRK200Disconnect();
    zo2viv::Reset({});
    funcResetLibraryState();
  }
  void Load(const std::string& magnetic, std::uint32_t seed) {
    zo2viv::Document d = zo2viv::FromSpec(Cheque(kLine, seed));
    d.codeline = magnetic;
    zo2viv::LoadDeck({d});
  }
  // The front of the loaded document as a gray BMP (kind 0: the packed
  // bitmap's own rows), a black-and-white memory image (1: its thresholded
  // copy) or a gray one (2); the line the call hands out.
  std::string ScanFront(int kind) {
    char line[128] = "";
    if (kind == 0) {
      char frontSize[16], rearSize[16], length[16];
      EXPECT_EQ(RIVUZadaGray(5, ".\\images\\f.bmp", frontSize, nullptr, rearSize, line, length, 3), 0);
    } else {
      std::vector<std::uint8_t> front(std::size_t{8} << 20);
      int frontSize = 0, length = 0;
      auto* image = reinterpret_cast<RawImage*>(front.data());
      if (kind == 1) EXPECT_EQ(RIVUZadaMemory(5, image, &frontSize, nullptr, nullptr, line, &length), 0);
      else EXPECT_EQ(RIVUZadaMemoryGray(5, image, &frontSize, nullptr, nullptr, line, &length, 3), 0);
    }
    return line;
  }

  // Model 205 decodes the magnetic line itself (the device's line is
  // the magnetic read); model 230 hands over the raw waveform, which the
  // library decodes.
  zo2viv::Model model_ = zo2viv::Model::Rk205;
  plat::testing::Sandbox sandbox_;
};

class OpticalCheckOwnDecoder : public OpticalCheckRK200 {
 protected:
  void SetUp() override {
    model_ = zo2viv::Model::Rk230;
    OpticalCheckRK200::SetUp();
  }
};

TEST_F(OpticalCheckRK200, TiffFilesCarryTheRepairedLine) {
  std::uint32_t seed = 300;
  for (const Road& r : Roads()) {
    Load(r.magnetic, ++seed);
    char frontSize[16], rearSize[16], line[128], length[16];
    ASSERT_EQ(RIVUZada(7, ".\\images\\f.tif", frontSize, ".\\images\\b.tif", rearSize, line, length), 0) << r.name;
    EXPECT_EQ(line, r.expected) << r.name;
    EXPECT_EQ(length, std::to_string(r.expected.size())) << r.name;
    EXPECT_TRUE(FlagsAsExpected(r));
    plat::AdvanceClock(300);
  }
}

TEST_F(OpticalCheckRK200, GrayFilesAndMemoryImagesAreChecked) {
  const Road road = Roads()[0];
  // A gray BMP (the packed bitmap's own rows), a black-and-white memory
  // image (its thresholded copy) and a gray one.
  for (int kind = 0; kind < 3; ++kind) {
    Load(road.magnetic, 400 + static_cast<std::uint32_t>(kind));
    EXPECT_EQ(ScanFront(kind), road.expected) << "kind " << kind;
    plat::AdvanceClock(300);
  }
}

// The check of a gray image follows the stored "MICR Gray Threshold" the
// back end hands down: at 0 no level lies below it, the strip is white,
// the optical read fails and the line stays as delivered.
TEST_F(OpticalCheckRK200, GrayChecksFollowTheStoredGrayThreshold) {
  const Road road = Roads()[0];
  ASSERT_EQ(QUORSetParam(kParamMicrGrayThreshold, 0), 0);
  for (int kind : {0, 2}) {
    Load(road.magnetic, 450 + static_cast<std::uint32_t>(kind));
    EXPECT_EQ(ScanFront(kind), Formatted(road.magnetic)) << "kind " << kind;
    plat::AdvanceClock(300);
  }
}

TEST_F(OpticalCheckRK200, NoCheckWhenSwitchedOffOrNotE13B) {
  const Road road = Roads()[0];
  const std::string asDelivered = Formatted(road.magnetic);
  for (int setting = 0; setting < 2; ++setting) {
    if (setting == 0) QUORSetParam(kParamOcrMicrVerify, 0);
    else QUORSetParam(kParamOcrMicrVerify, 3), QUORSetParam(kParamMicrFont, 0);
    Load(road.magnetic, 500 + static_cast<std::uint32_t>(setting));
    int readsBefore = 0, failures = 0;
    funcGetMICRVerifyCounters(&readsBefore, &failures, nullptr, nullptr, nullptr, nullptr, nullptr);
    char frontSize[16], rearSize[16], line[128], length[16];
    ASSERT_EQ(RIVUZada(5, ".\\images\\f.tif", frontSize, nullptr, rearSize, line, length), 0);
    EXPECT_EQ(line, asDelivered) << "setting " << setting;
    int reads = 0;
    funcGetMICRVerifyCounters(&reads, &failures, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(reads, readsBefore) << "no optical read";
    plat::AdvanceClock(300);
  }
}

// The library decodes the raw waveform itself: two characters printed
// with weak magnetic ink are rejected by the magnetic read, and the
// optical read fills them.
TEST_F(OpticalCheckOwnDecoder, WeakMagneticInkRepaired) {
  synth::DocumentSpec doc = Cheque(kLine, 600);
  doc.wave.charStrength.assign(doc.codeLine.size(), 1.0);
  // Weak enough for the magnetic read to reject them, not so weak that it
  // loses them.
  doc.wave.charStrength[4] = doc.wave.charStrength[14] = 0.4;
  zo2viv::LoadDeck({zo2viv::FromSpec(doc)});
  char frontSize[16], rearSize[16], line[128], length[16];
  ASSERT_EQ(RIVUZada(5, ".\\images\\f.tif", frontSize, nullptr, rearSize, line, length), 0);
  EXPECT_EQ(line, Formatted(kLine));
  int reads = 0, failures = 0, corrected = 0, pairs = 0, fills = 0, notVerified = 0, flags = 0;
  funcGetMICRVerifyCounters(&reads, &failures, &corrected, &pairs, &fills, &notVerified, &flags);
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(failures, 0);
  EXPECT_GE(fills, 1) << "the magnetic read had rejects to fill";
}

// --- RK400 family -----------------------------------------------------

class OpticalCheckRK400 : public ::testing::Test {
 protected:
  void SetUp() override {
    // Upright images: the optical read takes the code line along the bottom.
    capturetest::SetUpScsiScanner(sandbox_, rk4dll::Model::Rk400Mrv, 400, "[ACQ. SETUP]\r\nImage: Rotate=0\r\n");
    ASSERT_EQ(QUORInit(), 1);
    QUORSetParam(kParamResolution, 1);
  }
  void TearDown() override { capturetest::TearDownScsiScanner(); }
  void Load(const std::string& magnetic, std::uint32_t seed) {
    rk4dll::Document d = rk4dll::FromSpec(Cheque(kLine, seed));
    d.codeline = magnetic;
    rk4dll::LoadDeck({d});
  }
  plat::testing::Sandbox sandbox_;
};

// RIVUZadaGray with format 0 has the device write the files itself, as
// gray images, which the optical check (Group 4 TIFF pages) cannot read:
// one optical read, failed, and the line as the device read it.
TEST_F(OpticalCheckRK400, DeviceWrittenGrayFilesLeaveTheLine) {
  const Road road = Roads()[0];
  Load(road.magnetic, 800);
  rk4dll::ClearCallLog();
  char frontSize[16], rearSize[16], line[128], length[16];
  ASSERT_EQ(RIVUZadaGray(5, ".\\images\\f.tif", frontSize, nullptr, rearSize, line, length, 0), 0);
  EXPECT_EQ(rk4dll::CountCalls(rk4dll::Call::ScanDoc), 1);
  EXPECT_EQ(line, Formatted(road.magnetic));
  int reads = 0, failures = 0;
  funcGetMICRVerifyCounters(&reads, &failures, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(failures, 1);
}

TEST_F(OpticalCheckRK400, FilesAndMemoryImagesCarryTheRepairedLine) {
  std::uint32_t seed = 700;
  for (const Road& r : Roads()) {
    for (int memory = 0; memory < 2; ++memory) {
      Load(r.magnetic, ++seed);
      char line[128] = "";
      if (memory == 0) {
        char frontSize[16], rearSize[16], length[16];
        ASSERT_EQ(RIVUZada(7, ".\\images\\f.tif", frontSize, ".\\images\\b.tif", rearSize, line, length), 0)
            << r.name;
      } else {
        std::vector<std::uint8_t> front(std::size_t{8} << 20), rear(std::size_t{8} << 20);
        int frontSize = 0, rearSize = 0, length = 0;
        ASSERT_EQ(RIVUZadaMemory(7, reinterpret_cast<RawImage*>(front.data()), &frontSize,
                                 reinterpret_cast<RawImage*>(rear.data()), &rearSize, line, &length),
                  0)
            << r.name;
      }
      EXPECT_EQ(line, r.expected) << r.name << (memory ? ", memory" : ", files");
      EXPECT_TRUE(FlagsAsExpected(r)) << (memory ? "memory" : "files");
    }
  }
}

}  // namespace
