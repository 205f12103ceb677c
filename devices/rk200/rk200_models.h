// The RK200 family's models (ScannerModel: 200, 205, 215, 220, 230, 240,
// 440 and the ZE30) and the sets of them that the per-model rules name,
// each defined here once; and what each model is as the rules above the
// family ask it (ScannerTrait, core/backend.h).
#pragma once
#include <initializer_list>

#include "core/backend.h"
#include "core/scanner_models.h"

// A set of models, a bit for each model the identification finds; any
// other number is in no set.
using RK200ModelSet = unsigned;

constexpr RK200ModelSet funcRK200ModelBit(int model) {
  switch (model) {
    case kModelRK200: return 1u << 0;
    case kModelRK205: return 1u << 1;
    case kModelRK215: return 1u << 2;
    case kModelRK220: return 1u << 3;
    case kModelRK230: return 1u << 4;
    case kModelRK240: return 1u << 5;
    case kModelRK440: return 1u << 6;
    case kModelZE30: return 1u << 7;
    default: return 0;
  }
}

constexpr RK200ModelSet funcRK200Models(std::initializer_list<int> models) {
  RK200ModelSet set = 0;
  for (int m : models) set |= funcRK200ModelBit(m);
  return set;
}

inline bool funcRK200ModelIn(int model, RK200ModelSet set) { return (funcRK200ModelBit(model) & set) != 0; }

// The RK230, RK240 and RK440 ("ZRN Corporation"): batch scanning with its
// longer wait and its document mark, the second colour setting, a
// document cleared from the track.
constexpr RK200ModelSet kRK230Series = funcRK200Models({kModelRK230, kModelRK240, kModelRK440});
// The same with the RK220: a double feed or a jam seen while scanning is
// posted for the scan, and a double feed kept under "Double feed det." 2
// is confirmed or dismissed.
constexpr RK200ModelSet kDoubleFeedReviewModels = kRK230Series | funcRK200ModelBit(kModelRK220);
// The same with the ZE30: the device delivers the raw magnetic waveform
// (the library's own decoding, "MICR Method" "YD"), and scans 256 gray
// levels only.
constexpr RK200ModelSet kWaveformModels = kDoubleFeedReviewModels | funcRK200ModelBit(kModelZE30);
// "Force Eject" leaves a jam or a document too long to the caller's eject.
constexpr RK200ModelSet kForceEjectModels = kRK230Series | funcRK200ModelBit(kModelZE30);
// The library clears the device's errors itself (after a document it
// stopped, an eject, a document-ready check), and the clear-document run
// exists.
constexpr RK200ModelSet kErrorClearingModels = kForceEjectModels | funcRK200ModelBit(kModelRK215);
// The cleaning mode.
constexpr RK200ModelSet kCleaningModels = kRK230Series | funcRK200ModelBit(kModelRK215);
// No double-feed detection, and no batch scanning either.
constexpr RK200ModelSet kNoDoubleFeedModels = funcRK200Models({kModelRK215, kModelZE30});
// No sorter.
constexpr RK200ModelSet kSorterlessModels =
    funcRK200Models({kModelRK200, kModelRK220, kModelRK230, kModelRK240, kModelZE30});
// In batch scanning, a document in the transport counts as the next one.
constexpr RK200ModelSet kTransportBatchModels = funcRK200Models({kModelRK230, kModelRK240});
// In batch scanning, the next document is armed as soon as one is done.
constexpr RK200ModelSet kEarlyNextScanModels = funcRK200Models({kModelRK240, kModelRK440});
// The larger images: the best-image scan's gray buffers are sized for them.
constexpr RK200ModelSet kLargeImageModels = funcRK200Models({kModelRK240, kModelZE30});

// Whether a scanner of the model has the trait: the family tables' answer.
bool funcRK200ModelHas(int model, ScannerTrait trait);
