// Status codes: the texts and severities of the library's own codes, and
// the maps that turn the device libraries' error numbers into them.
#pragma once

// One row of the status text table, StatusTextTable.
struct StatusTextRow {
  int code;
  int severity;   // 1, 3, 5 or 10
  const char* text;
};

// An RK200 device-library error number as a status by RK2StatusMap; -213
// when the number is not in the map. Logs the match (or its absence) at log level 1 and up.
int funcRK2ConvertYDStatus(int deviceError);

// An RK400 device-library result code as a status by RK4StatusMap; -211
// when the code is not in it.
int funcRK4ConvertStatus(int deviceCode);

// A device code as a status for the connected family, by the converter
// its back end names (the RK400 map for the scanners the RK400 device
// library drives, funcRK2ConvertYDStatus for the RK200 family); -211
// where the back end knows no code (no scanner connected).
int funcConvertStatus(int deviceCode);

// The row of a status among the 91 codes, or nullptr.
const StatusTextRow* funcFindStatusRow(int status);
// Its text and severity: "Unknown Error" and 10 for a code without a row
// (0 too).
const char* funcStatusText(int status);
// A text for every status the library returns: "Success" for 0 and above
// (every success: 0, 1, a count or a size), the table's text, else a name
// of the library's own for the codes the table lacks (the maps' codes
// named after the device's number), else "Unknown Error". The failure
// reports take funcStatusText, which keeps the table's rule.
const char* funcStatusDescription(int status);
int funcStatusSeverity(int status);
