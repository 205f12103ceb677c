// The names of the entries of a host folder, sorted: what a scan left in
// its images folder, staging names included.
#pragma once
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::string> FolderNames(const std::string& host) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(host)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testsupport
