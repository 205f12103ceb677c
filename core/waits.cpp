// The back ends' shared waits.
#include "core/waits.h"

#include "core/param_ids.h"
#include "core/param_store.h"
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

win::DWORD funcWaitSetting(int id, win::DWORD byDefault) {
  const int ms = funcGetParam(id);
  if (ms <= 0) return byDefault;
  return static_cast<win::DWORD>(ms) < kLongestWaitSetting ? static_cast<win::DWORD>(ms) : kLongestWaitSetting;
}

win::DWORD funcImageWait() {
  constexpr win::DWORD kImageWaitDefault = 10000;
  return funcWaitSetting(kParamImageWait, kImageWaitDefault);
}
