// State and helpers shared by the combination rules (generic, YD, walks):
// micr/verify_state.cpp.
#pragma once
#include <cstddef>
#include <cstring>
#include <string>

#include "micr/verify.h"

namespace verify {

constexpr size_t kMaxOut = 255;

// The outcome of the combinations (micr/verify_state.cpp keeps it): the
// run counters 1..6, MICRVerifyFlags, and the difference count the YD
// rules keep.
void Count(int counter, int by = 1);
void Flag(int bits);
int Flags();
void AddDifferences(int n = 1);
int Differences();
// A new combination: no flags, no differences (the counters run on).
void ClearOutcome();

// The character at index k, or NUL outside the text: look-aheads past the
// end (and one behind the start) see a terminator.
inline char At(const std::string& s, long k) {
  return k >= 0 && static_cast<size_t>(k) < s.size() ? s[static_cast<size_t>(k)] : '\0';
}
inline long Len(const std::string& s) { return static_cast<long>(s.size()); }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int Rejects(const std::string& s);

// Bit value 2 of "OCR MICR Verify Log": the rules write their debug log.
inline bool DebugLogOn(const MICRVerifySettings& s) { return (s.verifyLog & 2) != 0; }
// "%5d %5d %5d %5d %5d %5d": counters 1, 2, 4, 5, 6 and the flags.
std::string CountersText();
// The API log lines that close a complete walk.
void LogOutcome(const std::string& ocr, const std::string& conf, const std::string& mag,
                const std::string& out);
// The end of a complete walk: with no reject left in out, counter 3 when
// any of bits 0x1 to 0x8 is set; with rejects left, 0x1 and counter 6.
// Then the API log lines and, with the debug log on, the output and the
// counters line (" -- MICR VerEvent" behind it when any of bits 0x1 to
// 0x10 is set).
void CloseWalk(const std::string& ocr, const std::string& conf, const std::string& mag,
               const std::string& out, const MICRVerifySettings& settings);

// Best shift (-3..3) over 8 positions of o from i and m from j; ties keep
// the first found unless shift 0 ties. skipBlanks steps over blanks on
// either side.
int BestShift(const std::string& o, long i, const std::string& m, long j, bool skipBlanks,
              int* count);

// Copies s into out, at most cap characters, and terminates it.
void Store(char* out, const std::string& s, size_t cap = kMaxOut);

}  // namespace verify
