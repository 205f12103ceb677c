// The device's settings files: the device section loaded by
// RK2InitDeviceFromFile and the firmware names read by RK2ConfigureDriver.
#include <string>
#include <vector>

#include "platform/devices/zo2viv/device.h"
#include "platform/profile.h"

namespace zo2viv::detail {

namespace {

// The key names of a section, or an empty list when it has none.
std::vector<std::string> KeysOf(const char* file, const char* section) {
  std::vector<char> buf(16384);
  win::DWORD n = win::GetPrivateProfileStringA(section, nullptr, "", buf.data(),
                                               static_cast<win::DWORD>(buf.size()), file);
  std::vector<std::string> keys;
  for (win::DWORD i = 0; i < n && buf[i];) {
    std::string k(&buf[i]);
    i += static_cast<win::DWORD>(k.size()) + 1;
    keys.push_back(std::move(k));
  }
  return keys;
}

int Int(const char* file, const char* section, const char* key, int def) {
  return static_cast<int>(win::GetPrivateProfileIntA(section, key, def, file));
}

// 16 and 256 levels give 4 and 8 bits, 2 levels 1 bit; colour 24 bits.
bool Depth(int levels, int color, int* bits) {
  if (color != 0) {
    *bits = 24;
    return true;
  }
  switch (levels) {
    case 2: *bits = 1; return true;
    case 16: *bits = 4; return true;
    case 256: *bits = 8; return true;
    default: return false;
  }
}

bool Dpi(int value) { return value == 100 || value == 200 || value == 300; }

}  // namespace

bool LoadConfig(const char* file, const char* section, LoadedConfig* cfg, int* error) {
  std::vector<std::string> keys = KeysOf(file, section);
  if (keys.empty()) {
    *error = kRK2ErrInvalidData;
    return false;
  }
  cfg->file = file;
  cfg->section = section;
  cfg->keys.clear();
  for (const std::string& k : keys) {
    char value[256];
    win::GetPrivateProfileStringA(section, k.c_str(), "", value, sizeof value, file);
    cfg->keys.emplace(k, value);
  }

  int frontLevels = Int(file, section, "FRONT_IMG GrayLevels", cfg->frontBits == 4 ? 16 : 256);
  int rearLevels = Int(file, section, "REAR_IMG GrayLevels", cfg->rearBits == 4 ? 16 : 256);
  int frontColor = Int(file, section, "FRONT_IMG Color", cfg->frontColor);
  int rearColor = Int(file, section, "REAR_IMG Color", cfg->rearColor);
  int frontDpi = Int(file, section, "FRONT_IMG Resolution", cfg->frontDpi);
  int rearDpi = Int(file, section, "REAR_IMG Resolution", cfg->rearDpi);
  int frontBits = 0, rearBits = 0;
  if (!Depth(frontLevels, frontColor, &frontBits) || !Depth(rearLevels, rearColor, &rearBits) ||
      !Dpi(frontDpi) || !Dpi(rearDpi)) {
    *error = kRK2ErrInvalidParameter;
    return false;
  }
  cfg->frontBits = frontBits;
  cfg->rearBits = rearBits;
  cfg->frontColor = frontColor;
  cfg->rearColor = rearColor;
  cfg->frontDpi = frontDpi;
  cfg->rearDpi = rearDpi;
  cfg->frontEnable = Int(file, section, "FRONT_IMG Enable", cfg->frontEnable) != 0;
  cfg->rearEnable = Int(file, section, "REAR_IMG Enable", cfg->rearEnable) != 0;
  cfg->micrEnable = Int(file, section, "MICR Enable", cfg->micrEnable) != 0;
  cfg->micrFont = Int(file, section, "MICR Font", cfg->micrFont);
  cfg->doubleFeed = Int(file, section, "DOUBLE FEED Enable", cfg->doubleFeed) != 0;
  cfg->scanMode = Int(file, section, "SCAN Mode", cfg->scanMode);
  cfg->printer = Int(file, section, "PRINTER Enable", cfg->printer) != 0;
  cfg->sorter = Int(file, section, "SORTER Enable", cfg->sorter) != 0;
  cfg->frankerMode = Int(file, section, "FrankerMode", cfg->frankerMode);
  return true;
}

bool ReadDriverFirmware(const char* file, const char* section,
                        std::map<std::string, std::string>* out) {
  std::vector<std::string> keys = KeysOf(file, section);
  if (keys.empty()) return false;
  for (const std::string& k : keys) {
    char value[256];
    win::GetPrivateProfileStringA(section, k.c_str(), "", value, sizeof value, file);
    (*out)[k] = value;
  }
  return true;
}

}  // namespace zo2viv::detail
