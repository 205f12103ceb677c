// The best-image scan end to end: the library initialised from
// rivuzada.ini against the simulated RK200-family scanner, in a sandbox on
// the virtual clock, with synthetic cheques in the feeder, the document
// reports on (info file, statistics, the monitoring library's stand-in).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "api/include/quorapi.h"
#include "platform/devices/zo2viv/zo2viv_sim.h"
#include "platform/synth/synth.h"
#include "platform/testing/sandbox.h"
#include "recognition/iqa/iqa_results.h"

namespace zrnscantest {

// What one ZRNScan call handed out.
struct Scan {
  int result = 0;
  std::string codeLine;
  int quality = 0, contrast = 0;
  IQAResults status{};
};

// The line as the library hands it out with "MICR: Format" 0: 'E' in
// front, no blanks.
std::string Formatted(const std::string& line);

// A cheque of the demonstration's kind with its printed line.
synth::DocumentSpec Cheque(std::uint32_t seed, const std::string& line = "");

class ZRNScanRoad : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A fresh device of the model, the library initialised from an ini file
  // with the reports on and `ini` added; parameter 6 at the resolution
  // code (1: 200 dpi, 4: 300 dpi).
  void Start(zo2viv::Model model, int resolution = 1, const std::string& ini = "");

  // One call; empty names are passed as NULL.
  Scan Run(const std::string& frontBW, const std::string& rearBW = "", const std::string& frontGray = "",
           const std::string& rearGray = "");

  std::string Host(const std::string& winPath) const { return sandbox_.hostPath(winPath); }
  bool Exists(const std::string& winPath) const;
  // The info file's lines.
  std::vector<std::string> InfoLines() const;
  // The monitoring stand-in's journal since the last ClearJournal.
  std::string Journal() const;
  void ClearJournal() const;
  // API log lines since the start, without their ticks.
  std::vector<std::string> LogLines() const;
  bool Logged(const std::string& text) const;

  plat::testing::Sandbox sandbox_;
  plat::testing::DebugCapture log_;
};

}  // namespace zrnscantest
