// The CMC7 reader's table of records and its threshold.
#include "recognition/ocr/cmc7_table.h"

#include <cstring>

#include "micr/cmc7_codes.h"
#include "platform/bit_count.h"

namespace {

// Holds one record table and one threshold shared by every step of a read, so two reads cannot
// overlap and the records last only until the next clear.
CMC7CharTable g_table;
int g_threshold = kCMC7Threshold;

}  // namespace

CMC7CharRecord* funcCMC7CharTable() { return g_table.records; }

void funcCMC7ClearTable() {
  g_threshold = kCMC7Threshold;
  for (CMC7CharRecord& r : g_table.records) funcCMC7ClearRecord(&r);
}

int funcCMC7Threshold() { return g_threshold; }
void funcCMC7SetThreshold(int threshold) { g_threshold = threshold; }

void funcCMC7ClearRecord(CMC7CharRecord* record) {
  std::memset(record, 0, sizeof *record);
  record->character = record->secondCharacter = kCMC7Unread;
}

bool funcCMC7Weak(const CMC7CharRecord& record) {
  // One missing quality bit is tolerated: a read character with quality 0x0F counts four and
  // passes, 0x07 counts three and is weak.
  return record.character == kCMC7Unread || funcBitCount(static_cast<unsigned>(record.quality & kCMC7Perfect)) < 4;
}
