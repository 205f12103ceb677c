// Profile files read by Python's configparser.
#include "tests/support/ini_oracle.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/paths.h"

namespace inioracle {

// Has Python's configparser read a profile file as an independent check: a script beside this
// source prints one tab-separated line per entry, which becomes a section, key and value for Value
// to search. Failures are reported to the running test without stopping it.
std::vector<Entry> Parse(const char* winName) {
  std::vector<Entry> entries;
  std::string script = __FILE__;
  script = script.substr(0, script.find_last_of('/')) + "/ini_oracle.py";
  // Standard error is merged in so that a failing script's message appears in the expectation
  // below.
  const std::string cmd = "python3 '" + script + "' '" + plat::TranslatePath(winName) + "' 2>&1";
  FILE* pipe = popen(cmd.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << cmd;
    return entries;
  }
  std::string out;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, pipe) != nullptr) out += buf;
  const int status = pclose(pipe);
  EXPECT_EQ(status, 0) << out;
  std::size_t pos = 0;
  while (pos < out.size()) {
    std::size_t end = out.find('\n', pos);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(pos, end - pos);
    pos = end + 1;
    const std::size_t a = line.find('\t');
    const std::size_t b = line.find('\t', a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    // Only the first two tabs split, so a value keeps its own.
    entries.emplace_back(line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1));
  }
  return entries;
}

// The first match wins, compared case-sensitively; the marker tells an absent key from an empty
// value.
std::string Value(const std::vector<Entry>& entries, const std::string& section, const std::string& key) {
  for (const Entry& e : entries)
    if (std::get<0>(e) == section && std::get<1>(e) == key) return std::get<2>(e);
  return "<missing>";
}

}  // namespace inioracle
