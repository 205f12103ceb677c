// What each RK200-family model is, as the family's tables answer the rules
// above the family: the per-model rules of the parameter calls and the
// best-image scan's buffers, each model's row as the rules list it.
#include <gtest/gtest.h>

#include <string>

#include "core/backend.h"
#include "devices/rk200/rk200_backend.h"

namespace {

constexpr unsigned T(ScannerTrait trait) { return 1u << trait; }
constexpr ScannerTrait kTraits[] = {kTraitRawWaveform,        kTraitDoubleFeedReview, kTraitNoDoubleFeedDetection,
                                    kTraitSecondColourSetting, kTraitOnly256Grays,     kTraitBatchScanning,
                                    kTraitSorter,              kTraitLargeImages};

// The rules' own lists: "MICR Method" back to "YD" on 230, 220, 30, 240
// and 440; "Double feed det." 2 kept on 230, 220, 440 and 240, detection
// off on 215 and 30 (and "SCANBATCH Enable" refused by the store there);
// colour setting 2 on 230, 440 and 240; 256 gray levels forced on 230,
// 220, 440, 240 and 30; "SCANBATCH Enable" on 230, 440 and 240; the sorter
// refused on 230, 220, 200, 240 and 30; the best-image scan's larger gray
// buffers on 30 and 240.
struct Row {
  int model;
  unsigned traits;
};
constexpr unsigned kRK230Row = T(kTraitRawWaveform) | T(kTraitDoubleFeedReview) | T(kTraitSecondColourSetting) |
                               T(kTraitOnly256Grays) | T(kTraitBatchScanning);
const Row kRows[] = {
    {200, 0},
    {205, T(kTraitSorter)},
    {215, T(kTraitNoDoubleFeedDetection) | T(kTraitSorter)},
    {220, T(kTraitRawWaveform) | T(kTraitDoubleFeedReview) | T(kTraitOnly256Grays)},
    {230, kRK230Row},
    {240, kRK230Row | T(kTraitLargeImages)},
    {440, kRK230Row | T(kTraitSorter)},
    {30, T(kTraitRawWaveform) | T(kTraitNoDoubleFeedDetection) | T(kTraitOnly256Grays) | T(kTraitLargeImages)},
};

TEST(RK200Models, EachModelHasTheTraitsItsRulesList) {
  for (const ScannerBackEnd* table : {&kRK200BackEnd, &kZE30BackEnd}) {
    funcSelectBackEnd(table);
    for (const Row& row : kRows) {
      for (ScannerTrait trait : kTraits) {
        SCOPED_TRACE(std::string(table->name) + " model " + std::to_string(row.model) + " trait " +
                     std::to_string(trait));
        EXPECT_EQ(funcModelHas(row.model, trait), (row.traits & T(trait)) != 0);
      }
    }
  }
  // A number the identification never gives is no model of the family: it
  // is in none of the lists.
  funcSelectBackEnd(&kRK200BackEnd);
  for (ScannerTrait trait : kTraits) EXPECT_EQ(funcModelHas(400, trait), trait == kTraitSorter) << trait;
  funcSelectBackEnd(nullptr);
}

}  // namespace
