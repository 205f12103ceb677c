// Environment strings, debug output, messages to a person and the CPU.
#include "platform/system.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

// Gives the program Windows-style calls for environment expansion, debug text, message boxes and
// file dialogs, plus a CPU query, on top of the C library. The calls that reach a person or a
// debugger go first to a sink or service object kept in file-wide state; with none installed they
// fall back to stderr or a fixed answer. Install these hooks before the calls that should see
// them, since each call reads the current one.
extern char** environ;

namespace plat {
namespace {

DebugSink gSink;
// Borrowed, not owned: nothing here deletes it, so the object must outlive its use or be replaced
// with nullptr first.
UserServices* gUser = nullptr;
CpuidFn gCpuid = nullptr;

int LowerAscii(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// The variable's value (names compare without regard to case, as on
// Windows, the exact spelling first); nullptr when undefined.
const char* FindVar(std::string_view name) {
  std::string n(name);
  if (const char* v = std::getenv(n.c_str())) return v;
  for (char** e = environ; e && *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    // Equal lengths keep the indexing below inside the part before '=', and stop "PATH" from
    // matching "PATHEXT=...".
    if (!eq || static_cast<std::size_t>(eq - *e) != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i)
      same = LowerAscii(static_cast<unsigned char>((*e)[i])) == LowerAscii(static_cast<unsigned char>(name[i]));
    if (same) return eq + 1;
  }
  return nullptr;
}

bool RealCpuid(unsigned leaf, unsigned regs[4]) {
#if defined(__x86_64__) || defined(__i386__)
  unsigned a, b, c, d;
  // Fails when the processor does not support the leaf; regs is then left as it was.
  if (!__get_cpuid(leaf, &a, &b, &c, &d)) return false;
  regs[0] = a;
  regs[1] = b;
  regs[2] = c;
  regs[3] = d;
  return true;
#else
  (void)leaf;
  (void)regs;
  return false;
#endif
}

}  // namespace

void SetDebugSink(DebugSink sink) { gSink = std::move(sink); }
DebugSink CurrentDebugSink() { return gSink; }
void SetUserServices(UserServices* services) { gUser = services; }
UserServices* CurrentUserServices() { return gUser; }

bool Cpuid(unsigned leaf, unsigned regs[4]) {
  if (!regs) return false;
  return gCpuid ? gCpuid(leaf, regs) : RealCpuid(leaf, regs);
}

void SetCpuidHook(CpuidFn fn) { gCpuid = fn; }

}  // namespace plat

namespace win {

// Returns the size needed with the terminating null, whether or not dst was filled, so a caller
// can ask with a null dst and then allocate.
DWORD ExpandEnvironmentStringsA(const char* src, char* dst, DWORD size) {
  if (!src) return 0;
  std::string out;
  std::string_view s = src;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t open = s.find('%', i);
    if (open == std::string_view::npos) {
      out.append(s.substr(i));
      break;
    }
    out.append(s.substr(i, open - i));
    std::size_t close = s.find('%', open + 1);
    if (close == std::string_view::npos) {
      out.append(s.substr(open));
      break;
    }
    std::string_view name = s.substr(open + 1, close - open - 1);
    const char* v = name.empty() ? nullptr : plat::FindVar(name);
    if (v) {
      out.append(v);
      i = close + 1;
    } else {
      // Both percent signs are consumed, so the second cannot open another name: with NOPE
      // undefined, "%NOPE%TEMP%" comes out unchanged even if TEMP is defined.
      out.append(s.substr(open, close - open + 1));   // left as written
      i = close + 1;
    }
  }
  std::size_t need = out.size() + 1;
  if (need > 0xFFFFFFFFu) return 0;
  // A short buffer is left untouched, not truncated: "abc" needs size 4.
  if (dst && size >= need) std::memcpy(dst, out.c_str(), need);
  return static_cast<DWORD>(need);
}

void OutputDebugStringA(const char* text) {
  if (!text) return;
  if (plat::gSink) {
    plat::gSink(text);
    return;
  }
  if (const char* on = std::getenv("QUOR_DEBUG_OUTPUT"); on && *on) {
    // A debugger shows each string as a line of its own.
    std::fputs(text, stderr);
    std::size_t n = std::strlen(text);
    if (n == 0 || text[n - 1] != '\n') std::fputc('\n', stderr);
    std::fflush(stderr);
  }
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  if (plat::gUser) return plat::gUser->MessageBox(owner, text ? text : "", caption ? caption : "", type);
  // The low four bits select the buttons; icon flags lie above them, so 0x24 gives 4, MB_YESNO.
  // With nobody to ask, the declining answer is chosen where there is one.
  switch (type & 0x0F) {
    case MB_OKCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    default: return IDOK;
  }
}

BOOL MessageBeep(UINT type) {
  if (plat::gUser) return plat::gUser->Beep(type) ? TRUE : FALSE;
  return TRUE;
}

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn) {
  if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) return FALSE;
  if (plat::gUser) return plat::gUser->OpenFileName(ofn) ? TRUE : FALSE;
  // Without services the dialog reports the same result as a cancelled one.
  return FALSE;
}

BOOL GetSaveFileNameA(OPENFILENAMEA* ofn) {
  if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) return FALSE;
  if (plat::gUser) return plat::gUser->SaveFileName(ofn) ? TRUE : FALSE;
  return FALSE;
}

}  // namespace win
