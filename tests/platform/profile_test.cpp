#include "platform/profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/testing/sandbox.h"

namespace {

using plat::testing::Sandbox;

const char kIni[] =
    "; settings\r\n"
    "[Setup]\r\n"
    "MICR: Format = 3 \r\n"
    "Image: Crop=4095\r\n"
    "Scan.Speed+1=12abc\r\n"
    "Name = \"  quoted  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "Hex=0x10\r\n"
    "Neg=-7\r\n"
    "Plus=+5\r\n"
    "Big=4294967297\r\n"
    "Empty=\r\n"
    "Junk=abc\r\n"
    "Dup=first\r\n"
    "Dup=second\r\n"
    "[setup]\r\n"
    "Late=1\r\n"
    "Dup=third\r\n"
    "[ ACQ. SETUP ]\n"
    "Key With Spaces=ok\n"
    "  indented  =  yes\n"
    "Unterminated=last";

std::string Str(const char* sec, const char* key, const char* def = "", const char* file = "test.ini",
                unsigned size = 256) {
  char buf[256];
  win::DWORD n = win::GetPrivateProfileStringA(sec, key, def, buf, size, file);
  return std::string(buf, n);
}

TEST(ProfileRead, IntegersFollowTheWindowsRules) {
  Sandbox sb;
  sb.writeFile("C:\\WINDOWS\\test.ini", kIni);
  struct Case {
    const char* sec;
    const char* key;
    int def;
    win::UINT want;
  } cases[] = {
      {"SETUP", "micr: format", 0, 3},
      {"Setup", "SCAN.SPEED+1", 0, 12},          // trailing junk ignored
      {"Setup", "Hex", 99, 0},                   // decimal only
      {"Setup", "Neg", 0, static_cast<win::UINT>(-7)},
      {"Setup", "Plus", 0, 5},
      {"Setup", "Big", 0, 1},                    // wraps as a 32-bit value
      {"Setup", "Junk", 99, 0},
      {"Setup", "Name", 99, 0},
      {"Setup", "Empty", 65535, 65535},          // an empty value gives the default
      {"Setup", "Image: Crop", 65535, 4095},
      {"Setup", "Missing", 65535, 65535},
      {"Setup", "Missing", 4095, 4095},
      {"Setup", "Missing", 4096, 4096},
      {"Setup", "Missing", -1, 0xFFFFFFFFu},
      {"Nowhere", "Neg", -1, 0xFFFFFFFFu},
      {"setup", "late", 0, 1},                   // a second section of that name
      {"acq. setup", "Unterminated", 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(win::GetPrivateProfileIntA(c.sec, c.key, c.def, "test.ini"), c.want) << c.sec << "/" << c.key;
  EXPECT_EQ(win::GetPrivateProfileIntA("Setup", "Neg", 0, "missing.ini"), 0u);
}

TEST(ProfileRead, StringsAreTrimmedUnquotedAndCut) {
  Sandbox sb;
  sb.writeFile("C:\\WINDOWS\\test.ini", kIni);
  EXPECT_EQ(Str("Setup", "MICR: Format"), "3");
  EXPECT_EQ(Str("Setup", "Name"), "  quoted  ");
  EXPECT_EQ(Str("Setup", "Single"), "x");
  EXPECT_EQ(Str("Setup", "Half"), "\"open");
  EXPECT_EQ(Str("Setup", "Dup"), "first");
  EXPECT_EQ(Str("ACQ. SETUP", "key with spaces"), "ok");
  EXPECT_EQ(Str("ACQ. SETUP", "Indented"), "yes");
  EXPECT_EQ(Str("ACQ. SETUP", "Unterminated"), "last");
  EXPECT_EQ(Str("Setup", "Empty", "dflt"), "");
  EXPECT_EQ(Str("Setup", "Missing", "dflt  "), "dflt");
  EXPECT_EQ(Str("Setup", "Missing", nullptr), "");
  EXPECT_EQ(Str("Setup", "Name", "", "test.ini", 4), "  q");
  EXPECT_EQ(Str("Setup", "Missing", "default", "test.ini", 4), "def");
  EXPECT_EQ(Str("Setup", "Name", "", "test.ini", 1), "");
  char buf[4] = "zzz";
  EXPECT_EQ(win::GetPrivateProfileStringA("Setup", "Name", "", buf, 0, "test.ini"), 0u);
  EXPECT_EQ(buf[0], 'z');
}

TEST(ProfileRead, ListsSectionsAndKeys) {
  Sandbox sb;
  sb.writeFile("C:\\WINDOWS\\test.ini", kIni);
  EXPECT_EQ(Str(nullptr, nullptr), std::string("Setup\0ACQ. SETUP\0", 17));
  EXPECT_EQ(Str("acq. setup", nullptr), std::string("Key With Spaces\0indented\0Unterminated\0", 38));
  // Cut short: ends in two NULs and answers size-2.
  char buf[10];
  EXPECT_EQ(win::GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, "test.ini"), 8u);
  EXPECT_EQ(std::string(buf, 10), std::string("Setup\0AC\0\0", 10));
  EXPECT_EQ(Str("Nowhere", nullptr), "");
}

TEST(ProfileRead, FileNamesResolveLikeWindows) {
  Sandbox sb;
  sb.writeFile("C:\\WINDOWS\\RIVUZADA.INI", "[SCSI]\r\nId=3\r\n");
  sb.writeFile(".\\rk2cfg.tmp", "[RK200 CONFIG]\r\nId=4\r\n");
  EXPECT_EQ(win::GetPrivateProfileIntA("scsi", "id", 0, "rivuzada.ini"), 3u);   // bare: Windows directory
  EXPECT_EQ(win::GetPrivateProfileIntA("scsi", "id", 0, "C:\\windows\\Rivuzada.ini"), 3u);
  EXPECT_EQ(win::GetPrivateProfileIntA("RK200 CONFIG", "Id", 0, ".\\RK2CFG.TMP"), 4u);
  EXPECT_EQ(win::GetPrivateProfileIntA("RK200 CONFIG", "Id", 0, "rk2cfg.tmp"), 0u);
}

TEST(ProfileWrite, CreatesUpdatesInPlaceAndAppends) {
  Sandbox sb;
  ASSERT_TRUE(win::WritePrivateProfileStringA("S", "k", "v", "new.ini"));
  EXPECT_EQ(sb.readFile("C:\\WINDOWS\\new.ini"), "[S]\r\nk=v\r\n");

  sb.writeFile(".\\a.ini", "; top\r\n[A]\r\nX = 1\r\ny=2\r\n\r\n[B]\r\nx=3\r\n");
  struct Step {
    const char* sec;
    const char* key;
    const char* value;
    const char* want;
  } steps[] = {
      {"a", "x", "9", "; top\r\n[A]\r\nX=9\r\ny=2\r\n\r\n[B]\r\nx=3\r\n"},
      {"A", "MICR: Gain", "12", "; top\r\n[A]\r\nX=9\r\ny=2\r\nMICR: Gain=12\r\n\r\n[B]\r\nx=3\r\n"},
      {"C", "k", " v ", "; top\r\n[A]\r\nX=9\r\ny=2\r\nMICR: Gain=12\r\n\r\n[B]\r\nx=3\r\n[C]\r\nk= v \r\n"},
      {"A", "y", nullptr, "; top\r\n[A]\r\nX=9\r\nMICR: Gain=12\r\n\r\n[B]\r\nx=3\r\n[C]\r\nk= v \r\n"},
      {"a", nullptr, nullptr, "; top\r\n[B]\r\nx=3\r\n[C]\r\nk= v \r\n"},
      {"gone", nullptr, nullptr, "; top\r\n[B]\r\nx=3\r\n[C]\r\nk= v \r\n"},
      {"B", "gone", nullptr, "; top\r\n[B]\r\nx=3\r\n[C]\r\nk= v \r\n"},
  };
  for (const Step& s : steps) {
    ASSERT_TRUE(win::WritePrivateProfileStringA(s.sec, s.key, s.value, ".\\A.INI"));
    EXPECT_EQ(sb.readFile("a.ini"), s.want) << s.sec << "/" << (s.key ? s.key : "(null)");
  }
  EXPECT_EQ(Str("c", "K", "", ".\\a.ini"), "v");
  EXPECT_FALSE(sb.exists("C:\\WINDOWS\\gone.ini"));
  EXPECT_TRUE(win::WritePrivateProfileStringA("x", nullptr, nullptr, "gone.ini"));
  EXPECT_FALSE(sb.exists("C:\\WINDOWS\\gone.ini"));
}

TEST(ProfileWrite, KeepsLfFilesAndAMissingFinalLineEnd) {
  Sandbox sb;
  sb.writeFile("lf.ini", "[A]\nx=1");
  ASSERT_TRUE(win::WritePrivateProfileStringA("A", "y", "2", ".\\lf.ini"));
  ASSERT_TRUE(win::WritePrivateProfileStringA("B", "z", "3", ".\\lf.ini"));
  EXPECT_EQ(sb.readFile("lf.ini"), "[A]\nx=1\ny=2\n[B]\nz=3\n");
}

TEST(ProfileWrite, ReaderSeesEachWriteAtOnce) {
  Sandbox sb;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(win::WritePrivateProfileStringA("ZRNSCAN", "Count", std::to_string(i).c_str(), "rivuzada.ini"));
    EXPECT_EQ(win::GetPrivateProfileIntA("zrnscan", "count", -1, "rivuzada.ini"), static_cast<win::UINT>(i));
  }
  // The win.ini trio works on the Windows directory's win.ini.
  ASSERT_TRUE(win::WriteProfileStringA("Corvessantium TARNWELL", "ItemNumber", "42"));
  EXPECT_EQ(win::GetProfileIntA("corvessantium tarnwell", "itemnumber", 0), 42u);
  char buf[16];
  EXPECT_EQ(win::GetProfileStringA("Corvessantium TARNWELL", "ItemNumber", "", buf, sizeof buf), 2u);
  EXPECT_TRUE(sb.exists("C:\\WINDOWS\\WIN.INI"));
}

TEST(ProfileWrite, ALineBreakInAValueCannotAddKeys) {
  Sandbox sb;
  sb.writeFile("C:\\WINDOWS\\t.ini", "[B]\r\nx=3\r\n");
  ASSERT_TRUE(win::WritePrivateProfileStringA("A", "k", "a\r\n[B]\r\nx=evil", "t.ini"));
  EXPECT_EQ(Str("A", "k", "", "t.ini"), "a");
  EXPECT_EQ(Str("B", "x", "", "t.ini"), "3");
}

TEST(ProfileWrite, ALinkInTheTemporaryDirectoryIsReplacedNotFollowed) {
  Sandbox sb;
  sb.writeFile("C:\\victim.ini", "[A]\r\nk=keep\r\n");
  std::filesystem::create_symlink(sb.root() + "/victim.ini", sb.root() + "/TEMP/t.ini");
  ASSERT_TRUE(win::WritePrivateProfileStringA("A", "k", "new", "C:\\TEMP\\t.ini"));
  EXPECT_EQ(sb.readFile("C:\\victim.ini"), "[A]\r\nk=keep\r\n");
  EXPECT_EQ(sb.readFile("C:\\TEMP\\t.ini"), "[A]\r\nk=new\r\n");
  EXPECT_FALSE(std::filesystem::is_symlink(sb.root() + "/TEMP/t.ini"));
}

TEST(ProfileWrite, FailsWhereTheFileCannotBe) {
  Sandbox sb;
  EXPECT_FALSE(win::WritePrivateProfileStringA("A", "k", "v", ".\\no\\such\\dir\\x.ini"));
  EXPECT_FALSE(win::WritePrivateProfileStringA(nullptr, "k", "v", "x.ini"));
  EXPECT_FALSE(sb.exists("C:\\WINDOWS\\x.ini"));
}

// A session serves every call from one reading: its writes and reads agree
// with the calls outside any session, byte for byte on disk.
TEST(ProfileSession, ReadSessionWritesThroughAndReadsItsOwnWrites) {
  Sandbox sb;
  sb.writeFile("C:\\WINDOWS\\s.ini", "[A]\r\nk=1\r\n");
  std::string direct;
  {
    sb.writeFile("C:\\WINDOWS\\d.ini", "[A]\r\nk=1\r\n");
    ASSERT_TRUE(win::WritePrivateProfileStringA("A", "k", "2", "d.ini"));
    ASSERT_TRUE(win::WritePrivateProfileStringA("B", "n", "new", "d.ini"));
    ASSERT_TRUE(win::WritePrivateProfileStringA("A", "gone", nullptr, "d.ini"));
    direct = sb.readFile("C:\\WINDOWS\\d.ini");
  }
  plat::ProfileSession session("s.ini", plat::ProfileSession::kRead);
  EXPECT_EQ(win::GetPrivateProfileIntA("a", "K", 0, "s.ini"), 1u);
  ASSERT_TRUE(win::WritePrivateProfileStringA("A", "k", "2", "s.ini"));
  ASSERT_TRUE(win::WritePrivateProfileStringA("B", "n", "new", "s.ini"));
  ASSERT_TRUE(win::WritePrivateProfileStringA("A", "gone", nullptr, "s.ini"));
  EXPECT_EQ(win::GetPrivateProfileIntA("A", "k", 0, "s.ini"), 2u);
  EXPECT_EQ(Str("B", "n", "", "s.ini"), "new");
  EXPECT_EQ(sb.readFile("C:\\WINDOWS\\s.ini"), direct) << "every write reached the file";
  // The reading was taken at the start: a change made around the library
  // is not seen until the session ends.
  sb.writeFile("C:\\WINDOWS\\s.ini", "[A]\r\nk=9\r\n");
  EXPECT_EQ(win::GetPrivateProfileIntA("A", "k", 0, "s.ini"), 2u);
}

TEST(ProfileSession, BatchPutsTheFileInPlaceOnceOrNotAtAll) {
  Sandbox sb;
  sb.writeFile("C:\\WINDOWS\\b.ini", "[A]\r\nk=1\r\n");
  {
    plat::ProfileSession batch("b.ini", plat::ProfileSession::kBatch);
    ASSERT_TRUE(win::WritePrivateProfileStringA("A", "k", "2", "b.ini"));
    EXPECT_EQ(win::GetPrivateProfileIntA("A", "k", 0, "b.ini"), 2u);
    EXPECT_EQ(sb.readFile("C:\\WINDOWS\\b.ini"), "[A]\r\nk=1\r\n") << "nothing written before the commit";
  }
  EXPECT_EQ(sb.readFile("C:\\WINDOWS\\b.ini"), "[A]\r\nk=1\r\n") << "writes without a commit are dropped";
  {
    plat::ProfileSession batch("b.ini", plat::ProfileSession::kBatch);
    ASSERT_TRUE(win::WritePrivateProfileStringA("A", "k", "3", "b.ini"));
    ASSERT_TRUE(win::WritePrivateProfileStringA("C", "x", "y", "b.ini"));
    EXPECT_TRUE(batch.Commit());
  }
  EXPECT_EQ(sb.readFile("C:\\WINDOWS\\b.ini"), "[A]\r\nk=3\r\n[C]\r\nx=y\r\n");
  // A file that cannot be made: the commit says so.
  plat::ProfileSession nowhere(".\\no\\such\\dir\\x.ini", plat::ProfileSession::kBatch);
  ASSERT_TRUE(win::WritePrivateProfileStringA("A", "k", "v", ".\\no\\such\\dir\\x.ini"));
  EXPECT_FALSE(nowhere.Commit());
  plat::ProfileSession untouched("b.ini", plat::ProfileSession::kBatch);
  EXPECT_TRUE(untouched.Commit()) << "nothing to write";
}

TEST(ProfileSession, FileThereToBeRead) {
  Sandbox sb;
  sb.writeFile("C:\\WINDOWS\\here.ini", "");
  EXPECT_TRUE(plat::ProfileFileExists("here.ini"));
  EXPECT_FALSE(plat::ProfileFileExists("missing.ini"));
  EXPECT_FALSE(plat::ProfileFileExists("C:\\WINDOWS"));
}

}  // namespace
