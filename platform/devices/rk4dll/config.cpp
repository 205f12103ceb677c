// The temporary configuration file the device loads: every key is kept
// as read, and the ones the scanner acts on are decoded.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/devices/rk4dll/device.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace rk4dll::detail {

namespace {

// NUL-separated names ended by a second NUL, as the profile lists them.
std::vector<std::string> List(const char* section, const char* file) {
  std::vector<char> buf(32768);
  win::DWORD n = win::GetPrivateProfileStringA(section, nullptr, "", buf.data(),
                                               static_cast<win::DWORD>(buf.size()), file);
  std::vector<std::string> out;
  for (win::DWORD i = 0; i < n && buf[i];) {
    std::string s(&buf[i]);
    i += static_cast<win::DWORD>(s.size()) + 1;
    out.push_back(std::move(s));
  }
  return out;
}

int Int(const LoadedConfig& c, const char* key, int def) {
  auto it = c.keys.find(key);
  if (it == c.keys.end() || it->second.empty()) return def;
  return std::atoi(it->second.c_str());
}

std::string Text(const LoadedConfig& c, const char* key) {
  auto it = c.keys.find(key);
  return it == c.keys.end() ? std::string() : it->second;
}

// The stored threshold is the complement of the caller's 0..15 step.
int Threshold(int stored) {
  int step = ~stored & 15;
  return step == 0 ? 8 : step * 16;
}

}  // namespace

bool LoadConfigFile(const char* tmpFile, const char* deviceFile, int target, int adapter,
                    LoadedConfig* out) {
  if (!tmpFile || !*tmpFile) return false;
  // The device reads its file from the current directory, like any file.
  std::string name = tmpFile;
  if (name.find_first_of("\\/:") == std::string::npos) name = ".\\" + name;
  int fd = win::_open(name.c_str(), win::oRdOnly | win::oBinary);
  if (fd < 0) return false;
  win::_close(fd);

  LoadedConfig c;
  c.tmpFile = tmpFile;
  c.deviceFile = deviceFile ? deviceFile : "";
  c.target = target;
  c.adapter = adapter;
  for (const std::string& section : List(nullptr, name.c_str())) {
    for (const std::string& key : List(section.c_str(), name.c_str())) {
      char value[512];
      win::GetPrivateProfileStringA(section.c_str(), key.c_str(), "", value, sizeof value,
                                    name.c_str());
      c.keys.emplace(section + "/" + key, value);
    }
  }
  c.format = Int(c, "IMAGE/Format", 2);
  c.front = Int(c, "IMAGE/Front only", 0) != 0 || Int(c, "IMAGE/Front + Rear", 1) != 0;
  c.rear = Int(c, "IMAGE/Front + Rear", 1) != 0;
  c.blackWhite = Int(c, "IMAGE/B/W", 0) != 0;
  c.gray256 = Int(c, "IMAGE/Gray 256 lev.", 1) != 0;
  c.resolutionCode = Int(c, "IMAGE/Resolution", 2);
  c.dpi = c.resolutionCode == 0 ? 100 : c.resolutionCode == 4 ? 300 : 200;
  c.frontThreshold = Threshold(Int(c, "IMAGE/Front B/W threshold", 7));
  c.rearThreshold = Threshold(Int(c, "IMAGE/Rear B/W threshold", 7));
  c.micr = Int(c, "MICR/Enable", 0) != 0;
  c.micrFont = Int(c, "MICR/Font", 1);
  c.doubleFeed = Int(c, "DEVICES/Double feed det.", 0) != 0;
  c.printer = Int(c, "DEVICES/Ink-Jet printer", 0) != 0;
  c.sorter = Int(c, "DEVICES/Sorter", 0) != 0;
  c.printBitmap = Int(c, "IJ PRINTER/Print BMP file", 1) != 0;
  c.printPosition = Int(c, "IJ PRINTER/PrintPos", 0);
  c.fontFile = Text(c, "IJ PRINTER/Font filename");
  if (c.fontFile.empty()) c.fontFile = Text(c, "IJ PRINTER/Font12 filename");
  static const char* const kRido[10] = {
      "Front: RIDO en.", "Front: out format", "Front: intensity share", "Front: clip threshold",
      "Front: B/W threshold", "Rear: RIDO en.", "Rear: out format", "Rear: intensity share",
      "Rear: clip threshold", "Rear: B/W threshold"};
  for (int i = 0; i < 10; ++i)
    c.rido[i] = Int(c, ("TWO COLOR LIGHT/" + std::string(kRido[i])).c_str(), c.rido[i]);
  c.rido[10] = Int(c, "TWO COLOR LIGHT/Front: colour", 0);
  c.rido[11] = Int(c, "TWO COLOR LIGHT/Rear: colour", 0);
  *out = std::move(c);
  return true;
}

}  // namespace rk4dll::detail
