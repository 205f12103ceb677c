// The waits the back ends share: pauses on the tick count and the
// dispatch of the caller's pending window messages.
#pragma once
#include "platform/wintypes.h"

// Dispatches every pending message of the thread (remove, translate,
// dispatch) and returns when none is left.
void funcPumpMessages();
// Waits ms milliseconds in 1 ms sleeps, so that a virtual clock moves too.
void funcWaitTicks(win::DWORD ms);
