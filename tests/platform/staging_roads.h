// The two roads of staged outputs, for tests that run on both: unnamed
// files where the file system has them, and files under staging names
// where it has not (the test takes that road on any file system).
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/testing/sandbox.h"

namespace stagingtest {

class StagingRoads : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!GetParam() && !plat::testing::UnnamedStagingAvailable(sb_.cwd()))
      GTEST_SKIP() << "the file system of " << sb_.cwd() << " has no unnamed files";
    plat::testing::UseNamedStaging(GetParam());
  }
  void TearDown() override { plat::testing::UseNamedStaging(false); }
  bool Named() const { return GetParam(); }
  plat::testing::Sandbox sb_;
};

inline std::string RoadName(const ::testing::TestParamInfo<bool>& p) { return p.param ? "Named" : "Unnamed"; }

}  // namespace stagingtest
