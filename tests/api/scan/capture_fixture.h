// The scan entry points through the RK200 back end and the simulated
// scanner, on the virtual clock: a connected RK200-family scanner of a
// chosen model with 200-dpi images and a known threshold.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "api/include/quorapi.h"
#include "devices/rk200/rk200_capture.h"
#include "platform/devices/rk4dll/rk4dll_sim.h"
#include "platform/testing/sandbox.h"
#include "tests/devices/rk200/rk200_fixture.h"
#include "tests/imaging/imaging_support.h"

namespace capturetest {

// Front and rear bitmap of a document: 8-bit gray, pixel (x, y) from the
// top is a value derived from the seed, so every document differs.
inline std::vector<std::uint8_t> GrayPage(int width, int height, std::uint32_t seed) {
  return imaging_test::MakeDib(width, height, 8, [seed](int x, int y) {
    std::uint32_t v = (static_cast<std::uint32_t>(x) * 2654435761u) ^ (static_cast<std::uint32_t>(y) * 40503u) ^ seed;
    v ^= v >> 13;
    return (v * 2246822519u >> 24) & 0xFF;
  });
}

// A printed code line as the library hands it out with "MICR: Format" 0:
// 'E' in front, no blanks.
std::string Formatted(const std::string& line);

// The 1-bit rows (1 = black, (width + 7) / 8 bytes, top first) of an
// 8-bit packed bitmap by threshold: black when the value is at most it.
std::vector<std::uint8_t> Threshold(const std::vector<std::uint8_t>& dib, int threshold);

// The count of the private code-line tag in a little-endian TIFF's first
// directory, or -1 when the tag is missing.
long MicrTagCount(const std::string& bytes);

// An RK400-family scanner of the model on SCSI adapter 0, target 2, with
// nothing on USB; the RK400 device library and ASPI manager stand-ins this
// program links, where the library looks for them; rivuzada.ini naming the
// scanner type, then moreIni; the library at its state at load.
void SetUpScsiScanner(const plat::testing::Sandbox& sandbox, rk4dll::Model model, int type,
                      const std::string& moreIni = "");
// Exits the library when initialised and puts the stand-ins back.
void TearDownScsiScanner();

// An RK200-family scanner on USB as the setup has it, rivuzada.ini naming
// the scanner type (200, or 30 for the ZE30), then moreIni; the library at
// its state at load, the device configuration file and ".\images" there.
void SetUpUsbScanner(const plat::testing::Sandbox& sandbox, const zo2viv::DeviceSetup& setup, int type,
                     const std::string& moreIni = "");

// A test that starts the library itself, on a scanner of either family:
// afterwards the library is exited and the stand-ins are put back.
class StartedScannerTest : public ::testing::Test {
 protected:
  void TearDown() override;
  plat::testing::Sandbox sandbox_;
};

class CaptureTest : public rk200test::BackEndTest {
 protected:
  void SetUp() override { Start(230); }

  // A fresh device of the model, connected; the library initialised.
  void Start(int model, zo2viv::DeviceSetup setup = {});

  // A document with its two pages and the device's code line.
  static zo2viv::Document Doc(const std::string& codeline, std::uint32_t seed, int width = 400, int height = 200) {
    zo2viv::Document d;
    d.codeline = codeline;
    d.front = GrayPage(width, height, seed);
    d.rear = GrayPage(width, height, seed + 1000);
    return d;
  }

  std::string Host(const char* winPath) const { return sandbox_.hostPath(winPath); }

  static constexpr int kThreshold = (16 - 7) * 16;   // "Front B/W threshold" 8 as the caller sets it
};

}  // namespace capturetest
