// The file scan calls' outputs: checked before the feed, staged until the
// call succeeds.
#include "api/scan_outputs.h"

#include "core/output_names.h"
#include "core/status_codes.h"

namespace {

constexpr int kJobRear = 2;

}  // namespace

int ScanOutputs::Prepare(int job, const char* front, const char* rear) {
  const bool wantRear = (job & kJobRear) != 0;
  if (const int r = funcCheckOutputName(front, OutputNameKind::FileOnly, &front_); r != 0) return r;
  if (wantRear) {
    if (const int r = funcCheckOutputName(rear, OutputNameKind::FileOnly, &rear_); r != 0) return r;
    if (funcSameOutputFile(front, rear)) return kStatusBadFileName;
  }
  return 0;
}

bool ScanOutputs::Finish(bool keep) {
  bool placed = true;
  for (auto* side : {&front_, &rear_}) {
    if (*side && keep && !(*side)->Commit()) placed = false;
    side->reset();
  }
  return placed;
}
