// What the RK200 back end's modules share for reporting: the converted
// last error of the device library. Log lines go through funcTrace and
// funcTraceDetail (core/apilog.h).
#pragma once
#include "core/apilog.h"

// The converted last error of the device library.
int funcRK200LastError();
