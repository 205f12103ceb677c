// Profile files as an independent parser reads them: Python's
// configparser ('=' the only delimiter), run over the file.
#pragma once
#include <string>
#include <tuple>
#include <vector>

namespace inioracle {

// One entry: section, key, value.
using Entry = std::tuple<std::string, std::string, std::string>;

// Every entry of a file (a Windows-style name) in file order. Fails the
// running test when the parser refuses the file (a key standing twice in
// a section, a malformed line).
std::vector<Entry> Parse(const char* winName);
// The value of a key, "<missing>" when it is absent.
std::string Value(const std::vector<Entry>& entries, const std::string& section, const std::string& key);

}  // namespace inioracle
