// Tarnwell's entry, its WinMain: its command line, then the windows on the
// screen when there is one, and otherwise a run without windows; without a
// person (headless, or --auto) it scans the feeder's documents, reports
// them on the terminal and ends when the feeder is empty.
#include <cstdio>

#include "app/console.h"
#include "app/tarnwell.h"
#include "platform/ui/qt/screen.h"

int main(int argc, char** argv) {
  const CommandLine options = ParseCommandLine(argc, argv);
  if (!options.error.empty()) {
    std::fprintf(stderr, "Tarnwell: %s\nTry 'Tarnwell --help'.\n", options.error.c_str());
    return kExitUsage;
  }
  if (options.help) {
    std::fputs(HelpText(), stdout);
    return kExitOk;
  }
  const bool screen = !options.headless && plat::ui::screen::Start(argc, argv);
  const bool unattended = !screen || options.autoRun;
  // Without a screen the messages meant for a person go to the terminal;
  // a failure to start is told there in every case.
  ConsoleServices console(stderr);
  ConsoleReport report(stdout, stderr, unattended);
  if (!screen) plat::SetUserServices(&console);
  App().autoRun = unattended ? 1 : 0;
  App().reporter = &report;
  const int code = TarnwellMain(nullptr, win::SW_SHOWNORMAL);
  plat::SetUserServices(nullptr);
  App().reporter = nullptr;
  plat::ui::screen::Stop();
  return code;
}
