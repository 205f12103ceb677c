// The RK200 back end against the simulated scanner, in a sandbox on the
// virtual clock, with the core and the back end at their state at load.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/apilog.h"
#include "core/param_calls.h"
#include "core/param_store.h"
#include "core/state.h"
#include "core/status.h"
#include "devices/rk200/rk200_backend.h"
#include "devices/rk200/rk200_callbacks.h"
#include "devices/rk200/rk200_config.h"
#include "devices/rk200/rk200_connect.h"
#include "devices/rk200/rk200_session.h"
#include "platform/clock.h"
#include "platform/devices/zo2viv/zo2viv.h"
#include "platform/devices/zo2viv/zo2viv_sim.h"
#include "platform/testing/sandbox.h"

namespace rk200test {

class BackEndTest : public ::testing::Test {
 protected:
  void SetUp() override { Fresh({}); }
  void TearDown() override {
    funcRK200Disconnect();
    zo2viv::Reset();
    funcResetCallBacks();
  }

  // The core and the back end at their state at load, the back end
  // selected for an RK200-family scanner of model 230.
  void Fresh(const zo2viv::DeviceSetup& setup) {
    funcResetCoreState();
    funcResetRK200BackEnd();
    funcSelectBackEnd(&kRK200BackEnd);
    g_iScannerType = 200;
    g_iScannerModel = 230;
    zo2viv::Reset(setup);
  }

  // Connects and waits until ready; forgets the calls made so far.
  void Connect() {
    ASSERT_EQ(funcRK200Init("rivuzada.ini", nullptr), 0);
    zo2viv::ClearCallLog();
  }

  // The event registrations in order, as "event:function" or "event:NULL".
  static std::string Registrations() {
    std::string out;
    for (const zo2viv::CallRecord& r : zo2viv::CallLog()) {
      if (r.call != zo2viv::Call::SetEventFunctions) continue;
      if (!out.empty()) out += ' ';
      out += r.args.substr(0, r.args.find(','));
      out += r.args.find("NULL") != std::string::npos ? ":NULL" : ":fn";
    }
    return out;
  }

  win::DWORD Now() const { return win::GetTickCount(); }

  plat::testing::Sandbox sandbox_;
};

}  // namespace rk200test
