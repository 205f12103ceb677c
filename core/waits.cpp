// The back ends' shared waits.
#include "core/waits.h"

#include "platform/clock.h"
#include "platform/messages.h"

void funcPumpMessages() {
  win::MSG msg;
  while (win::PeekMessageA(&msg, nullptr, 0, 0, win::PM_REMOVE)) {
    win::TranslateMessage(&msg);
    win::DispatchMessageA(&msg);
  }
}

void funcWaitTicks(win::DWORD ms) {
  const win::DWORD begin = win::GetTickCount();
  while (win::GetTickCount() - begin < ms) win::Sleep(1);
}
