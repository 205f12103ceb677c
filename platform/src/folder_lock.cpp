// Advisory folder locks: flock on the folder itself.
#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/paths.h"

namespace plat {

FolderLock::Result FolderLock::Take(const char* file) {
  Release();
  const std::string path = TranslatePath(file != nullptr ? file : "");
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return kNoFolder;
  int r;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    const bool elsewhere = errno == EWOULDBLOCK;
    ::close(fd);
    return elsewhere ? kHeldElsewhere : kNoFolder;
  }
  fd_ = fd;
  return kTaken;
}

// Closing, not unlocking: a descriptor a forked process shares names the
// same lock, and LOCK_UN on it would free the other process's hold.
void FolderLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

}  // namespace plat
