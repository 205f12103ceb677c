// What QUORInit and QUORExit promise about files and parameters, on both
// families: the device configuration file is written whole or the start
// fails (-558); a named ini file that is not there is -557; the parameters
// outlive QUORExit and a new QUORInit reads rivuzada.ini again; nothing is
// written into the device configuration file while the library is not
// initialised; and a second program in the same folder cannot start on
// the same file (-559) until the first one has stopped.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/api/init_fixture.h"
#include "tests/support/ini_oracle.h"

namespace inittest {
namespace {

class InitFilesTest : public InitTest, public ::testing::WithParamInterface<int> {
 protected:
  // rivuzada.ini naming the family, with `more`; the RK400 family's unit
  // on the bus.
  void Configure(const std::string& more = "") {
    WriteIni(GetParam(), 0, 2, more);
    if (GetParam() == 400) InstallRK400().AddUnit(0, 2, "PVN SpA ", "Scanner RK400");
  }
  // Whether the device took a configuration.
  bool DeviceLoaded() const {
    if (GetParam() == 400) return std::strstr(control_->state().trace, "RKInit(") != nullptr;
    return !zo2viv::ConfigLoads().empty();
  }
};

INSTANTIATE_TEST_SUITE_P(Families, InitFilesTest, ::testing::Values(200, 400));

// As "ulimit -f" would: files of the process stop growing at `bytes`, and
// the write that would pass it fails (SIGXFSZ ignored) while alive.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved_;
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previous_);
  }

 private:
  struct rlimit saved_;
  void (*previous_)(int);
};

TEST_P(InitFilesTest, DeviceConfigurationIsWrittenWholeOrTheStartFails) {
  Configure();
  int failed = 0;
  {
    FileSizeLimit limit(1024);
    failed = QUORInit();
  }
  EXPECT_EQ(failed, QUOR_STATUS_NO_CONFIG_FILE);
  EXPECT_FALSE(g_bInitialised);
  EXPECT_FALSE(DeviceLoaded()) << "a configuration not written whole reached the device";

  ASSERT_EQ(QUORInit(), QUOR_STATUS_DONE);
  EXPECT_TRUE(DeviceLoaded());
  const std::vector<inioracle::Entry> entries = inioracle::Parse(".\\rk4cfg.tmp");
  if (GetParam() == 200) {
    // The last row of the RK200 section, and the firmware section.
    EXPECT_EQ(inioracle::Value(entries, "RK200 CONFIG", "FrankerLength"), "0");
    EXPECT_EQ(inioracle::Value(entries, "RK200 CONFIG", "FRONT_IMG Resolution"), "200");
  } else {
    // The last row of the parameter table, and the key written after all.
    EXPECT_EQ(inioracle::Value(entries, "ZRNSCAN", "Rear Threshold"), "0");
    EXPECT_EQ(inioracle::Value(entries, "MISCELLANEOUS", "Double feed lenght"), "3");
  }
}

TEST_P(InitFilesTest, ANamedIniFileMustBeThere) {
  Configure();
  sandbox_.writeFile(".\\rivuzada.ini", "[SCANNER]\r\nType=" + std::to_string(GetParam()) + "\r\n");
  struct {
    const char* iniPath;   // QUORInitPath's; nullptr: QUORInit with parameter 135 as at load
    int result;
    const char* found;     // parameter 135 afterwards
  } rows[] = {
      {"/nonexistent/x.ini", -557, "/nonexistent/x.ini"},
      {"C:\\nowhere\\my.ini", -557, "C:\\nowhere\\my.ini"},
      {"missing.ini", -557, "missing.ini"},
      {"C:\\WINDOWS\\rivuzada.ini", 1, "C:\\WINDOWS\\rivuzada.ini"},
      {"rivuzada.ini", 1, ".\\rivuzada.ini"},   // the name at load: the current folder's first
      {"RIVUZADA.INI", 1, ".\\RIVUZADA.INI"},
      {"NOINI", 1, "NOINI"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.iniPath);
    EXPECT_EQ(QUORInitPath(nullptr, r.iniPath, nullptr), r.result);
    EXPECT_STREQ(QUORGetParamString(QUOR_PARAM_INI_PATH), r.found);
    if (r.result == 1) {
      EXPECT_EQ(QUORExit(), 1);
    } else {
      EXPECT_FALSE(g_bInitialised);
    }
  }
  // Without the current folder's file the name at load is found in the
  // Windows folder.
  std::remove(sandbox_.hostPath(".\\rivuzada.ini").c_str());
  QUORSetParamString(QUOR_PARAM_INI_PATH, "rivuzada.ini");
  EXPECT_EQ(QUORInit(), 1);
  EXPECT_STREQ(QUORGetParamString(QUOR_PARAM_INI_PATH), "C:\\WINDOWS\\rivuzada.ini");
}

