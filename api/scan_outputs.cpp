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
    if (front_->SameFinal(*rear_)) return kStatusBadFileName;
  }
  return 0;
}

bool ScanOutputs::Finish(bool keep) {
  plat::StagedName* sides[2];
  std::size_t n = 0;
  for (const auto& side : {front_.get(), rear_.get()})
    if (side != nullptr) sides[n++] = side;
  const bool placed = !keep || plat::CommitStagedNames(sides, n);
  front_.reset();
  rear_.reset();
  return placed;
}
