// An output file written under a temporary name beside its final name and
// put in place only when it is complete, so that a failed write leaves no
// file behind and never writes through a link that stands at the name.
#pragma once
#include <string>

namespace plat {

class StagedFile {
 public:
  StagedFile() = default;
  ~StagedFile();   // abandons what was not committed
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Creates a new, owner-only (0600) binary file beside the final name
  // (a Windows-style name through the path translator) for reading and
  // writing, never through a link. Answers its descriptor, or -1 when the
  // name is missing, empty or longer than 255 characters, or the folder
  // takes no new file.
  int Open(const char* finalName);
  int fd() const { return fd_; }

  // Closes the file and renames it to the final name, replacing what
  // stood there (a link itself, not its target). False when the close or
  // the rename failed; the temporary file is removed then.
  bool Commit();
  // Closes and removes the temporary file (nothing when none is open).
  void Abandon();

 private:
  int fd_ = -1;
  std::string temp_, target_;   // host paths
};

}  // namespace plat
