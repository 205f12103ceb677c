// Output files staged under a temporary name in their own folder.
#include "platform/staged_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "platform/paths.h"

namespace plat {

namespace {
constexpr std::size_t kMaxName = 255;
}

StagedFile::~StagedFile() { Abandon(); }

int StagedFile::Open(const char* finalName) {
  Abandon();
  if (!finalName || !*finalName || std::strlen(finalName) > kMaxName) return -1;
  target_ = TranslatePath(finalName);
  // mkostemp creates with O_EXCL (so never through a link) and mode 0600.
  temp_ = target_ + ".XXXXXX";
  fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
  return fd_;
}

bool StagedFile::Commit() {
  if (fd_ < 0) return false;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (closed && ::rename(temp_.c_str(), target_.c_str()) == 0) return true;
  ::unlink(temp_.c_str());
  return false;
}

void StagedFile::Abandon() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(temp_.c_str());
}

}  // namespace plat
