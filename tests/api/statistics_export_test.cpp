// The text dump and the XML export of a handcrafted statistics file,
// byte for byte, with xmllint as the XML oracle.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "api/include/quorapi.h"
#include "api/library_reset.h"
#include "api/statistics.h"
#include "core/apilog.h"
#include "core/param_store.h"
#include "platform/clock.h"
#include "platform/testing/sandbox.h"
#include "tests/support/fake_backend.h"

namespace {

// A record built from the raw offsets.
struct RecordBytes {
  std::string b = std::string(7987, '\0');
  void I32(std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i));
  }
  void Text(std::size_t at, const std::string& s) { b.replace(at, s.size(), s); }
};

constexpr std::size_t kBlocks[] = {227, 1779, 3331, 4883, 6435};

// Header; the totals and slot 2 in use, slots 0, 1 and 3 unused.
RecordBytes Handcrafted(const std::string& serial = "SN<1>&2") {
  RecordBytes r;
  r.I32(0, 7987);
  r.I32(4, 4);
  r.I32(8, 200);
  r.I32(12, 915);
  r.Text(16, "2009:07:11");
  r.Text(27, std::string(32, 'V'));   // fills its field: no terminator
  r.Text(59, "Vantor Scanner Rk230");
  r.Text(91, "1.07");
  r.Text(123, "2024:03:05 06:07:08");
  r.Text(143, serial);
  r.I32(211, 1234);
  r.I32(215, 56);
  for (std::size_t p : {kBlocks[0], kBlocks[3]}) {
    const int k = p == kBlocks[0] ? 1 : 2;
    r.Text(p, p == kBlocks[0] ? "2024:03:05 06:07:08" : "2024:03:06 10:00:00");
    r.Text(p + 24, "2024:03:07 11:12:13");
    for (int f = 0; f < 6; ++f) r.I32(p + 48 + 4 * f, k * (f + 1));      // images, endorsements
    for (int f = 0; f < 5; ++f) r.I32(p + 80 + 4 * f, k * (10 + f));     // failures
    r.I32(p + 96, k == 1 ? 40 : 3);                                       // OtherErrors
    for (int i = 0; i < 32; ++i) r.I32(p + 100 + 4 * i, -(200 + i));
    for (int f = 0; f < 4; ++f) r.I32(p + 240 + 4 * f, k * (20 + f));    // MICR3..0
    for (int i = 0; i < 256; ++i) r.I32(p + 272 + 4 * i, k * i);
    for (int i = 0; i < 64; ++i) r.I32(p + 1296 + 4 * i, 1000 + i);
  }
  return r;
}

std::string Fmt(const char* f, int a, int b, int c, int d, int e, int g) {
  char s[160];
  std::snprintf(s, sizeof s, f, a, b, c, d, e, g);
  return s;
}

// The dump of one used block whose values follow Handcrafted's pattern.
std::string BlockText(int position, int k, const char* initTime, int others) {
  std::string t = " \r\n \r\n   RUNNING STATISTICS " + std::to_string(position) + "\r\n";
  t += std::string("      InitTime          = ") + initTime + "\r\n";
  t += "      ExitTime          = 2024:03:07 11:12:13\r\n";
  const char* names[] = {"ColorImages       ", "Gray8Images       ", "Gray4Images       ",
                         "Gray1Images       ", "TotalImages       ", "EndorsePrints     "};
  char s[128];
  for (int f = 0; f < 6; ++f) {
    std::snprintf(s, sizeof s, "      %s= %8d\r\n", names[f], k * (f + 1));
    t += s;
  }
  for (int f = 0; f < 4; ++f) {
    std::snprintf(s, sizeof s, "      MICR%d             = %8d\r\n", 3 - f, k * (20 + f));
    t += s;
  }
  const char* errs[] = {"NoFeedErrors      ", "DoubleFeedErrors  ", "PaperJamErrors    ", "ImageTooLongErrors"};
  for (int f = 0; f < 4; ++f) {
    std::snprintf(s, sizeof s, "      %s= %8d\r\n", errs[f], k * (10 + f));
    t += s;
  }
  std::snprintf(s, sizeof s, "      OtherErrors       = %8d\r\n", others);
  t += s;
  for (int i = 0; i < 32; i += 4)
    t += Fmt("      Errors[%3d -%3d]  = %8d,%8d,%8d,%8d\r\n", i, i + 3, -(200 + i), -(201 + i), -(202 + i),
             -(203 + i));
  for (int i = 0; i < 256; i += 4)
    t += Fmt("      Density[%3d -%3d] = %8d,%8d,%8d,%8d\r\n", i, i + 3, k * i, k * (i + 1), k * (i + 2),
             k * (i + 3));
  for (int i = 0; i < 64; i += 4)
    t += Fmt("      ImageQual[%3d-%3d]= %8d,%8d,%8d,%8d\r\n", i, i + 3, 1000 + i, 1001 + i, 1002 + i,
             1003 + i);
  return t;
}

