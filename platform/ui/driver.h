// Driving and inspecting the windows: what a person does with them (click,
// type, scroll, press keys, choose menu items) turned into messages, and
// what they show (titles, control states, pixel snapshots). Tests use it
// with the headless back end; the screen back end feeds it from real input.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/wingdi.h"

namespace plat::ui {

// A picture of a window's client area with its visible children drawn in
// place, as 0x00RRGGBB pixels, rows top-down.
struct Snapshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
Snapshot TakeSnapshot(win::HWND hwnd);
// The whole window as the screen shows it: its frame, its menu bar and its
// client area with the children.
Snapshot TakeWindowSnapshot(win::HWND hwnd);
bool WritePpm(const Snapshot& s, const std::string& hostPath);

// The screen that windows live on (headless by default).
struct DisplaySettings {
  int width = 1280;
  int height = 1024;
  int bitsPerPixel = 32;   // 8 makes a palette device of 256 colours
  int logPixels = 96;
};
void SetDisplay(const DisplaySettings& d);
const DisplaySettings& Display();

// Windows, found by title or class among the live ones.
win::HWND FindWindowByTitle(const std::string& title);
std::vector<win::HWND> TopLevelWindows();
std::vector<win::HWND> ChildWindows(win::HWND parent);   // in creation order
std::string WindowTitle(win::HWND hwnd);
std::string ClassNameOf(win::HWND hwnd);

// Control states.
struct ScrollState { int min = 0, max = 0, pos = 0; bool visible = false; };
ScrollState ScrollOf(win::HWND hwnd, int bar);
bool IsChecked(win::HWND dialog, int id);
std::string ControlText(win::HWND dialog, int id);
// Whether a control's text fits where the control draws it: on its one
// line for buttons and edits, in the lines a static wraps it into.
bool TextFits(win::HWND control);

// Input. Each is delivered as the messages the real input would make and
// the queue is then pumped until empty (no paint is forced).
void Click(win::HWND dialog, int id);                        // a button
void TypeText(win::HWND dialog, int id, const std::string& text);   // replaces an edit's text
void ScrollControl(win::HWND dialog, int id, win::WORD code, int pos = 0);
void ChooseMenu(win::HWND hwnd, int command);
// A key pressed and released; with alt, held with Alt (a system key).
void PressKey(win::HWND hwnd, win::UINT vk, bool ctrl = false, bool alt = false);
void MouseDown(win::HWND hwnd, int x, int y, bool right = false);
void MouseMove(win::HWND hwnd, int x, int y);
void MouseUp(win::HWND hwnd, int x, int y, bool right = false);
void CloseWindow(win::HWND hwnd);                           // the frame's close button
// The mouse at a point of the screen, as a person moves and clicks it:
// posted to the window holding the capture, else to the deepest visible
// window under the point (a press on a menu bar as WM_NCLBUTTONDOWN);
// nothing reaches a window that is disabled or inside a disabled one.
// DeliverMouse posts only (the screen back end's input); ClickAt presses
// and releases and MoveMouseTo moves, each then pumping the queue.
void DeliverMouse(win::UINT msg, int screenX, int screenY);
void ClickAt(int screenX, int screenY);
void MoveMouseTo(int screenX, int screenY);

// Menus on the screen: a bar item of a top-level window, the popup that is
// open (nullptr: none) and its items, in screen coordinates (an empty
// rectangle when there is no such item).
win::RECT MenuBarItemRect(win::HWND topLevel, int index);
win::HWND MenuPopup();
win::RECT MenuPopupItemRect(int index);
void SetKeyDown(win::UINT vk, bool down);                    // modifier state from a real keyboard

// A script that acts for the person while a modal dialog waits: called
// with the dialog whenever its loop finds nothing queued; answers whether
// it did something (clicked, typed, ...).
void SetModalDriver(std::function<bool(win::HWND dialog)> driver);

// Runs every queued message and every due paint; answers how many ran.
int PumpUntilIdle();

// The window under a point of the screen (deepest visible child).
win::HWND WindowAt(int screenX, int screenY);

// Called whenever a window's pixels may have changed (the screen back end
// repaints then).
void SetSurfaceListener(std::function<void(win::HWND topLevel)> listener);

// Forgets every window, class and resource (tests).
void ResetAll();

}  // namespace plat::ui
