// The statistics file: its byte layout read back from the raw offsets,
// the session slots, the version move, the counting rules and the
// failures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "api/include/quorapi.h"
#include "api/ini.h"
#include "api/library_reset.h"
#include "api/statistics.h"
#include "core/apilog.h"
#include "core/param_store.h"
#include "core/state.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/testing/sandbox.h"
#include "tests/support/fake_backend.h"

namespace {

namespace fs = std::filesystem;

// The record as the file holds it, read from the raw offsets.
struct Raw {
  std::string bytes;
  std::int32_t I32(std::size_t at) const {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return static_cast<std::int32_t>(v);
  }
  std::string Text(std::size_t at, std::size_t size) const {
    std::string f = bytes.substr(at, size);
    return f.substr(0, f.find('\0'));
  }
  bool Zero(std::size_t at, std::size_t size) const {
    return bytes.substr(at, size).find_first_not_of('\0') == std::string::npos;
  }
  // Block fields by their offsets inside a block.
  static constexpr std::size_t kBlock[] = {227, 1779, 3331, 4883, 6435};
  std::int32_t B(int block, std::size_t field) const { return I32(kBlock[block] + field); }
  std::string BText(int block, std::size_t field) const { return Text(kBlock[block] + field, 24); }
};

enum : std::size_t {
  fInit = 0, fExit = 24, fColor = 48, fGray8 = 52, fGray4 = 56, fGray1 = 60, fTotal = 64, fEndorse = 68,
  fNoFeed = 80, fDouble = 84, fJam = 88, fTooLong = 92, fOther = 96, fErrors = 100, fMICR3 = 240,
  fMICR2 = 244, fMICR1 = 248, fMICR0 = 252, fDensity = 272, fImageQual = 1296
};

// 2024-03-05 06:07:08 local time, plus days.
std::time_t Moment(int days = 0, int seconds = 0) {
  std::tm t{};
  t.tm_year = 124;
  t.tm_mon = 2;
  t.tm_mday = 5 + days;
  t.tm_hour = 6;
  t.tm_min = 7;
  t.tm_sec = 8 + seconds;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

std::string StampOf(std::time_t when) {
  plat::SetLocalTime(when);
  const std::tm t = plat::LocalTimeNow();
  char s[96];
  std::snprintf(s, sizeof s, "%4d:%02d:%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return s;
}

class StatisticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    funcResetLibraryState();
    funcSetLogLevel(0);
    fakeback::Install();
    plat::SetLocalTime(Moment());
  }
  void TearDown() override {
    plat::ClearLocalTime();
    funcResetLibraryState();
  }

  std::string SysFile(const std::string& serial = "RK23012345") const {
    return sb.hostPath("C:\\WINDOWS\\SYSTEM\\" + serial + ".ZRN");
  }
  Raw Read(const std::string& host) const {
    Raw r;
    std::FILE* f = std::fopen(host.c_str(), "rb");
    if (!f) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) r.bytes.append(buf, n);
    std::fclose(f);
    return r;
  }
  void WriteHost(const std::string& host, const std::string& bytes) const {
    std::FILE* f = std::fopen(host.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // One whole session at a moment.
  void Session(std::time_t when, int gray1Images) {
    plat::SetLocalTime(when);
    ASSERT_EQ(funcStatisticsInit(200), 0);
    for (int i = 0; i < gray1Images; ++i) funcStatisticsImage(1);
    ASSERT_EQ(funcStatisticsExit(200), 0);
  }

  plat::testing::Sandbox sb;
};

TEST_F(StatisticsTest, FreshFileHoldsHeaderTotalsAndFourEmptySlots) {
  const std::string stamp = StampOf(Moment());
  ASSERT_EQ(funcStatisticsInit(200), 0);
  const Raw r = Read(SysFile());
  ASSERT_EQ(r.bytes.size(), 7987u);
  EXPECT_EQ(r.I32(0), 7987);
  EXPECT_EQ(r.I32(4), 4);
  EXPECT_EQ(r.I32(8), 200);
  EXPECT_EQ(r.I32(12), 915);
  EXPECT_EQ(r.Text(16, 11), "2009:07:11");
  EXPECT_EQ(r.Text(27, 32), "ZRN Corporation");
  EXPECT_EQ(r.Text(59, 32), "Vantor Scanner Rk230");
  EXPECT_EQ(r.Text(91, 32), "1.07");
  EXPECT_EQ(r.Text(123, 20), stamp);
  EXPECT_EQ(r.Text(143, 68), "RK23012345");
  EXPECT_EQ(r.I32(211), 1234);
  EXPECT_EQ(r.I32(215), 56);
  EXPECT_TRUE(r.Zero(219, 8));
  EXPECT_EQ(r.BText(0, fInit), stamp);
  EXPECT_TRUE(r.Zero(227 + 24, 1552 - 24));
  EXPECT_TRUE(r.Zero(1779, 4 * 1552));
}

TEST_F(StatisticsTest, SessionCountsReachTotalsAndFirstSlot) {
  ASSERT_EQ(funcStatisticsInit(200), 0);
  for (int bits : {24, 24, 8, 4, 1, 1, 1, 16}) funcStatisticsImage(bits);
  funcStatisticsEndorse();
  for (int s : {3, 2, 2, 1, 0, 0, 0, 7, -1}) funcStatisticsMICR(s);
  funcStatisticsDensity(0);
  funcStatisticsDensity(255);
  funcStatisticsDensity(255);
  EXPECT_EQ(funcStatisticsDensity(256), -102);
  EXPECT_EQ(funcStatisticsDensity(-1), -102);
  const std::string exitStamp = StampOf(Moment(0, 30));
  ASSERT_EQ(funcStatisticsExit(200), 0);

  const Raw r = Read(SysFile());
  ASSERT_EQ(r.bytes.size(), 7987u);
  // Session in slot 0, the other slots unused.
  EXPECT_EQ(r.BText(1, fInit), StampOf(Moment()));
  EXPECT_EQ(r.BText(1, fExit), exitStamp);
  EXPECT_EQ(r.BText(0, fExit), exitStamp);
  for (int b : {0, 1}) {
    SCOPED_TRACE(b);
    EXPECT_EQ(r.B(b, fColor), 2);
    EXPECT_EQ(r.B(b, fGray8), 1);
    EXPECT_EQ(r.B(b, fGray4), 1);
    EXPECT_EQ(r.B(b, fGray1), 3);
    EXPECT_EQ(r.B(b, fEndorse), 1);
    EXPECT_EQ(r.B(b, fMICR3), 1);
    EXPECT_EQ(r.B(b, fMICR2), 2);
    EXPECT_EQ(r.B(b, fMICR1), 1);
    EXPECT_EQ(r.B(b, fMICR0), 3);
    EXPECT_EQ(r.B(b, fDensity), 1);
    EXPECT_EQ(r.B(b, fDensity + 4 * 255), 2);
  }
  // The session counts every call; the totals only the four depths.
  EXPECT_EQ(r.B(1, fTotal), 8);
  EXPECT_EQ(r.B(0, fTotal), 7);
  EXPECT_TRUE(r.Zero(3331, 3 * 1552));
}

TEST_F(StatisticsTest, FailuresAreCountedByKind) {
  ASSERT_EQ(funcStatisticsInit(200), 0);
  for (int s : {-216, -216, -217, -220, -220, -220, -607, -212, -212, 0, 5}) funcStatisticsError(s);
  // 40 other failures: the ring keeps the last 32, the 33rd in entry 0.
  for (int i = 0; i < 40; ++i) funcStatisticsError(-1000 - i);
  ASSERT_EQ(funcStatisticsExit(200), 0);
  const Raw r = Read(SysFile());
  for (int b : {0, 1}) {
    SCOPED_TRACE(b);
    EXPECT_EQ(r.B(b, fNoFeed), 2);
    EXPECT_EQ(r.B(b, fDouble), 1);
    EXPECT_EQ(r.B(b, fJam), 3);
    EXPECT_EQ(r.B(b, fTooLong), 1);
    EXPECT_EQ(r.B(b, fOther), 40);
  }
  // The session's ring; the totals' ring stays as it was.
  for (int i = 0; i < 32; ++i) {
    const int failure = i < 8 ? 32 + i : i;   // the failure number that last landed there
    EXPECT_EQ(r.B(1, fErrors + 4 * i), -1000 - failure) << i;
  }
  EXPECT_TRUE(r.Zero(227 + fErrors, 128));
}

TEST_F(StatisticsTest, SessionsFillSlotsThenReplaceTheOldest) {
  for (int day = 0; day < 6; ++day) Session(Moment(day), day + 1);
  Raw r = Read(SysFile());
  ASSERT_EQ(r.bytes.size(), 7987u);
  // Slots 0-3 took days 0-3; day 4 replaced day 0 and day 5 day 1.
  const int dayInSlot[] = {4, 5, 2, 3};
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(r.BText(1 + s, fInit), StampOf(Moment(dayInSlot[s]))) << s;
    EXPECT_EQ(r.B(1 + s, fGray1), dayInSlot[s] + 1) << s;
  }
  EXPECT_EQ(r.B(0, fGray1), 21);
  EXPECT_EQ(r.B(0, fTotal), 21);
  EXPECT_EQ(r.BText(0, fInit), StampOf(Moment(0)));

  // A session older than every slot (the clock set back) takes slot 0.
  Session(Moment(-10), 9);
  r = Read(SysFile());
  EXPECT_EQ(r.BText(1, fInit), StampOf(Moment(-10)));
  EXPECT_EQ(r.BText(2, fInit), StampOf(Moment(5)));
}

TEST_F(StatisticsTest, OtherVersionMovesWholeFileBehindAFreshRecord) {
  // Two records of version 914, every byte of them distinct from a fresh one.
  std::string old(2 * 7987, '\0');
  for (std::size_t i = 0; i < old.size(); ++i) old[i] = static_cast<char>('A' + i % 23);
  for (std::size_t rec : {0u, 7987u}) {
    const std::int32_t fields[] = {7987, 4, 200, 914};
    for (int f = 0; f < 4; ++f)
      for (int b = 0; b < 4; ++b) old[rec + 4 * f + b] = static_cast<char>(fields[f] >> (8 * b));
  }
  WriteHost(SysFile(), old);
  ASSERT_EQ(funcStatisticsInit(200), 0);
  Raw r = Read(SysFile());
  ASSERT_EQ(r.bytes.size(), 3u * 7987);
  EXPECT_EQ(r.bytes.substr(7987), old);
  EXPECT_EQ(r.I32(12), 915);
  EXPECT_EQ(r.Text(143, 68), "RK23012345");
  EXPECT_TRUE(r.Zero(1779, 4 * 1552));

  // The same version again: the file stays as it is.
  ASSERT_EQ(funcStatisticsInit(200), 0);
  EXPECT_EQ(Read(SysFile()).bytes, r.bytes);
}

// A record of this version whose length field is not a record's: kept
// as it was, the session went into a file that no export reads. It moves
// behind a fresh record like another version's file, and the file reads
// back whole after the session is stored.
TEST_F(StatisticsTest, RecordOfAnotherLengthMovesBehindAFreshRecord) {
  std::string bad(7987, '\0');
  const std::int32_t fields[] = {-486465741, 4, 200, 915};
  for (int f = 0; f < 4; ++f)
    for (int b = 0; b < 4; ++b) bad[4 * f + b] = static_cast<char>(fields[f] >> (8 * b));
  WriteHost(SysFile(), bad);
  ASSERT_EQ(funcStatisticsInit(200), 0);
  funcStatisticsImage(8);
  ASSERT_EQ(funcStatisticsExit(200), 0);
  Raw r = Read(SysFile());
  ASSERT_EQ(r.bytes.size(), 2u * 7987);
  EXPECT_EQ(r.I32(0), 7987);
  EXPECT_EQ(r.bytes.substr(7987), bad);
  const std::string host = SysFile();
  EXPECT_EQ(QUORStatisticsXML(host.c_str(), nullptr), 7987);
}

TEST_F(StatisticsTest, SerialComesFromTheConnectedBackEndsIdentification) {
  struct Case {
    int identity;   // what the back end's identification answers
    int expect;
  } cases[] = {
      {200, 0},
      {-5, 0},      // an RK200 of no known model: the serial stands
      {0, 0},       // the RK400 library's serial call
      {-213, -126},
      {-605, -126},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identity);
    fakeback::Install();
    fakeback::Recorded().identityResult = c.identity;
    EXPECT_EQ(funcStatisticsInit(200), c.expect);
    EXPECT_EQ(fakeback::Recorded().identityCalls, 1);
  }
  // An empty serial names no file.
  fakeback::Install();
  fakeback::Recorded().serial = "";
  EXPECT_EQ(funcStatisticsInit(200), -126);
  // Without a back end there is no serial.
  funcSelectBackEnd(nullptr);
  EXPECT_EQ(funcStatisticsInit(200), -126);
}

