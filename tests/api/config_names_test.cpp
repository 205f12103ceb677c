// QUORWriteConfig and QUORReadConfig by the names they are given, on both
// families after a real QUORInit: an empty name and folder names are
// refused (-103) and write nothing anywhere; a bare name is a file of the
// current folder, as every file name of the interface; the writer puts the
// file in place with its other sections kept; a missing file is -105 for
// the reader, every setting left as it was.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/api/init_fixture.h"
#include "tests/support/ini_oracle.h"

namespace inittest {
namespace {

namespace fs = std::filesystem;

// Every file under the sandbox's drive, as a path below its root.
std::set<std::string> Files(const plat::testing::Sandbox& sandbox) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(sandbox.root()))
    if (!e.is_directory()) out.insert(fs::relative(e.path(), sandbox.root()).string());
  return out;
}

class ConfigNamesTest : public InitTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    InitTest::SetUp();
    if (GetParam() == 400) {
      WriteIni(400);
      InstallRK400().AddUnit(0, 2, "PVN SpA ", "Scanner RK400");
    } else {
      WriteIni(200);
    }
    ASSERT_EQ(QUORInit(), 1);
    ASSERT_EQ(g_iScannerType, GetParam());
    win::CreateDirectoryA(".\\sub", nullptr);
    // A file of that name in the Windows folder only: a bare name must not
    // reach it.
    sandbox_.writeFile("C:\\WINDOWS\\winonly.ini", "[ACQ. SETUP]\r\nJPEG Quality=40\r\n");
  }
};

INSTANTIATE_TEST_SUITE_P(Families, ConfigNamesTest, ::testing::Values(200, 400));

TEST_P(ConfigNamesTest, NamesAndTheFilesTheyReach) {
  QUORSetParam(QUOR_PARAM_JPEG_QUALITY, 61);
  struct Row {
    const char* name;
    int write, read;             // the two calls' answers (read after the write)
    const char* written;         // the file the write made, below the sandbox; nullptr: none
  } rows[] = {
      {"", -103, -103, nullptr},
      {".", -103, -103, nullptr},
      {".\\", -103, -103, nullptr},
      {"sub", -103, -103, nullptr},
      {".\\sub", -103, -103, nullptr},
      {".\\sub\\", -103, -103, nullptr},
      {"C:\\WINDOWS", -103, -103, nullptr},
      {"settings.ini", 1, 1, "cwd/settings.ini"},
      {".\\sub\\b.ini", 1, 1, "cwd/sub/b.ini"},
      {"C:\\cfg\\c.ini", -233, -105, nullptr},   // a folder that is not there
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string("\"") + r.name + "\"");
    const std::set<std::string> before = Files(sandbox_);
    EXPECT_EQ(QUORWriteConfig(r.name), r.write);
    std::set<std::string> added;
    for (const std::string& f : Files(sandbox_))
      if (before.count(f) == 0) added.insert(f);
    EXPECT_EQ(added, r.written ? std::set<std::string>{r.written} : std::set<std::string>{});
    QUORSetParam(QUOR_PARAM_JPEG_QUALITY, 33);
    EXPECT_EQ(QUORReadConfig(r.name), r.read);
    // A read that took the file brings back what the write put there.
    EXPECT_EQ(QUORGetParam(QUOR_PARAM_JPEG_QUALITY), r.read > 0 ? 61 : 33);
    QUORSetParam(QUOR_PARAM_JPEG_QUALITY, 61);
  }
  EXPECT_FALSE(sandbox_.exists("C:\\WINDOWS\\win.ini")) << "an empty name reached win.ini";
  EXPECT_FALSE(sandbox_.exists("C:\\WINDOWS\\settings.ini"));

  // Bare names of the current folder: the Windows folder's file is not it.
  EXPECT_EQ(QUORReadConfig("winonly.ini"), -105);
  EXPECT_EQ(QUORGetParam(QUOR_PARAM_JPEG_QUALITY), 61) << "a refused read changes nothing";
  EXPECT_EQ(QUORReadConfig(".\\missing.ini"), -105);
  EXPECT_EQ(QUORReadConfig("C:\\WINDOWS\\winonly.ini"), 2);
  EXPECT_EQ(QUORGetParam(QUOR_PARAM_JPEG_QUALITY), 40);
}

// The file is put in place whole: the keys written take the current values,
// the file's other keys and sections stay (a rivuzada.ini written back
// keeps its scanner type and its expected documents).
TEST_P(ConfigNamesTest, WrittenFileKeepsItsOtherSections) {
  sandbox_.writeFile(".\\keep.ini",
                     "[SCANNER]\r\nType=200\r\n[ZRNSCAN EXCEPTION]\r\nCount=1\r\n1Routing=021000089\r\n"
                     "[ACQ. SETUP]\r\nJPEG Quality=20\r\nKivel Path=x\r\n");
  QUORSetParam(QUOR_PARAM_JPEG_QUALITY, 61);
  ASSERT_EQ(QUORWriteConfig("keep.ini"), 1);
  const std::vector<inioracle::Entry> entries = inioracle::Parse(".\\keep.ini");
  EXPECT_EQ(inioracle::Value(entries, "SCANNER", "Type"), "200");
  EXPECT_EQ(inioracle::Value(entries, "ZRNSCAN EXCEPTION", "1Routing"), "021000089");
  EXPECT_EQ(inioracle::Value(entries, "ACQ. SETUP", "Kivel Path"), "x");
  EXPECT_EQ(inioracle::Value(entries, "ACQ. SETUP", "JPEG Quality"), "61");
  EXPECT_EQ(inioracle::Value(entries, "ACQ. SETUP", "Image Wait"), "10000");
}

}  // namespace
}  // namespace inittest
