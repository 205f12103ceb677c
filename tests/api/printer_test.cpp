// The printer and sorter calls: their checks and the print mode that
// follows the kind of print data, before the connected back end takes
// the data.
#include <gtest/gtest.h>

#include "api/include/quorapi.h"
#include "api/library_reset.h"
#include "core/apilog.h"
#include "core/param_store.h"
#include "core/state.h"
#include "platform/testing/sandbox.h"
#include "tests/support/fake_backend.h"

namespace {

class PrinterCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    funcResetLibraryState();
    fakeback::Install();
    g_iScannerType = 400;
    g_bInitialised = true;
    funcSetLogLevel(0);
  }
  void TearDown() override { funcResetLibraryState(); }
  static fakeback::Calls& Device() { return fakeback::Recorded(); }

  plat::testing::Sandbox sandbox_;
};

TEST_F(PrinterCallTest, PrintModeFollowsTheKindOfPrintData) {
  struct Step {
    int kind;
    int printBmp;       // parameter 33 afterwards
    bool modeChanged;   // what the back end is told
  } steps[] = {{35, 1, true}, {35, 1, false}, {34, 0, true}, {34, 0, false}, {60, 0, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.kind);
    EXPECT_EQ(funcRK400SetPrint(s.kind, 5, "x"), 1);
    EXPECT_EQ(funcGetParam(33), s.printBmp);
    EXPECT_EQ(Device().lastPrintKind, s.kind);
    EXPECT_EQ(Device().lastPrintModeChanged, s.modeChanged);
  }
  EXPECT_EQ(Device().prints, 5);
}

TEST_F(PrinterCallTest, ChecksComeBeforeTheBackEnd) {
  EXPECT_EQ(funcRK400SetPrint(99, 0, "x"), -102);
  EXPECT_EQ(funcGetParam(33), 0);
  EXPECT_EQ(funcRK400SetLoadFont(0, 0, ""), 1);
  EXPECT_EQ(funcRK400SetLoadFont(0, 0, nullptr), 1);
  EXPECT_EQ(Device().trace, "");
  g_bInitialised = false;
  EXPECT_EQ(funcRK400SetPrint(34, 0, "x"), -124);
  EXPECT_EQ(funcRK400ClearPrint(0, 0), -124);
  EXPECT_EQ(funcRK400SetLoadFont(0, 0, "f.fnt"), -124);
  EXPECT_EQ(funcRK400SetSorter(1, nullptr, nullptr), -124);
  EXPECT_EQ(Device().trace, "");
}

}  // namespace
