// Path translation and the Windows, system, temporary and current directories.
//
// Every file name the system handles goes through TranslatePath:
//   - '\' becomes '/';
//   - ".\" (or a relative name) is the current directory;
//   - a drive prefix "c:\" maps to the root configured for that drive
//     (QUOR_DRIVE_<LETTER>; default for C: a per-user data directory,
//     Z: is the host root "/");
//   - each existing component is matched case-insensitively; components
//     that do not exist keep the case given (and are created so by the
//     file calls that create).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

namespace plat {

// Host path for a Windows-style name. Never fails: a name that cannot be
// resolved yields the literal translation.
std::string TranslatePath(std::string_view winPath);

// Windows-style (drive-letter) form of a host path; maps back through
// TranslatePath.
std::string HostToWinPath(std::string_view hostPath);

// Root folder of a drive letter (host path), and its override for tests.
std::string DriveRoot(char drive);
void SetDriveRoot(char drive, std::string hostDir);

// The directories the Parts name, as host paths. Asking for one creates
// nothing: a drive's root and the Windows and system directories are
// created (0700) when a file or folder is first created in them, the
// temporary directory when it is first asked for. Settings: QUOR_WINDIR,
// QUOR_SYSDIR, QUOR_TEMP. The temporary directory is per user, never a
// shared world-writable one.
std::string WindowsDir();
std::string SystemDir();
std::string TempDir();
void SetWindowsDir(std::string hostDir);   // tests
void SetSystemDir(std::string hostDir);    // tests
void SetTempDir(std::string hostDir);      // tests; "" makes GetTempPathA fail

// Every override above at once, so that a test can put them back as they
// were (an empty optional is "not overridden": the setting or default).
struct DirectorySettings {
  std::optional<std::string> drives[26];
  std::optional<std::string> windows, system, temp;
};
DirectorySettings SaveDirectorySettings();
void RestoreDirectorySettings(const DirectorySettings& saved);

namespace testing {
// Tests and benchmarks: the names of the folders looked into are kept (on,
// the default) or every look-up of a name missing under its own case reads
// its folder (off); switching drops what was kept. FolderReads counts the
// folders read in full to match a name, either way. KeepsFolderNames: the
// names of the host folder can be kept here (its file system reports every
// change, and the reports can be had).
void UseFolderNameCache(bool on);
unsigned long FolderReads();
bool KeepsFolderNames(const std::string& hostDir);
}  // namespace testing

}  // namespace plat

namespace win {

// Windows-style answers: drive-letter form, the temporary path with a
// trailing separator, the others without. Each returns the length written
// (without the NUL), or the size needed when the buffer is too small, or 0
// on failure.
UINT GetWindowsDirectoryA(char* buf, UINT size);
UINT GetSystemDirectoryA(char* buf, UINT size);
DWORD GetTempPathA(DWORD size, char* buf);
DWORD GetCurrentDirectoryA(DWORD size, char* buf);
BOOL SetCurrentDirectoryA(const char* path);

BOOL CreateDirectoryA(const char* path, void* securityAttributes);
BOOL DeleteFileA(const char* path);
BOOL CopyFileA(const char* from, const char* to, BOOL failIfExists);
BOOL MoveFileA(const char* from, const char* to);

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
DWORD GetFileAttributesA(const char* path);

}  // namespace win
