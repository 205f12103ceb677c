// Tarnwell on a terminal: its command line and help, message boxes as
// lines when no screen shows them, and the report of an unattended run.
#pragma once
#include <cstdio>
#include <string>

#include "app/tarnwell.h"
#include "platform/system.h"

struct CommandLine {
  bool help = false;
  bool headless = false;
  bool autoRun = false;
  std::string error;   // what was wrong with it, empty when nothing
};
CommandLine ParseCommandLine(int argc, const char* const* argv);
const char* HelpText();

// Message boxes as "Tarnwell: <title>: <text>" lines on a stream, with
// the answers of a box nobody can press (OK, Cancel, No); file choosers
// choose nothing.
class ConsoleServices : public plat::UserServices {
 public:
  explicit ConsoleServices(std::FILE* err) : err_(err) {}
  int MessageBox(win::HWND owner, const char* text, const char* caption, win::UINT type) override;
  bool Beep(win::UINT type) override;
  bool OpenFileName(win::OPENFILENAMEA* ofn) override;

 private:
  std::FILE* err_;
};

// The run, line by line: the scanner found, one line per document (item
// number, files, code line, status), the empty feeder's wait, and at the
// end the count of documents, of those with code-line rejects ('@') and
// the rate. Failures go to err. With run lines off (a person at the
// window) it tells only why the program could not start.
class ConsoleReport : public RunReporter {
 public:
  ConsoleReport(std::FILE* out, std::FILE* err, bool runLines = true) : out_(out), err_(err), runLines_(runLines) {}
  void StartFailed(int status, const char* what) override;
  void ScannerReady(const char* vendor, const char* product, const char* release) override;
  void WaitingForDocuments(int waitedMs, int waitMs) override;
  void Document(long item, const char* frontFile, const char* rearFile, const char* codeLine, int status) override;
  void RunEnded() override;

 private:
  std::FILE* out_;
  std::FILE* err_;
  bool runLines_;
  long documents_ = 0, withRejects_ = 0;
  win::DWORD startTick_ = 0, lastTick_ = 0;
  int stoppedOn_ = 0;
  bool ended_ = false;
};
