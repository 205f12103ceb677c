// Scanner identification: every RK200 identity, malformed identification
// buffers, the speed grade from the serial number, the settings of the
// first identification, SCSI inquiries and the public identity calls.
#include <algorithm>
#include <cstring>
#include <string>

#include "devices/rk200/rk200_backend.h"
#include "devices/rk200/rk200_connect.h"
#include "platform/devices/zo2viv/zo2viv.h"
#include "tests/api/init_fixture.h"

namespace inittest {
namespace {

using zo2viv::Model;

// Fixture that connects the simulated RK200 without going through QUORInit. Device only connects
// and selects the back end; each test then runs the identification itself by calling
// RK200GetScannerSerialNumber, so the state before and after that call can be checked.
class IdentifyTest : public InitTest {
 protected:
  // A connected device of the given setup, the family set as after
  // initialisation.
  void Device(const zo2viv::DeviceSetup& setup) {
    // The old connection goes before the simulator is reset, so Device can be called again within
    // one test to swap the scanner.
    funcRK200Disconnect();
    zo2viv::Reset(setup);
    g_iScannerType = 200;
    // A fatal assertion in a void helper returns from the helper only: after a failed connection
    // no back end is selected here, and the calling test runs on.
    ASSERT_EQ(funcRK200Init("rivuzada.ini", nullptr), 0);
    funcSelectBackEnd(&kRK200BackEnd);
  }
  void Device(Model model) {
    zo2viv::DeviceSetup setup;
    setup.model = model;
    Device(setup);
  }
};

// Expected answers for one simulated model. The columns differ on purpose: an RK215 has type 230
// and family 200, and only the serial number call settles its model as 215.
struct IdentityCase {
  Model model;
  int type;          // RK200GetScannerType
  int family;
  int scannerModel;  // after RK200GetScannerSerialNumber
  // Both the result of the serial number call and g_iIdentifiedScannerType. It is 200 even for the
  // Ze30, whose family is 30, and -5 when the identity is not known.
  int identified;
  const char* serial;
};

TEST_F(IdentifyTest, EveryRK200Identity) {
  const IdentityCase cases[] = {
      {Model::Rk200Pvn, 200, 200, 200, 200, "20001187"},
      {Model::Rk200Mrv, 200, 200, 200, 200, "20002214"},
      {Model::Rk205, 205, 200, 205, 200, "20510342"},
      {Model::Rk220Mrv, 220, 200, 220, 200, "22010877"},
      {Model::Rk220Zrn, 220, 200, 220, 200, "22011290"},
      {Model::Rk230, 230, 200, 230, 200, "23011456"},
      {Model::Rk215, 230, 200, 215, 200, "23050321"},
      {Model::Rk240, 240, 200, 240, 200, "24010098"},
      {Model::Rk440, 440, 200, 440, 200, "44010763"},
      {Model::Ze30, 30, 30, 30, 200, "ZE301044"},
      {Model::Rk230Capitals, 230, 200, 230, 200, "23011457"},
      // No known pair: the model stays, the serial and counters still come.
      {Model::Unknown, -5, -5, 200, -5, "AC000001"},
  };
  for (const IdentityCase& c : cases) {
    SCOPED_TRACE(zo2viv::ModelNumber(c.model));
    // The store outlives a row, so it is reset to keep parameters set by one model's
    // identification out of the next.
    funcResetParamStore();
    Device(c.model);
    int model = 0, family = 0;
    EXPECT_EQ(RK200GetScannerType(&model, &family), c.type);
    EXPECT_EQ(model, c.type);
    EXPECT_EQ(family, c.family);
    char serial[kSerialBuffer];
    int a = 0, b = 0;
    EXPECT_EQ(RK200GetScannerSerialNumber(serial, &a, &b), c.identified);
    EXPECT_EQ(g_iScannerModel, c.scannerModel);
    EXPECT_EQ(g_iIdentifiedScannerType, c.identified);
    EXPECT_EQ(QUORGetScannerType(), c.identified);
    EXPECT_EQ(funcGetParam(167), c.scannerModel);
    EXPECT_STREQ(serial, c.serial);
    // Device(model) changes nothing but the model, so each row, the unknown one included, reads
    // the simulator's default counters, 15000 and 12.
    EXPECT_EQ(a, 15000);
    EXPECT_EQ(b, 12);
  }
}

// An identity without its NUL fails the identification with -5 yet still yields a bounded vendor
// text, while a serial number cut short is accepted with what there is of it.
TEST_F(IdentifyTest, MalformedIdentificationBuffers) {
  zo2viv::DeviceSetup setup;
  setup.model = Model::Rk230;
  setup.identityWithoutNul = true;
  Device(setup);
  // The outputs start as "x" and -1, so the checks below show that a failed call clears them
  // instead of leaving them alone.
  char serial[kSerialBuffer] = "x";
  int a = -1, b = -1;
  EXPECT_EQ(RK200GetScannerSerialNumber(serial, &a, &b), -5);
  EXPECT_STREQ(serial, "");
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  int model = 0, family = 0;
  EXPECT_EQ(RK200GetScannerType(&model, &family), -5);
  unsigned char adapter = 0, target = 0;
  char vendor[kScannerTextBuffer], product[kScannerTextBuffer], release[kScannerTextBuffer];
  EXPECT_EQ(RK200GetScannerInfo(&adapter, &target, vendor, product, release, 0), 200);
  // With no NUL to stop at, the vendor text fills its buffer up to the last byte, which is kept
  // for the terminator; nothing is left over for the product.
  EXPECT_EQ(std::strlen(vendor), kScannerTextBuffer - 1);
  EXPECT_STREQ(product, "");

  setup.identityWithoutNul = false;
  setup.identityShortSerial = true;
  Device(setup);
  EXPECT_EQ(RK200GetScannerSerialNumber(serial, &a, &b), 200);
  EXPECT_STREQ(serial, "230");
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  // The fifth character is missing: full speed.
  EXPECT_EQ(g_iSpeedSetting, 100);
  EXPECT_EQ(g_iFullSpeed, 1);
}

// The serial number sets a ceiling and parameter 163 may ask for less; the lower one wins.
// 23010556 allows 65, so a configured 100 gives 65 and a configured 35 stays 35. The full speed
// flag is 1 only when the outcome is 100.
TEST_F(IdentifyTest, SpeedGradeFromTheSerialNumber) {
  struct {
    const char* serial;
    int configured;    // parameter 163 before
    int speed, full;
    int param163;      // what the row holds afterwards
  } cases[] = {
      {"23012456", 100, 35, 0, 100},
      {"23010556", 100, 65, 0, 100},
      {"23010556", 35, 35, 0, 35},
      {"23011456", 100, 100, 1, 100},
      {"23011456", 65, 65, 0, 65},
      {"23011456", 35, 35, 0, 35},
      {"23010056", 100, 100, 1, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.serial) + " " + std::to_string(c.configured));
    funcResetParamStore();
    // Set after the store reset, which would discard it, and before the identification, which
    // takes it into account.
    funcSetParam(163, c.configured);
    zo2viv::DeviceSetup setup;
    setup.model = Model::Rk230;
    setup.serial = c.serial;
    Device(setup);
    char serial[kSerialBuffer];
    ASSERT_EQ(RK200GetScannerSerialNumber(serial, nullptr, nullptr), 200);
    EXPECT_EQ(g_iSpeedSetting, c.speed);
    EXPECT_EQ(g_iFullSpeed, c.full);
    EXPECT_EQ(funcRK200Session().iFastFeed, c.full);
    // The ceiling goes into g_iSpeedSetting only; the parameter keeps what was configured, for
    // example 100 while the speed is 35.
    EXPECT_EQ(funcGetParam(163), c.param163);
  }
}

TEST_F(IdentifyTest, FirstIdentificationRereadsTheModelSettings) {
  WriteIni(200, 0, 2,
           "[ACQ. SETUP]\r\nSCANBATCH Enable=1\r\nAcq: Doc.thickness=2\r\n");
  funcGetSCSISettings("C:\\WINDOWS\\rivuzada.ini", nullptr, &g_iScannerType, nullptr, nullptr);
  // A non-empty text is stored first, so the empty one found after the identification proves that
  // it was cleared.
  funcSetParamString(138, "C:\\FW\\RK220FIRMWARE.BIN");
  Device(Model::Rk230);
  char serial[kSerialBuffer];
  ASSERT_EQ(RK200GetScannerSerialNumber(serial, nullptr, nullptr), 200);
  EXPECT_EQ(funcGetParam(160), 1);
  EXPECT_EQ(funcGetParam(7), 2);
  EXPECT_STREQ(funcGetParamString(138), "");

  // Later identifications keep what the first one set.
  WriteIni(200, 0, 2, "[ACQ. SETUP]\r\nSCANBATCH Enable=0\r\nAcq: Doc.thickness=1\r\n");
  // The file now holds the opposite settings and 138 a new text; a second reading of the model
  // settings would change all three values checked below.
  funcSetParamString(138, "X.BIN");
  ASSERT_EQ(RK200GetScannerSerialNumber(serial, nullptr, nullptr), 200);
  EXPECT_EQ(funcGetParam(160), 1);
  EXPECT_EQ(funcGetParam(7), 2);
  EXPECT_STREQ(funcGetParamString(138), "X.BIN");

  // An RK215 (option bit 0) switches batch scanning off on every identification.
  funcResetParamStore();
  Device(Model::Rk215);
  ASSERT_EQ(RK200GetScannerSerialNumber(serial, nullptr, nullptr), 200);
  EXPECT_EQ(g_iScannerModel, 215);
  EXPECT_EQ(funcGetParam(160), 0);
}

// Comparing five bits ignores letter case, since 'C' (0x43) and 'c' (0x63) both give 3. The
// pattern may start anywhere in the text, and its trailing spaces count. Both implementations must
// agree on every row.
TEST(TextContains, LooseMatchByTheLowFiveBits) {
  struct {
    const char* text;
    const char* pattern;
    int result;
  } cases[] = {
      {"ZRN CORPORATION", "ZRN Corporation", 1},
      {"xx Vantor Scanner Rk230", "Vantor Scanner Rk230", 1},
      {"Scanner Rk23", "Scanner Rk230", 0},     // pattern longer than the text
      {"", "a", 0},
      {"abc", "", 1},
      {"PVN SpA@", "PVN SpA ", 1},              // ' ' and '@' differ by 32
      {"PVN SpA", "PVN SpA ", 0},
      {"abc", "abd", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(funcTextContains(c.text, c.pattern), c.result) << c.text << " / " << c.pattern;
    EXPECT_EQ(funcRK200TextContains(c.text, c.pattern), c.result);
  }
  EXPECT_EQ(funcTextContains(nullptr, "a"), 0);
}

// Fixture for the SCSI side, with the test RK400 library loaded and its back end selected, but no
// unit on the bus until a test adds one.
class ScsiTest : public InitTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because it unloads the RK400 library and resets the library
    // state, which would undo the steps below.
    InitTest::SetUp();
    InstallRK400();
    ASSERT_EQ(funcLoadRK4DLL(nullptr), 1);
    funcSelectBackEnd(&kRK400BackEnd);
  }
  static ScsiInquiryRecord Record(const char* vendor, const char* product) {
    // The record starts zeroed and the texts are copied without their NUL, as far as the field
    // reaches. A shorter text therefore ends in zeros, and one that fills its field has no
    // terminator.
    ScsiInquiryRecord r{};
    std::memcpy(r.vendor, vendor, std::min(std::strlen(vendor), sizeof r.vendor));
    std::memcpy(r.product, product, std::min(std::strlen(product), sizeof r.product));
    return r;
  }
};

