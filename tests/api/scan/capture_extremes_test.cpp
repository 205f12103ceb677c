// Scans under extreme parameter values, one call at a time: whatever the
// settings did to the device before, between two calls at most one
// document leaves the feeder, and what a call returns is that document's
// own; no document that left the feeder goes unreturned, and each reaches
// a pocket.
#include <climits>
#include <string>
#include <vector>

#include "api/include/quorapi.h"
#include "core/param_store.h"
#include "platform/clock.h"
#include "tests/api/scan/capture_fixture.h"

namespace capturetest {
namespace {

// The code line as read, without the format's 'E' and blanks.
std::string Plain(const std::string& line) {
  std::string out;
  for (char c : line)
    if (c != ' ' && c != 'E') out += c;
  return out;
}

class ExtremesTest : public CaptureTest {
 protected:
  // Every id of the integer table with its value in the caller's terms.
  static std::vector<std::pair<int, int>> Saved() {
    std::vector<std::pair<int, int>> saved;
    for (const ParamIntRow* row = funcParamIntRows(); row->id != -1; ++row)
      saved.emplace_back(row->id, QUORGetParam(row->id));
    return saved;
  }
  static void SetAll(int value) {
    for (const ParamIntRow* row = funcParamIntRows(); row->id != -1; ++row) QUORSetParam(row->id, value);
  }
  static void Restore(const std::vector<std::pair<int, int>>& saved) {
    for (const auto& [id, value] : saved) QUORSetParam(id, value);
  }

  // One call, then two seconds of nothing. Since the last call ended, at
  // most one document left the feeder; a code line that came back is its
  // own; a document that left answers with its data or a failure.
  void ScanChecked(const std::string& what) {
    char size[16] = "", rearSize[16] = "", line[128] = "", length[16] = "";
    const int result = RIVUZada(7, ".\\images\\f.tif", size, ".\\images\\b.tif", rearSize, line, length);
    const auto& fed = zo2viv::FedDocuments();
    const std::size_t taken = fed.size() - accounted_;
    accounted_ = fed.size();
    EXPECT_LE(taken, 1u) << what << ": result " << result;
    if (line[0] != '\0') {
      EXPECT_EQ(taken, 1u) << what << ": a code line without a document of its own";
      if (taken > 0) {
        EXPECT_EQ(Plain(line), Plain(fed.back().codeline)) << what << ": another document's code line";
      }
    }
    if (taken == 1) {
      EXPECT_TRUE(line[0] != '\0' || result < 0) << what << ": a document fed and not returned";
    }
    plat::AdvanceClock(2000);
  }
  static std::size_t Pocketed() {
    std::size_t n = 0;
    for (const zo2viv::FedDocument& d : zo2viv::FedDocuments()) n += d.pocket >= 0 ? 1 : 0;
    return n;
  }
  std::size_t accounted_ = 0;
};

TEST_F(ExtremesTest, BetweenTwoCallsOneDocumentAtMostAndItsOwnData) {
  std::vector<zo2viv::Document> deck;
  for (int i = 0; i < 40; ++i) deck.push_back(zo2viv::PlainDocument(i));
  zo2viv::LoadDeck(deck);
  const auto saved = Saved();
  QUORSetParamString(159, "");
  ScanChecked("empty MICR Method");
  for (int extreme : {INT_MIN, -1, INT_MAX, 0, 1, 2}) {
    SetAll(extreme);
    ScanChecked("every parameter " + std::to_string(extreme));
    Restore(saved);
    for (int i = 0; i < 3; ++i) ScanChecked("call " + std::to_string(i) + " after " + std::to_string(extreme));
  }
  // With the settings as they were, the feeder is scanned to its end.
  while (zo2viv::FeederCount() > 0 && accounted_ < deck.size()) ScanChecked("to the end");
  EXPECT_EQ(accounted_, zo2viv::FedDocuments().size());
  EXPECT_EQ(Pocketed(), zo2viv::FedDocuments().size()) << "every document fed reached a pocket";
  EXPECT_TRUE(zo2viv::Violations().empty());
}

// With "Enable Scan" on, the device feeds the next document as soon as the
// last call is done; a call that then has to reload the configuration (a
// new job) still returns that document instead of throwing it away.
TEST_F(ExtremesTest, DocumentFedBetweenCallsSurvivesAReload) {
  QUORSetParam(111, 1);
  zo2viv::LoadDeck({zo2viv::PlainDocument(1), zo2viv::PlainDocument(2)});
  ScanChecked("first document, job 7");
  ASSERT_EQ(zo2viv::FedDocuments().size(), 2u) << "the second document was fed once the first was done";
  char size[16] = "", rearSize[16] = "", line[128] = "", length[16] = "";
  const std::size_t loads = zo2viv::ConfigLoads().size();
  EXPECT_EQ(RIVUZada(3, ".\\images\\f.tif", size, ".\\images\\b.tif", rearSize, line, length), 0)
      << "job 3: the settings change and the configuration is reloaded";
  EXPECT_NE(std::string(size), "0");
  EXPECT_EQ(zo2viv::FedDocuments().size(), 2u);
  EXPECT_GT(zo2viv::ConfigLoads().size(), loads);
  EXPECT_TRUE(zo2viv::Violations().empty());
}

}  // namespace
}  // namespace capturetest