const char kHeaderText[] =
    "FileName:  .\\stat.zrn\r\n"
    "  Scanner Statistics\r\n"
    "      StatisticsLength  =     7987\r\n"
    "      CurrentStatistics =        4\r\n"
    "      ScannerType       =      200\r\n"
    "      ZRNAPIVersion     =      915\r\n"
    "      APIDate           = 2009:07:11\r\n"
    "      Vendor            = VVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVV\r\n"
    "      Product           = Vantor Scanner Rk230\r\n"
    "      Release           = 1.07\r\n"
    "      InitDate          = 2024:03:05 06:07:08\r\n"
    "      SerialNumber      = SN<1>&2\r\n"
    "      DocumentNumber    =     1234\r\n"
    "      RunTime           =       56\r\n";

// "  %06d" values, eight to a line, each line after "\r\n" and the tabs.
std::string XmlList(const std::string& tabs, int count, int (*value)(int)) {
  std::string out;
  char s[32];
  for (int i = 0; i < count; ++i) {
    if (i % 8 == 0) out += "\r\n" + tabs;
    std::snprintf(s, sizeof s, "  %06d", value(i));
    out += s;
  }
  return out;
}

std::string El(const std::string& tabs, const std::string& name, const std::string& v) {
  return "\r\n" + tabs + "<" + name + ">\r\n" + tabs + "\t" + v + "\r\n" + tabs + "</" + name + ">";
}

class StatisticsExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    funcResetLibraryState();
    funcSetLogLevel(0);
  }
  void Put(const std::string& bytes) const { sb.writeFile("C:\\cwd\\stat.zrn", bytes); }
  std::string Xmllint(const std::string& args) const {
    const std::string cmd = "xmllint " + args + " '" + sb.hostPath("C:\\cwd\\stat.xml") + "' 2>&1";
    std::string out;
    if (std::FILE* p = ::popen(cmd.c_str(), "r")) {
      char buf[4096];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      if (::pclose(p) != 0) out += "(xmllint failed)";
    }
    return out;
  }
  plat::testing::Sandbox sb;
};

TEST_F(StatisticsExportTest, TextDumpIsByteExact) {
  Put(Handcrafted().b);
  sb.writeFile("C:\\cwd\\stat.txt", "before\r\n");
  EXPECT_EQ(QUORStatisticsText(".\\stat.zrn", 0, ".\\stat.txt"), 7987);
  const std::string expect = std::string("before\r\n") + kHeaderText +
                             BlockText(227, 1, "2024:03:05 06:07:08", 40) +
                             BlockText(4883, 2, "2024:03:06 10:00:00", 3);
  EXPECT_EQ(sb.readFile("C:\\cwd\\stat.txt"), expect);
}