// The function's result and the identified type can differ: an Rk230 answers 200 but is identified
// as 230, and an RK410 answers 400 but is identified as 300.
TEST_F(ScsiTest, EveryVendorAndProductPair) {
  struct {
    const char* vendor;
    const char* product;
    int getParam0;
    int result, identified;
  } cases[] = {
      {"QUOR SpA", "Scanner Q1000", 0, 2, 2},
      {"QEV SpA ", "Scanner Q1500", 0, 3, 3},
      {"ZRN Corp.", "Vantor Scanner LQ 30", 0, 30, 30},
      {"PVN SpA ", "Scanner RK400", 0, 400, 400},
      {"MRV srl ", "Scanner RK400", 0, 400, 400},
      {"PVN SpA ", "Scanner RK200", 0, 200, 200},
      {"MRV srl ", "Scanner Rk200", 0, 200, 200},
      {"ZRN", "Vantor Scanner Rk205", 0, 200, 200},
      {"ZRN Corporation", "Vantor Scanner Rk230", 0, 200, 230},
      {"ZRN Corporation", "Vantor Scanner Rk440", 0, 200, 440},
      {"PVN SpA ", "Scanner RK410", 0, 400, 300},
      {"PVN SpA ", "Scanner RK300", 1, 314, 314},
      {"PVN SpA ", "Scanner RK300", 0, 400, 300},
      {"PVN SpA ", "RK300/350/400ES", 2, 400, 300},
      {"ZRN", "RK300/350/400ES", 1, 314, 314},
      {"Acme", "Scanner RK400", 0, -125, 77},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.vendor) + "/" + c.product);
    control_->state().getParam0 = c.getParam0;
    // 77 is a marker: the unknown vendor must return -125 and leave the identified type untouched.
    g_iIdentifiedScannerType = 77;
    const ScsiInquiryRecord r = Record(c.vendor, c.product);
    EXPECT_EQ(funcGetScannerType(&r), c.result);
    EXPECT_EQ(g_iIdentifiedScannerType, c.identified);
  }
}

