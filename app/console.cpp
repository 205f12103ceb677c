// Tarnwell on a terminal.
#include "app/console.h"

#include <cstring>

#include "api/include/quorapi.h"
#include "platform/clock.h"

namespace {

// Turns a run's events into text for a terminal and reads the command line that selects how it
// runs. The report gathers its figures while it prints: ScannerReady starts the clock, Document
// adds to the counters or records the status that stopped the run, and RunEnded works the summary
// out of them. Message boxes become printed lines with an immediate answer. Output is flushed
// after each event, so a reader on a pipe sees it at once.
std::string Trimmed(const char* text) {
  std::string s = text ? text : "";
  while (!s.empty() && s.back() == ' ') s.pop_back();
  // Trailing blanks are gone by now, so npos means that nothing is left.
  std::size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

// "-557 Error Rivuzada.ini Not Found": a status with the library's text.
std::string StatusWithText(int status) { return std::to_string(status) + " " + QUORGetStatusText(status); }

}  // namespace

// Reads the whole line even after a mistake: error describes the first bad argument and flags
// after it still count. "--auto extra -x" gives autoRun and "unexpected argument extra".
CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine c;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i] ? argv[i] : "";
    if (a == "--help" || a == "-h") c.help = true;
    else if (a == "--headless") c.headless = true;
    else if (a == "--auto") c.autoRun = true;
    else if (c.error.empty()) c.error = a.rfind("-", 0) == 0 ? "unknown option " + a : "unexpected argument " + a;
  }
  return c;
}

const char* HelpText() {
  return R"(Usage: Tarnwell [--headless] [--auto] [--help]

Tarnwell demonstrates the Quor cheque-capture library. It starts the library
on the scanner that Rivuzada.ini names (here the simulated RK200-family or
RK400-family scanner with its built-in deck of cheques), scans the documents
one by one into numbered image files in Images/ under the current folder
(fNNNNNNN.tif the front, bNNNNNNN.tif the rear) and appends each code line to
tarnwell.mcr there. It needs Rivuzada.ini in the Windows folder or in the
current folder, and a file rk4cfg.tmp (it may be empty) in the current folder,
into which the library writes the scanner's configuration.

Options:
  --headless  no windows: scan until the feeder is empty, print one line per
              document and a summary, then end (also the way it runs when no
              display can be used)
  --auto      with windows: start scanning at once and close when the feeder
              is empty, printing the same lines
  --help      print this text and end

Environment:
  QUOR_RK200_DECK    cheques in the simulated RK200-family feeder (25)
  QUOR_RK200_MODEL   the simulated RK200-family model: 200, 205, 215, 220,
                     230, 240, 440 or 30
  QUOR_RK400_DECK    cheques in the simulated RK400-family feeder (25)
  QUOR_DEBUG_OUTPUT  set: the library's debug output (its log lines) on stderr
  QUOR_WINDIR        the Windows folder, with Rivuzada.ini and win.ini, where
                     Tarnwell keeps its settings and item number (C:\WINDOWS)
  QUOR_SYSDIR        the system folder, with the statistics files
                     (C:\WINDOWS\SYSTEM)
  QUOR_TEMP          the temporary folder, with the library's log quorapi.log
                     when "Log Messages" is on (C:\TEMP)
  QUOR_DRIVE_<X>     the folder that stands for drive X: (C: is
                     $XDG_DATA_HOME/quor/c, by default ~/.local/share/quor/c;
                     Z: is /)
  QUOR_MODULE_DIR    the folder the device libraries are loaded from (the
                     library's own, where they are installed beside it)

Exit status: 0 the run ended (the window was closed, or the feeder ran empty
after at least one document); 1 Tarnwell could not start; 2 wrong command
line; 3 the run stopped on a scanner failure.
)";
}

int ConsoleServices::MessageBox(win::HWND, const char* text, const char* caption, win::UINT type) {
  std::fprintf(err_, "Tarnwell: %s%s%s\n", caption && caption[0] ? caption : "", caption && caption[0] ? ": " : "",
               text ? text : "");
  std::fflush(err_);
  // The low four bits of a box type hold its set of buttons; icon and default-button flags lie
  // above them and must not disturb the choice.
  switch (type & 0x0F) {
    case win::MB_OKCANCEL: return win::IDCANCEL;
    case win::MB_YESNO: return win::IDNO;
    default: return win::IDOK;
  }
}