TEST_F(StatisticsExportTest, TextDumpWalksOlderRecordsAndRefusesBadOnes) {
  // A current record and an older one behind it.
  Put(Handcrafted().b + Handcrafted("OLDER").b);
  EXPECT_EQ(QUORStatisticsText(".\\stat.zrn", 0, ".\\a.txt"), 7987);
  EXPECT_EQ(QUORStatisticsText(".\\stat.zrn", 7987, ".\\b.txt"), 2 * 7987);
  EXPECT_NE(sb.readFile("C:\\cwd\\b.txt").find("SerialNumber      = OLDER\r\n"), std::string::npos);
  EXPECT_EQ(QUORStatisticsText(".\\stat.zrn", 2 * 7987, ".\\c.txt"), -708);
  EXPECT_EQ(QUORStatisticsText(".\\stat.zrn", -5, ".\\c.txt"), -708);
  EXPECT_EQ(QUORStatisticsText(".\\missing.zrn", 0, ".\\c.txt"), -1);

  // A record length below the record's own size would never reach the
  // next record; one that reaches past the end of the file was cut short,
  // whatever its blocks hold (their lines are dumped, the XML is not kept).
  for (int length : {0, -7987, 7986, 7988, 100000, 0x7FFFFFFF}) {
    RecordBytes r = Handcrafted();
    r.I32(0, length);
    Put(r.b);
    const std::string text = ".\\d" + std::to_string(length) + ".txt";
    EXPECT_EQ(QUORStatisticsText(".\\stat.zrn", 0, text.c_str()), -708) << length;
    EXPECT_EQ(QUORStatisticsXML(".\\stat.zrn", ".\\d.xml"), -708) << length;
    EXPECT_EQ(sb.exists("C:\\cwd" + text.substr(1)), length > 7987) << length;
  }
  EXPECT_FALSE(sb.exists("C:\\cwd\\c.txt"));
  EXPECT_FALSE(sb.exists("C:\\cwd\\d.xml"));
  // A record length inside the file leads to what follows it.
  {
    RecordBytes r = Handcrafted();
    r.I32(0, 7987 + 10);
    Put(r.b + std::string(10, '\0') + Handcrafted("OLDER").b);
    EXPECT_EQ(QUORStatisticsText(".\\stat.zrn", 0, ".\\g.txt"), 7997);
    EXPECT_EQ(QUORStatisticsXML(".\\stat.zrn", ".\\g.xml"), 7997);
  }

  // Cut inside the last block: the lines so far, then -708.
  Put(Handcrafted().b.substr(0, 6435 + 100));
  EXPECT_EQ(QUORStatisticsText(".\\stat.zrn", 0, ".\\e.txt"), -708);
  EXPECT_NE(sb.readFile("C:\\cwd\\e.txt").find("RUNNING STATISTICS 4883"), std::string::npos);
  // The XML document is put in place whole or not at all: cut short, it
  // leaves no file, and an earlier export under the name stays as it was.
  sb.writeFile("C:\\cwd\\kept.xml", "earlier export");
  EXPECT_EQ(QUORStatisticsXML(".\\stat.zrn", ".\\e.xml"), -708);
  EXPECT_EQ(QUORStatisticsXML(".\\stat.zrn", ".\\kept.xml"), -708);
  EXPECT_FALSE(sb.exists("C:\\cwd\\e.xml"));
  EXPECT_EQ(sb.readFile("C:\\cwd\\kept.xml"), "earlier export");
  EXPECT_FALSE(sb.exists("C:\\cwd\\d.xml"));
}

