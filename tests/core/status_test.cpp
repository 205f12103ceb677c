// Status texts, severities and the two device-error maps.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "core/backend.h"
#include "core/state.h"
#include "core/status.h"
#include "core/apilog.h"
#include "platform/testing/sandbox.h"

namespace {

struct CodeText {
  int code;
  const char* text;
};

// The library's own codes in table order.
const CodeText kCodes[] = {
    {-1, "General Quor Error"},
    {-2, "No SCSI Scanner Device"},
    {-3, "Old SCSI Kivel Manager"},
    {-4, "SCSI Kivel Illegal Mode"},
    {-5, "No SCSI Kivel Manager"},
    {-100, "Error Initializing Scanner"},
    {-101, "Error Bad Job"},
    {-102, "Error Bad Parameter"},
    {-103, "Error Bad File Name"},
    {-104, "Error Unsupported Image Type -- Incompatiable DPI and Image Format"},
    {-105, "Error Opening File"},
    {-106, "Error Allocating Memory"},
    {-107, "Error Reading/Writing File"},
    {-108, "Invalid Window Specification"},
    {-109, "Error Opening Window"},
    {-110, "Error Creating Window"},
    {-111, "Error Closing Window"},
    {-112, "Error Displaying Image"},
    {-113, "Error Deallocating Memory"},
    {-120, "Error Opening BMP File"},
    {-122, "Error String Too Long"},
    {-123, "Error RK400 Not Initialized"},
    {-124, "Error QUOR Not Initialized"},
    {-125, "Error Scanner Missing"},
    {-126, "Error No ZRN Scanner"},
    {-202, "Error during SCSI communication"},
    {-203, "Error during SCSI communication"},
    {-204, "Error during SCSI communication"},
    {-205, "Error during SCSI communication"},
    {-206, "Error during SCSI communication"},
    {-207, "Error during SCSI communication"},
    {-208, "Error during SCSI communication"},
    {-209, "Error during SCSI communication"},
    {-210, "Error End of Job"},
    {-211, "Error during SCSI communication"},
    {-212, "Please Load More Documents -- Input Feeder is Empty"},
    {-213, "Error General Communication"},
    {-214, "Error Configuration File is missing"},
    {-215, "Error Document Still In Paper Track"},
    {-216, "Error Feeding Current Document"},
    {-217, "Error Double Feed Detected"},
    {-218, "Error Temporary File Creation"},
    {-219, "Error Please Reset Scanner"},
    {-220, "Error Document Jam"},
    {-222, "Error Disk Read/Write"},
    {-223, "Error Memory Allocation"},
    {-224, "Error Memory Not Available"},
    {-227, "Error MICR Parsing Error"},
    {-230, "Error GrayScale Image Format Not Support to Current File"},
    {-231, "Error Rotating Image"},
    {-232, "Error Compression or File Creation"},
    {-233, "Error Disk Read/Write"},
    {-234, "Error Rotating Image"},
    {-315, "Error MICR Tag Not Found"},
    {-316, "Error Operation on Non-Tiff Image Not Supported"},
    {-317, "Error Setting MICR Tag In Tiff File"},
    {-318, "Error Copying File to Itself"},
    {-319, "Error Setting MICR Tag In Tiff File"},
    {-517, "Error SCSI Command Failure"},
    {-521, "Error MICR Read"},
    {-523, "Error No Print Head"},
    {-525, "Error Bad MICR"},
    {-526, "Error Clearing Printer"},
    {-527, "Error Loading Printer"},
    {-551, "Error MICR Time Out"},
    {-552, "Error Bad Parameter"},
    {-553, "Error No Ink Jet Printer Head"},
    {-554, "Error 100x100 DPI Scanning is Not Supported in B/W Mode"},
    {-555, "Error Bits per pixel Invalid"},
    {-556, "Error Lines exceeds 3600"},
    {-600, "Error Opening Font File"},
    {-601, "Error Reading Font File"},
    {-602, "Error Pocket Selection Timeout"},
    {-603, "Error Writing Flash Memory"},
    {-604, "Error Host Sort Timeout"},
    {-605, "Error Unsupported Function"},
    {-606, "Error Config Creation Problem"},
    {-607, "Error Document Too Long"},
    {-609, "Error Format Error"},
    {-610, "Error No Data Available"},
    {-611, "Error Unknown Calibration"},
    {-612, "Error Aborted Calibration"},
    {-613, "Error Feeder Stamp"},
    {-614, "Error Posting Message"},
    {-615, "Error Generic Type Error"},
    {-616, "Error Device Not Valid"},
    {-617, "Error No USB Port Available"},
    {-618, "Error No Open Device"},
    {-619, "Error No Connection"},
    {-620, "Error Too Many Callback Functions"},
};

class StatusCodes : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_iScannerType;
    funcSetLogLevel(0);
  }
  void TearDown() override {
    g_iScannerType = saved_;
    funcSelectBackEnd(nullptr);
    funcSetLogLevel(2);
  }
  // The connected family's table, naming its converter of device codes.
  void Connect(int (*convert)(int)) {
    table_.convertStatus = convert;
    funcSelectBackEnd(&table_);
  }
  int saved_ = 0;
  ScannerBackEnd table_{};
};

