// The file scan calls' outputs: checked before the feed, staged until the
// call succeeds.
#include "api/scan_outputs.h"

#include <string>

#include "core/status_codes.h"
#include "platform/memory.h"
#include "platform/paths.h"

namespace {

constexpr int kJobRear = 2;

// 0, or the status that refuses one name on its own.
int CheckName(const char* name) {
  if (name == nullptr || name[0] == '\0') return kStatusBadFileName;
  if (plat::IsMemoryName(name)) return kStatusInvalid;
  const win::DWORD attributes = win::GetFileAttributesA(name);
  if (attributes != win::INVALID_FILE_ATTRIBUTES && (attributes & win::FILE_ATTRIBUTE_DIRECTORY)) return kStatusFileOpen;
  return 0;
}

// Two names of one file, however spelt: the same place once translated,
// or one existing file reached by both.
bool OneFile(const char* a, const char* b) {
  return plat::TranslatePath(a) == plat::TranslatePath(b) || plat::SameFile(a, b);
}

}  // namespace

int ScanOutputs::Prepare(int job, const char* front, const char* rear) {
  const bool wantRear = (job & kJobRear) != 0;
  if (const int r = CheckName(front); r != 0) return r;
  if (wantRear) {
    if (const int r = CheckName(rear); r != 0) return r;
    if (OneFile(front, rear)) return kStatusBadFileName;
  }
  front_ = std::make_unique<plat::StagedName>(front);
  if (!front_->ok()) return kStatusFileOpen;
  if (wantRear) {
    rear_ = std::make_unique<plat::StagedName>(rear);
    if (!rear_->ok()) return kStatusFileOpen;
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