TEST_F(StatisticsExportTest, XmlIsByteExactEscapedAndReadByXmllint) {
  Put(Handcrafted().b + Handcrafted("OLDER").b);
  ASSERT_EQ(QUORStatisticsXML(".\\stat.zrn", ".\\stat.xml"), 7987);

  std::string x = "<?xml version=\"1.0\" encoding=\"ISO8859-1\" ?>\r\n<Statistics>\r\n\t<ScannerStatistics>";
  const std::pair<const char*, const char*> fields[] = {
      {"SerialNumber", "SN&lt;1&gt;&amp;2"}, {"RunningStatistics", "4"},
      {"ZRNAPIVersion", "915"}, {"ZRNAPIDate", "2009:07:11"},
      {"Vendor", "VVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVV"}, {"Product", "Vantor Scanner Rk230"},
      {"FirmwareVersion", "1.07"}, {"InitialDate", "2024:03:05 06:07:08"},
      {"DocumentNumber", "1234"}, {"RunTime", "56"}};
  for (const auto& [name, value] : fields) x += El("\t\t", name, value);
  x += "\r\n\t</ScannerStatistics>";
  for (int k : {1, 2}) {
    const int others = k == 1 ? 40 : 3;
    x += "\r\n\t<RunningStatistics>";
    x += El("\t\t", "InitialTime", k == 1 ? "2024:03:05 06:07:08" : "2024:03:06 10:00:00");
    x += El("\t\t", "ExitTime", "2024:03:07 11:12:13");
    const char* images[] = {"ColorImages", "Gray8Images", "Gray4Images", "Gray1Images", "TotalImages",
                            "EndorsePrints"};
    for (int f = 0; f < 6; ++f) x += El("\t\t", images[f], std::to_string(k * (f + 1)));
    x += "\r\n\t\t<Errors>";
    x += El("\t\t\t", "NoFeedErrors", std::to_string(k * 10));
    x += El("\t\t\t", "NoFeedErrors", std::to_string(k * 10));
    x += El("\t\t\t", "DoubleFeedErrors", std::to_string(k * 11));
    x += El("\t\t\t", "PaperJamErrors", std::to_string(k * 12));
    x += El("\t\t\t", "OtherErrors", std::to_string(others));
    x += "\r\n\t\t\t<OtherListErrors>";
    x += XmlList("\t\t\t\t", others > 32 ? 32 : others, [](int i) { return -(200 + i); });
    x += "\r\n\t\t\t</OtherListErrors>\r\n\t\t</Errors>\r\n\t\t<MICR>";
    for (int f = 0; f < 4; ++f) x += El("\t\t\t", "MICR" + std::to_string(3 - f), std::to_string(k * (20 + f)));
    x += "\r\n\t\t</MICR>\r\n\t\t<Density>";
    x += XmlList("\t\t\t", 256, k == 1 ? +[](int i) { return i; } : +[](int i) { return 2 * i; });
    x += "\r\n\t\t</Density>\r\n\t\t<ImageQuality>";
    x += XmlList("\t\t\t", 64, [](int i) { return 1000 + i; });
    x += "\r\n\t\t</ImageQuality>\r\n\t</RunningStatistics>";
  }
  x += "\r\n</Statistics>";
  EXPECT_EQ(sb.readFile("C:\\cwd\\stat.xml"), x);

  EXPECT_EQ(Xmllint("--noout"), "");
  EXPECT_EQ(Xmllint("--xpath 'count(/Statistics/RunningStatistics)'"), "2\n");
  EXPECT_EQ(Xmllint("--xpath 'string(/Statistics/ScannerStatistics/SerialNumber)'").find("SN<1>&2"), 4u);
  // 256 Density values and 32 listed failures, counted as the oracle reads them.
  const std::string density = Xmllint("--xpath 'string(/Statistics/RunningStatistics[1]/Density)'");
  const std::string listed =
      Xmllint("--xpath 'string(/Statistics/RunningStatistics[1]/Errors/OtherListErrors)'");
  auto words = [](const std::string& s) {
    int n = 0;
    bool in = false;
    for (char c : s) {
      const bool w = c != ' ' && c != '\t' && c != '\r' && c != '\n';
      if (w && !in) ++n;
      in = w;
    }
    return n;
  };
  EXPECT_EQ(words(density), 256);
  EXPECT_EQ(words(listed), 32);
  EXPECT_EQ(QUORStatisticsXML(".\\missing.zrn", ".\\stat.xml"), -1);
}

