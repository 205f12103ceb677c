// Document reporting: the info file's records and trimming, and what the
// monitoring library (our stand-in, loaded for real) receives.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "api/library_reset.h"
#include "api/report.h"
#include "core/apilog.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "platform/clock.h"
#include "platform/modules.h"
#include "platform/paths.h"
#include "platform/testing/sandbox.h"
#include "tests/support/fake_backend.h"

namespace {

namespace fs = std::filesystem;

// Handed on in Windows form, because both LoadLibraryA and parameter 177 are given the path that
// way.
std::string StandInPath() { return plat::HostToWinPath(plat::ModuleDir() + "/KivelScannerDLL.dll"); }

// The journal of the loaded stand-in.
struct Journal {
  // The fixture holds a handle of its own, so the journal can still be read after KivelExit, as
  // the start test does when it looks for "ShutDown".
  win::HMODULE m = win::LoadLibraryA(StandInPath().c_str());
  ~Journal() {
    if (m) win::FreeLibrary(m);
  }
  // The export is looked up and called without a null check. SetUp therefore asserts the handle
  // first, which keeps a test body from running without the module.
  std::string Text() const {
    return reinterpret_cast<const char* (*)()>(win::GetProcAddress(m, "KivelStandInJournal"))();
  }
  void Clear() const { reinterpret_cast<void (*)()>(win::GetProcAddress(m, "KivelStandInClear"))(); }
};

// 5 March 2024, 06:07:08 local time: tm_year counts from 1900 and tm_mon from 0. With tm_isdst at
// -1 mktime works out daylight saving itself, so the hour stays 6 in any time zone. The start
// record is expected to carry exactly these numbers.
std::time_t Moment() {
  std::tm t{};
  t.tm_year = 124;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 6;
  t.tm_min = 7;
  t.tm_sec = 8;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

class ReportTest : public ::testing::Test {
 protected:
  // Each test begins with the info file closed ("EXIT"), since trimming happens only when a write
  // opens it. The clock and the scanner model are fixed because the start record prints both. The
  // journal is cleared last, so that it holds only what the test causes.
  void SetUp() override {
    funcResetLibraryState();
    funcSetLogLevel(0);
    funcWriteInfoFile("EXIT");
    fakeback::Install();
    plat::SetLocalTime(Moment());
    funcSetParam(kParamScannerModel, 230);
    ASSERT_NE(journal.m, nullptr);
    journal.Clear();
  }
  // Tests leave the monitor started and the info file open, so both are closed here before the
  // clock and the library state are put back.
  void TearDown() override {
    KivelExit();
    funcWriteInfoFile("EXIT");
    plat::ClearLocalTime();
    funcResetLibraryState();
  }
  // The path is asked of the library and turned into a host path, which the permission and symlink
  // checks need. Info() turns it back, as the sandbox reads by Windows path.
  std::string InfoHost() const {
    char path[300];
    funcInfoFilePath(path, sizeof path);
    return plat::TranslatePath(path);
  }
  std::string Info() const { return sb.readFile(plat::HostToWinPath(InfoHost())); }
  // Parameter 182 enables monitoring and 177 names the library to load. Clearing the journal drops
  // the lines KivelInit sent, so a test compares only its own reports. With parameter 186 on,
  // KivelInit also adds a start record to the info file.
  void StartMonitor() {
    funcSetParam(182, 1);
    funcSetParamString(177, StandInPath().c_str());
    ASSERT_EQ(KivelInit(), 0);
    journal.Clear();
  }

  plat::testing::Sandbox sb;
  // Declared after the sandbox, so the module is loaded once the sandbox exists and released
  // before it goes.
  Journal journal;
};

TEST_F(ReportTest, InfoFileIsTrimmedAtItsFirstOpeningToAStartRecord) {
  // 5000 bytes of 50-byte lines, a start record every tenth line; the
  // last 1020 bytes begin inside line 79, which holds an 'I' of its own.
  std::string big;
  for (int i = 0; big.size() < 5000; ++i) {
    std::string line(1, i % 10 == 0 ? 'I' : 'D');
    line += std::to_string(i);
    line += '|';
    line.resize(48, i % 10 == 0 ? 's' : 'd');
    if (i == 79) line[40] = 'I';
    big += line + "\r\n";
  }
  ASSERT_EQ(big.size(), 5000u);
  const std::size_t window = 5000 - 1020;
  const std::size_t firstStart = big.find("\r\nI", window) + 2;
  ASSERT_LT(big.find('I', window), firstStart);   // the 'I' inside a record comes first
  // Size is the limit in bytes given to parameter 188. In the second case the file has 28 bytes,
  // so a limit of 19 opens the window at byte 9, inside "DxxIyy|". The 'I' at byte 10 does not
  // follow a line end and is passed over, and the 12 bytes from "Inew|" stay. In the third case 24
  // - 12 = 12 is the very start of "Inew|", which must be recognised although its line end lies
  // before the window.
  const struct {
    std::string content;
    int size;
    std::string kept;
  } cases[] = {
      {big, 1020, big.substr(firstStart)},
      {"Iold|\r\nDxxIyy|\r\nInew|\r\nDz|\r\n", 19, "Inew|\r\nDz|\r\n"},    // window inside a record
      {"Iold|\r\nDa|\r\nInew|\r\nDz|\r\n", 12, "Inew|\r\nDz|\r\n"},      // window starts at a record
      {"Iold|\r\nDa|\r\nDb|\r\nDc|\r\n", 10, ""},                        // no start record
      {"Iold|\r\nDa|\r\n", 12, "Iold|\r\nDa|\r\n"},                      // not longer than the size
      {"Iold|\r\nDa|\r\n", 0, "Iold|\r\nDa|\r\n"},                       // no size: no trimming
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    sb.writeFile(plat::HostToWinPath(InfoHost()), c.content);
    funcSetParam(188, c.size);
    EXPECT_EQ(funcWriteInfoFile("Dnew|"), 1);
    // Open now: the next line is not trimmed again.
    EXPECT_EQ(funcWriteInfoFile("Dnext|"), 1);
    EXPECT_EQ(Info(), c.kept + "Dnew|\r\nDnext|\r\n");
    // Closes the file so that the next case's first write opens, and trims, again.
    funcWriteInfoFile("EXIT");
  }
}

TEST_F(ReportTest, InfoFileIsTheOwnersAndFollowsNoLink) {
  funcSetParam(186, 1);
  // A line is cut to 510 characters, which with its line end makes 512 bytes.
  EXPECT_EQ(funcWriteInfoFile(std::string(600, 'x').c_str()), 1);
  EXPECT_EQ(Info(), std::string(510, 'x') + "\r\n");
  EXPECT_EQ(fs::status(InfoHost()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  funcWriteInfoFile("EXIT");
  // "EXIT" wrote nothing.
  EXPECT_EQ(Info(), std::string(510, 'x') + "\r\n");

  fs::remove(InfoHost());
  sb.writeFile("C:\\elsewhere.txt", "kept\r\n");
  // The link stands where the info file belongs and its target exists, so an open that followed it
  // would succeed and add to the target. The write has to answer 0 instead.
  fs::create_symlink(sb.hostPath("C:\\elsewhere.txt"), InfoHost());
  EXPECT_EQ(funcWriteInfoFile("Dline|"), 0);
  EXPECT_EQ(sb.readFile("C:\\elsewhere.txt"), "kept\r\n");
}

TEST_F(ReportTest, ErrorRecordsAndExceptionReports) {
  funcSetParam(186, 1);
  // The file's record drops the sign of the status. A double feed (-217) gets a suffix: three
  // colons or three semicolons in the code line give .3, two colons and a semicolon give .4, and
  // with neither sign, or no line at all, it is the value of parameter 7. Status -212 leaves no
  // record, yet the call still answers 0.
  const struct {
    int status, doubleFeed;
    const char* codeLine;
    const char* record;
  } cases[] = {
      {-102, 1, "123", "E102|"},          {-999, 1, nullptr, "E999|"},
      {-217, 1, "@@1234", "E217.1|"},     {-217, 2, "@@1234", "E217.2|"},
      {-217, 2, nullptr, "E217.2|"},      {-217, 2, ":123:45;", "E217.4|"},
      {-217, 2, ":1:2:3", "E217.3|"},     {-217, 2, ";1;2;3@", "E217.3|"},
      {-212, 2, nullptr, nullptr},
  };
  std::string expect;
  for (const auto& c : cases) {
    funcSetParam(7, c.doubleFeed);
    EXPECT_EQ(KivelReportError(c.status, c.codeLine), 0);
    if (c.record) expect += std::string(c.record) + "\r\n";
  }
  EXPECT_EQ(Info(), expect);
  EXPECT_EQ(journal.Text(), "");   // the library is not started

  // Switched off before the monitor starts, otherwise KivelInit would add a start record and the
  // last comparison with expect would fail.
  funcSetParam(186, 0);
  StartMonitor();
  for (int status : {-102, -999, -217, -212}) KivelReportError(status, nullptr);
  // Each error reaches the monitor as a document of its own, with the sign of the code kept.
  // Status -212 is missing from the expected text because it is not reported here either.
  auto exception = [](const char* severity, const char* code, const char* text) {
    return std::string("BeginDocument\nWriteData|Exception|BeginException|\nWriteData|Exception|Severity|") +
           severity + "\nWriteData|Exception|Class|0\nWriteData|Exception|APIError|" + code +
           "\nWriteData|Exception|APIText|" + text + "\nWriteData|Exception|EndException|\nEndDocument\n";
  };
  EXPECT_EQ(journal.Text(), exception("10", "-102", "Error Bad Parameter") +
                                exception("10", "-999", "Unknown Error") +
                                exception("5", "-217", "Error Double Feed Detected"));
  EXPECT_EQ(Info(), expect);   // parameter 186 off: no record
}

// Quality values with every reported entry distinct.
IQAResults Results() {
  IQAResults results{};
  std::int32_t* r = results.slot;
  r[1] = 7;                   // speckles
  r[4] = 40, r[5] = 3, r[6] = 5, r[7] = 9;   // corners
  r[9] = 2;                   // code-line status
  r[10] = 12;                 // black percentage
  r[11] = 500;                // compressed size
  // Written in decimal in the info file (26) but in hexadecimal in the monitor's ExtendedDetails
  // (S1a).
  r[20] = 0x1A;               // streaks
  // Width in the high byte and height in the low byte, both in tenths of an inch.
  r[23] = 62 * 256 + 28;      // 6.2 x 2.8 inches
  r[24] = 200;                // dpi
  r[25] = 13;                 // skew
  r[31] = 11;                 // rear black percentage
  return results;
}

TEST_F(ReportTest, DocumentRecordsCarryCodeLinesOnlyWhenAsked) {
  const IQAResults r = Results();
  funcSetParam(186, 1);
  KivelReportDocument(&r, 150, 90, "1 23@5", "440312", "12@4", "E1 2@4");
  // Parameter 186 has three levels: 0 writes no record, 1 writes the numbers and leaves the four
  // text fields empty, 2 fills in the texts. The record puts the third text argument first, then
  // the first, its confidence string and the fourth.
  funcSetParam(186, 2);
  KivelReportDocument(&r, 150, 90, "1 23@5", "440312", "12@4", "E1 2@4");
  // A confidence string shorter than its line, and missing texts.
  KivelReportDocument(&r, 150, 90, "1 234567", "1", nullptr, nullptr);
  // Null results still give a complete record, with zeros for the numbers, so the number of fields
  // does not change.
  KivelReportDocument(nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr);
  const std::string values = "5|1|5|2|62|28|200|150|90|500|26|12|13|40|3|5|9|7|11|";
  EXPECT_EQ(Info(), "D" + values + "||||\r\n" + "D" + values + "12@4|1 23@5|440312|E1 2@4|\r\n" +
                        "D0|0|1|1|62|28|200|150|90|500|26|12|13|40|3|5|9|7|11||1 234567|1||\r\n" +
                        "D0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|||||\r\n");
}

TEST_F(ReportTest, StartRecordAndMonitorStart) {
  funcSetParam(186, 1);
  // KivelInit answers 1 when monitoring is off, 2 when the library cannot be loaded and 0 once it
  // is started. The start record goes to the info file in all three cases, hence three copies
  // below.
  EXPECT_EQ(KivelInit(), 1);   // the library is not enabled
  funcSetParam(182, 1);
  funcSetParamString(177, plat::HostToWinPath(sb.root() + "/none/KivelScannerDLL.dll").c_str());
  EXPECT_EQ(KivelInit(), 2);
  EXPECT_EQ(journal.Text(), "");
  funcSetParamString(177, StandInPath().c_str());
  EXPECT_EQ(KivelInit(), 0);
  const std::string start = "IRK23012345|2024|03|05|06|07|08|230|915|0|1.07|1234|\r\n";
  EXPECT_EQ(Info(), start + start + start);
  EXPECT_EQ(journal.Text(),
            "Initialize|ZRN Corporation|Vantor Scanner|Rk230\nSetSerialNumber|RK23012345\n"
            "WriteData|WorkstationID|ScannerFirmwareVersion|1.07\n"
            "WriteData|WorkstationID|ScannerAPIVersion|915\n"
            "WriteData|WorkstationID|LifetimeDocumentCount|1234\n"
            "WriteData|WorkstationID|SecondaryApiVersion|0\n");

  journal.Clear();
  EXPECT_EQ(KivelExit(), 0);
  EXPECT_EQ(journal.Text(), "ShutDown\n");
  // Stopped: reports reach the file only, and the file opens again.
  KivelReportError(-102, nullptr);
  EXPECT_EQ(journal.Text(), "ShutDown\n");
  EXPECT_EQ(Info(), start + start + start + "E102|\r\n");
}

TEST_F(ReportTest, DocumentReportToTheMonitor) {
  StartMonitor();
  // The limits are set below the values in Results(): 12 % black against 10, corner 40 against 30,
  // 7 speckles against 5. ImageTooDark, TornAndFoldedDocumentCorners and ExcessiveSpotNoise
  // therefore answer 1; the second document, under the same limits, gets 2 for each.
  funcSetParam(146, 0x200000);   // streak test on
  funcSetParam(154, 10);         // MaxRawDensity
  funcSetParam(153, 30);         // MaxBentCorner
  funcSetParam(151, 5);          // MaxSpeckles
  const IQAResults r = Results();
  KivelReportDocument(&r, 150, 90, "1 23@5", "440312", "12@4", "E1 2@4");
  const std::string m = "WriteData|MICRReadsStatics|", o = "WriteData|OEMDocInfo|", f = "WriteData|IQAStaticFront|";
  // Corner (c x 7 + 100) / 200: 40 -> 1, 3 -> 0, 5 -> 0, 9 -> 0. Quality 150 + 256
  // for the small compressed image reaches the defect limit.
  EXPECT_EQ(journal.Text(),
            "BeginDocument\n" + m + "NumberOfScannerMICRRejectCharacter|1\n" + m +
                "NumberOfCodelineCharacterReturned|5\n" + m + "NumberOfHollinMICRRejectCharacter|1\n" + m +
                "NumberOfMisreadSuspects|0\n" + o + "MicrResultStatus|2\n" + o +
                "NumMicrCharsHighConfidence|4\n" + o + "NumOcrCharsHighConfidence|2\n" + o +
                "NumOcrCharsLowConfidence|3\n" + o + "ImageDpi|200\n" + o + "TotalImageQuality|150\n" + o +
                "ImageThresholdUsed|90\n" + f + "ImageHeight|28\n" + f + "ImageWidth|62\n" + f +
                "UnderSizeImage|2\n" + f + "OverSizeImage|2\n" + f + "CompressedImageSize|500\n" + f +
                "BelowMinimumCompressedImageSize|1\n" + f + "AboveMaximumCompressedImageSize|2\n" + f +
                "FrontRearImageMismatch|2\n" + f + "HorizontalStreaks|1\n" + f + "ImageTooDark|1\n" + f +
                "ImageTooLight|2\n" + f + "PercentageBlackPixels|12\n" + f + "FramingError|2\n" + f +
                "ExcessiveDocumentSkew|1\n" + f + "ExcessiveDocumentSkewAngle|13\n" + f +
                "TornAndFoldedDocumentEdges|0\n" + f + "TornAndFoldedDocumentCorners|1\n" + f +
                "TornAndFoldedDocumentCornersWidthTL|1\n" + f + "TornAndFoldedDocumentCornersHeightTL|1\n" + f +
                "TornAndFoldedDocumentCornersWidthTR|0\n" + f + "TornAndFoldedDocumentCornersHeightTR|0\n" + f +
                "TornAndFoldedDocumentCornersWidthBL|0\n" + f + "TornAndFoldedDocumentCornersHeightBL|0\n" + f +
                "TornAndFoldedDocumentCornersWidthBR|0\n" + f + "TornAndFoldedDocumentCornersHeightBR|0\n" + f +
                "ExcessiveSpotNoise|1\n" + f + "ExcessiveSpotNoiseNormalizedSpotNoise|7\n" + f +
                "DocWithDefects|1\n" + "WriteData|ExtendedInfo|BeginExtendedInfo|\n" +
                "WriteData|ExtendedInfo|ExtendedDetails|62x28x200Q406T90C500S1aD12S13B40S7M1\n" +
                "WriteData|ExtendedInfo|Number1|100\nEndDocument\n");

  // A clean document: no compressed size, nothing above its limit.
  journal.Clear();
  // With slot 11 left at zero there is no compressed size to judge: both size flags answer 0, not
  // 1 or 2, and the size itself is not sent.
  IQAResults clean{};
  clean.slot[10] = 5;
  clean.slot[23] = 62 * 256 + 28;
  KivelReportDocument(&clean, 100, 90, "123", "444", "123", "123");
  const std::string t = journal.Text();
  for (const char* line : {"BelowMinimumCompressedImageSize|0\n", "AboveMaximumCompressedImageSize|0\n",
                           "ExcessiveDocumentSkew|2\n", "TornAndFoldedDocumentCorners|2\n",
                           "ExcessiveSpotNoise|2\n", "DocWithDefects|0\nEndDocument\n", "ImageTooDark|2\n"})
    EXPECT_NE(t.find(f + line), std::string::npos) << line;
  // The prefix ends in '|', so this search cannot match the Below and Above flags, whose names end
  // in the same words.
  EXPECT_EQ(t.find(f + "CompressedImageSize|"), std::string::npos);
  EXPECT_EQ(t.find("ExtendedInfo"), std::string::npos);
}

// A file with the UTF-16 "FileVersion" key and its text 26 bytes on.
std::string Resource(std::size_t at, const std::string& version, bool terminate = true) {
  // The key takes 22 bytes and the four zeros bring the version to byte 26. The parameter at sets
  // the key's offset, which decides whether it lies on an even byte.
  std::string f(at, 'x');
  for (char c : std::string("FileVersion")) f += c, f += '\0';
  f += std::string(4, '\0');
  for (char c : version) f += c, f += '\0';
  if (terminate) f += std::string(2, '\0');
  return f;
}

TEST_F(ReportTest, DeviceLibraryVersionFromItsResource) {
  EXPECT_EQ(funcGetZO2VivVersion(), 0);   // no file
  const struct {
    std::string file;
    int version;
  } cases[] = {
      {Resource(64, "2, 0, 1, 5"), 20105},
      {Resource(64, "0.0.0.9") + Resource(6, "1.2.3.4"), 12304},   // three zeros: the search goes on
      {Resource(63, "3.1.4.1"), 0},                                // at an odd offset
      {Resource(64, "1.2.3", false), 0},                           // the file ends in the version
      {Resource(64, "1.2"), 0},
  };
  for (const auto& c : cases) {
    // Every case overwrites the same file, so the function has to read it anew on each call; a
    // remembered version would fail the next case.
    sb.writeFile("C:\\cwd\\Zo2Viv.dll", c.file);
    EXPECT_EQ(funcGetZO2VivVersion(), c.version) << c.version;
  }
}

}  // namespace