TEST_F(ScsiTest, InquiryAndTextsBoundedByTheirFields) {
  // Texts that fill their 32 bytes with no NUL.
  control_->AddUnit(0, 2, "PVN SpA                         ", "Scanner RK400                   ",
                    "1.23456789012345678901234567890X");
  EXPECT_EQ(funcGetSCSIInfo(0, 2), 400);
  // The two failures are distinct: -100 when no unit answers at the address, -125 when one answers
  // with texts that match no known scanner.
  EXPECT_EQ(funcGetSCSIInfo(0, 3), -100);
  control_->AddUnit(0, 4, "Acme", "Nothing");
  EXPECT_EQ(funcGetSCSIInfo(0, 4), -125);

  g_iScannerType = 400;
  // QUORGetScannerInfo takes the address from the parameters, 103 for the adapter and 102 for the
  // target, and writes it over the 9s passed in.
  funcSetParam(103, 0);
  funcSetParam(102, 2);
  plat::testing::ScriptedUser user;
  unsigned char adapter = 9, target = 9;
  char vendor[32], product[32], release[32];
  // The last argument chooses whether a message box is shown: 0 must leave the list of boxes
  // empty, 1 adds one, on failure too.
  EXPECT_EQ(QUORGetScannerInfo(&adapter, &target, vendor, product, release, 0), 400);
  EXPECT_TRUE(user.boxes.empty());
  EXPECT_EQ(adapter, 0);
  EXPECT_EQ(target, 2);
  // The 32-byte texts come back cut to 8, 16 and 6 characters, each with a NUL, so "1.23456789..."
  // is returned as "1.2345".
  EXPECT_STREQ(vendor, "PVN SpA ");
  EXPECT_STREQ(product, "Scanner RK400   ");
  EXPECT_STREQ(release, "1.2345");
  EXPECT_EQ(QUORGetScannerInfo(&adapter, &target, vendor, product, release, 1), 400);
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].caption, "SCSI Information");
  // Finding the text at position 0 makes this a check of how the box begins; the lines after it
  // are left open.
  EXPECT_EQ(user.boxes[0].text.rfind("Host Adapter:  0\nSCSI ID           :  2\n", 0), 0u);

  funcSetParam(102, 3);
  EXPECT_EQ(QUORGetScannerInfo(&adapter, &target, vendor, product, release, 1), -100);
  EXPECT_EQ(user.boxes.back().text, "Unable to initialize Scanner\n at Adapter = 0, Target = 3");
  funcSetParam(102, 4);
  EXPECT_EQ(QUORGetScannerInfo(&adapter, &target, vendor, product, release, 1), -125);
  EXPECT_EQ(user.boxes.back().text, "Unable to find Scanner\n at Adapter = 0, Target = 4");
  EXPECT_STREQ(vendor, "");
}