// Text fields of a damaged file with bytes that XML has no character for:
// the document stays well-formed for xmllint; the white space among them is
// written as references and read back as it stands.
TEST_F(StatisticsExportTest, XmlOfControlBytesInTextFieldsIsWellFormed) {
  RecordBytes r = Handcrafted(std::string("SN\x01\x02X\x1b", 6));
  r.Text(27, std::string("V\tA\rB\nC\x7f\x0b", 10));   // and a NUL
  r.Text(59, std::string("\x80\xe9t\xe9", 5));
  r.Text(91, std::string(32, '\x1f'));
  r.Text(227 + 24, std::string("\x0c\x00hidden", 8));   // ExitTime of the totals
  Put(r.b);
  ASSERT_EQ(QUORStatisticsXML(".\\stat.zrn", ".\\stat.xml"), 7987);
  EXPECT_EQ(Xmllint("--noout"), "");
  struct Field {
    const char* path;
    std::string value;   // as xmllint reads it, UTF-8
  } fields[] = {
      {"/Statistics/ScannerStatistics/SerialNumber", "SN??X?"},
      {"/Statistics/ScannerStatistics/Vendor", "V\tA\rB\nC\x7f?"},
      {"/Statistics/ScannerStatistics/Product", "\xc2\x80\xc3\xa9t\xc3\xa9"},
      {"/Statistics/ScannerStatistics/FirmwareVersion", std::string(32, '?')},
      {"/Statistics/RunningStatistics[1]/ExitTime", "?"},
  };
  for (const Field& f : fields) {
    SCOPED_TRACE(f.path);
    // The element's text is its value between a line break and three tabs
    // before it and a line break and two tabs after it.
    EXPECT_EQ(Xmllint(std::string("--xpath 'string(") + f.path + ")'"), "\n\t\t\t" + f.value + "\n\t\t\n");
  }
}

TEST_F(StatisticsExportTest, ExportDuringASessionLeavesItsCounts) {
  fakeback::Install();
  ASSERT_EQ(funcStatisticsInit(200), 0);
  funcStatisticsImage(24);
  funcStatisticsError(-217);
  const std::string file = funcStatisticsPath();
  EXPECT_EQ(QUORStatisticsText(file.c_str(), 0, ".\\during.txt"), 7987);
  EXPECT_EQ(QUORStatisticsXML(file.c_str(), ".\\during.xml"), 7987);
  ASSERT_EQ(funcStatisticsExit(200), 0);
  funcSelectBackEnd(nullptr);

  ASSERT_EQ(QUORStatisticsText(file.c_str(), 0, ".\\after.txt"), 7987);
  const std::string after = sb.readFile("C:\\cwd\\after.txt");
  // The totals block and the session slot each hold the counts.
  std::size_t at = 0;
  int blocks = 0;
  while ((at = after.find("      ColorImages       =        1\r\n", at)) != std::string::npos) ++blocks, ++at;
  EXPECT_EQ(blocks, 2);
  EXPECT_NE(after.find("      DoubleFeedErrors  =        1\r\n"), std::string::npos);
  EXPECT_NE(after.find("SerialNumber      = RK23012345\r\n"), std::string::npos);
}

TEST_F(StatisticsExportTest, LineWritersAppendCrLfLines) {
  funcWriteStatLine("one", ".\\lines.txt");
  funcWriteStatLine("two", ".\\lines.txt");
  funcWriteStatLog("log line");
  funcWriteStatLine("dropped", "");
  EXPECT_EQ(sb.readFile("C:\\cwd\\lines.txt"), "one\r\ntwo\r\n");
  EXPECT_EQ(sb.readFile("C:\\cwd\\Stat.log"), "log line\r\n");
}

}  // namespace
