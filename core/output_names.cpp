// The output-name checks made before a document is fed.
#include "core/output_names.h"

#include "core/file_names.h"
#include "core/status_codes.h"
#include "platform/memory.h"
#include "platform/paths.h"

// Both checks clean the caller's name into a 256-byte buffer before using it as a path, and treat
// memory names apart. The first tries out a staging name; the second compares two cleaned names.
int funcCheckOutputName(const char* name, OutputNameKind kind, std::unique_ptr<plat::StagedName>* staged) {
  if (name == nullptr || name[0] == '\0') return kStatusBadFileName;
  if (plat::IsMemoryName(name)) {
    if (kind == OutputNameKind::FileOnly) return kStatusInvalid;
    std::uint8_t* at = nullptr;
    std::size_t room = 0;
    // Success here leaves *staged untouched, so 0 alone does not mean a staging name was handed
    // over.
    return plat::ResolveMemoryName(name, &at, &room) == 0 ? 0 : kStatusInvalid;
  }
  char clean[256];
  if (funcCleanFileName(name, clean) == nullptr || clean[0] == '\0') return kStatusBadFileName;
  auto probe = std::make_unique<plat::StagedName>(clean);
  if (!probe->ok()) return kStatusFileOpen;
  if (staged != nullptr) *staged = std::move(probe);
  return 0;
}

bool funcSameOutputFile(const char* a, const char* b) {
  if (a == nullptr || b == nullptr || plat::IsMemoryName(a) || plat::IsMemoryName(b)) return false;
  char ca[256], cb[256];
  if (funcCleanFileName(a, ca) == nullptr || funcCleanFileName(b, cb) == nullptr) return false;
  // Comparing translated paths needs no existing file; SameFile is asked only when they differ.
  return plat::TranslatePath(ca) == plat::TranslatePath(cb) || plat::SameFile(ca, cb);
}
