// Environment strings, debug output, messages to a person and the CPU.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace win {

// %VAR% replaced by the variable's value; an undefined %VAR% stays as
// written. Answers the size needed including the NUL; copies only when
// it fits.
DWORD ExpandEnvironmentStringsA(const char* src, char* dst, DWORD size);

void OutputDebugStringA(const char* text);

constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
BOOL MessageBeep(UINT type);

struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  const char* lpstrFilter;    // pairs of NUL-terminated strings, ended by a second NUL
  char* lpstrFile;
  DWORD nMaxFile;
  const char* lpstrInitialDir;
  const char* lpstrTitle;
  DWORD Flags;                // OFN_ below
  const char* lpstrDefExt;
  DWORD nFilterIndex;         // the filter shown first, from 1; 0 the first
};
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);

}  // namespace win

namespace plat {

// Where OutputDebugStringA goes: stderr when QUOR_DEBUG_OUTPUT is set,
// else nowhere, unless a sink is installed (tests capture it).
using DebugSink = std::function<void(const char*)>;
void SetDebugSink(DebugSink sink);
DebugSink CurrentDebugSink();

// Dialogs with a person. The application installs real ones; tests
// install a recorder with scripted answers. Without any, message boxes
// answer IDOK (IDCANCEL for OK/Cancel boxes, IDNO for Yes/No boxes) and
// file dialogs cancel.
class UserServices {
 public:
  virtual ~UserServices() = default;
  virtual int MessageBox(win::HWND owner, const char* text, const char* caption, win::UINT type) = 0;
  virtual bool Beep(win::UINT type) = 0;
  virtual bool OpenFileName(win::OPENFILENAMEA* ofn) = 0;
  // A file to write; without a chooser of its own nothing is chosen.
  virtual bool SaveFileName(win::OPENFILENAMEA*) { return false; }
};
void SetUserServices(UserServices* services);   // nullptr restores the default
UserServices* CurrentUserServices();            // nullptr for the default

// CPUID through <cpuid.h>, behind a seam: regs = eax, ebx, ecx, edx.
// Answers false when the leaf is not supported.
using CpuidFn = bool (*)(unsigned leaf, unsigned regs[4]);
bool Cpuid(unsigned leaf, unsigned regs[4]);
void SetCpuidHook(CpuidFn fn);                 // nullptr restores the real one

}  // namespace plat
