// Where the two families differ, as their calls' comments and quorscan(3)
// say: a NULL RawImage buffer of RIVUZadaMemory skips its side on the
// RK200 family (the side is scanned, its size 0) and is refused before the
// feed on the RK400 family (-102) for a side the job asks for; an empty
// feeder answers -212 after "Image Wait" on the RK200 family (2 s more on
// the ZE30), at once on the RK400 family (after the 2 s its scan session
// takes to open on the first scan).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "api/include/quorapi.h"
#include "platform/clock.h"
#include "platform/devices/rk4dll/rk4dll_sim.h"
#include "platform/devices/zo2viv/zo2viv_sim.h"
#include "platform/testing/sandbox.h"
#include "tests/api/scan/capture_fixture.h"

namespace capturetest {
namespace {

enum class Buffers { kBoth, kNoFront, kNoRear };

struct Row {
  const char* name;
  int family;        // 200, 30 (the ZE30), 400
  int cheques;       // in the feeder
  int job;
  Buffers buffers;
  int result;
  std::size_t fed;   // cheques that left the feeder
  win::DWORD waitedFirst, waitedAgain;   // ms of the first call, and of a second one like it
};
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

const Row kRows[] = {
    {"RK200NoFrontBuffer", 200, 2, QUOR_JOB_FRONT, Buffers::kNoFront, 0, 1, 0, 0},
    {"RK200NoRearBuffer", 200, 2, QUOR_JOB_FRONT | QUOR_JOB_REAR, Buffers::kNoRear, 0, 1, 0, 0},
    {"RK400NoFrontBuffer", 400, 2, QUOR_JOB_FRONT, Buffers::kNoFront, -102, 0, 0, 0},
    {"RK400NoRearBuffer", 400, 2, QUOR_JOB_FRONT | QUOR_JOB_REAR, Buffers::kNoRear, -102, 0, 0, 0},
    {"RK400NoRearBufferFrontJob", 400, 2, QUOR_JOB_FRONT, Buffers::kNoRear, 0, 1, 0, 0},
    {"RK200EmptyFeeder", 200, 0, QUOR_JOB_ALL, Buffers::kBoth, -212, 0, 10000, 10000},
    {"Ze30EmptyFeeder", 30, 0, QUOR_JOB_ALL, Buffers::kBoth, -212, 0, 12000, 12000},
    {"RK400EmptyFeeder", 400, 0, QUOR_JOB_ALL, Buffers::kBoth, -212, 0, 2000, 0},
};

class FamilyDifferences : public StartedScannerTest, public ::testing::WithParamInterface<Row> {};

INSTANTIATE_TEST_SUITE_P(Table, FamilyDifferences, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(FamilyDifferences, AsEachFamilysCommentSays) {
  const Row& r = GetParam();
  const bool rk400 = r.family == 400;
  if (rk400) {
    SetUpScsiScanner(sandbox_, rk4dll::Model::Rk400Pvn, 400);
    std::vector<rk4dll::Document> deck;
    for (int n = 0; n < r.cheques; ++n) deck.push_back(rk4dll::PlainDocument(n));
    rk4dll::LoadDeck(deck);
  } else {
    zo2viv::DeviceSetup setup;
    if (r.family == 30) setup.model = zo2viv::Model::Ze30;
    // Each call arms the scanner for its own cheque.
    SetUpUsbScanner(sandbox_, setup, r.family, "[ACQ. SETUP]\r\nEnable Scan=0\r\n");
    std::vector<zo2viv::Document> deck;
    for (int n = 0; n < r.cheques; ++n) deck.push_back(zo2viv::PlainDocument(n));
    zo2viv::LoadDeck(deck);
  }
  ASSERT_EQ(QUORInit(), 1);
  auto fed = [&] { return rk400 ? rk4dll::FedDocuments().size() : zo2viv::FedDocuments().size(); };

  std::vector<std::uint8_t> front(QUOR_MEMORY_IMAGE_BYTES_RK200), rear(QUOR_MEMORY_IMAGE_BYTES_RK200);
  RawImage* f = r.buffers == Buffers::kNoFront ? nullptr : reinterpret_cast<RawImage*>(front.data());
  RawImage* b = r.buffers == Buffers::kNoRear ? nullptr : reinterpret_cast<RawImage*>(rear.data());
  const win::DWORD waits[] = {r.waitedFirst, r.waitedAgain};
  for (int call = 0; call < 2; ++call) {
    SCOPED_TRACE("call " + std::to_string(call));
    const std::size_t before = fed();
    int frontSize = -1, rearSize = -1, length = -1;
    char line[128] = "";
    const win::DWORD start = win::GetTickCount();
    EXPECT_EQ(RIVUZadaMemory(r.job, f, &frontSize, b, &rearSize, line, &length), r.result);
    // The RK400 device's own calls take a few milliseconds of their own.
    if (r.cheques == 0) {
      EXPECT_NEAR(static_cast<double>(win::GetTickCount() - start), waits[call], 100.0);
    }
    EXPECT_EQ(fed() - before, r.fed);
    if (r.result == 0) {
      // The side without a buffer is scanned and not delivered.
      EXPECT_EQ(frontSize == 0, f == nullptr);
      EXPECT_EQ(rearSize == 0, b == nullptr || (r.job & QUOR_JOB_REAR) == 0);
    }
    plat::AdvanceClock(1000);
  }
}

}  // namespace
}  // namespace capturetest