TEST_F(StatusCodes, EveryCodeHasItsTextAndSeverity) {
  ASSERT_EQ(std::size(kCodes), 90u);
  const std::set<int> severity1{-212}, severity3{-216}, severity5{-217, -220, -227};
  for (const CodeText& c : kCodes) {
    SCOPED_TRACE(c.code);
    EXPECT_STREQ(funcStatusText(c.code), c.text);
    int expected = severity1.count(c.code) ? 1 : severity3.count(c.code) ? 3 : severity5.count(c.code) ? 5 : 10;
    EXPECT_EQ(funcStatusSeverity(c.code), expected);
    EXPECT_NE(funcFindStatusRow(c.code), nullptr);
  }
}

TEST_F(StatusCodes, CodesOutsideTheTableAreUnknownErrorsOfSeverity10) {
  // 0 meets only the closing row; the others arise outside the table.
  for (int code : {0, 1, -114, -557, -558, -608, -621, -642, -644, -516, -701, -709, -999, -121,
                   -608, 2147483647, -2147483647 - 1}) {
    SCOPED_TRACE(code);
    EXPECT_STREQ(funcStatusText(code), "Unknown Error");
    EXPECT_EQ(funcStatusSeverity(code), 10);
    EXPECT_EQ(funcFindStatusRow(code), nullptr);
  }
}

// The description names every code the library returns, the table's own
// text first; only codes the library never returns stay "Unknown Error".
TEST_F(StatusCodes, DescriptionNamesEveryCodeTheLibraryReturns) {
  for (const CodeText& c : kCodes) EXPECT_STREQ(funcStatusDescription(c.code), c.text) << c.code;
  const struct {
    int code;
    const char* text;
  } named[] = {
      {-557, "Error Rivuzada.ini Not Found"},
      {-608, "Error All Ten Application Callbacks In Use"},
      {-622, "Error Document In Transport"},   // its own meaning before RK200 error 5's
      {-642, "Error RK200 Device Error 1248"},
      {-548, "Error RK400 Device Error 62100"},
      {-541, "Error RK400 Device Error 62110"},
  };
  for (const auto& n : named) EXPECT_STREQ(funcStatusDescription(n.code), n.text) << n.code;
  // Every code that arises outside the table, and every map result.
  std::set<int> outside = {-114, -201, -542, -549, -557, -558, -608, -622, -643, -644,
                           -701, -702, -703, -704, -706, -707, -708, -709};
  for (int code = -621; code >= -642; --code) outside.insert(code);
  for (int code : {-516, -518, -519, -520, -522, -524, -528, -529, -540, -541, -543, -544, -545, -546, -547,
                   -548, -550})
    outside.insert(code);
  std::set<std::string> texts;
  for (int code : outside) {
    SCOPED_TRACE(code);
    EXPECT_EQ(funcFindStatusRow(code), nullptr);
    EXPECT_STRNE(funcStatusDescription(code), "Unknown Error");
    EXPECT_STREQ(funcStatusText(code), "Unknown Error") << "the failure reports keep the table's rule";
    texts.insert(funcStatusDescription(code));
  }
  EXPECT_EQ(texts.size(), outside.size()) << "each of these codes has a text of its own";
  for (int code : {-999, -121, -2147483647 - 1}) EXPECT_STREQ(funcStatusDescription(code), "Unknown Error") << code;
  // A success never reads as an error in a caller's log; the reports keep
  // "Unknown Error" for it.
  for (int code : {0, 1, 2, 903070, 2147483647}) {
    EXPECT_STREQ(funcStatusDescription(code), "Success") << code;
    EXPECT_STREQ(funcStatusText(code), "Unknown Error") << code;
  }
}

struct Pair {
  int device;
  int status;
};

// RK200 device-library errors and their statuses.
const Pair kRK2Pairs[] = {
    {-1, -615},   {-2, -616},   {-3, -617},   {-4, -618},   {-5, -619},   {1, -620},
    {2, -621},    {5, -622},    {6, -623},    {8, -624},    {12, -625},   {13, -626},
    {20, -627},   {21, -628},   {22, -629},   {24, -630},   {29, -631},   {30, -632},
    {31, -633},   {87, -634},   {1114, -635}, {1117, -636}, {1154, -637}, {1157, -638},
    {1164, -639}, {1167, -640}, {1247, -641}, {1248, -642},
};

