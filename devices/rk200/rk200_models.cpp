// What each RK200-family model is, as the rules above the family ask it.
#include "devices/rk200/rk200_models.h"

bool funcRK200ModelHas(int model, ScannerTrait trait) {
  switch (trait) {
    case kTraitRawWaveform: return funcRK200ModelIn(model, kWaveformModels);
    case kTraitDoubleFeedReview: return funcRK200ModelIn(model, kDoubleFeedReviewModels);
    case kTraitNoDoubleFeedDetection: return funcRK200ModelIn(model, kNoDoubleFeedModels);
    case kTraitSecondColourSetting: return funcRK200ModelIn(model, kRK230Series);
    case kTraitOnly256Grays: return funcRK200ModelIn(model, kWaveformModels);
    case kTraitBatchScanning: return funcRK200ModelIn(model, kRK230Series);
    case kTraitSorter: return !funcRK200ModelIn(model, kSorterlessModels);
    case kTraitLargeImages: return funcRK200ModelIn(model, kLargeImageModels);
  }
  return false;
}
