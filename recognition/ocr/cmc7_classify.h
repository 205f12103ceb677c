// A CMC7 record's characters from its measures: the distances between its
// bar peaks and the light columns between its bars.
#pragma once
#include "recognition/ocr/cmc7_table.h"

// Both characters of a record from its measures; true when either names
// one.
bool funcCMC7Classify(CMC7CharRecord* record);

namespace cmc7 {

// Classifies the record and settles its character: the bar-distance
// result, or the white-run result when that is all there is. True when
// either names a character.
bool Settle(CMC7CharRecord* record);

}  // namespace cmc7
