// The thread message queue: one per process, as the application has one
// thread. Window procedures are found by the dispatch hook that the window
// layer (platform/ui) installs; without one, DispatchMessageA answers 0.
#pragma once
#include <string_view>

#include "platform/wintypes.h"

namespace win {

struct POINT { LONG x, y; };
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;   // a character typed, from TranslateMessage
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Runs due events, then looks at the queue; min/max 0 take any message.
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove);
// Waits for a message, running due events meanwhile (on the virtual clock
// an idle wait advances time to the next due event). Answers 0 for
// WM_QUIT, -1 when nothing can ever arrive (empty queue, no events, no
// idle hook), else non-zero.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT min, UINT max);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);

}  // namespace win

namespace plat {

using DispatchHook = win::LRESULT (*)(const win::MSG* msg);
void SetDispatchHook(DispatchHook hook);

// The window layer's native event pump for a real screen: called by an
// idle GetMessageA with the longest it may block (0xFFFFFFFF: no limit),
// and with 0 by PeekMessageA on an empty queue; answers false when it has
// nothing more to offer.
using IdleHook = bool (*)(win::DWORD maxWaitMs);
void SetIdleHook(IdleHook hook);

// Messages the window layer makes when the queue holds nothing that
// matches (WM_PAINT for an invalid window): answers true and fills msg.
// PeekMessageA and GetMessageA ask it after the queue and before waiting.
using SyntheticHook = bool (*)(win::MSG* msg);
void SetSyntheticMessageHook(SyntheticHook hook);

// Input from the keyboard, queued in order with the posted messages. As
// on Windows, the window it goes to is the one that has the focus when the
// message is taken from the queue, not when the key was pressed: keys
// typed ahead go where the earlier ones have put the focus (Alt+H opens a
// menu, the next letter chooses in it). The window layer tells where the
// focus is; fallback is the window when nothing has it.
// A key down carries the characters it types (Shift and the layout
// applied, as the keyboard gave them); TranslateMessage turns them into
// WM_CHAR for the window that takes the key, ahead of the input queued
// after it, as Windows makes them from a key.
void PostInputMessage(win::HWND fallback, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam,
                      std::string_view typed = {});
using InputTargetHook = win::HWND (*)();
void SetInputTargetHook(InputTargetHook hook);

void ClearMessageQueue();      // tests
std::size_t QueuedMessageCount();

}  // namespace plat
