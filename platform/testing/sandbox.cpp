// Test support: sandbox, debug capture and scripted user.
#include "platform/testing/sandbox.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/clock.h"
#include "platform/events.h"
#include "platform/messages.h"

namespace plat::testing {
namespace fs = std::filesystem;

// The old directory settings are saved in the initializer, before the body redirects them, so the
// destructor can put them back.
Sandbox::Sandbox(win::DWORD startTick) : oldDirs_(SaveDirectorySettings()) {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  // mkdtemp overwrites the six X's in place, so the string must be writable and afterwards holds
  // the real folder name.
  std::string tmpl = (base / "quor-sandbox-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("sandbox: mkdtemp failed");
  root_ = tmpl;
  fs::create_directories(root_ + "/cwd");
  oldCwd_ = fs::current_path().string();

  SetDriveRoot('C', root_);
  SetWindowsDir(root_ + "/WINDOWS");
  SetSystemDir(root_ + "/WINDOWS/SYSTEM");
  SetTempDir(root_ + "/TEMP");
  // Created now, so that tests can look into them before the code under test does.
  fs::create_directories(SystemDir());
  TempDir();
  if (::chdir((root_ + "/cwd").c_str()) != 0) throw std::runtime_error("sandbox: chdir failed");

  CancelAllEvents();
  ClearMessageQueue();
  // The default start, 0xFFFFF000, lies 0x1000 = 4096 ticks before a 32-bit tick count wraps to 0,
  // so a test that runs past that crosses the wrap.
  UseVirtualClock(startTick);
}

Sandbox::~Sandbox() {
  CancelAllEvents();
  ClearMessageQueue();
  UseRealClock();
  // Leaves the folder before it is removed; if the old directory is gone, the root serves instead.
  if (::chdir(oldCwd_.c_str()) != 0) {
    (void)::chdir("/");
  }
  RestoreDirectorySettings(oldDirs_);
  std::error_code ec;
  // With an error code the removal reports failure without throwing, which a destructor must not
  // do; leftovers are ignored.
  fs::remove_all(root_, ec);
}

const std::string& Sandbox::root() const { return root_; }

std::string Sandbox::cwd() const { return fs::current_path().string(); }

std::string Sandbox::hostPath(std::string_view winPath) const { return TranslatePath(winPath); }

void Sandbox::writeFile(std::string_view winPath, std::string_view bytes) const {
  fs::path p = hostPath(winPath);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Also catches a file that could not be opened, since writing to such a stream leaves it failed.
  if (!out) throw std::runtime_error("sandbox: cannot write " + p.string());
}

std::string Sandbox::readFile(std::string_view winPath) const {
  std::ifstream in(hostPath(winPath), std::ios::binary);
  // A missing file and an empty one both give ""; exists() tells them apart.
  if (!in) return "";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Sandbox::exists(std::string_view winPath) const {
  std::error_code ec;
  // The link itself is examined, not its target, so a dangling symlink counts as existing.
  return fs::exists(fs::symlink_status(hostPath(winPath), ec));
}

DebugCapture::DebugCapture() : previous_(CurrentDebugSink()) {
  // The sink holds this object's address until the destructor replaces it; nested captures must
  // therefore end in reverse order.
  SetDebugSink([this](const char* text) { lines_.emplace_back(text); });
}

DebugCapture::~DebugCapture() { SetDebugSink(previous_); }

std::vector<std::string> DebugCapture::lines() const { return lines_; }

void DebugCapture::clear() { lines_.clear(); }

ScriptedUser::ScriptedUser() : previous_(CurrentUserServices()) { SetUserServices(this); }

ScriptedUser::~ScriptedUser() { SetUserServices(previous_); }

// Answers are used up in order: with {IDYES, IDNO} a third box gets IDOK, even if it is a Yes/No
// box.
int ScriptedUser::MessageBox(win::HWND, const char* text, const char* caption, win::UINT type) {
  boxes.push_back({text ? text : "", caption ? caption : "", type});
  if (answers.empty()) return win::IDOK;
  int a = answers.front();
  answers.erase(answers.begin());
  return a;
}

bool ScriptedUser::Beep(win::UINT type) {
  ++beeps;
  beepTypes.push_back(type);
  return true;
}

bool ScriptedUser::OpenFileName(win::OPENFILENAMEA* ofn) { return Choose(ofn, false); }

bool ScriptedUser::SaveFileName(win::OPENFILENAMEA* ofn) { return Choose(ofn, true); }

bool ScriptedUser::Choose(win::OPENFILENAMEA* ofn, bool save) {
  FileDialog asked;
  if (ofn->lpstrTitle) asked.title = ofn->lpstrTitle;
  if (ofn->lpstrInitialDir) asked.initialDir = ofn->lpstrInitialDir;
  if (ofn->lpstrDefExt) asked.defaultExtension = ofn->lpstrDefExt;
  asked.flags = ofn->Flags;
  asked.filterIndex = ofn->nFilterIndex;
  asked.save = save;
  // Steps from string to string until the empty one: "Text\0*.txt\0\0" is recorded as
  // "Text|*.txt".
  for (const char* f = ofn->lpstrFilter; f && *f; f += std::strlen(f) + 1) {
    if (!asked.filter.empty()) asked.filter += '|';
    asked.filter += f;
  }
  // Recorded before any answer is looked at, so cancelled dialogs are logged too.
  fileDialogs.push_back(asked);
  if (openFileAnswers.empty()) return false;
  std::string a = openFileAnswers.front();
  openFileAnswers.erase(openFileAnswers.begin());
  // The NUL needs room as well: nMaxFile 260 takes at most 259 characters. A refused answer is
  // already used up, and the caller's buffer stays untouched.
  if (a.empty() || a.size() + 1 > ofn->nMaxFile) return false;
  std::memcpy(ofn->lpstrFile, a.c_str(), a.size() + 1);
  return true;
}

}  // namespace plat::testing
