// The API log lines a test captured (platform/testing's DebugCapture), as
// texts: without the tick count in front ("%8ld -- ") and the line end.
#pragma once
#include <string>
#include <vector>

#include "platform/testing/sandbox.h"

namespace testsupport {

inline std::vector<std::string> ApiLogTexts(const plat::testing::DebugCapture& capture) {
  std::vector<std::string> out;
  for (const std::string& l : capture.lines()) {
    const std::size_t at = l.find(" -- ");
    std::string text = at == std::string::npos ? l : l.substr(at + 4);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    out.push_back(text);
  }
  return out;
}

}  // namespace testsupport
