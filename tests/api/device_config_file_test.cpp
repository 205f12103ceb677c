// The device configuration file rk4cfg.tmp as QUORInit writes it and as the
// parameter calls change it afterwards, line for line, on each road the
// start can take: the RK200 family, the RK400 family, the ZE30 configured
// as such, and the RK200 family found after no scanner answered on SCSI.
// The files are pinned in tests/api/device_config/ (the firmware folder,
// which lies in the sandbox, written as <SYSTEM>).
#include <string>
#include <vector>

#include "tests/api/init_fixture.h"
#include "tests/support/pinned_text.h"

namespace inittest {
namespace {

struct Road {
  const char* name;     // also the pinned file's: rk4cfg_<name>.txt
  int type;             // [SCANNER] Type
  bool rk400Unit;       // an RK400 on the SCSI bus
  bool rk400Library;    // the RK400 device library installed at all
  zo2viv::Model model;  // the RK200-family device
};

const Road kRoads[] = {
    {"rk200", 200, false, false, zo2viv::Model::Rk230},
    {"rk400", 400, true, true, zo2viv::Model::Rk230},
    {"ze30", 30, false, false, zo2viv::Model::Ze30},
    {"fallback", 400, false, true, zo2viv::Model::Rk230},
};

class DeviceConfigFileTest : public InitTest, public ::testing::WithParamInterface<Road> {};

INSTANTIATE_TEST_SUITE_P(Roads, DeviceConfigFileTest, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

// The file's lines, LF for CR LF, the sandbox's system folder as <SYSTEM>.
std::string Normalised(std::string text, const std::string& systemDir) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  for (std::size_t at = 0; (at = out.find(systemDir, at)) != std::string::npos;)
    out.replace(at, systemDir.size(), "<SYSTEM>");
  return out;
}

TEST_P(DeviceConfigFileTest, WrittenAsPinned) {
  const Road& road = GetParam();
  zo2viv::DeviceSetup device;
  device.model = road.model;
  zo2viv::Reset(device);
  WriteIni(road.type, 0, 2, "[ZRNSCAN]\r\nStartContrast=500\r\n[ACQ. SETUP]\r\nMICR Gain (x0.01)=110\r\n");
  if (road.rk400Library) {
    rk4test::Control& control = InstallRK400();
    if (road.rk400Unit) control.AddUnit(0, 2, "PVN SpA ", "Scanner RK400");
  }
  ASSERT_EQ(QUORInit(), 1);
  // A setting of each kind: a row the RK200 configuration carries, a MICR
  // setting the device takes at once, a text, and settings of the
  // best-image scan.
  EXPECT_GE(QUORSetParam(QUOR_PARAM_JPEG_QUALITY, 60), 0);
  EXPECT_GE(QUORSetParam(86, 57), 0);
  EXPECT_GE(QUORSetParam(193, 120), 0);
  EXPECT_GE(QUORSetParamString(QUOR_PARAM_SORTER_STRING_1, "S1"), 0);
  EXPECT_GE(QUORSetParam(147, 600), 0);
  EXPECT_GE(QUORSetParam(156, 3), 0);

  char system[256];
  const win::UINT n = win::GetSystemDirectoryA(system, sizeof system);
  ASSERT_GT(n, 0u);
  std::string systemDir(system, n);
  for (char& c : systemDir)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const std::string got = Normalised(sandbox_.readFile(".\\rk4cfg.tmp"), systemDir);
  EXPECT_TRUE(testsupport::MatchesPinned(
      got, std::string(QUOR_SOURCE_DIR) + "/tests/api/device_config/rk4cfg_" + road.name + ".txt"));
}

}  // namespace
}  // namespace inittest
