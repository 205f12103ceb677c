// stImageCallBack: registration, replacement, removal, the table limit,
// and which events fire which slots.
#include <vector>

#include "devices/rk200/rk200_scanning.h"
#include "tests/devices/rk200/rk200_fixture.h"

namespace rk200test {
namespace {

struct Fired {
  int slot;
  win::DWORD flags;
};
std::vector<Fired> g_fired;

template <int N>
int Record(win::DWORD flags) {
  g_fired.push_back({N, flags});
  return 0;
}

constexpr QUORCallBack kFns[] = {Record<0>, Record<1>, Record<2>, Record<3>, Record<4>, Record<5>,
                                 Record<6>, Record<7>, Record<8>, Record<9>, Record<10>};

class CallBackTest : public BackEndTest {
 protected:
  void SetUp() override {
    BackEndTest::SetUp();
    g_fired.clear();
  }
  // The table as "mask:function" pairs.
  static std::string Table() {
    std::string out;
    for (int i = 0; const CallBackSlot* s = funcCallBackSlot(i); ++i) {
      if (!out.empty()) out += ' ';
      int fn = 0;
      while (kFns[fn] != s->function) ++fn;
      out += std::to_string(s->mask) + ":" + std::to_string(fn);
    }
    return out;
  }
};

TEST_F(CallBackTest, TenSlotsReplaceAndRemove) {
  for (int i = 0; i < 10; ++i) ASSERT_EQ(funcRK200SetUpCallBack(1u << i, kFns[i]), 1);
  EXPECT_EQ(funcRK200SetUpCallBack(0x800, kFns[10]), -608);
  EXPECT_EQ(Table(), "1:0 2:1 4:2 8:3 16:4 32:5 64:6 128:7 256:8 512:9");

  // The same mask again replaces the function in place.
  EXPECT_EQ(funcRK200SetUpCallBack(16, kFns[10]), 1);
  EXPECT_EQ(Table(), "1:0 2:1 4:2 8:3 16:10 32:5 64:6 128:7 256:8 512:9");
  // A null function removes the slot; the later ones move up.
  EXPECT_EQ(funcRK200SetUpCallBack(4, nullptr), 1);
  EXPECT_EQ(Table(), "1:0 2:1 8:3 16:10 32:5 64:6 128:7 256:8 512:9");
  // Removing a mask that is not there changes nothing.
  EXPECT_EQ(funcRK200SetUpCallBack(0x4000, nullptr), 1);
  EXPECT_EQ(Table(), "1:0 2:1 8:3 16:10 32:5 64:6 128:7 256:8 512:9");
  // The freed slot takes a new mask at the end.
  EXPECT_EQ(funcRK200SetUpCallBack(0x800, kFns[2]), 1);
  EXPECT_EQ(Table(), "1:0 2:1 8:3 16:10 32:5 64:6 128:7 256:8 512:9 2048:2");
  EXPECT_EQ(funcRK200SetUpCallBack(0x1000, kFns[3]), -608);
  // Removing the last slot and the first.
  EXPECT_EQ(funcRK200SetUpCallBack(0x800, nullptr), 1);
  EXPECT_EQ(funcRK200SetUpCallBack(1, nullptr), 1);
  EXPECT_EQ(Table(), "2:1 8:3 16:10 32:5 64:6 128:7 256:8 512:9");
  EXPECT_TRUE(g_fired.empty());
}

TEST_F(CallBackTest, StatusMasksFireOnceWhileTheyHold) {
  ASSERT_EQ(funcRK200SetUpCallBack(0x10 | 0x20, kFns[0]), 1);
  ASSERT_EQ(funcRK200SetUpCallBack(STAT_MICRRDY, kFns[1]), 1);
  ASSERT_EQ(funcRK200SetUpCallBack(VBMICR, kFns[2]), 1);
  ASSERT_EQ(funcRK200SetUpCallBack(0x200000, kFns[3]), 1);

  funcCallBackOnStatus(0x10);                 // not every bit holds
  funcCallBackOnStatus(0x30 | STAT_MICRRDY);  // fires slot 0; STAT_MICRRDY never here
  funcCallBackOnStatus(0x31);                 // still held: nothing
  funcCallBackOnStatus(0x20);                 // re-armed
  funcCallBackOnStatus(0x230030);             // slots 0 and 3
  ASSERT_EQ(g_fired.size(), 3u);
  EXPECT_EQ(g_fired[0].slot, 0);
  EXPECT_EQ(g_fired[0].flags, 0x30u | STAT_MICRRDY);
  EXPECT_EQ(g_fired[1].slot, 0);
  EXPECT_EQ(g_fired[2].slot, 3);
  EXPECT_EQ(g_fired[2].flags, 0x230030u);

  // The scan loop's re-arm frees 0x200000 but not other masks.
  g_fired.clear();
  funcCallBackRearm();
  funcCallBackOnStatus(0x230030);
  ASSERT_EQ(g_fired.size(), 1u);
  EXPECT_EQ(g_fired[0].slot, 3);

  // The code-line and the once-per-scan calls hand over 0x100000.
  g_fired.clear();
  funcCallBackMICRReady();
  funcCallBackVBMICR();
  ASSERT_EQ(g_fired.size(), 2u);
  EXPECT_EQ(g_fired[0].slot, 1);
  EXPECT_EQ(g_fired[0].flags, STAT_MICRRDY);
  EXPECT_EQ(g_fired[1].slot, 2);
  EXPECT_EQ(g_fired[1].flags, STAT_MICRRDY);
}

TEST_F(CallBackTest, RegistrationSwitchesScanningOnWhenConnected) {
  Connect();
  EXPECT_EQ(funcRK200SetUpCallBack(STAT_MICRRDY, kFns[0]), 1);
  EXPECT_EQ(funcRK200Session().iEnableScan, 1);
  EXPECT_EQ(zo2viv::CountCalls(zo2viv::Call::EnableScan), 1);
  // A pending reload is done first.
  g_bConfigReloadPending = true;
  ASSERT_EQ(funcMRVWriteIniFileRK200(".\\rk2cfg.tmp"), 1);
  zo2viv::ClearCallLog();
  g_bConfigReloadPending = true;
  EXPECT_EQ(funcRK200SetUpCallBack(VBMICR, kFns[1]), 1);
  EXPECT_FALSE(g_bConfigReloadPending);
  EXPECT_EQ(zo2viv::CountCalls(zo2viv::Call::InitDeviceFromFile), 1);
  EXPECT_EQ(funcRK200Session().iEnableScan, 1);
  // A failing enable answers the converted error and leaves it off.
  funcRK200Disable();
  zo2viv::FailCall(zo2viv::Call::EnableScan, 1, kRK2ErrNotReady);
  EXPECT_EQ(funcRK200SetUpCallBack(0x200000, kFns[2]), funcRK2ConvertYDStatus(kRK2ErrNotReady));
  EXPECT_EQ(funcRK200Session().iEnableScan, 0);
}

// Through the device: one STAT_MICRRDY call per code line, each with
// 0x100000, and the device's line in the session.
TEST_F(CallBackTest, CodeLineEventsFireTheMICRReadySlots) {
  ASSERT_EQ(funcSetParamString(159, "MRV"), 0);
  funcSetParam(107, 2);   // "MICR: Format": the line as the device read it
  Connect();
  // Code line, front and rear.
  funcSetParam(1, 1);
  funcSetParam(43, 1);
  ASSERT_EQ(funcMRVWriteIniFileRK200(".\\rk2cfg.tmp"), 1);
  zo2viv::LoadDeck({zo2viv::PlainDocument(1), zo2viv::PlainDocument(2)});
  ASSERT_EQ(funcRK200SetUpCallBack(STAT_MICRRDY, kFns[4]), 1);
  std::vector<std::string> lines;
  for (int doc = 0; doc < 2; ++doc) {
    funcRK200Session().iDocumentStatus = 0;
    if (doc == 1) {
      ASSERT_EQ(funcRK200Update(0x1), 1);
    }
    plat::AdvanceClock(1500);
    EXPECT_EQ(funcRK200Session().iDocumentStatus & 7, 7) << doc;
    lines.push_back(funcRK200Session().RK200CodeLine);
  }
  ASSERT_EQ(g_fired.size(), 2u);
  for (const Fired& f : g_fired) {
    EXPECT_EQ(f.slot, 4);
    EXPECT_EQ(f.flags, STAT_MICRRDY);
  }
  ASSERT_EQ(zo2viv::FedDocuments().size(), 2u);
  EXPECT_EQ(lines[0], zo2viv::FedDocuments()[0].codeline);
  EXPECT_EQ(lines[1], zo2viv::FedDocuments()[1].codeline);
  EXPECT_NE(funcRK200Session().pDIBPtrFront, nullptr);
  EXPECT_NE(funcRK200Session().pDIBPtrBack, nullptr);
}

}  // namespace
}  // namespace rk200test
