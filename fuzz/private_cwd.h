// The current directory moved into a folder for the length of a scope:
// names the library takes relative to it (".\RK4CFG.TMP", a "Cfg Path" of
// ".\") land there, never beside the corpus and artifact paths the fuzzer
// was given, which it uses outside the scope.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <string>

class InFolder {
 public:
  explicit InFolder(const std::string& dir) : back_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (back_ < 0 || ::chdir(dir.c_str()) != 0) __builtin_trap();
  }
  ~InFolder() {
    if (::fchdir(back_) != 0) __builtin_trap();
    ::close(back_);
  }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  int back_;
};