TEST_F(StatisticsTest, SerialIsBoundedAndNamesAFileInTheDirectoryOnly) {
  fakeback::Recorded().serial = "..\\..\\evil/x:y...z.q";
  ASSERT_EQ(funcStatisticsInit(200), 0);
  EXPECT_TRUE(fs::exists(SysFile("______evil_x_y___z.q")));
  EXPECT_EQ(Read(SysFile("______evil_x_y___z.q")).Text(143, 68), "..\\..\\evil/x:y...z.q");

  const std::string longSerial(255, 'S');
  fakeback::Recorded().serial = longSerial;
  ASSERT_EQ(funcStatisticsInit(200), 0);
  const Raw r = Read(SysFile(std::string(67, 'S')));
  ASSERT_EQ(r.bytes.size(), 7987u);
  EXPECT_EQ(r.Text(143, 68), std::string(67, 'S'));
  EXPECT_EQ(r.bytes[143 + 67], '\0');
  EXPECT_EQ(r.I32(211), 1234);   // the field after it untouched by the serial
}

TEST_F(StatisticsTest, FileFailures) {
  // The name is taken by a folder: neither opened nor created.
  fs::create_directories(SysFile());
  EXPECT_EQ(funcStatisticsInit(200), -707);
  fs::remove(SysFile());

  // A file shorter than the header and the totals.
  WriteHost(SysFile(), std::string(1000, 'x'));
  EXPECT_EQ(funcStatisticsInit(200), -708);
  // No session open: nothing to store, and the file keeps its bytes.
  EXPECT_EQ(funcStatisticsExit(200), 0);
  EXPECT_EQ(Read(SysFile()).bytes, std::string(1000, 'x'));
  fs::remove(SysFile());

  // The scanner's texts fail: their error, and no empty file left behind
  // to fail every later start.
  fakeback::Recorded().infoResult = -125;
  EXPECT_EQ(funcStatisticsInit(200), -125);
  EXPECT_FALSE(fs::exists(SysFile()));
  fakeback::Recorded().infoResult = 200;

  // Exit: the file gone since the start.
  ASSERT_EQ(funcStatisticsInit(200), 0);
  fs::remove(SysFile());
  EXPECT_EQ(funcStatisticsExit(200), -707);
  EXPECT_FALSE(fs::exists(SysFile()));

  // Exit without a serial.
  ASSERT_EQ(funcStatisticsInit(200), 0);
  fakeback::Recorded().identityResult = -213;
  EXPECT_EQ(funcStatisticsExit(200), -126);
}

