// The status calls of the library's C interface.
#include "api/include/quorapi.h"
#include "core/status.h"
#include "core/status_codes.h"

extern "C" const char* QUORGetStatusText(int status) { return funcStatusDescription(status); }

extern "C" int QUORGetStatusSeverity(int status) { return funcStatusSeverity(status); }

extern "C" int QUORIsKnownStatus(int status) { return funcFindStatusRow(status) ? 1 : 0; }

extern "C" int QUORIsReportedStatus(int status) { return status == kStatusFeederEmpty ? 0 : 1; }
