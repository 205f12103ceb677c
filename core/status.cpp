// Status codes and the device-error maps.
#include "core/status.h"

#include <iterator>

#include "core/apilog.h"
#include "core/backend.h"
#include "core/status_codes.h"

namespace {

// StatusTextTable: the codes of the failure report's table, in the order
// of the public list (quor_status.h), then the closing row and the end
// row. Several codes share a text.
#define QUOR_TABLE_ROW(code, severity, text) {code, severity, text},
// The public list holds two kinds of entry, and this one has no severity. Here it expands to
// nothing, so only entries with a severity become table rows.
#define QUOR_SKIP_ROW(code, text)
constexpr StatusTextRow kStatusText[] = {
    QUOR_STATUS_TEXTS(QUOR_TABLE_ROW, QUOR_SKIP_ROW)
    {0, QUOR_SEVERITY_ERROR, "Error Unknown Error"},
    {0, 0, ""},
};
#undef QUOR_TABLE_ROW
#undef QUOR_SKIP_ROW
// Leaves out the closing row and the end row, which must stay the last two. Because of this, a
// look-up of 0 finds no row instead of the closing row's text.
constexpr int kStatusCodes = static_cast<int>(std::size(kStatusText)) - 2;

// The texts of the codes the library answers outside that table; the
// failure reports give "Unknown Error" for them.
struct OwnText {
  // There is no severity here: funcStatusSeverity does not search these rows and answers 10 for
  // their codes.
  int code;
  const char* text;
};
// The same list is expanded a second time with the roles swapped, so an entry lands in exactly one
// of the two tables.
#define QUOR_SKIP_ROW(code, severity, text)
#define QUOR_OWN_ROW(code, text) {code, text},
constexpr OwnText kOwnText[] = {QUOR_STATUS_TEXTS(QUOR_SKIP_ROW, QUOR_OWN_ROW)};
#undef QUOR_SKIP_ROW
#undef QUOR_OWN_ROW

// The list names each code once.
constexpr bool EachCodeOnce() {
  // Checks table against table, table against own texts, and own texts against themselves. The two
  // end rows are outside kStatusCodes and so not compared.
  for (int i = 0; i < kStatusCodes; ++i) {
    for (int j = i + 1; j < kStatusCodes; ++j)
      if (kStatusText[i].code == kStatusText[j].code) return false;
    for (const OwnText& t : kOwnText)
      if (t.code == kStatusText[i].code) return false;
  }
  for (std::size_t i = 0; i < std::size(kOwnText); ++i)
    for (std::size_t j = i + 1; j < std::size(kOwnText); ++j)
      if (kOwnText[i].code == kOwnText[j].code) return false;
  return true;
}
// The look-ups stop at the first match, so a second entry for a code would never be reached. A
// duplicate in the public list stops the build here.
static_assert(EachCodeOnce());

struct StatusPair {
  int device;
  int status;
};

// RK2StatusMap: the RK200 device-library errors; ended by the pair whose
// status is -1.
const StatusPair kRK2StatusMap[] = {
    {-1, -615},   {-2, -616},   {-3, -617},   {-4, -618},   {-5, -619},
    {1, -620},    {2, -621},    {5, -622},    {6, -623},    {8, -624},
    {12, -625},   {13, -626},   {20, -627},   {21, -628},   {22, -629},
    {24, -630},   {29, -631},   {30, -632},   {31, -633},   {87, -634},
    {1114, -635}, {1117, -636}, {1154, -637}, {1157, -638}, {1164, -639},
    {1167, -640}, {1247, -641}, {1248, -642},
    {0, -1},
};
// 28 pairs and the end pair; adding or removing a pair means changing the count with it.
static_assert(sizeof(kRK2StatusMap) / sizeof(kRK2StatusMap[0]) == 28 + 1);

// RK4StatusMap: the RK400 device-library result codes; ended by {-1, -1}.
const StatusPair kRK4StatusMap[] = {
    {62000, -212}, {62001, -217}, {62002, -216}, {62003, -521}, {62004, -219},
    {62005, -215}, {62006, -522}, {62007, -550}, {62008, -551}, {62009, -521},
    {62010, -613}, {62020, -125},
    {62021, -523}, {62022, -223}, {62023, -224}, {62024, -524}, {62025, -105},
    {62026, -606}, {62027, -102}, {62028, -607}, {62029, -601}, {62030, -609},
    {62031, -610}, {62040, -611},
    {62041, -612}, {62042, -518}, {62043, -519}, {62044, -520}, {62100, -548},
    {62101, -203}, {62102, -543}, {62103, -545}, {62104, -516}, {62105, -546},
    {62106, -547}, {62107, -544},
    {62108, -205}, {62109, -542}, {62110, -541}, {62111, -540}, {62112, -529},
    {62113, -528}, {62114, -527}, {62115, -526}, {62116, -207}, {62117, -517},
    {62118, -206}, {62119, -602},
    {-1, -1},
};
static_assert(sizeof(kRK4StatusMap) / sizeof(kRK4StatusMap[0]) == 48 + 1);
// The limit is larger than the 49 rows of the map, so it is the {-1, -1} pair that ends the
// search. That pair has to stay last.
constexpr int kRK4SearchLimit = 100;

// The two families fall back to different statuses for a number their map lacks.
constexpr int kRK2NotMapped = kStatusGeneralCommunication;
constexpr int kRK4NotMapped = kStatusScsiCommunication;

}  // namespace

