/*
 * Drives ZRNScan against a simulated scanner and collects what the call returned, wrote and
 * logged. Start comes first, since it rebuilds the device, the ini file and the library state; the
 * test then loads its deck and calls Run, and the readers look at the files, journal and log
 * afterwards. The library's state is global, so Start and TearDown both clear it.
 */
#include "tests/api/zrnscan/zrnscan_fixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "api/library_reset.h"
#include "api/report.h"
#include "core/param_ids.h"
#include "core/state.h"
#include "devices/rk200/rk200_connect.h"
#include "platform/files.h"
#include "platform/modules.h"
#include "platform/paths.h"
#include "api/zrnscan/zrnscan_buffers.h"
#include "tests/support/api_log_lines.h"

namespace zrnscantest {

namespace {

std::string StandInPath() { return plat::HostToWinPath(plat::ModuleDir() + "/KivelScannerDLL.dll"); }

template <typename Fn>
Fn StandIn(const char* name) {
  // Each Fn type gets its own static handle, loaded at first use. The cast checks nothing, so Fn
  // must match the export's real signature.
  static win::HMODULE m = win::LoadLibraryA(StandInPath().c_str());
  return reinterpret_cast<Fn>(win::GetProcAddress(m, name));
}

}  // namespace

// "12 34" becomes "E1234", and an empty line becomes "E".
std::string Formatted(const std::string& line) {
  std::string out = "E";
  for (char c : line)
    if (c != ' ') out += c;
  return out;
}

synth::DocumentSpec Cheque(std::uint32_t seed, const std::string& line) {
  synth::DocumentSpec doc = synth::DefaultDeck(seed, 1).docs[0];
  if (!line.empty()) doc.codeLine = line;
  return doc;
}

void ZRNScanRoad::SetUp() {}

void ZRNScanRoad::TearDown() {
  if (g_bInitialised) QUORExit();
  funcRK200Disconnect();
  zo2viv::Reset({});
  ZRNScanReleaseMemory();
  funcResetLibraryState();
}

// May be called repeatedly in one test, as the table tests do per row, because it first closes the
// previous run.
void ZRNScanRoad::Start(zo2viv::Model model, int resolution, const std::string& ini) {
  if (g_bInitialised) QUORExit();
  funcRK200Disconnect();
  funcResetLibraryState();
  ZRNScanReleaseMemory();
  zo2viv::DeviceSetup setup;
  setup.model = model;
  zo2viv::Reset(setup);
  sandbox_.writeFile(".\\rk4cfg.tmp", "");
  sandbox_.writeFile("C:\\WINDOWS\\rivuzada.ini",
                     "[SCANNER]\r\nType=200\r\n[ACQ. SETUP]\r\nStatistics=1\r\nRemote Monitor Log=3\r\n"
                     "[ZRNSCAN]\r\nKivel Enable=1\r\nKivel Path=" +
                         StandInPath() + "\r\n" + ini);
  win::CreateDirectoryA(".\\images", nullptr);
  char info[300];
  funcInfoFilePath(info, sizeof info);
  std::filesystem::remove(plat::TranslatePath(info));
  // A failed ASSERT leaves only Start; the calling test carries on.
  ASSERT_EQ(QUORInit(), 1);
  QUORSetParam(kParamResolution, resolution);
  // Cleared last, so the traces of initialisation don't count as the scan's.
  ClearJournal();
  log_.clear();
}

Scan ZRNScanRoad::Run(const std::string& frontBW, const std::string& rearBW, const std::string& frontGray,
                      const std::string& rearGray) {
  // Local copies give the call writable buffers that live until it returns.
  std::string names[4] = {frontBW, rearBW, frontGray, rearGray};
  char* p[4];
  for (int i = 0; i < 4; ++i) p[i] = names[i].empty() ? nullptr : names[i].data();
  Scan s;
  char line[256];
  // An output the call never writes stays recognisable: 256 'x' characters, or -999 for the
  // figures.
  std::memset(line, 'x', sizeof line);
  s.quality = s.contrast = -999;
  s.result = ZRNScan(p[0], p[1], p[2], p[3], line, &s.quality, &s.contrast, &s.status);
  s.codeLine.assign(line, ::strnlen(line, sizeof line));
  return s;
}

bool ZRNScanRoad::Exists(const std::string& winPath) const { return std::filesystem::exists(Host(winPath)); }

std::vector<std::string> ZRNScanRoad::InfoLines() const {
  char info[300];
  funcInfoFilePath(info, sizeof info);
  std::ifstream in(plat::TranslatePath(info), std::ios::binary);
  std::vector<std::string> out;
  std::string l;
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

std::string ZRNScanRoad::Journal() const { return StandIn<const char* (*)()>("KivelStandInJournal")(); }
void ZRNScanRoad::ClearJournal() const { StandIn<void (*)()>("KivelStandInClear")(); }

std::vector<std::string> ZRNScanRoad::LogLines() const { return testsupport::ApiLogTexts(log_); }

// Matches a whole log text, not a part of one.
bool ZRNScanRoad::Logged(const std::string& text) const {
  for (const std::string& l : LogLines())
    if (l == text) return true;
  return false;
}

}  // namespace zrnscantest
