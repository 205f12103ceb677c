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

void funcRK200ResetEarlyScans() {
  g_session.iEarlyScansIssued = g_session.iEarlyScansUsed = g_session.iBatchCheckAvailable = 0;
}

void funcRK200ForgetDocument() {
  g_session.RK200CodeLine[0] = '\0';
  g_session.pDIBPtrFront = nullptr;
  g_session.pDIBPtrBack = nullptr;
}

bool funcRK200Connected() { return g_session.bConnected; }

int funcRK200LastError() { return funcRK2ConvertYDStatus(RK2GetLastError()); }
