// The screen back end: puts the top-level windows of the window core on a
// real display with Qt Widgets. Each top-level window becomes a widget
// that shows the window's composed surfaces; Qt input becomes messages in
// the one thread queue, and an idle GetMessageA waits in Qt's event loop.
#pragma once

namespace plat::ui::screen {

// True when a display can be used (DISPLAY or WAYLAND_DISPLAY set, or
// QT_QPA_PLATFORM naming a platform such as "offscreen").
bool DisplayAvailable();

// Starts Qt and the back end; answers false when no display can be used,
// and the program then runs headless.
bool Start(int& argc, char** argv);
void Stop();
bool Running();

// A left click at (x, y) of a top-level window's widget, as real Qt mouse
// events (tests).
bool Click(void* hwnd, int x, int y);

// A key pressed and let go on a top-level window's widget, as real Qt key
// events: a Qt::Key, the text it types and Qt::KeyboardModifiers (tests).
bool Key(void* hwnd, int key, const char* text, int modifiers = 0);

// The widget image of a top-level window, as 0x00RRGGBB rows (tests).
bool Grab(void* hwnd, int* width, int* height, unsigned* pixels, int capacity);

}  // namespace plat::ui::screen
