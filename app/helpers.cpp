// Tarnwell's helpers that need no scanner: file checks, the image folder,
// the product family, the endorsement text and the code-line file.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "app/tarnwell.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/system.h"

namespace {

// Gives the program its file checks, image names, product lookup and text formatting, none of
// which keeps state between calls. FreeItemNumber ties several together: it builds both image
// names with ImageFileNames and tests them with FileExists until a number is unused. Failures in
// the image folder or the log are shown in message boxes, while the other helpers report theirs by
// return value or drop the output.
bool IsDirectory(const std::string& path) {
  win::DWORD a = win::GetFileAttributesA(path.c_str());
  // The invalid value has all bits set, so without the first test a missing path would pass as a
  // directory.
  return a != win::INVALID_FILE_ATTRIBUTES && (a & win::FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool EndsWithSlash(const std::string& path) { return !path.empty() && (path.back() == '\\' || path.back() == '/'); }

long ItemNumberOf(const char* text) {
  const long n = text ? std::strtol(text, nullptr, 10) : 0;
  // Keeps the number within 0 and the largest int: "-5" and text without digits give 0.
  return std::clamp<long>(n, 0, std::numeric_limits<int>::max());
}

int FileExists(const char* name) {
  // Existence is tested by opening for reading, so a file that cannot be opened counts as missing.
  int fd = win::_open(name, win::oRdOnly | win::oBinary);
  if (fd < 0) return 0;
  win::_close(fd);
  return 1;
}

void WriteAppLog(const char* text1, const char* text2) {
  int fd = win::_open("c:\\tarnwell.log", win::oWrOnly | win::oAppend | win::oCreat | win::oText,
                      win::sIRead | win::sIWrite | win::sIOwnerOnly);
  if (fd < 0) {
    win::MessageBoxA(nullptr, "Unable to open log file", "c:\\tarnwell.log", win::MB_OK);
    return;
  }
  char line[768];
  // The tick count is logged as a signed 32-bit number and turns negative after about 24.8 days of
  // uptime.
  int n = std::snprintf(line, sizeof line, "%8ld -- %s%s\n", static_cast<long>(static_cast<std::int32_t>(win::GetTickCount())),
                        text1 ? text1 : "", text2 ? text2 : "");
  // snprintf answers the length it wanted, not what fitted. A longer line is therefore capped at
  // the 767 characters the buffer holds, or the write would run past it.
  if (n > 0) win::_write(fd, line, static_cast<unsigned>(std::min<int>(n, sizeof line - 1)));
  win::_close(fd);
}

// Walks the path by existence and makes what is missing, then probes the
// last folder with a file of a name no other program uses.
int CheckImageDirectory(win::HWND owner, const char* path) {
  (void)owner;
  std::string p = path ? path : "";
  if (!EndsWithSlash(p)) p += "\\";
  // The shortest path accepted is a drive with its slash: "c:" has just become "c:\" and passes,
  // an empty path has become "\" and fails.
  if (p.size() < 3 || p[1] != ':') {
    win::MessageBoxA(nullptr, "Error: Must Specify Drive Letter [c:]", p.c_str(), win::MB_OK);
    return 1;
  }
  // Starts behind the drive's slash and stops at each later one: "c:\a\b\" tests "c:\a" and then
  // "c:\a\b", so parents exist before their children are made.
  for (std::size_t pos = 3; pos < p.size(); ++pos) {
    if (p[pos] != '\\' && p[pos] != '/') continue;
    std::string dir = p.substr(0, pos);
    if (IsDirectory(dir)) continue;
    if (!win::CreateDirectoryA(dir.c_str(), nullptr)) {
      win::MessageBoxA(nullptr, "Error: Creating Directory", dir.c_str(), win::MB_OK);
      return 1;
    }
  }
  // For a bare drive the loop above has nothing to do, and this is the test that catches a drive
  // that does not exist.
  if (!IsDirectory(p.substr(0, p.size() - 1))) {
    win::MessageBoxA(nullptr, "Error: Invalid Drive", p.c_str(), win::MB_OK);
    return 1;
  }
  char probe[64];
  std::snprintf(probe, sizeof probe, "QSCAN%08lX.TST", static_cast<unsigned long>(win::GetTickCount()));
  std::string name = p + probe;
  // With oExcl the open fails if the name is taken, so the delete below can only remove the file
  // made here.
  int fd = win::_open(name.c_str(), win::oRdWr | win::oCreat | win::oExcl | win::oBinary,
                      win::sIRead | win::sIWrite | win::sIOwnerOnly);
  if (fd < 0) {
    win::MessageBoxA(nullptr, "Error: Invalid Storage Path", p.c_str(), win::MB_OK);
    return 1;
  }
  win::_close(fd);
  win::DeleteFileA(name.c_str());
  return 0;
}

int FamilyOfProduct(const char* product, int scannerType) {
  struct Pattern {
    const char* text;
    int family;
    bool looseSecond;   // the second letter in either case
  };
  static const Pattern patterns[] = {
      {"Q1000", 0, false}, {"Q1500", 1, false}, {"RK400", 2, false}, {"RK410", 2, false}, {"RK300", 2, false},
      {"RK200", 3, true},  {"RK205", 3, true},  {"RK220", 5, true},  {"RK230", 6, true},  {"RK440", 7, true},
      {"LQ 30", 8, true},  {"RK240", 9, false}};
  int family = kFamilyNone;
  std::size_t length = product ? std::strlen(product) : 0;
  // Looks for a known name at the first 20 positions, from the left, and stops at the first
  // position that has one. An unknown or null product leaves kFamilyNone.
  for (std::size_t at = 0; at < 20 && family == kFamilyNone; ++at) {
    for (const Pattern& p : patterns) {
      std::size_t n = std::strlen(p.text);
      if (at + n > length) continue;   // never past the end of the text
      bool match = true;
      for (std::size_t i = 0; i < n && match; ++i) {
        char c = product[at + i], want = p.text[i];
        // Setting bit 0x20 makes an ASCII letter lower case, so "RK200" and "Rk200" both match.
        if (i == 1 && p.looseSecond) match = (c | 0x20) == (want | 0x20);
        else match = c == want;
      }
      if (match) family = p.family;
    }
    // Tested in the first pass, also for a null product, so scanner type 314 overrides whatever
    // the name says.
    if (scannerType == 314) family = kFamily314;
  }
  return family;
}

bool IsRK200Family(int family) {
  return family == kFamilyRK200 || family == kFamilyRK220 || family == kFamilyRK230 || family == kFamilyRK440 ||
         family == kFamilyZE30 || family == kFamilyRK240;
}

// Puts the number into the first integer conversion and copies the rest: "No %05d of %d" with 42
// gives "No 00042 of %d". The format is never handed to printf whole, since a stray %s in it would
// read an argument that is not there.
std::string FormatEndorsement(const char* format, long number) {
  std::string out;
  if (!format) return out;
  bool used = false;
  for (const char* p = format; *p;) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    if (p[1] == '%') {
      out += '%';
      p += 2;
      continue;
    }
    // One integer conversion: flags, width, an optional 'l', then d, i or u.
    const char* q = p + 1;
    while (*q && std::strchr("-+ 0#", *q)) ++q;
    // Reading stops once the width passes 64, so a long row of digits cannot overflow it. "%100d"
    // stops at 100, fails the test below and is copied as text.
    long width = 0;
    while (std::isdigit(static_cast<unsigned char>(*q)) && width <= 64) width = width * 10 + (*q++ - '0');
    bool isLong = *q == 'l';
    if (isLong) ++q;
    // Widths stay within what a printed line can hold.
    if (!used && (*q == 'd' || *q == 'i' || *q == 'u') && width <= 64) {
      // Copies the conversion up to its letter and adds the 'l' if it is absent, since the
      // argument is a long: "%05d" becomes "%05ld".
      std::string spec(p, q);
      if (!isLong) spec += 'l';
      spec += *q;
      char buf[64];
      std::snprintf(buf, sizeof buf, spec.c_str(), number);
      out += buf;
      used = true;
      p = q + 1;
      continue;
    }
    out += *p++;   // anything else is text
  }
  return out;
}

void ImageFileNames(long item, int imageFormat, char* front, std::size_t frontSize, char* rear, std::size_t rearSize) {
  const char* frontExt = ".tif";
  const char* rearExt = ".tif";
  switch (imageFormat) {
    case 2: case 3: case 6: frontExt = rearExt = ".jpg"; break;
    case 4: case 5: frontExt = rearExt = ".bmp"; break;
    case 7: case 8: rearExt = ".jpg"; break;   // the gray front goes to the rear's name
    default: break;
  }
  // Numbers are padded to seven digits: item 42 gives ".\images\f0000042.tif". Larger ones simply
  // grow longer.
  std::snprintf(front, frontSize, ".\\images\\f%07ld%s", item, frontExt);
  std::snprintf(rear, rearSize, ".\\images\\b%07ld%s", item, rearExt);
}

long FreeItemNumber(long from, int imageFormat) {
  constexpr long kLargest = std::numeric_limits<int>::max();
  for (long item = std::max(0L, from); item <= kLargest; ++item) {
    char front[64], rear[64];
    ImageFileNames(item, imageFormat, front, sizeof front, rear, sizeof rear);
    // Both sides must be free, so neither image of an earlier document is overwritten. Only names
    // with this format's extensions are tested: f0000007.tif does not block 7 for BMP.
    if (!FileExists(front) && !FileExists(rear)) return item;
  }
  return -1;
}

void AppendCodeLine(const char* frontFile, const char* codeLine) {
  // Opened without oCreat first, so existing lines are kept; the truncating open below runs only
  // when this one fails.
  int fd = win::_open("tarnwell.mcr", win::oWrOnly | win::oAppend | win::oText);
  // Created for its owner only, like the images whose code lines it holds.
  if (fd < 0)
    fd = win::_open("tarnwell.mcr", win::oWrOnly | win::oCreat | win::oTrunc | win::oText,
                    win::sIRead | win::sIWrite | win::sIOwnerOnly);
  // If the file can neither be opened nor made, the code line is dropped without a message and
  // scanning can go on.
  if (fd < 0) return;
  std::string line = std::string(frontFile ? frontFile : "") + " => " + (codeLine ? codeLine : "") + "\n";
  win::_write(fd, line.data(), static_cast<unsigned>(line.size()));
  win::_close(fd);
}

