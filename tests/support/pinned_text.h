// Texts pinned in the source tree: read whole, and compared with what a
// test got, the first line where they part named in the failure.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

// The file's bytes as they stand, empty when it cannot be read.
inline std::string ReadPinned(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The first line where two texts differ, for a failure message.
inline std::string FirstDifference(const std::string& got, const std::string& pinned) {
  std::istringstream a(got), b(pinned);
  std::string la, lb;
  for (int line = 1;; ++line) {
    const bool ga = static_cast<bool>(std::getline(a, la)), gb = static_cast<bool>(std::getline(b, lb));
    if (!ga && !gb) return "none";
    if (!ga || !gb || la != lb)
      return "line " + std::to_string(line) + ": \"" + (ga ? la : "(end)") + "\", pinned \"" + (gb ? lb : "(end)") +
             "\"";
  }
}

// Whether a text is the pinned one, the first difference told otherwise.
inline ::testing::AssertionResult MatchesPinned(const std::string& got, const std::string& path) {
  const std::string pinned = ReadPinned(path);
  if (pinned.empty()) return ::testing::AssertionFailure() << "no pinned text in " << path;
  if (got == pinned) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << path << " differs at " << FirstDifference(got, pinned);
}

}  // namespace testsupport
