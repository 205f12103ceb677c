// rivuzada.ini as the library reads and writes it, pinned whole: what a
// read of an empty file leaves in every parameter and global, what each
// key of the file changes when it stands alone, and the file
// QUORWriteConfig writes, byte for byte; and the store's rows at load. The
// pinned texts are in tests/api/pinned/.
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/exception_table.h"
#include "imaging/gray_writers.h"
#include "tests/api/ini_fixture.h"
#include "tests/api/init_fixture.h"
#include "tests/support/pinned_text.h"

namespace cfgtest {
namespace {

std::string PinPath(const char* name) { return std::string(QUOR_SOURCE_DIR) + "/tests/api/pinned/" + name; }

// What a read leaves: every row of the store as it holds it, and the
// globals the read fills.
std::map<std::string, std::string> State() {
  std::map<std::string, std::string> s;
  char name[32];
  for (const ParamIntRow* r = funcParamIntRows(); r->id != -1; ++r) {
    std::snprintf(name, sizeof name, "p%03d", r->id);
    s[name] = std::to_string(r->value);
  }
  for (const ParamStringRow* r = funcParamStringRows(); r->id != -1; ++r) {
    std::snprintf(name, sizeof name, "t%03d", r->id);
    s[name] = std::string("\"") + r->value + "\"";
  }
  s["exceptions"] = std::to_string(funcExceptionTable().count);
  s["fontPending"] = std::to_string(g_bInkJetFontPending);
  s["logLevel"] = std::to_string(funcLogLevel());
  s["logToFile"] = std::to_string(funcLogToFile());
  s["logoPending"] = std::to_string(g_bInkJetLogoPending);
  s["pelvo"] = std::to_string(funcPelvoJPEG());
  s["speed"] = std::to_string(g_iSpeedSetting) + "/" + std::to_string(g_iFullSpeed);
  return s;
}

std::string Items(const std::map<std::string, std::string>& state) {
  std::string out;
  for (const auto& [name, value] : state) out += " " + name + "=" + value;
  return out;
}

class IniPinnedTest : public ConfigTest {
 protected:
  static std::map<std::string, std::string> ReadState() {
    std::map<std::string, std::string> s = State();
    s["printed"] = "\"" + Device().lastPrintText + "\"";
    return s;
  }

