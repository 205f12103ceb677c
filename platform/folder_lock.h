// An advisory lock on a file's folder, for a program that takes a file
// for itself: its writes replace the file whole, so a lock on the file
// would stay with the copy replaced. Another program that asks for the
// same folder's lock is refused while this one holds it; nothing else is
// kept from the folder. The lock goes with the process (a killed program
// leaves none behind).
#pragma once

namespace plat {

class FolderLock {
 public:
  enum Result {
    kTaken,          // this process holds the folder now
    kHeldElsewhere,  // another program holds it
    kNoFolder,       // the folder cannot be opened: nothing to hold
  };
  FolderLock() = default;
  ~FolderLock() { Release(); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock of the folder of `file` (a name as the path translator
  // takes it), letting go of the one held before.
  Result Take(const char* file);
  // Lets go of it. A process started from this one (fork) keeps a lock it
  // inherited until it lets go of it too.
  void Release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace plat
