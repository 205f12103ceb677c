// The Tarnwell program as a person starts it from a terminal: its help,
// a wrong option, a headless run over the simulated RK200-family scanner
// and a start without its ini file, each in a folder of its own with the
// settings pointed into it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int code = -1;
  std::string out, err;
};

std::string Read(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

class TarnwellProgram : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "tarnwell_program_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    fs::create_directories(dir / "run");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  // Runs the program in dir/run with the platform's folders inside dir.
  Outcome Run(const std::string& args, const std::string& env = "") {
    const std::string d = dir.string();
    const std::string command = "cd '" + d + "/run' && env QUOR_DRIVE_C='" + d + "/c' QUOR_WINDIR='" + d +
                                "/windows' QUOR_TEMP='" + d + "/temp' " + env + " '" TARNWELL_PATH "' " + args +
                                " >'" + d + "/out' 2>'" + d + "/err'";
    Outcome o;
    const int status = std::system(command.c_str());
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.out = Read(dir / "out");
    o.err = Read(dir / "err");
    return o;
  }
};

TEST_F(TarnwellProgram, HelpAndAWrongOption) {
  const Outcome help = Run("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("Usage: Tarnwell [--headless] [--auto] [--help]\n", 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");
  const Outcome wrong = Run("--fast");
  EXPECT_EQ(wrong.code, 2);
  EXPECT_EQ(wrong.out, "");
  EXPECT_EQ(wrong.err, "Tarnwell: unknown option --fast\nTry 'Tarnwell --help'.\n");
}

TEST_F(TarnwellProgram, HeadlessRunPrintsEachDocumentAndEndsWellOnTheEmptyFeeder) {
  // The program runs on the real clock. The simulated scanner draws a
  // cheque when it is armed for it (before the library's wait starts) or
  // when it picks it, and its events fall on device time however long the
  // drawing takes on a loaded machine: a feeder wait of a second takes
  // every cheque, and ends the run on the empty feeder.
  std::ofstream(dir / "run" / "rivuzada.ini") << "[SCANNER]\nType=200\n[ACQ. SETUP]\nImage Wait=1000\n";
  std::ofstream(dir / "run" / "rk4cfg.tmp").close();
  const Outcome o = Run("--headless", "QUOR_RK200_DECK=2");
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.err, "");
  // The feeder-wait notice depends on the machine's speed; the rest not.
  std::istringstream lines(o.out);
  std::string line;
  std::vector<std::string> all;
  while (std::getline(lines, line))
    if (line.rfind("Tarnwell: no document after ", 0) != 0) all.push_back(line);
  ASSERT_EQ(all.size(), 4u) << o.out;
  EXPECT_EQ(all[0].rfind("Tarnwell: scanner ", 0), 0u) << all[0];
  EXPECT_EQ(all[1].rfind("0000000  .\\images\\f0000000.tif  .\\images\\b0000000.tif  E", 0), 0u) << all[1];
  EXPECT_EQ(all[2].rfind("0000001  .\\images\\f0000001.tif  .\\images\\b0000001.tif  E", 0), 0u) << all[2];
  EXPECT_EQ(all[3].rfind("Tarnwell: 2 documents, 0 with code-line rejects, ", 0), 0u) << all[3];
  EXPECT_TRUE(fs::exists(dir / "run" / "Images" / "f0000001.tif"));
  EXPECT_EQ(Read(dir / "run" / "tarnwell.mcr").substr(0, 26), ".\\images\\f0000000.tif => E");
}

