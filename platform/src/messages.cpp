// The thread message queue, pumped together with the device events.
#include "platform/messages.h"

#include <deque>
#include <string>

#include "platform/clock.h"
#include "platform/events.h"
#include "platform/src/internal.h"

namespace plat {
namespace {

// A queued message; input goes to the window that has the focus when it
// is taken (its hwnd is where it goes when nothing has the focus).
struct Queued {
  win::MSG m;
  bool input;
  std::string typed;   // the characters a key down types
};
std::deque<Queued> gQueue;
bool gQuit = false;
int gQuitCode = 0;
DispatchHook gDispatch = nullptr;
IdleHook gIdle = nullptr;
SyntheticHook gSynthetic = nullptr;
InputTargetHook gInputTarget = nullptr;
// The key down taken last and what it types, for TranslateMessage.
win::MSG gTypedKey{};
std::string gTyped;

void Enqueue(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam, bool input,
             std::string_view typed = {}) {
  win::MSG m{};
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = win::GetTickCount();
  gQueue.push_back(Queued{m, input, std::string(typed)});
}

bool Matches(const win::MSG& m, win::HWND hwnd, win::UINT min, win::UINT max) {
  if (hwnd && m.hwnd != hwnd) return false;
  if (min == 0 && max == 0) return true;
  return m.message >= min && m.message <= max;
}

bool Take(win::MSG* out, win::HWND hwnd, win::UINT min, win::UINT max, bool remove) {
  for (auto it = gQueue.begin(); it != gQueue.end(); ++it) {
    win::MSG m = it->m;
    if (it->input && gInputTarget)
      if (win::HWND focus = gInputTarget()) m.hwnd = focus;
    if (!Matches(m, hwnd, min, max)) continue;
    if (out) *out = m;
    if (remove) {
      if (!it->typed.empty()) {
        gTypedKey = m;
        gTyped = std::move(it->typed);
      }
      gQueue.erase(it);
    }
    return true;
  }
  // The quit request comes once the queue holds nothing else for the caller.
  if (gQuit && (min == 0 && max == 0 ? true : (win::WM_QUIT >= min && win::WM_QUIT <= max))) {
    if (out) {
      *out = win::MSG{};
      out->message = win::WM_QUIT;
      out->wParam = static_cast<win::WPARAM>(gQuitCode);
      out->time = win::GetTickCount();
    }
    if (remove) gQuit = false;
    return true;
  }
  // Then what the window layer makes when nothing is queued (WM_PAINT).
  win::MSG made{};
  if (gSynthetic && gSynthetic(&made) && Matches(made, hwnd, min, max)) {
    made.time = win::GetTickCount();
    if (out) *out = made;
    return true;
  }
  return false;
}

}  // namespace

void SetDispatchHook(DispatchHook hook) { gDispatch = hook; }
void SetIdleHook(IdleHook hook) { gIdle = hook; }
void SetSyntheticMessageHook(SyntheticHook hook) { gSynthetic = hook; }
void SetInputTargetHook(InputTargetHook hook) { gInputTarget = hook; }

void PostInputMessage(win::HWND fallback, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam,
                      std::string_view typed) {
  Enqueue(fallback, msg, wParam, lParam, true, msg == win::WM_KEYDOWN ? typed : std::string_view{});
}

void ClearMessageQueue() {
  gQueue.clear();
  gTyped.clear();
  gQuit = false;
  gQuitCode = 0;
}

std::size_t QueuedMessageCount() { return gQueue.size(); }

}  // namespace plat

namespace win {

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  plat::Enqueue(hwnd, msg, wParam, lParam, false);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  plat::gQuit = true;
  plat::gQuitCode = exitCode;
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove) {
  plat::RunDueEvents();
  if (plat::gIdle && plat::gQueue.empty()) plat::gIdle(0);
  return plat::Take(msg, hwnd, min, max, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT min, UINT max) {
  if (!msg) return -1;
  while (true) {
    plat::RunDueEvents();
    if (plat::Take(msg, hwnd, min, max, true)) return msg->message == WM_QUIT ? 0 : 1;
    DWORD next = 0;
    bool events = !plat::detail::InEvent() && plat::TimeToNextEvent(&next);
    if (plat::ClockIsVirtual()) {
      if (plat::gIdle && plat::gIdle(0) && !plat::gQueue.empty()) continue;
      if (!events) {
        if (plat::gIdle && plat::gIdle(0xFFFFFFFFu)) continue;
        return -1;
      }
      plat::AdvanceClock(next ? next : 1);   // at least 1 ms a round
      continue;
    }
    if (!events) {
      if (plat::gIdle && plat::gIdle(0xFFFFFFFFu)) continue;
      return -1;
    }
    DWORD wait = next ? next : 1;
    if (plat::gIdle) plat::gIdle(wait);
    else plat::detail::RealSleep(wait);
  }
}

// The characters of a key down taken from the input go, as WM_CHAR, to
// the window that took the key, before anything queued after it.
BOOL TranslateMessage(const MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN || plat::gTyped.empty()) return FALSE;
  const MSG& k = plat::gTypedKey;
  if (msg->hwnd != k.hwnd || msg->wParam != k.wParam || msg->lParam != k.lParam || msg->time != k.time) return FALSE;
  const std::string typed = std::move(plat::gTyped);
  plat::gTyped.clear();
  for (auto c = typed.rbegin(); c != typed.rend(); ++c) {
    MSG m{};
    m.hwnd = msg->hwnd;
    m.message = WM_CHAR;
    m.wParam = static_cast<unsigned char>(*c);
    m.lParam = msg->lParam;
    m.time = msg->time;
    plat::gQueue.push_front(plat::Queued{m, false, {}});
  }
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg || !plat::gDispatch) return 0;
  return plat::gDispatch(msg);
}

}  // namespace win
