// Pieces the platform's own source files share; not for use outside platform/.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

namespace plat::detail {

// paths: true when hostPath lies in the temporary directory.
bool InTempDir(const std::string& hostPath);
// paths: name under the host folder base ("" for none).
std::string JoinHost(const std::string& base, std::string_view name);
// paths: mkdir -p with the given mode for each folder created.
bool MakeDirs(const std::string& hostDir, unsigned mode);
// paths: the folder of hostPath, made (0700) when it is missing and is one
// of the platform's own (a drive's root, the Windows or the system
// directory), which are made only once a file is created in them; false
// when the folder is missing and is none of them, or cannot be made.
bool MakeOwnParent(const std::string& hostPath);
// folder_names: the name in dir whose spelling matches name without
// regard to case: the exact spelling first, else the first of those that
// match in byte order; "" when none.
std::string MatchInDir(const std::string& dir, std::string_view name);

// files: the text-mode record of a descriptor (text), or none (binary).
void RegisterFd(int fd, bool text);
void ForgetFd(int fd);
// files: the permissions a file newly created with the _open mode gets
// at hostPath (the umask applied where it applies).
unsigned NewFileBits(int mode, const std::string& hostPath);
// staged_files: the file a staging name of a StagedName stands for, by
// its spelling as handed out (given) or by its host path (given NULL),
// opened anew with the host open flags; a creating open (O_CREAT) gives
// it the permissions of a new file of the _open mode. kNotStaged when it
// is no staging name; -1 (errno set) when the open fails.
constexpr int kNotStaged = -2;
int OpenStaged(const char* given, const std::string* host, int flags, int mode);

// events: true while an event runs (pump calls then run nothing).
bool InEvent();
// events: keeps every pending event's remaining delay across a change of
// clock (from oldTick on the old clock to newTick on the new one).
void RebaseEvents(win::DWORD oldTick, win::DWORD newTick);

// clock: sleeps on the real clock without running events.
void RealSleep(win::DWORD ms);

}  // namespace plat::detail
