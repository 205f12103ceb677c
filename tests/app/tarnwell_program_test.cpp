// The Tarnwell program as a person starts it from a terminal: its help,
// a wrong option, a headless run over the simulated RK200-family scanner
// and a start without its ini file, each in a folder of its own with the
// settings pointed into it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

TEST_F(TarnwellProgram, WithoutItsIniFileItCannotStart) {
  const Outcome o = Run("--headless");
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_NE(o.err.find("Missing Rivuzada.ini initialization file"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("(-557 Error Rivuzada.ini Not Found)"), std::string::npos) << o.err;
}

}  // namespace
