// The RK200 back end's session, and the device library's last error as a
// status: what every module of the back end shares.
#include "devices/rk200/rk200_session.h"

#include "core/status.h"
#include "platform/devices/zo2viv/zo2viv.h"

namespace {
RK200Session g_session;
}  // namespace

RK200Session& funcRK200Session() { return g_session; }
void funcResetRK200Session() { g_session = RK200Session{}; }

bool funcRK200Connected() { return g_session.bConnected; }

int funcRK200LastError() { return funcRK2ConvertYDStatus(RK2GetLastError()); }