TEST_F(StatisticsTest, ConfiguredDirectoryIsTriedFirst) {
  sb.writeFile("C:\\cwd\\rivuzada.ini", "[ACQ. SETUP]\r\nStatistics File=C:\\stats\r\n");
  int type = 0, adapter = 0, target = 0;
  funcGetSCSISettings(".\\rivuzada.ini", nullptr, &type, &adapter, &target);

  // A directory that does not exist: the system directory.
  ASSERT_EQ(funcStatisticsInit(200), 0);
  EXPECT_TRUE(fs::exists(SysFile()));
  fs::remove(SysFile());

  fs::create_directories(sb.hostPath("C:\\stats"));
  ASSERT_EQ(funcStatisticsInit(200), 0);
  funcStatisticsImage(8);
  ASSERT_EQ(funcStatisticsExit(200), 0);
  const Raw r = Read(sb.hostPath("C:\\stats\\RK23012345.ZRN"));
  ASSERT_EQ(r.bytes.size(), 7987u);
  EXPECT_EQ(r.B(1, fGray8), 1);
  EXPECT_FALSE(fs::exists(SysFile()));

  // A scanner whose file is in the system directory keeps it there.
  fakeback::Recorded().serial = "OLDSCANNER";
  ASSERT_EQ(funcStatisticsInit(400), 0);
  fs::rename(sb.hostPath("C:\\stats\\OLDSCANNER.ZRN"), SysFile("OLDSCANNER"));
  ASSERT_EQ(funcStatisticsInit(400), 0);
  funcStatisticsImage(4);
  ASSERT_EQ(funcStatisticsExit(400), 0);
  EXPECT_FALSE(fs::exists(sb.hostPath("C:\\stats\\OLDSCANNER.ZRN")));
  EXPECT_EQ(Read(SysFile("OLDSCANNER")).B(1, fGray4), 1);
}

}  // namespace
