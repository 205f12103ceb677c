// Tarnwell on a real X screen (an Xvfb server of the test's own) as a
// person uses it with the mouse: the program itself, on its Qt back end,
// is driven by real pointer events (xdotool); the set-up dialog's choices
// end up in win.ini. Where each control lies comes from the program's own
// templates, laid out by the window core as the program lays them out.
// Skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/tarnwell.h"
#include "platform/ui/driver.h"
#include "platform/ui/resources.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Everything waits this long at most, polling: a loaded machine (the
// sanitizer build beside other tests) takes seconds to start the program
// or to show a window.
constexpr auto kPatience = std::chrono::seconds(120);
constexpr auto kPoll = std::chrono::milliseconds(200);

std::string Read(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// A program started with its own environment and folder; its output goes
// to a file, its error output there too unless errFd names where.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& cwd,
            const fs::path& log, int keepFd = -1, int errFd = -1) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (out >= 0) {
    dup2(out, 1);
    dup2(errFd >= 0 ? errFd : out, 2);
  }
  for (int fd = 3; fd < 1024; ++fd)
    if (fd != keepFd) close(fd);
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  execve(args[0], args.data(), envp.data());
  _exit(127);
}

// Waits for the process to end, at most `within`; its exit status, or -1.
int WaitFor(pid_t pid, std::chrono::milliseconds within) {
  const auto until = Clock::now() + within;
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (Clock::now() > until) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void Stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  if (WaitFor(pid, std::chrono::seconds(10)) == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  pid = -1;
}

std::string Which(const char* program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string d; std::getline(dirs, d, ':');)
    if (!d.empty() && access((fs::path(d) / program).c_str(), X_OK) == 0) return (fs::path(d) / program).string();
  return "";
}

// A picture of the X screen (ImageMagick's import), as 0x00RRGGBB rows;
// empty when it could not be taken.
plat::ui::Snapshot Screenshot(const fs::path& file) {
  plat::ui::Snapshot s;
  const std::string command = "import -window root -depth 8 ppm:'" + file.string() + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return s;
  const std::string ppm = Read(file);
  std::istringstream in(ppm);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  in.get();
  const std::size_t at = static_cast<std::size_t>(in.tellg());
  if (magic != "P6" || max != 255 || w <= 0 || h <= 0 || ppm.size() < at + std::size_t(3) * w * h) return s;
  s.width = w;
  s.height = h;
  s.pixels.resize(static_cast<std::size_t>(w) * h);
  for (std::size_t i = 0; i < s.pixels.size(); ++i) {
    const auto* p = reinterpret_cast<const unsigned char*>(ppm.data() + at + 3 * i);
    s.pixels[i] = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  }
  return s;
}

// The part of a picture that differs from its top-left pixel (the ink of a
// text on its background), cut out; empty when there is none.
plat::ui::Snapshot Ink(const plat::ui::Snapshot& s, win::RECT r) {
  int x0 = r.right, y0 = r.bottom, x1 = r.left, y1 = r.top;
  const std::uint32_t paper = s.at(r.left, r.top);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (s.at(x, y) != paper) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x + 1);
        y1 = std::max(y1, y + 1);
      }
  plat::ui::Snapshot out;
  if (x1 <= x0 || y1 <= y0) return out;
  out.width = x1 - x0;
  out.height = y1 - y0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) out.pixels.push_back(s.at(x, y));
  return out;
}

// Whether the patch stands somewhere in the picture, pixel for pixel.
bool Shows(const plat::ui::Snapshot& screen, const plat::ui::Snapshot& patch) {
  if (patch.pixels.empty()) return false;
  for (int y = 0; y + patch.height <= screen.height; ++y)
    for (int x = 0; x + patch.width <= screen.width; ++x) {
      bool same = true;
      for (int py = 0; py < patch.height && same; ++py)
        for (int px = 0; px < patch.width && same; ++px) same = screen.at(x + px, y + py) == patch.at(px, py);
      if (same) return true;
    }
  return false;
}