int funcRK4ConvertStatus(int deviceCode) {
  for (int i = 0; i < kRK4SearchLimit; ++i) {
    const StatusPair& p = kRK4StatusMap[i];
    // The end is tested before the match, so a device code of -1 gives the fallback. 0 has no pair
    // either and also gives the fallback, not a success.
    if (p.device == -1 && p.status == -1) break;
    // The way back is not unique: 62003 and 62009 both give -521.
    if (p.device == deviceCode) return p.status;
  }
  return kRK4NotMapped;
}

int funcRK2ConvertYDStatus(int deviceError) {
  // The end is known by its status, not its device number, because -1 is a real device error here
  // (-615). No pair may therefore map to status -1. The end pair's device 0 is never compared, so
  // an error of 0 comes out as not mapped.
  for (const StatusPair* p = kRK2StatusMap; p->status != -1; ++p) {
    if (p->device == deviceError) {
      funcTrace("funcRK2ConvertYDStatus#0: iStatus = %d, iReturn = %d", deviceError, p->status);
      return p->status;
    }
  }
  funcTrace("funcRK2ConvertYDStatus#1: iStatus = %d, iReturn = %d", deviceError, kRK2NotMapped);
  return kRK2NotMapped;
}

int funcConvertStatus(int deviceCode) {
  const ScannerBackEnd& backEnd = funcBackEnd();
  // A back end without a converter answers as the RK400 map does for an unknown code, whatever the
  // device code was, 0 included.
  return backEnd.convertStatus != nullptr ? backEnd.convertStatus(deviceCode) : kRK4NotMapped;
}

const StatusTextRow* funcFindStatusRow(int status) {
  for (int i = 0; i < kStatusCodes; ++i)
    if (kStatusText[i].code == status) return &kStatusText[i];
  return nullptr;
}

const char* funcStatusText(int status) {
  const StatusTextRow* row = funcFindStatusRow(status);
  return row ? row->text : "Unknown Error";
}

const char* funcStatusDescription(int status) {
  // Has to come first: neither table is meant to answer for counts and sizes, and a result of 5
  // would otherwise end as "Unknown Error".
  if (status >= 0) return "Success";
  if (const StatusTextRow* row = funcFindStatusRow(status)) return row->text;
  // Searched only after the table has failed; the build check on duplicates means the order cannot
  // change which text a code gets.
  for (const OwnText& t : kOwnText)
    if (t.code == status) return t.text;
  return "Unknown Error";
}

int funcStatusSeverity(int status) {
  const StatusTextRow* row = funcFindStatusRow(status);
  // A success has no row, so 0 gives 10 as well. The severity means something only once the status
  // is known to be a failure.
  return row ? row->severity : 10;
}