  // Reads a file from a fresh library; the read's result.
  int ReadFresh(const std::string& text) {
    SetUp();
    g_bInitialised = true;   // the print string reaches the printer
    WriteFile(".\\probe.ini", text);
    return funcRK400GetIniFile(".\\probe.ini", nullptr, nullptr, nullptr);
  }
};

// Every row of the store at load, in table order: id, section, key, saved
// default, value, RK200 flag (a string row: id, section, key, saved text,
// text).
TEST_F(IniPinnedTest, StoreRowsAtLoadAsPinned) {
  funcResetParamStore();
  auto text = [](const char* t) {
    if (t == nullptr) return std::string("-");
    std::string out(1, '"');
    out += t;
    out += '"';
    return out;
  };
  std::string got;
  for (const ParamIntRow* r = funcParamIntRows(); r->id != -1; ++r)
    got += std::to_string(r->id) + " " + text(r->section) + " " + text(r->key) + " " + std::to_string(r->saved) + " " +
           std::to_string(r->value) + " " + std::to_string(r->rk200Flag) + "\n";
  for (const ParamStringRow* r = funcParamStringRows(); r->id != -1; ++r)
    got += std::to_string(r->id) + " " + text(r->section) + " " + text(r->key) + " " + text(r->saved) + " " +
           text(r->value) + "\n";
  EXPECT_TRUE(testsupport::MatchesPinned(got, PinPath("store_at_load.txt")));
}

// The read of an empty file, then each key alone: "[section] key=value ->
// result | what differs from the empty read".
TEST_F(IniPinnedTest, EveryKeyReadsAsPinned) {
  std::istringstream lines(testsupport::ReadPinned(PinPath("ini_read.txt")));
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  int result = ReadFresh("");
  const std::map<std::string, std::string> empty = ReadState();
  std::string got = "(empty) -> " + std::to_string(result) + " |" + Items(empty) + "\n";
  int probes = 0;
  while (std::getline(lines, line)) {
    // "[section] key=value -> ..."
    const std::size_t close = line.find("] "), equals = line.find('='), arrow = line.find(" -> ");
    ASSERT_TRUE(line[0] == '[' && close != std::string::npos && equals != std::string::npos &&
                arrow != std::string::npos)
        << line;
    const std::string probe = line.substr(0, arrow);
    result = ReadFresh(line.substr(0, close + 1) + "\r\n" + line.substr(close + 2, arrow - close - 2) + "\r\n");
    got += probe + " -> " + std::to_string(result) + " |";
    for (const auto& [name, value] : ReadState())
      if (empty.at(name) != value) got += " " + name + "=" + value;
    got += "\n";
    ++probes;
  }
  EXPECT_GT(probes, 150);
  EXPECT_TRUE(testsupport::MatchesPinned(got, PinPath("ini_read.txt")));
}

// QUORWriteConfig into a file that holds keys of its own: every row of the
// store at a value of its own (a text for each string row), the keys
// updated in place or appended, the other keys and sections kept.
TEST_F(IniPinnedTest, WrittenFileAsPinned) {
  int n = 0;
  for (ParamIntRow* r = funcParamIntRows(); r->id != -1; ++r) r->value = 3 + 7 * n++;
  for (ParamStringRow* r = funcParamStringRows(); r->id != -1; ++r)
    std::snprintf(r->value, sizeof r->value, "text %d", r->id);
  funcFindParamRow(14)->value = 120;   // a window whose start lies below its end
  funcFindParamRow(71)->value = 1900;
  funcSetLogToFile(0);
  WriteFile(".\\written.ini",
            "[SCANNER]\r\nType=400\r\n[ACQ. SETUP]\r\nOwn Key=own\r\nMICR: Font=9\r\n[Other]\r\nKeep=1\r\n");
  ASSERT_EQ(QUORWriteConfig(".\\written.ini"), 1);
  const std::string got = sandbox_.readFile(".\\written.ini");
  EXPECT_TRUE(testsupport::MatchesPinned(got, PinPath("ini_written.ini")));
}

}  // namespace
}  // namespace cfgtest

namespace inittest {
namespace {

// QUORInit on the RK200 family, which reads the family's own settings of
// "RK200 CONFIG" too: with none of them, then with each at a value of its
// own and the SCSI settings given.
class IniPinnedInitTest : public InitTest {};

TEST_F(IniPinnedInitTest, RK200FamilyReadsAsPinned) {
  std::string got;
  const std::string keys[] = {"FRONT_IMG Color", "FRONT_IMG RED Intensity", "FRONT_IMG GREEN Intensity",
                              "FRONT_IMG BLU Intensity", "FRONT_IMG Bottom", "FRONT_IMG Top", "FRONT_IMG Contrast",
                              "REAR_IMG Color", "REAR_IMG RED Intensity", "REAR_IMG GREEN Intensity",
                              "REAR_IMG BLU Intensity", "REAR_IMG Bottom", "REAR_IMG Top", "REAR_IMG Contrast"};
  std::string own = "[RK200 CONFIG]\r\n";
  int value = 1;
  for (const std::string& key : keys) own += key + "=" + std::to_string(value++) + "\r\n";
  own += "[SCSI]\r\nAdapters=3\r\n";
  for (const std::string& more : {std::string(), own}) {
    SetUp();
    WriteIni(200, more.empty() ? 0 : 1, more.empty() ? 2 : 5, more);
    const int result = QUORInit();
    got += "QUORInit -> " + std::to_string(result) + " |" + cfgtest::Items(cfgtest::State()) + "\n";
    QUORExit();
  }
  EXPECT_TRUE(testsupport::MatchesPinned(got, cfgtest::PinPath("ini_read_rk200.txt")));
}

}  // namespace
}  // namespace inittest
