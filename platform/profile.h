// Profile (ini) files with Windows semantics.
//
// A bare file name resolves in the Windows directory; sections and keys
// are matched case-insensitively and the first match wins; names and
// values are trimmed and one pair of surrounding quotes is stripped; CR LF
// and LF line ends are both read; the integer read parses a leading signed
// decimal and ignores what follows; a missing key gives the default exactly.
// Writes create the file, update a key in place, append keys and sections;
// a NULL key deletes a section, a NULL value deletes a key. A reader sees a
// write at once. The "profile" trio works on win.ini in the Windows
// directory.
#pragma once
#include <string>

#include "platform/wintypes.h"

namespace win {

UINT GetPrivateProfileIntA(const char* section, const char* key, int def, const char* file);
// Copies at most size-1 characters and a NUL; answers the count copied.
// A NULL section lists the section names, a NULL key the keys of the
// section, each NUL-terminated, the list ended by a second NUL.
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* def,
                               char* out, DWORD size, const char* file);
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* file);

UINT GetProfileIntA(const char* section, const char* key, int def);
DWORD GetProfileStringA(const char* section, const char* key, const char* def,
                        char* out, DWORD size);
BOOL WriteProfileStringA(const char* section, const char* key, const char* value);

}  // namespace win

namespace plat {

// Whether the file the profile calls reach by this name (a bare name in
// the Windows directory) is there to be read: an existing regular file.
bool ProfileFileExists(const char* file);

// One reading of a profile file serving every call on it while the
// session is alive, for code that looks up or writes many keys in a row
// (a file is otherwise read and parsed afresh for every call). The file is
// named as the calls name it. Sessions nest; the innermost one of a file
// serves it.
//   - kRead: reads come from the reading taken at the start; a write goes
//     to the file at once, as without a session, and into the reading.
//   - kBatch: writes change the reading only; Commit puts the file in
//     place once, whole (a failed Commit leaves the file as it was).
//     Writes not committed are dropped with the session.
class ProfileSession {
 public:
  enum Mode { kRead, kBatch };
  ProfileSession(const char* file, Mode mode);
  ~ProfileSession();
  ProfileSession(const ProfileSession&) = delete;
  ProfileSession& operator=(const ProfileSession&) = delete;
  // kBatch: true when nothing was written or the file was saved.
  bool Commit();

 private:
  struct Held;
  Held* held_;
};

}  // namespace plat
