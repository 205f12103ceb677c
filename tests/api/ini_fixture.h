// Common ground of the ini-file tests: a fresh folder as the current,
// Windows and temporary directory; the library at its state at load; an
// RK400-family scanner (model 205, which no per-model rule touches)
// behind the recording back end; the device configuration file held, as
// while QUORInit runs.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "api/include/quorapi.h"
#include "api/ini.h"
#include "api/library_reset.h"
#include "core/apilog.h"
#include "core/param_store.h"
#include "core/state.h"
#include "platform/paths.h"
#include "platform/testing/sandbox.h"
#include "tests/support/fake_backend.h"
#include "tests/support/ini_oracle.h"

namespace cfgtest {

using inioracle::Entry;
using inioracle::Parse;
using inioracle::Value;

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    funcResetLibraryState();
    fakeback::InstallKeyed();
    fakeback::Recorded().traits = 1u << kTraitSorter;   // as model 205's
    g_iScannerType = 400;
    g_iScannerModel = 205;
    g_bInitialising = true;
    funcSetLogLevel(0);
  }
  void TearDown() override { funcResetLibraryState(); }

  // Writes a file byte for byte (line ends as given).
  static void WriteFile(const char* winName, const std::string& text) {
    std::ofstream out(plat::TranslatePath(winName), std::ios::binary | std::ios::trunc);
    out << text;
  }
  static bool Exists(const char* winName) {
    std::ifstream in(plat::TranslatePath(winName));
    return in.good();
  }

  static std::string Text(int id) {
    const char* t = QUORGetParamString(id);
    return t != nullptr ? t : "<null>";
  }

  static fakeback::Calls& Device() { return fakeback::Recorded(); }

  plat::testing::Sandbox sandbox_;
};

}  // namespace cfgtest
