// The YD rules' working record, handed from the rebuild and alignment
// steps to the correction walks.
#pragma once
#include <string>
#include <vector>

#include "micr/verify_state.h"

namespace verify {

struct YDContext {
  MICRDecodeResult* reads;   // changed in place: offsets, V's blanks
  std::string R1, C1, R2, C2, V;
  std::string M;                 // the own line, after the V checks
  std::string O, Q;              // the optical line (a working copy)
  std::vector<int> P;            // its positions, one per character
  bool lead = false;             // V holds one extra character in front
  bool skip = false;             // V is not used
  long startOwn = 0, startV = 0;
  bool hasOffset = false;
  int positionOffset = 0;
  MICRVerifySettings settings;
  int model = 0;

  bool LowConfidence() const { return settings.lowConfidence != 0; }
  int Rel(long a) const { return a >= 0 && a < 100 ? reads->offsets[a] : 0; }
  // Start of the own reads (counting a start above 0).
  long StartOfReads() const;
  // Start in V (counting a start above 0).
  long StartInV() const;
  // Stores V back into the decode result.
  void StoreV();
};

// The character walk of models 440 and ZE30; the position walks of the
// others. Each answers the output line, flags and counters set.
std::string CharacterWalk(YDContext& c);
std::string PositionWalks(YDContext& c);

}  // namespace verify