// QUORExit keeps every parameter (QUORGetParam reads them, and nothing is
// written); a new QUORInit reads rivuzada.ini again: each setting the file
// can hold takes the file's value, or its default where it has none; one
// the file cannot hold ("Virtual Endorsement", 170) keeps its value.
TEST_P(InitFilesTest, ExitKeepsTheParametersANewInitReadsTheIniAgain) {
  Configure("[ACQ. SETUP]\r\nImage Wait=4000\r\n");
  ASSERT_EQ(QUORInit(), 1);
  const struct {
    int id, set, afterInit;
  } rows[] = {
      {QUOR_PARAM_JPEG_QUALITY, 33, 75},
      {QUOR_PARAM_RESOLUTION, QUOR_RESOLUTION_300_DPI, QUOR_RESOLUTION_200_DPI},
      {QUOR_PARAM_MICR_FORMAT, 1, 0},
      {QUOR_PARAM_IMAGE_WAIT, 3000, 4000},
      {QUOR_PARAM_TIFF_MICR_TAG, 0, 1},
      {170, 5, 5},
  };
  for (const auto& r : rows) ASSERT_GE(QUORSetParam(r.id, r.set), 0) << r.id;
  ASSERT_EQ(QUORExit(), 1);
  const std::string cfg = sandbox_.readFile(".\\rk4cfg.tmp");
  for (const auto& r : rows) EXPECT_EQ(QUORGetParam(r.id), r.set) << r.id;
  // A change while not initialised is stored, and written nowhere.
  EXPECT_EQ(QUORSetParam(QUOR_PARAM_JPEG_QUALITY, 34), 0);
  EXPECT_EQ(QUORSetParamString(QUOR_PARAM_SORTER_STRING_1, "S1"), 0);
  EXPECT_EQ(sandbox_.readFile(".\\rk4cfg.tmp"), cfg);
  ASSERT_EQ(QUORInit(), 1);
  for (const auto& r : rows) EXPECT_EQ(QUORGetParam(r.id), r.afterInit) << r.id;
}

// Before QUORInit a string parameter is stored and nothing is written,
// wherever the configuration folder is to be.
TEST_P(InitFilesTest, StringParametersBeforeInitWriteNothing) {
  std::remove(sandbox_.hostPath(".\\rk4cfg.tmp").c_str());
  win::CreateDirectoryA("C:\\cfg", nullptr);
  ASSERT_EQ(QUORSetParamString(QUOR_PARAM_CFG_PATH, "C:\\cfg"), 0);
  for (int id : {34, 35, 40, 41, 83, 112, 113}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(QUORSetParamString(id, "text"), 0);
    EXPECT_STREQ(QUORGetParamString(id), "text");
  }
  EXPECT_FALSE(sandbox_.exists(".\\rk4cfg.tmp"));
  EXPECT_FALSE(sandbox_.exists("C:\\cfg\\rk4cfg.tmp"));
  EXPECT_FALSE(g_bConfigReloadPending);
}

// Runs fn in a second process (a second program of the same folder, with
// this one's state as it stands) and answers its result.
// The other process starts from the library's state at load, as a
// program of its own does.
template <typename Fn>
int InAnotherProcess(Fn fn) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    funcResetLibraryState();
    ::_exit(fn() & 0xFF);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

// A status as an exit code can carry it (0 to 255): 1 as it is, a
// failure of -600 to -346 raised by 600.
int Encoded(int status) { return status == 1 ? 1 : status + 600; }

TEST_P(InitFilesTest, ASecondProgramInTheSameFolderCannotStartOnTheSameFile) {
  Configure();
  ASSERT_EQ(QUORInit(), 1);
  const std::string cfg = sandbox_.readFile(".\\rk4cfg.tmp");
  EXPECT_EQ(InAnotherProcess([] { return Encoded(QUORInit()); }), Encoded(QUOR_STATUS_CONFIG_FILE_IN_USE));
  EXPECT_EQ(sandbox_.readFile(".\\rk4cfg.tmp"), cfg) << "the second program wrote into the first one's file";
  EXPECT_STREQ(QUORGetStatusText(QUOR_STATUS_CONFIG_FILE_IN_USE),
               "Error Device Configuration File In Use By Another Program");
  // Its parameter calls store, and write nothing either.
  EXPECT_EQ(InAnotherProcess([] {
              QUORInit();
              return QUORSetParamString(QUOR_PARAM_SORTER_STRING_1, "B");
            }),
            0);
  EXPECT_EQ(sandbox_.readFile(".\\rk4cfg.tmp"), cfg);
  // Once the first program has stopped, the second one starts.
  ASSERT_EQ(QUORExit(), 1);
  EXPECT_EQ(InAnotherProcess([] {
              const int r = QUORInit();
              QUORExit();
              return Encoded(r);
            }),
            1);
}

}  // namespace
}  // namespace inittest
