// The state the combination rules share (MICRVerifyFlags, the six run
// counters, the difference count, the optical row band, the reads of the
// last document) with its one set of accessors, and the helpers the
// generic, YD and walk rules all use.
#include "micr/verify_state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/apilog.h"

namespace verify {

namespace {

// The outcome of the last combination and the counters kept since load.
struct Outcome {
  int flags = 0;          // MICRVerifyFlags
  int counters[6] = {};   // MICRVerifyCounters: counters 1..6 at [0]..[5]
  int differences = 0;
};
// One instance serves the process without locking, so two combinations must not run at the same
// time.
Outcome g_outcome;

// The E13B image reader's OCRBand, set by funcSetOCRMICRRows.
struct OCRBand {
  int firstRow = 0;
  int endRow = 0;
};
OCRBand g_band;
// The E13B image reader's character positions of its last optical line.
struct OCRCharPositions {
  // Entry k belongs to character k of the optical line; funcCombineMICRYD cuts a longer line to
  // this many characters before it copies the positions.
  int32_t right[kOpticalPositions] = {};
};
OCRCharPositions g_positions;
MICRDecodeResult g_decodeResult = {};

}  // namespace

// counter runs from 1 to 6 and is not checked; 0 or 7 would write outside the array.
void Count(int counter, int by) { g_outcome.counters[counter - 1] += by; }
void Flag(int bits) { g_outcome.flags |= bits; }
int Flags() { return g_outcome.flags; }
void AddDifferences(int n) { g_outcome.differences += n; }
int Differences() { return g_outcome.differences; }
void ClearOutcome() {
  g_outcome.flags = 0;
  g_outcome.differences = 0;
}

int Rejects(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '@')); }

std::string CountersText() {
  // Six numbers of at most 11 characters and five blanks make 71, so the text fits whatever the
  // values.
  char text[96];
  const int* c = g_outcome.counters;
  std::snprintf(text, sizeof text, "%5d %5d %5d %5d %5d %5d", c[0], c[1], c[3], c[4], c[5], g_outcome.flags);
  return text;
}

void LogOutcome(const std::string& ocr, const std::string& conf, const std::string& mag,
                const std::string& out) {
  if (funcLogLevel() == 0) return;
  // The status is worked out from the flags, so these must be final before this call. Status 3
  // logs the result line alone.
  const int status = funcGetMICRVerifyStatus();
  funcApiLogf("MICR Verify Status %d", status);
  if (status < 3) {
    funcApiLog(ocr.c_str());
    funcApiLog(conf.c_str());
    funcApiLog(mag.c_str());
  }
  funcApiLogf("MICR Results [%s]", out.c_str());
}

void CloseWalk(const std::string& ocr, const std::string& conf, const std::string& mag,
               const std::string& out, const MICRVerifySettings& settings) {
  if (Rejects(out) == 0) {
    if (Flags() & 0xF) Count(3);
  } else {
    // Set before LogOutcome, which then reports status 0.
    Flag(kVerifyNotVerified), Count(6);
  }
  LogOutcome(ocr, conf, mag, out);
  if (DebugLogOn(settings)) {
    funcDebugLog(out.c_str());
    funcDebugLogf("%s%s", CountersText().c_str(), (Flags() & 0x1F) ? " -- MICR VerEvent" : "");
  }
}

// Only o moves: with o 912345678, m 12345678 and both starts 0, shift 1 pairs all eight, so the
// caller adds 1 to its index in o. j must not be negative, because mi is checked against the end
// of m only.
int BestShift(const std::string& o, long i, const std::string& m, long j, bool skipBlanks, int* count) {
  int best = -1, bestShift = 0;
  for (int s = -3; s <= 3; ++s) {
    int agree = 0;
    long oi = i + s, mi = j;
    for (int l = 0; l < 8; ++l, ++oi, ++mi) {
      if (skipBlanks) {
        while (oi >= 0 && oi < Len(o) && o[oi] == ' ') ++oi;
        while (mi < Len(m) && m[mi] == ' ') ++mi;
      }
      if (oi >= 0 && oi < Len(o) && mi < Len(m) && o[oi] == m[mi]) ++agree;
    }
    // Shift 0 displaces a negative shift with the same count, and a positive one must then beat
    // it. Two empty lines thus give shift 0 and count 0.
    if (agree > best || (agree == best && s == 0)) best = agree, bestShift = s;
  }
  *count = best;
  return bestShift;
}

void Store(char* out, const std::string& s, size_t cap) {
  const size_t n = std::min(s.size(), cap);
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

}  // namespace verify

using namespace verify;

// The order of the tests is the order of precedence: kVerifyNotVerified outweighs everything, and
// kVerifyIdentical gives 3 only when none of the flags tested before it is set. No flags at all
// give 2.
int funcGetMICRVerifyStatus() {
  if (g_outcome.flags & kVerifyNotVerified) return 0;
  if (g_outcome.flags & kVerifyEvent) return 1;
  if ((g_outcome.flags & (kVerifyTransitTaken | kVerifyRejectFilled | kVerifyPairCorrected)) || g_outcome.flags == 0) return 2;
  if (g_outcome.flags & kVerifyIdentical) return 3;
  return 0;
}

int funcGetMICRVerifyCounters(int* reads, int* readFailures, int* corrected, int* pairs, int* fills,
                              int* notVerified, int* flags) {
  int* const to[7] = {reads, readFailures, corrected, pairs, fills, notVerified, flags};
  for (int k = 0; k < 6; ++k)
    if (to[k]) *to[k] = g_outcome.counters[k];
  if (flags) *flags = g_outcome.flags;
  return 0;
}

int funcSetOCRMICRRows(int firstRow, int endRow) {
  g_band = {firstRow, endRow};
  return 0;
}

void funcGetOCRMICRRows(int* firstRow, int* endRow) {
  if (firstRow) *firstRow = g_band.firstRow;
  if (endRow) *endRow = g_band.endRow;
}

void funcCountOCRMICRRead(bool failed) {
  Count(1);
  if (failed) Count(2);
}

void funcCountOCRMICRReadFailure() { Count(2); }

int32_t* funcOCRMICRPositions() { return g_positions.right; }
// Hands out the shared result itself. funcCombineMICRYD turns its offsets from samples into
// columns in place, so each combination needs a newly filled result.
MICRDecodeResult& funcMICRDecodeResult() { return g_decodeResult; }
int funcMICRVerifyFlags() { return g_outcome.flags; }
int funcMICRDifferenceCount() { return g_outcome.differences; }

int MICRAutoFontE13B = 1;

// Unlike ClearOutcome, this also restarts the counters and empties the band, the positions and the
// decode result.
void funcResetMICRVerify() {
  MICRAutoFontE13B = 1;
  g_outcome = Outcome{};
  g_band = OCRBand{};
  g_positions = OCRCharPositions{};
  std::memset(&g_decodeResult, 0, sizeof g_decodeResult);
}
