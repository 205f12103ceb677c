// funcChooseMICRPass: the better of two complete code-line reads of one
// document (the best-image scan's first and second magnetic pass), or a
// merge of both.
#include <cstring>
#include <string>

#include "core/apilog.h"
#include "micr/verify_state.h"

using namespace verify;

namespace {

// The caller's out buffer must be this large: all of it is cleared, and Store then writes at most
// 79 characters and the terminator.
constexpr size_t kPassOut = 80;

struct PassCount {
  int valid = 0, rejects = 0;
  bool amount = false;
};

// A ';' followed by exactly 8 or 10 digits and a ';'.
bool HasAmount(const std::string& s) {
  for (size_t k = 0; k < s.size(); ++k) {
    if (s[k] != ';') continue;
    size_t d = k + 1;
    while (d < s.size() && IsDigit(s[d])) ++d;
    const size_t digits = d - k - 1;
    if (d < s.size() && s[d] == ';' && (digits == 8 || digits == 10)) return true;
  }
  return false;
}

PassCount CountPass(const std::string& s) {
  PassCount c;
  for (char ch : s) {
    if (ch == '@') ++c.rejects;
    else if (ch != ' ') ++c.valid;
  }
  c.amount = HasAmount(s);
  return c;
}

// Follows a and lets b fill its rejects until the lines part. Up to there every branch that
// appends also advances m by one, so out is m characters long and an index into a is valid in out;
// the cut at semiA depends on that.
std::string Merge(const std::string& a, const std::string& b, const PassCount& ca, const PassCount& cb) {
  std::string out;
  long m = 0, n = 0, semiA = -1, semiB = -1;
  while (m < Len(a) || n < Len(b)) {
    if (semiA < 0 && At(a, m) == ';') semiA = m;
    if (semiB < 0 && At(b, n) == ';') semiB = n;
    const char x = At(a, m), y = At(b, n);
    if (x != '\0' && x == y) {
      out += x, ++m, ++n;
    } else if (x == ' ') {
      // A blank in a is kept and one only in b is dropped, so the result has a's spacing.
      out += x, ++m;
    } else if (y == ' ') {
      ++n;
    } else if (x == '@' && y != '\0' &&
               ((At(a, m + 1) == At(b, n + 1) && At(a, m + 2) == At(b, n + 2)) || At(a, m + 1) == '\0')) {
      // With a 12@45 and b 12345 the reject becomes 3, because 4 and 5 follow in both; a reject
      // that ends a needs no such proof.
      out += y, ++m, ++n;
    } else if (y == '@' && x != '\0' &&
               ((At(b, n + 1) == At(a, m + 1) && At(b, n + 2) == At(a, m + 2)) || At(b, n + 1) == '\0')) {
      out += x, ++m, ++n;
    } else {
      if (semiB >= 0 && cb.amount && !ca.amount) {
        if (semiA >= 0) out = out.substr(0, static_cast<size_t>(semiA)) + b.substr(static_cast<size_t>(semiB));
        else if (m >= Len(a)) out += ' ' + b.substr(static_cast<size_t>(semiB));
      } else {
        // The lines are not aligned a second time: the unread rest of a closes the result.
        out += a.substr(static_cast<size_t>(m));
      }
      break;
    }
  }
  return out;
}

}  // namespace

int funcChooseMICRPass(const char* first, const char* second, char* out, const MICRVerifySettings& settings) {
  if (!out) return 0;
  std::memset(out, 0, kPassOut);
  // Null counts as an empty read. out is already cleared at this point, so it must not overlap
  // first or second.
  const std::string a = first ? first : "", b = second ? second : "";
  if (DebugLogOn(settings)) {
    funcDebugLog(a.c_str());
    funcDebugLog(b.c_str());
  }
  const PassCount ca = CountPass(a), cb = CountPass(b);
  if (DebugLogOn(settings))
    funcDebugLogf("iValid1 %d, iError1 %d, Amount1 %d, iValid2 %d, iError2 %d, Amount2 %d", ca.valid, ca.rejects,
                  ca.amount, cb.valid, cb.rejects, cb.amount);
  int result;
  std::string chosen;
  // Four rejects in the second pass decide for the first, whatever that one holds; equal clean
  // reads also go to the first.
  if ((ca.rejects == 0 && ca.valid >= cb.valid && (ca.amount || !cb.amount)) || cb.rejects >= 4) {
    result = 0, chosen = a;
    if (DebugLogOn(settings)) funcDebugLog("Defaulting to First Pass MICR");
  } else if ((cb.rejects == 0 && cb.valid >= ca.valid && (cb.amount || !ca.amount)) ||
             (cb.rejects <= 2 && cb.valid >= ca.valid + 10 && (cb.amount || !ca.amount))) {
    // Against 30 valid characters in the first pass, a second with one or two rejects needs at
    // least 40 to be taken outright.
    result = 1, chosen = b;
    if (DebugLogOn(settings)) funcDebugLog("Defaulting to Second Pass MICR");
  } else {
    result = 2, chosen = Merge(a, b, ca, cb);
    if (DebugLogOn(settings)) funcDebugLog(chosen.c_str());
  }
  Store(out, chosen, kPassOut - 1);
  return result;
}