// The public call does not identify the scanner itself. It answers -125 while nothing was ever
// identified, -605 after an identification that failed, and the serial number only once
// RK200GetScannerSerialNumber has succeeded.
TEST_F(IdentifyTest, SerialNumberCallBeforeAndAfterIdentification) {
  char serial[kSerialBuffer] = "x";
  int a = -1, b = -1;
  // Nothing identified, nothing loaded.
  EXPECT_EQ(QUORGetScannerSerialNumber(serial, &a, &b), -125);
  EXPECT_STREQ(serial, "");
  EXPECT_EQ(a, 0);
  // An RK200 of no known model.
  Device(Model::Unknown);
  ASSERT_EQ(RK200GetScannerSerialNumber(serial, &a, &b), -5);
  EXPECT_EQ(QUORGetScannerSerialNumber(serial, &a, &b), -605);
  // A known one.
  Device(Model::Rk240);
  EXPECT_EQ(QUORGetScannerSerialNumber(serial, &a, &b), -605);   // not yet identified
  ASSERT_EQ(RK200GetScannerSerialNumber(serial, &a, &b), 200);
  EXPECT_EQ(QUORGetScannerSerialNumber(serial, &a, &b), 200);
  EXPECT_STREQ(serial, "24010098");
  EXPECT_EQ(a, 15000);
}

// With no back end selected (a failed identification leaves the RK200
// family configured), the run counters cannot be read: -211, as on every
// family, and no device-code conversion is logged for it.
TEST_F(IdentifyTest, RunCountersWithoutABackEnd) {
  // A capture of its own, cleared before each call, so that the search for "Convert" sees only the
  // lines logged for the type at hand.
  plat::testing::DebugCapture debug;
  funcSetLogLevel(2);
  for (int type : {200, 30, 400, -125}) {
    g_iScannerType = type;
    funcSelectBackEnd(nullptr);
    debug.clear();
    int runTime = -1, documents = -1;
    EXPECT_EQ(funcRK400GetScannerRunInfo(&runTime, &documents), -211) << type;
    for (const std::string& line : debug.lines())
      EXPECT_EQ(line.find("Convert"), std::string::npos) << type << ": " << line;
  }
  // Put back to 0 so that the tear-down does not run with the raised level.
  funcSetLogLevel(0);
}

}  // namespace
}  // namespace inittest
