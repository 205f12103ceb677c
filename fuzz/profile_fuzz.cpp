// Arbitrary bytes as a profile file: every section and key is listed and
// read, then a key is written and must read back as written.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace {

// The profile calls get this bare name, which they look up in the Windows directory; WriteFile
// must therefore build its path from that same directory.
const char* kFile = "fuzz.ini";
std::string gDir;

// Runs its body on the first input only, and must come before WriteFile, which asks for the
// Windows directory set here. The static folder outlives the call, so later inputs reuse it.
void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  static fuzzsupport::PrivateFolder folder("quor_profile");
  gDir = folder.dir;
  plat::SetWindowsDir(gDir);
  plat::SetTempDir(gDir + "/TEMP");
}

void WriteFile(const std::uint8_t* data, std::size_t size) {
  int fd = win::_open((plat::WindowsDir() + "/" + kFile).c_str(),
                      win::oWrOnly | win::oCreat | win::oTrunc | win::oBinary);
  if (fd < 0) abort();
  // An empty input skips the write and leaves the file truncated to zero bytes.
  if (size && win::_write(fd, data, static_cast<unsigned>(size)) != static_cast<int>(size)) abort();
  win::_close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Setup();
  WriteFile(data, size);

  static char sections[4096], keys[4096], value[256];
  win::GetPrivateProfileStringA(nullptr, nullptr, "", sections, sizeof sections, kFile);
  int nSections = 0;
  // The names lie one after another, each ended by a NUL, and an empty name ends the list. The cap
  // of 16 bounds the work per input.
  for (const char* s = sections; *s && nSections < 16; s += std::strlen(s) + 1, ++nSections) {
    win::GetPrivateProfileStringA(s, nullptr, "", keys, sizeof keys, kFile);
    int nKeys = 0;
    for (const char* k = keys; *k && nKeys < 16; k += std::strlen(k) + 1, ++nKeys) {
      win::DWORD n = win::GetPrivateProfileStringA(s, k, "d", value, sizeof value, kFile);
      // The count leaves out the terminator, so a full 256-byte buffer gives at most 255.
      if (n >= sizeof value || value[n] != '\0') abort();
      win::GetPrivateProfileIntA(s, k, -1, kFile);
    }
  }
  win::DWORD n = win::GetPrivateProfileStringA("Setup", "MICR: Format", "", value, 5, kFile);
  if (n > 4) abort();

  if (!win::WritePrivateProfileStringA("FuzzSection", "Fuzz Key", "written", kFile)) abort();
  // The other letter case must find the same key, even when the input already held one.
  win::GetPrivateProfileStringA("fuzzsection", "FUZZ KEY", "", value, sizeof value, kFile);
  if (std::strcmp(value, "written") != 0) abort();
  // The key exists but its text has no leading digits, so it reads as 0, not the default 4095.
  if (win::GetPrivateProfileIntA("FuzzSection", "Fuzz Key", 4095, kFile) != 0) abort();
  // A null value deletes the key, so the next read must give its default.
  if (!win::WritePrivateProfileStringA("FuzzSection", "Fuzz Key", nullptr, kFile)) abort();
  win::GetPrivateProfileStringA("FuzzSection", "Fuzz Key", "gone", value, sizeof value, kFile);
  if (std::strcmp(value, "gone") != 0) abort();
  if (!win::WritePrivateProfileStringA("FuzzSection", nullptr, nullptr, kFile)) abort();
  return 0;
}
