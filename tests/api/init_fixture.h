// Initialisation against the device stand-ins: the simulated RK200-family
// scanner and the test-only RK400 device library, in a sandbox on the
// virtual clock, with every module at its state at load.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "api/include/quorapi.h"
#include "api/ini.h"
#include "api/library_reset.h"
#include "core/apilog.h"
#include "core/param_store.h"
#include "core/scanner_texts.h"
#include "core/state.h"
#include "devices/rk200/rk200_connect.h"
#include "devices/rk200/rk200_identify.h"
#include "devices/rk200/rk200_session.h"
#include "devices/rk400/rk400_backend.h"
#include "devices/rk400/rk400_identify.h"
#include "devices/rk400/rk4dll.h"
#include "platform/devices/zo2viv/zo2viv_sim.h"
#include "platform/modules.h"
#include "platform/testing/sandbox.h"
#include "tests/devices/rk400/fake_rk4_host.h"
#include "tests/support/api_log_lines.h"

namespace inittest {

class InitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (g_bInitialised) QUORExit();
    funcRK200Disconnect();
    funcUnLoadRK4DLL(3);
    funcResetLibraryState();
    zo2viv::Reset({});
    // The RK400 configuration file must exist before the ini file is read.
    sandbox_.writeFile(".\\rk4cfg.tmp", "");
    // The device stand-ins built beside the library are found there last:
    // an empty folder in their place, so that only what a test installs is.
    sandbox_.writeFile("C:\\modules\\keep", "");
    plat::SetModuleDir(sandbox_.hostPath("C:\\modules"));
  }
  void TearDown() override {
    control_.reset();
    if (g_bInitialised) QUORExit();
    funcRK200Disconnect();
    funcUnLoadRK4DLL(3);
    zo2viv::Reset({});
    plat::SetModuleDir("");
  }

  // rivuzada.ini in the Windows directory.
  void WriteIni(int type, int adapter = 0, int target = 2, const std::string& more = "") {
    sandbox_.writeFile("C:\\WINDOWS\\rivuzada.ini",
                       "[SCANNER]\r\nType=" + std::to_string(type) + "\r\n[SCSI]\r\nAdapter ID=" +
                           std::to_string(adapter) + "\r\nTarget ID=" + std::to_string(target) +
                           "\r\n" + more);
  }
  // The RK400 device library and the ASPI manager in the Windows directory.
  rk4test::Control& InstallRK400() {
    rk4test::InstallInWindows(sandbox_);
    control_ = std::make_unique<rk4test::Control>("C:\\WINDOWS\\RK4DLL.DLL");
    return *control_;
  }

  // The API log lines written since the capture began, without their ticks.
  std::vector<std::string> LogLines() const { return testsupport::ApiLogTexts(log_); }
  // Whether the lines appear in this order among the log lines.
  ::testing::AssertionResult LogHas(const std::vector<std::string>& expected) const {
    const std::vector<std::string> lines = LogLines();
    std::size_t at = 0;
    for (const std::string& e : expected) {
      while (at < lines.size() && lines[at] != e) ++at;
      if (at == lines.size()) return ::testing::AssertionFailure() << "missing in order: \"" << e << "\"";
      ++at;
    }
    return ::testing::AssertionSuccess();
  }

  std::string Method() const { return funcGetParamString(159); }

  plat::testing::Sandbox sandbox_;
  plat::testing::DebugCapture log_;
  std::unique_ptr<rk4test::Control> control_;
};

}  // namespace inittest