bool ConsoleServices::Beep(win::UINT) { return true; }

bool ConsoleServices::OpenFileName(win::OPENFILENAMEA*) { return false; }

void ConsoleReport::StartFailed(int status, const char* what) {
  std::fprintf(err_, "Tarnwell: cannot start: %s", what ? what : "");
  // Status 0 means that no library status belongs to this failure, so the bracketed text is left
  // out.
  if (status != 0) std::fprintf(err_, " (%s)", StatusWithText(status).c_str());
  std::fputc('\n', err_);
  std::fflush(err_);
}

void ConsoleReport::ScannerReady(const char* vendor, const char* product, const char* release) {
  // Both ticks start equal, so a run without a document has an elapsed time of 0.
  startTick_ = lastTick_ = win::GetTickCount();
  if (!runLines_) return;
  std::fprintf(out_, "Tarnwell: scanner %s %s, firmware %s; images in Images/, code lines in tarnwell.mcr\n",
               Trimmed(vendor).c_str(), Trimmed(product).c_str(), Trimmed(release).c_str());
  std::fflush(out_);
}

void ConsoleReport::WaitingForDocuments(int waitedMs, int waitMs) {
  if (!runLines_) return;
  // Milliseconds are rounded up to whole seconds: 2500 gives (2500 + 999) / 1000 = 3, and even 1
  // ms shows as 1 s.
  std::fprintf(out_, "Tarnwell: no document after %d s; the scanner waits up to %d s for its feeder\n",
               (waitedMs + 999) / 1000, (waitMs + 999) / 1000);
  std::fflush(out_);
}

void ConsoleReport::Document(long item, const char* frontFile, const char* rearFile, const char* codeLine,
                             int status) {
  if (!runLines_) return;
  if (status < 0) {
    // Kept for RunEnded, which repeats the failure on err. A failed document is neither counted
    // nor timed.
    stoppedOn_ = status;
    std::fprintf(out_, "%07ld  -  -  -  %s\n", item, StatusWithText(status).c_str());
  } else {
    ++documents_;
    lastTick_ = win::GetTickCount();
    // However many '@' the line holds, the document counts once among those with rejects.
    const bool rejects = codeLine && std::strchr(codeLine, '@');
    if (rejects) ++withRejects_;
    // A missing name or an empty code line prints as "-", so the columns keep their places.
    std::fprintf(out_, "%07ld  %s  %s  %s  ok\n", item, frontFile ? frontFile : "-", rearFile ? rearFile : "-",
                 codeLine && codeLine[0] ? codeLine : "-");
  }
  std::fflush(out_);
}

void ConsoleReport::RunEnded() {
  // The summary is printed once; a second call finds ended_ set.
  if (ended_ || !runLines_) return;
  ended_ = true;
  std::fprintf(out_, "Tarnwell: %ld document%s, %ld with code-line rejects", documents_, documents_ == 1 ? "" : "s",
               withRejects_);
  // The span ends at the last good document, so waiting on an empty feeder does not lower the
  // rate. Unsigned subtraction stays right when the tick count wraps round.
  const win::DWORD elapsed = lastTick_ - startTick_;
  // With 25 documents in 15000 ms the rate is 25 * 60000 / 15000 = 100 per minute. An elapsed time
  // of 0 would divide by zero, and long long keeps the product from overflowing a 32-bit long.
  if (documents_ > 0 && elapsed > 0)
    std::fprintf(out_, ", %lld per min.",
                 static_cast<long long>(documents_) * 60000 / static_cast<long long>(elapsed));
  std::fputc('\n', out_);
  std::fflush(out_);
  if (stoppedOn_ != 0) {
    std::fprintf(err_, "Tarnwell: the run stopped: %s\n", StatusWithText(stoppedOn_).c_str());
    std::fflush(err_);
  }
}
