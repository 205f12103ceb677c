// The application's own table of status texts, searched linearly: built
// from the library's list of texts in the public header, codes and order
// as there, but for the rows the program words its own way.
#include "app/tarnwell.h"

#include "api/include/quorapi.h"

namespace {

// The program's own words: the SCSI manager's three texts (the "ASPI"
// manager), and -644, which it gives to the franker.
constexpr AppStatusText kOwnWords[] = {
    {QUOR_STATUS_OLD_SCSI_MANAGER, "Old SCSI ASPI Manager"},
    {QUOR_STATUS_SCSI_ILLEGAL_MODE, "SCSI ASPI Illegal Mode"},
    {QUOR_STATUS_NO_SCSI_MANAGER, "No SCSI ASPI Manager"},
    {QUOR_STATUS_DEVICE_CONDITION, "Error Franker Not Available"},
};

constexpr AppStatusText Row(int code, const char* libraryText) {
  for (const AppStatusText& own : kOwnWords)
    if (own.code == code) return own;
  return {code, libraryText};
}

#define QUOR_TABLE_ROW(code, severity, text) Row(code, text),
#define QUOR_OTHER_ROW(code, text) Row(code, text),
constexpr AppStatusText kTexts[] = {QUOR_STATUS_TEXTS(QUOR_TABLE_ROW, QUOR_OTHER_ROW)};
#undef QUOR_TABLE_ROW
#undef QUOR_OTHER_ROW

}  // namespace

const char* AppStatusTextOf(int code) {
  for (const AppStatusText& t : kTexts)
    if (t.code == code) return t.text;
  return nullptr;
}

int AppStatusTextCount() { return static_cast<int>(sizeof kTexts / sizeof kTexts[0]); }