// The window core's layout of the program's panel and dialogs, headless:
// where a control lies inside the top-level window that holds it.
struct Layout {
  Layout() {
    plat::ui::ResetAll();
    RegisterAppResources();
    win::WNDCLASSA wc{};
    wc.lpfnWndProc = &win::DefWindowProcA;
    wc.lpszClassName = "Main";
    wc.lpszMenuName = "TARNWELL";
    win::RegisterClassA(&wc);
    wc.lpszClassName = "Container";
    wc.lpszMenuName = nullptr;
    win::RegisterClassA(&wc);
    // As the program makes them: the main window with its menu, the
    // bordered container of the panel at its client's corner.
    main = win::CreateWindowExA(0, "Main", "", win::WS_OVERLAPPEDWINDOW, 0, 0, 1280, 1024, nullptr, nullptr, nullptr,
                                nullptr);
    win::HWND container = win::CreateWindowExA(0, "Container", "", win::WS_CHILD | win::WS_BORDER, 0, 0, 100, 1000,
                                               main, nullptr, nullptr, nullptr);
    panel = win::CreateDialogParamA(nullptr, "TARNWELLMAIN", container, &Quiet, 0);
  }
  ~Layout() { plat::ui::ResetAll(); }
  static win::LONG_PTR Quiet(win::HWND, win::UINT msg, win::WPARAM, win::LPARAM) { return msg == win::WM_INITDIALOG; }
  // The centre of a panel control in the main window.
  win::POINT Panel(int id) const { return Centre(win::GetDlgItem(panel, id)); }
  // The centre of a control of a dialog in the dialog's own window.
  static win::POINT InDialog(const char* dialog, int id) {
    win::HWND d = win::CreateDialogParamA(nullptr, dialog, nullptr, &Quiet, 0);
    win::RECT r;
    win::GetWindowRect(d, &r);
    win::POINT c = Centre(win::GetDlgItem(d, id));
    win::DestroyWindow(d);
    return win::POINT{c.x - r.left, c.y - r.top};
  }
  // The text of a static control of a dialog as the window core renders
  // it: its ink, cut out of the dialog's picture.
  static plat::ui::Snapshot RenderedText(const char* dialog, int id) {
    win::HWND d = win::CreateDialogParamA(nullptr, dialog, nullptr, &Quiet, 0);
    plat::ui::PumpUntilIdle();
    const plat::ui::Snapshot picture = plat::ui::TakeWindowSnapshot(d);
    win::RECT window, control;
    win::GetWindowRect(d, &window);
    win::GetWindowRect(win::GetDlgItem(d, id), &control);
    win::DestroyWindow(d);
    return Ink(picture, win::RECT{control.left - window.left, control.top - window.top, control.right - window.left,
                                  control.bottom - window.top});
  }
  static win::POINT Centre(win::HWND control) {
    win::RECT r{};
    win::GetWindowRect(control, &r);
    return win::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  win::HWND main = nullptr, panel = nullptr;
};

class TarnwellOnX : public ::testing::Test {
 public:
  fs::path dir;
  pid_t server = -1, program = -1;
  std::string display;

  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "tarnwell_x11_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    const std::string xvfb = Which("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "no X server can be started here: Xvfb is not installed";
    // The server picks a free display and writes its number on the pipe.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    server = Spawn({xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                   {"PATH=/usr/bin:/bin"}, dir, dir / "xvfb.log", fds[1]);
    close(fds[1]);
    std::string number;
    const auto until = Clock::now() + kPatience;
    while (Clock::now() < until && (number.empty() || number.back() != '\n')) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 200) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1) break;
        number += c;
      }
    }
    close(fds[0]);
    if (number.empty() || number.back() != '\n') {
      Stop(server);
      GTEST_SKIP() << "no X server could be started: " << Read(dir / "xvfb.log");
    }
    number.pop_back();
    display = ":";
    display += number;
    setenv("DISPLAY", display.c_str(), 1);
    ASSERT_NE(Which("xdotool"), "") << "xdotool is missing (scripts/install-deps.sh installs it)";
  }
  void TearDown() override {
    Stop(program);
    Stop(server);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  // xdotool's answer, or "" when it failed.
  static std::string X(const std::string& args) {
    const std::string command = "xdotool " + args + " 2>/dev/null";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
      char buf[256];
      while (std::fgets(buf, sizeof buf, p)) out += buf;
      if (pclose(p) != 0) return "";
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // The visible window whose name matches, waited for; "" when none came.
  static std::string WaitForWindow(const std::string& name, Clock::duration within = kPatience) {
    for (const auto until = Clock::now() + within; Clock::now() < until; std::this_thread::sleep_for(kPoll)) {
      std::string id = X("search --onlyvisible --name '" + name + "'");
      if (!id.empty()) return id.substr(0, id.find('\n'));
    }
    return "";
  }
  static bool WaitUntilGone(const std::string& name) {
    for (const auto until = Clock::now() + kPatience; Clock::now() < until; std::this_thread::sleep_for(kPoll))
      if (X("search --onlyvisible --name '" + name + "'").empty()) return true;
    return false;
  }
  // A left click at a point of a window, as the pointer gives it.
  static void ClickIn(const std::string& window, win::POINT at) {
    X("mousemove --window " + window + " " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1");
  }
  // Tarnwell in a folder of its own on the simulated scanner of the family
  // (200 or 400), with a deck of three cheques; its error output goes to
  // errFd when one is given.
  void Start(int family, int errFd = -1) {
    fs::create_directories(dir / "run");
    fs::create_directories(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    std::ofstream(dir / "run" / "rivuzada.ini")
        << "[SCANNER]\nType=" << family << "\n[ACQ. SETUP]\nLog Messages=0\nStatistics=0\nFileNamesTerminated=1\n";
    std::ofstream(dir / "run" / "rk4cfg.tmp").close();
    const std::string d = dir.string();
    std::vector<std::string> env = {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + d + "/runtime",
                                    "QUOR_DRIVE_C=" + d + "/c", "QUOR_WINDIR=" + d + "/windows",
                                    "QUOR_TEMP=" + d + "/temp", "QUOR_RK200_DECK=3", "QUOR_RK400_DECK=3",
                                    "PATH=/usr/bin:/bin"};
    if (errFd >= 0) env.push_back("QUOR_DEBUG_OUTPUT=1");
    for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "HOME"})
      if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
    // Under the leak checker: what the session bus library keeps when Qt's
    // X platform has used it is that library's, not the program's.
    std::ofstream(dir / "lsan.supp") << "leak:libdbus-1.so\n";
    const char* lsan = std::getenv("LSAN_OPTIONS");
    env.push_back("LSAN_OPTIONS=" + std::string(lsan ? lsan : "") + (lsan && *lsan ? ":" : "") + "suppressions=" + d +
                  "/lsan.supp");
    program = Spawn({TARNWELL_PATH}, env, dir / "run", dir / "tarnwell.log", -1, errFd);
  }
  std::string Profile() const { return Read(dir / "windows" / "win.ini"); }
  bool WaitForProfile(const std::string& text) const {
    for (const auto until = Clock::now() + kPatience; Clock::now() < until; std::this_thread::sleep_for(kPoll))
      if (Profile().find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(TarnwellOnX, TheSetupDialogTakesRealPointerEvents) {
  Start(200);

  const Layout layout;
  const std::string main = WaitForWindow("VantorScan Demonstration");
  ASSERT_NE(main, "") << "the main window did not show: " << Read(dir / "tarnwell.log");
  ASSERT_TRUE(WaitUntilGone("Tarnwell Finding and Initializing")) << "the library did not start";

  // "Setup" on the panel, then in the dialog "JPEG" and "Back" (off), then
  // OK; each a press and release of the pointer's left button. Setup may
  // come too early for a program still busy after its start: it is
  // pressed again until the dialog shows.
  std::string setup;
  for (int tries = 0; tries < 6 && setup.empty(); ++tries) {
    ClickIn(main, layout.Panel(IDC_SETUP));
    for (const auto until = Clock::now() + kPatience / 6; Clock::now() < until && setup.empty();
         std::this_thread::sleep_for(kPoll))
      setup = X("search --onlyvisible --name '^Tarnwell Setup$'");
  }
  ASSERT_NE(setup, "") << "the set-up dialog did not show";
  setup = setup.substr(0, setup.find('\n'));
  EXPECT_NE(X("getwindowgeometry " + setup).find("560x470"), std::string::npos) << "the dialog is a window of its own";
  ClickIn(setup, Layout::InDialog("TARNWELLSETUP", IDC_FMT_JPEG));
  ClickIn(setup, Layout::InDialog("TARNWELLSETUP", IDC_SHOWREAR));
  ClickIn(setup, Layout::InDialog("TARNWELLSETUP", IDC_SETUPOK));
  EXPECT_TRUE(WaitUntilGone("^Tarnwell Setup$")) << "OK did not close the dialog";
  EXPECT_TRUE(WaitForProfile("ImageFormat=2")) << Profile();
  EXPECT_NE(Profile().find("Front=1"), std::string::npos) << Profile();
  EXPECT_NE(Profile().find("Back=0"), std::string::npos) << Profile();

  // "Exit" on the panel ends the program well.
  ClickIn(main, layout.Panel(IDC_EXIT));
  const int code = WaitFor(program, kPatience);
  if (code != -1) program = -1;
  EXPECT_EQ(code, 0) << Read(dir / "tarnwell.log");
}

// The menu from the keyboard, with real key events: Alt+H and "a" open
// the about box, Return closes it; Alt+F, Down and Return open the set-up
// dialog, whose OK Return presses; Alt+F, Left (round to Help), Escape
// choose nothing; Alt+F and "e" ("&Exit") end the program.
TEST_F(TarnwellOnX, TheMenuTakesItsMnemonicsFromTheKeyboard) {
  Start(200);
  const std::string main = WaitForWindow("VantorScan Demonstration");
  ASSERT_NE(main, "") << "the main window did not show: " << Read(dir / "tarnwell.log");
  ASSERT_TRUE(WaitUntilGone("Tarnwell Finding and Initializing")) << "the library did not start";
  // Keys go to the window that has the focus, as a person clicks it first.
  auto keys = [](const std::string& window, const std::string& sequence) {
    X("windowfocus --sync " + window);
    X("key --delay 100 " + sequence);
  };
  // The first keys may come too early for a program still busy after its
  // start: they are pressed again until the box shows.
  std::string about;
  for (int tries = 0; tries < 6 && about.empty(); ++tries) {
    keys(main, "alt+h a");
    about = WaitForWindow("^About Tarnwell Check Scanner Demonstration$", kPatience / 6);
  }
  ASSERT_NE(about, "") << "Alt+H, a did not open the about box";
  keys(about, "Return");
  EXPECT_TRUE(WaitUntilGone("^About Tarnwell Check Scanner Demonstration$")) << "Return did not press its OK";

  keys(main, "alt+f Down Return");
  const std::string setup = WaitForWindow("^Tarnwell Setup$");
  ASSERT_NE(setup, "") << "Alt+F, Down, Return did not open the set-up dialog";
  keys(setup, "Return");
  EXPECT_TRUE(WaitUntilGone("^Tarnwell Setup$")) << "Return did not press its OK";
  EXPECT_TRUE(WaitForProfile("ImageFormat=0")) << Profile();

  keys(main, "alt+f Left Escape");
  EXPECT_EQ(WaitFor(program, std::chrono::milliseconds(500)), -1) << "nothing was chosen";
  keys(main, "alt+f e");
  const int code = WaitFor(program, kPatience);
  if (code != -1) program = -1;
  EXPECT_EQ(code, 0) << Read(dir / "tarnwell.log");
}

// The waiting box is on the screen, its two lines painted, before the
// library starts looking for the scanner. The library's log lines are
// asked for on the program's error output, a pipe the test reads: at the
// line of QUORInit the program is stopped (SIGSTOP, and the pipe is read
// no further), so the screen shows what the program painted before the
// search, however slowly the machine runs. The lines are compared, pixel
// for pixel, with their text as the window core renders it.
void TheWaitingBoxShowsBeforeTheSearch(TarnwellOnX& t, int family) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[1], F_SETPIPE_SZ, 4096);
  const Layout layout;
  const plat::ui::Snapshot line1 = Layout::RenderedText("INITWAIT", IDC_WAIT1);
  const plat::ui::Snapshot line2 = Layout::RenderedText("INITWAIT", IDC_WAIT2);
  ASSERT_FALSE(line1.pixels.empty());
  ASSERT_FALSE(line2.pixels.empty());
  const auto started = Clock::now();
  t.Start(family, fds[1]);
  close(fds[1]);
  std::string err;
  std::atomic<bool> held{false}, resume{false};
  std::thread reader([&, fd = fds[0], pid = t.program] {
    char buf[512];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) {
      err.append(buf, static_cast<std::size_t>(n));
      if (held || err.find("QUORInit") == std::string::npos) continue;
      kill(pid, SIGSTOP);
      held = true;
      while (!resume) std::this_thread::sleep_for(kPoll);
    }
  });
  for (const auto until = started + kPatience; !held && Clock::now() < until;) std::this_thread::sleep_for(kPoll);
  EXPECT_TRUE(held) << "the library did not start";
  bool shown = false;
  for (const auto until = Clock::now() + kPatience / 4; held && !shown && Clock::now() < until;
       std::this_thread::sleep_for(kPoll)) {
    const plat::ui::Snapshot screen = Screenshot(t.dir / "screen.ppm");
    shown = Shows(screen, line1) && Shows(screen, line2);
  }
  EXPECT_TRUE(shown) << "the waiting box's lines are not on the screen";
  EXPECT_EQ(TarnwellOnX::X("search --onlyvisible --name 'VantorScan Demonstration'"), "")
      << "the main window came before the library started";
  // On: the library starts and the box makes way for the main window.
  kill(t.program, SIGCONT);
  resume = true;
  EXPECT_NE(TarnwellOnX::WaitForWindow("VantorScan Demonstration"), "") << Read(t.dir / "tarnwell.log");
  EXPECT_TRUE(TarnwellOnX::WaitUntilGone("Tarnwell Finding and Initializing"));
  Stop(t.program);
  reader.join();
  close(fds[0]);
  EXPECT_NE(err.find("QUORInit"), std::string::npos) << err.substr(0, 2000);
}

TEST_F(TarnwellOnX, TheWaitingBoxShowsBeforeTheSearchForAnRK200) { TheWaitingBoxShowsBeforeTheSearch(*this, 200); }
TEST_F(TarnwellOnX, TheWaitingBoxShowsBeforeTheSearchForAnRK400) { TheWaitingBoxShowsBeforeTheSearch(*this, 400); }

}  // namespace
