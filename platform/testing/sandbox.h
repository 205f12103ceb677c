// Test support: a private sandbox for the platform's directories, clock and
// queues, a capture of the debug output, and a scripted person at the screen.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/paths.h"
#include "platform/system.h"
#include "platform/wintypes.h"

namespace plat::testing {

// RAII: makes a fresh private folder (under $TMPDIR or /tmp), makes it
// drive C:, puts the Windows ("C:\WINDOWS"), system ("C:\WINDOWS\SYSTEM")
// and temporary ("C:\TEMP") directories inside it, changes the current
// directory to its subfolder "cwd" ("C:\cwd"), switches to the virtual
// clock at startTick and clears the events and the message queue. The
// destructor clears events and queue again, returns to the real clock, the
// previous current directory and directory settings, and removes the folder.
class Sandbox {
 public:
  explicit Sandbox(win::DWORD startTick = 0xFFFFF000u);
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::string& root() const;                        // host path of the folder
  std::string cwd() const;                                // host path of the current directory
  std::string hostPath(std::string_view winPath) const;   // plat::TranslatePath
  // Writes the bytes as they are (binary), creating missing folders.
  void writeFile(std::string_view winPath, std::string_view bytes) const;
  std::string readFile(std::string_view winPath) const;   // "" when missing
  bool exists(std::string_view winPath) const;

 private:
  std::string root_;
  std::string oldCwd_;
  DirectorySettings oldDirs_;
};

// Captures OutputDebugStringA while alive: one entry per call, as passed.
class DebugCapture {
 public:
  DebugCapture();
  ~DebugCapture();
  DebugCapture(const DebugCapture&) = delete;
  DebugCapture& operator=(const DebugCapture&) = delete;
  std::vector<std::string> lines() const;
  void clear();

 private:
  std::vector<std::string> lines_;
  DebugSink previous_;
};

// Scripted answers for message boxes and file dialogs, with a record of what
// was asked. Installs itself on construction, uninstalls on destruction.
class ScriptedUser : public plat::UserServices {
 public:
  struct Box {
    std::string text, caption;
    win::UINT type;
  };
  struct FileDialog {
    std::string title, initialDir, filter;   // filter pairs joined by '|'
    std::string defaultExtension;
    win::DWORD flags = 0, filterIndex = 0;
    bool save = false;                       // a file to write
  };
  std::vector<Box> boxes;
  std::vector<int> answers;                  // popped front; default IDOK
  std::vector<FileDialog> fileDialogs;       // open and save choosers, in order
  std::vector<std::string> openFileAnswers;  // popped front, for both; empty or none = cancel
  int beeps = 0;
  std::vector<win::UINT> beepTypes;

  ScriptedUser();
  ~ScriptedUser() override;
  ScriptedUser(const ScriptedUser&) = delete;
  ScriptedUser& operator=(const ScriptedUser&) = delete;

  int MessageBox(win::HWND owner, const char* text, const char* caption, win::UINT type) override;
  bool Beep(win::UINT type) override;
  bool OpenFileName(win::OPENFILENAMEA* ofn) override;
  bool SaveFileName(win::OPENFILENAMEA* ofn) override;

 private:
  bool Choose(win::OPENFILENAMEA* ofn, bool save);
  UserServices* previous_;
};

}  // namespace plat::testing
