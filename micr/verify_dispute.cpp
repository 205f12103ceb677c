// A magnetic character that a confident optical read disputes.
#include "micr/verify_dispute.h"

#include "micr/verify_state.h"

namespace verify {

namespace {

bool IsCharacter(char c) { return c != '\0' && c != ' ' && c != '@'; }

// How many of the n pairs from O[i] and M[j] on agree, blanks stepped
// over and a reject agreeing with anything.
int Agreement(const std::string& O, const std::string& M, long i, long j, int n) {
  int agree = 0;
  for (int k = 0; k < n; ++k, ++i, ++j) {
    while (At(O, i) == ' ') ++i;
    while (At(M, j) == ' ') ++j;
    const char o = At(O, i), m = At(M, j);
    if (o == '\0' || m == '\0') break;
    agree += o == m || o == '@' || m == '@';
  }
  return agree;
}

// The lines agree better after O[i] and M[j] when one of them is taken to
// lack this character: the optical read may have lost one, or hold an
// extra one, rather than read it otherwise.
bool MayBeMissing(const std::string& O, const std::string& M, long i, long j) {
  constexpr int kWindow = 3;
  const int here = Agreement(O, M, i + 1, j + 1, kWindow);
  return Agreement(O, M, i, j + 1, kWindow) > here || Agreement(O, M, i + 1, j, kWindow) > here;
}

}  // namespace

bool Disputes(char optical, char quality, char magnetic) {
  return quality >= '3' && IsCharacter(optical) && IsCharacter(magnetic) && optical != magnetic;
}

void DisputeEvent() { Flag(kVerifyEvent); }

int DisputedRun(const std::string& O, const std::string& Q, const std::string& M, long i, long j, long start) {
  constexpr int kLongestRun = 3;
  constexpr int kRejectsStepped = 2;
  const auto disputed = [&](long k) { return Disputes(At(O, i + k), At(Q, i + k), At(M, j + k)); };
  if (!disputed(0) || MayBeMissing(O, M, i, j)) return 0;
  long pi = i - 1, pj = j - 1;
  for (int r = 0;; ++r) {
    while (At(O, pi) == ' ') --pi;
    while (At(M, pj) == ' ') --pj;
    if (r == kRejectsStepped || (At(O, pi) != '@' && At(M, pj) != '@')) break;
    --pi, --pj;
  }
  const bool bothStart = pi < 0 && pj < start;
  if (!bothStart && (pi < 0 || At(O, pi) != At(M, pj) || At(O, pi) == '@')) return 0;
  for (int k = 0; k < kLongestRun && disputed(k); ++k) {
    long ni = i + k + 1, nj = j + k + 1;
    for (int r = 0;; ++r) {
      while (At(O, ni) == ' ') ++ni;
      while (At(M, nj) == ' ') ++nj;
      if (r == kRejectsStepped || ni >= Len(O) || (At(O, ni) != '@' && At(M, nj) != '@')) break;
      ++ni, ++nj;
    }
    if (ni >= Len(O) || (At(O, ni) == At(M, nj) && At(O, ni) != '@')) return k + 1;
  }
  return 0;
}

}  // namespace verify