// A run killed at any point (SIGKILL, SIGTERM) never makes the next start
// write over its images: the next number is kept after every document, and
// a start never takes a number whose images are there. Each run scans the
// simulated scanner's deck afresh; three are killed, after two documents,
// before the first and after one, and a fourth scans its deck to the end.
// No image of an earlier run is replaced (its inode and its bytes stay),
// and tarnwell.mcr names each image at most once and only images that are
// there; an image the kill caught before its line was written may lack
// one, at most one a kill.
TEST_F(TarnwellProgram, AKilledRunNeverMakesTheNextStartWriteOverItsImages) {
  std::ofstream(dir / "run" / "rivuzada.ini")
      << "[SCANNER]\nType=200\n[ACQ. SETUP]\nImage Wait=1000\nLog Messages=0\nStatistics=0\n";
  std::ofstream(dir / "run" / "rk4cfg.tmp").close();
  const std::string d = dir.string();
  const std::vector<std::string> env = {"QUOR_DRIVE_C=" + d + "/c", "QUOR_WINDIR=" + d + "/windows",
                                        "QUOR_TEMP=" + d + "/temp", "QUOR_RK200_DECK=4", "PATH=/usr/bin:/bin"};
  struct Kept {
    ino_t inode;
    std::string bytes;
  };
  std::map<std::string, Kept> before;   // every image an earlier run left
  auto images = [&] {
    std::map<std::string, Kept> now;
    for (const auto& e : fs::directory_iterator(dir / "run" / "Images")) {
      struct stat st {};
      ::stat(e.path().c_str(), &st);
      now[e.path().filename().string()] = Kept{st.st_ino, Read(e.path())};
    }
    return now;
  };
  auto documents = [&](const std::string& out) {
    int n = 0;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) n += std::regex_search(line, std::regex("^[0-9]{7}  \\."));
    return n;
  };
  // Runs the program until `documents` documents are done (-1: until it
  // ends by itself), then sends `signal`; answers its exit status.
  auto run = [&](int wanted, int signal) {
    std::ofstream(dir / "out").close();   // nothing of the run before
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir((dir / "run").c_str()) != 0) _exit(127);
      const int out = open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      dup2(out, 2);
      std::vector<char*> argv = {const_cast<char*>(TARNWELL_PATH), const_cast<char*>("--headless"), nullptr};
      std::vector<char*> envp;
      for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
      envp.push_back(nullptr);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    for (bool sent = false; waitpid(pid, &status, WNOHANG) != pid;) {
      const std::string out = Read(dir / "out");
      const bool started = out.find("Tarnwell: scanner ") != std::string::npos;
      if (!sent && wanted >= 0 && started && documents(out) >= wanted) {
        kill(pid, signal);
        sent = true;
      }
      if (std::chrono::steady_clock::now() > until) kill(pid, SIGKILL);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status;
  };
  int kills = 0;
  const std::vector<std::pair<int, int>> stops = {{2, SIGKILL}, {0, SIGTERM}, {1, SIGKILL}, {-1, 0}};
  for (const auto& [wanted, signal] : stops) {
    SCOPED_TRACE("a run stopped after " + std::to_string(wanted) + " documents");
    const int status = run(wanted, signal);
    if (wanted >= 0) {
      EXPECT_TRUE(WIFSIGNALED(status)) << Read(dir / "out");
      ++kills;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read(dir / "out");
      EXPECT_EQ(documents(Read(dir / "out")), 4) << "the whole deck, under new numbers";
    }
    const std::map<std::string, Kept> now = images();
    for (const auto& [name, kept] : before) {
      ASSERT_TRUE(now.count(name)) << name << " is gone";
      EXPECT_EQ(now.at(name).inode, kept.inode) << name << " was written over";
      EXPECT_EQ(now.at(name).bytes, kept.bytes) << name << " was written over";
    }
    before = now;
  }
  // tarnwell.mcr: one line at most for each front image, and only for
  // images that are there.
  std::map<std::string, int> lines;
  std::istringstream mcr(Read(dir / "run" / "tarnwell.mcr"));
  for (std::string line; std::getline(mcr, line);) {
    const std::string front = line.substr(0, line.find(" => "));
    ++lines[front];
    EXPECT_TRUE(before.count(front.substr(front.rfind('\\') + 1))) << line;
  }
  int fronts = 0, without = 0;
  for (const auto& [name, kept] : before) {
    if (name[0] != 'f') continue;
    ++fronts;
    const int n = lines[".\\images\\" + name];
    EXPECT_LE(n, 1) << name << " has " << n << " lines";
    without += n == 0;
  }
  EXPECT_GE(fronts, 2 + 1 + 4) << "the documents of the runs";
  EXPECT_LE(without, kills);
}

TEST_F(TarnwellProgram, WithoutItsIniFileItCannotStart) {
  const Outcome o = Run("--headless");
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_NE(o.err.find("Missing Rivuzada.ini initialization file"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("(-557 Error Rivuzada.ini Not Found)"), std::string::npos) << o.err;
}

}  // namespace
