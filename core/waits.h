// The waits the back ends share: pauses on the tick count and the
// dispatch of the caller's pending window messages.
#pragma once
#include "platform/wintypes.h"

// Dispatches every pending message of the thread (remove, translate,
// dispatch) and returns when none is left.
void funcPumpMessages();
// Waits ms milliseconds in 1 ms sleeps, so that a virtual clock moves too.
void funcWaitTicks(win::DWORD ms);

// The longest any wait setting may hold a loop: one minute. The Parts
// give no range for "Image Wait" (parameter 109) or "Reconnect Delay"
// (139); a larger setting is taken as this, so that every deadline ends.
constexpr win::DWORD kLongestWaitSetting = 60000;
// A wait setting in milliseconds, read at the moment of use: byDefault
// when it is 0 or below, at most kLongestWaitSetting.
win::DWORD funcWaitSetting(int id, win::DWORD byDefault);
// "Image Wait" (parameter 109): 10000 ms unless set.
win::DWORD funcImageWait();
