/*
 * Brings the library and its simulated scanners to a known state before a scan test, and works out
 * values that results can be compared with. The two SetUp functions reset the library and the
 * simulators and write the ini file, but leave QUORInit to the test. Start instead selects the
 * back end and initialises the RK200 side itself, then fixes the settings the scans rely on.
 * Library state is global, so teardown has to shut the library down before it resets the
 * simulators.
 */
#include "tests/api/scan/capture_fixture.h"

#include <cstring>
#include <filesystem>

#include "api/include/quorapi.h"
#include "api/library_reset.h"
#include "core/param_ids.h"
#include "core/state.h"
#include "devices/rk200/rk200_backend.h"
#include "devices/rk200/rk200_connect.h"
#include "devices/rk200/rk200_status.h"
#include "devices/rk400/rk4dll.h"
#include "platform/devices/wnaspi32/wnaspi32_sim.h"
#include "platform/devices/zo2viv/zo2viv_sim.h"
#include "platform/modules.h"
#include "platform/paths.h"

namespace capturetest {

std::string Formatted(const std::string& line) {
  std::string out = "E";
  for (char c : line)
    if (c != ' ') out += c;
  return out;
}

// Expects an 8-bit DIB with a 40-byte header, 256 palette entries and bottom-up rows. The result
// is top-down, one bit per pixel, with a set bit for values at or below the threshold. A width of
// 199 is read at a stride of 200 and written as 25 bytes a row.
std::vector<std::uint8_t> Threshold(const std::vector<std::uint8_t>& dib, int threshold) {
  std::int32_t width, height;
  std::memcpy(&width, dib.data() + 4, 4);
  std::memcpy(&height, dib.data() + 8, 4);
  const std::size_t stride = (static_cast<std::size_t>(width) + 3) / 4 * 4;
  const std::uint8_t* rows = dib.data() + 40 + 1024;
  const std::size_t rb = (static_cast<std::size_t>(width) + 7) / 8;
  std::vector<std::uint8_t> out(rb * height, 0);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* r = rows + static_cast<std::size_t>(height - 1 - y) * stride;
    // The leftmost pixel is the high bit: x = 10 sets 0x20 in byte 1.
    for (int x = 0; x < width; ++x)
      if (r[x] <= threshold) out[rb * y + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  }
  return out;
}

// Looks only in the first directory of a little-endian TIFF and returns the count field of tag
// 34604, not its value. Another byte order, a directory beyond the end or a missing tag gives -1.
long MicrTagCount(const std::string& bytes) {
  auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8);
  };
  auto u32 = [&](std::size_t at) { return u16(at) | static_cast<std::uint32_t>(u16(at + 2)) << 16; };
  if (bytes.size() < 8 || bytes.compare(0, 2, "II") != 0) return -1;
  const std::size_t ifd = u32(4);
  if (ifd + 2 > bytes.size()) return -1;
  const unsigned n = u16(ifd);
  for (unsigned i = 0; i < n && ifd + 2 + 12 * (i + 1) <= bytes.size(); ++i) {
    const std::size_t e = ifd + 2 + 12 * i;
    if (u16(e) == 34604) return static_cast<long>(u32(e + 4));
  }
  return -1;
}

void SetUpScsiScanner(const plat::testing::Sandbox& sandbox, rk4dll::Model model, int type,
                      const std::string& moreIni) {
  funcResetLibraryState();
  rk4dll::Reset();
  wnaspi32::Reset();
  zo2viv::DeviceSetup none;
  none.present = false;   // nothing on USB
  zo2viv::Reset(none);
  rk4dll::Attach(0, 2, model);
  static const std::string builtDir = plat::ModuleDir();
  // create_symlink throws if the link already exists, so a sandbox can be set up this way only
  // once.
  for (const char* name : {"RK4DLL.DLL", "WNASPI32.DLL"})
    std::filesystem::create_symlink(builtDir + "/" + name, sandbox.hostPath(std::string("C:\\WINDOWS\\") + name));
  sandbox.writeFile(".\\rk4cfg.tmp", "");
  // Lines in moreIni without a section header of their own fall under [SCSI]; in SetUpUsbScanner
  // they fall under [SCANNER].
  sandbox.writeFile("C:\\WINDOWS\\rivuzada.ini", "[SCANNER]\r\nType=" + std::to_string(type) +
                                                     "\r\n[SCSI]\r\nAdapter ID=0\r\nTarget ID=2\r\n" + moreIni);
  win::CreateDirectoryA(".\\images", nullptr);
}

void SetUpUsbScanner(const plat::testing::Sandbox& sandbox, const zo2viv::DeviceSetup& setup, int type,
                     const std::string& moreIni) {
  funcResetLibraryState();
  zo2viv::Reset(setup);
  sandbox.writeFile(".\\rk4cfg.tmp", "");
  sandbox.writeFile("C:\\WINDOWS\\rivuzada.ini", "[SCANNER]\r\nType=" + std::to_string(type) + "\r\n" + moreIni);
  win::CreateDirectoryA(".\\images", nullptr);
}

void StartedScannerTest::TearDown() {
  if (g_bInitialised) QUORExit();
  funcRK200Disconnect();
  TearDownScsiScanner();
}

void TearDownScsiScanner() {
  if (g_bInitialised) QUORExit();
  funcUnLoadRK4DLL(3);
  rk4dll::Reset();
  zo2viv::Reset({});
  funcResetLibraryState();
}

void CaptureTest::Start(int model, zo2viv::DeviceSetup setup) {
  using zo2viv::Model;
  switch (model) {
    case 200: setup.model = Model::Rk200Mrv; break;
    case 205: setup.model = Model::Rk205; break;
    case 215: setup.model = Model::Rk215; break;
    case 220: setup.model = Model::Rk220Mrv; break;
    case 240: setup.model = Model::Rk240; break;
    case 440: setup.model = Model::Rk440; break;
    case 30: setup.model = Model::Ze30; break;
    // Any unlisted number is simulated as an RK230, though g_iScannerModel below keeps the number
    // passed in.
    default: setup.model = Model::Rk230; break;
  }
  Fresh(setup);
  g_iScannerModel = model;
  g_iScannerType = model == 30 ? 30 : 200;
  funcSelectBackEnd(funcRK200BackEndFor(g_iScannerType));
  // The device's own decoder delivers the code line.
  funcSetParamString(kParamMicrMethod, "MRV");
  // A failed ASSERT here leaves only Start; the calling test carries on.
  ASSERT_EQ(funcRK200Init("rivuzada.ini", nullptr), 0);
  // QUORInit is bypassed, so the flag is set by hand; TearDownScsiScanner calls QUORExit only when
  // it is set.
  g_bInitialised = true;
  // The device's power-on flag is taken (with its reload) before the
  // first scan.
  ASSERT_EQ(funcGetStatus(funcRK200Session().dwDeviceID), 0);
  QUORSetParam(kParamResolution, 1);       // 200 dpi
  QUORSetParam(kParamFrontThreshold, 8);
  QUORSetParam(kParamRearThreshold, 8);
  QUORSetParam(kParamTiffMicrTag, 1);      // the private code-line tag
  win::CreateDirectoryA(".\\images", nullptr);
  // Drops the calls made during start-up, so that counts such as JamTest's cover only what
  // follows.
  zo2viv::ClearCallLog();
}

}  // namespace capturetest