// RK400 device-library codes and their statuses.
const Pair kRK4Pairs[] = {
    {62000, -212}, {62001, -217}, {62002, -216}, {62003, -521}, {62004, -219}, {62005, -215},
    {62006, -522}, {62007, -550}, {62008, -551}, {62009, -521}, {62010, -613}, {62020, -125},
    {62021, -523}, {62022, -223}, {62023, -224}, {62024, -524}, {62025, -105}, {62026, -606},
    {62027, -102}, {62028, -607}, {62029, -601}, {62030, -609}, {62031, -610}, {62040, -611},
    {62041, -612}, {62042, -518}, {62043, -519}, {62044, -520}, {62100, -548}, {62101, -203},
    {62102, -543}, {62103, -545}, {62104, -516}, {62105, -546}, {62106, -547}, {62107, -544},
    {62108, -205}, {62109, -542}, {62110, -541}, {62111, -540}, {62112, -529}, {62113, -528},
    {62114, -527}, {62115, -526}, {62116, -207}, {62117, -517}, {62118, -206}, {62119, -602},
};

TEST_F(StatusCodes, RK200ErrorsMapThroughTheirTable) {
  ASSERT_EQ(std::size(kRK2Pairs), 28u);
  for (int family : {200, 30}) {
    g_iScannerType = family;
    Connect(funcRK2ConvertYDStatus);
    for (const Pair& p : kRK2Pairs) {
      EXPECT_EQ(funcRK2ConvertYDStatus(p.device), p.status) << p.device;
      EXPECT_EQ(funcConvertStatus(p.device), p.status) << family << " " << p.device;
    }
    // Not in the map: the end pair's number 0 included.
    for (int missing : {0, 3, 4, 7, 1249, -6, 62003, -1000}) {
      EXPECT_EQ(funcRK2ConvertYDStatus(missing), -213) << missing;
      EXPECT_EQ(funcConvertStatus(missing), -213) << missing;
    }
  }
}

TEST_F(StatusCodes, RK200ConversionLogsWhetherTheNumberWasFound) {
  plat::testing::DebugCapture debug;
  auto text = [&](std::size_t i) {
    std::string line = debug.lines().at(i);
    return line.substr(line.find(" -- ") + 4);
  };
  funcSetLogLevel(1);
  EXPECT_EQ(funcRK2ConvertYDStatus(1248), -642);
  EXPECT_EQ(funcRK2ConvertYDStatus(3), -213);
  ASSERT_EQ(debug.lines().size(), 2u);
  EXPECT_EQ(text(0), "funcRK2ConvertYDStatus#0: iStatus = 1248, iReturn = -642");
  EXPECT_EQ(text(1), "funcRK2ConvertYDStatus#1: iStatus = 3, iReturn = -213");
  funcSetLogLevel(0);
  funcRK2ConvertYDStatus(1248);
  funcRK2ConvertYDStatus(3);
  EXPECT_EQ(debug.lines().size(), 2u);
}

TEST_F(StatusCodes, RK400CodesMapThroughTheirTable) {
  ASSERT_EQ(std::size(kRK4Pairs), 48u);
  for (int family : {400, 300, 314}) {
    g_iScannerType = family;
    Connect(funcRK4ConvertStatus);
    for (const Pair& p : kRK4Pairs) EXPECT_EQ(funcConvertStatus(p.device), p.status) << family << " " << p.device;
    // Gaps of the range, its neighbours, the end pair's -1, and RK200 numbers.
    for (int missing : {61999, 62011, 62019, 62032, 62039, 62045, 62099, 62120, -1, 0, 1248})
      EXPECT_EQ(funcConvertStatus(missing), -211) << family << " " << missing;
  }
}

// A status that only a device-error map gives is named after the device's
// own number, but for the two with a meaning of their own.
TEST_F(StatusCodes, MapStatusesOutsideTheTableNameTheDevicesNumber) {
  const std::map<int, std::string> ownMeaning = {{-622, "Error Document In Transport"},
                                                 {-542, "Error Ejecting Document"}};
  int named = 0;
  auto check = [&](const Pair& p, const char* family) {
    if (funcFindStatusRow(p.status) != nullptr) return;
    const auto own = ownMeaning.find(p.status);
    const std::string want =
        own != ownMeaning.end() ? own->second : "Error " + std::string(family) + " Device Error " + std::to_string(p.device);
    EXPECT_EQ(funcStatusDescription(p.status), want) << p.device << " " << p.status;
    ++named;
  };
  for (const Pair& p : kRK2Pairs) check(p, "RK200");
  for (const Pair& p : kRK4Pairs) check(p, "RK400");
  EXPECT_EQ(named, 22 + 18);
}

TEST_F(StatusCodes, OtherFamiliesConvertEveryCodeToMinus211) {
  for (int family : {-125, -1, 0, 2, 3, 10, 440}) {
    g_iScannerType = family;
    for (int code : {62003, 62020, -1, 1248, 0}) EXPECT_EQ(funcConvertStatus(code), -211) << family << " " << code;
  }
}

}  // namespace
