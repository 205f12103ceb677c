// Qt Widgets back end of the window core.
#include "platform/ui/qt/screen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/system.h"
#include "platform/ui/driver.h"
#include "platform/ui/winuser.h"

namespace plat::ui::screen {
namespace {

class TopWidget;
std::unique_ptr<QApplication> g_app;
std::map<win::HWND, TopWidget*> g_widgets;
int g_argc = 1;
char g_arg0[] = "quor";
char* g_argv[] = {g_arg0, nullptr};

win::UINT VirtualKey(int key) {
  switch (key) {
    case Qt::Key_PageUp: return win::VK_PRIOR;
    case Qt::Key_PageDown: return win::VK_NEXT;
    case Qt::Key_End: return win::VK_END;
    case Qt::Key_Home: return win::VK_HOME;
    case Qt::Key_Left: return win::VK_LEFT;
    case Qt::Key_Up: return win::VK_UP;
    case Qt::Key_Right: return win::VK_RIGHT;
    case Qt::Key_Down: return win::VK_DOWN;
    case Qt::Key_Return:
    case Qt::Key_Enter: return win::VK_RETURN;
    case Qt::Key_Escape: return win::VK_ESCAPE;
    case Qt::Key_Backspace: return win::VK_BACK;
    case Qt::Key_Tab: return win::VK_TAB;
    case Qt::Key_F2: return win::VK_F2;
    case Qt::Key_Alt: return win::VK_MENU;
    default:
      if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<win::UINT>('A' + (key - Qt::Key_A));
      if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<win::UINT>('0' + (key - Qt::Key_0));
      return 0;
  }
}

// How a top-level window of the core shows on the screen: a popup
// without a caption (a menu's) as a Qt popup, placed exactly where the core
// puts it and taking the mouse; a captioned popup as a dialog; others as
// windows.
Qt::WindowFlags FlagsOf(win::HWND hwnd) {
  const win::LONG_PTR style = win::GetWindowLongPtrA(hwnd, win::GWL_STYLE);
  const bool popup = (style & win::WS_POPUP) != 0, caption = (style & win::WS_CAPTION) == win::WS_CAPTION;
  if (popup && !caption) return Qt::Popup | Qt::FramelessWindowHint;
  if (popup) return Qt::Dialog;
  return Qt::Window;
}

class TopWidget : public QWidget {
 public:
  explicit TopWidget(win::HWND hwnd) : QWidget(nullptr, FlagsOf(hwnd)), hwnd_(hwnd) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
  }
  win::HWND hwnd() const { return hwnd_; }
  // Geometry set from the core, not to be handed back to it.
  bool placing = false;

  QImage image() const {
    Snapshot s = TakeWindowSnapshot(hwnd_);
    QImage img(s.width, s.height, QImage::Format_RGB32);
    for (int y = 0; y < s.height; ++y) {
      auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < s.width; ++x) row[x] = 0xFF000000u | s.at(x, y);
    }
    return img;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, image());
  }
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    win::PostMessageA(hwnd_, win::WM_CLOSE, 0, 0);
  }
  // A size or place the window manager gave (a maximized window, a frame
  // dragged by a person) becomes the core window's.
  void resizeEvent(QResizeEvent*) override { HandBack(); }
  void moveEvent(QMoveEvent*) override { HandBack(); }
  void mousePressEvent(QMouseEvent* e) override { Mouse(e, e->button() == Qt::RightButton ? win::WM_RBUTTONDOWN : win::WM_LBUTTONDOWN); }
  void mouseReleaseEvent(QMouseEvent* e) override { Mouse(e, e->button() == Qt::RightButton ? win::WM_RBUTTONUP : win::WM_LBUTTONUP); }
  void mouseMoveEvent(QMouseEvent* e) override { Mouse(e, win::WM_MOUSEMOVE); }
  void keyPressEvent(QKeyEvent* e) override { Key(e, true); }
  void keyReleaseEvent(QKeyEvent* e) override { Key(e, false); }

 private:
  void HandBack() {
    if (placing || !isVisible()) return;
    win::RECT r;
    if (!win::GetWindowRect(hwnd_, &r)) return;
    const QRect g = geometry();
    if (g.x() == r.left && g.y() == r.top && g.width() == r.right - r.left && g.height() == r.bottom - r.top) return;
    win::SetWindowPos(hwnd_, nullptr, g.x(), g.y(), g.width(), g.height(), win::SWP_NOZORDER);
  }
  void Mouse(QMouseEvent* e, win::UINT msg) {
    win::RECT r;
    if (!win::GetWindowRect(hwnd_, &r)) return;
    DeliverMouse(msg, r.left + static_cast<int>(e->position().x()), r.top + static_cast<int>(e->position().y()));
  }
  void Key(QKeyEvent* e, bool down) {
    SetKeyDown(win::VK_CONTROL, (e->modifiers() & Qt::ControlModifier) != 0);
    SetKeyDown(win::VK_SHIFT, (e->modifiers() & Qt::ShiftModifier) != 0);
    const bool alt = (e->modifiers() & Qt::AltModifier) != 0 || e->key() == Qt::Key_Alt;
    SetKeyDown(win::VK_MENU, alt && down);
    // A key with Alt held is a system key, whatever has the focus (the
    // menu's mnemonics).
    if (alt) {
      if (const win::UINT vk = VirtualKey(e->key()))
        plat::PostInputMessage(hwnd_, down ? win::WM_SYSKEYDOWN : win::WM_SYSKEYUP, vk,
                               down ? 0x20000001 : static_cast<win::LPARAM>(0xE0000001u));
      return;
    }
    // A key down carries the characters it types (a field takes them);
    // a key Windows has no virtual key for here comes as VK_PACKET.
    std::string typed;
    if (down) {
      if (e->key() == Qt::Key_Backspace) typed = "\b";
      else if (!(e->modifiers() & Qt::ControlModifier))
        for (const char c : e->text().toLatin1())
          if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) typed += c;
    }
    win::UINT vk = VirtualKey(e->key());
    if (!vk && !typed.empty()) vk = win::VK_PACKET;
    if (!vk) return;
    plat::PostInputMessage(hwnd_, down ? win::WM_KEYDOWN : win::WM_KEYUP, vk,
                           down ? 1 : static_cast<win::LPARAM>(0xC0000001u), typed);
  }
  win::HWND hwnd_;
};

bool IsTopLevel(win::HWND hwnd) {
  return win::IsWindow(hwnd) && !(win::GetWindowLongPtrA(hwnd, win::GWL_STYLE) & win::WS_CHILD);
}

// A window shown is on the screen when ShowWindow returns, as on Windows:
// the window system maps it (a window manager first frames it) before
// anything painted into it can be seen. Waits for that a short while at
// most, taking no input meanwhile, so that a window shown just before a
// long call without messages (the library's start) is painted by the next
// turn of the message pump.
void AwaitExposure(TopWidget* widget) {
  constexpr int kMaxWaitMs = 500;
  QPointer<QWindow> window = widget->windowHandle();
  if (!window) return;
  QElapsedTimer waited;
  waited.start();
  QTimer tick;   // wakes the wait below now and then
  tick.start(10);
  while (window && !window->isExposed() && waited.elapsed() < kMaxWaitMs)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

void Sync(win::HWND top) {
  if (!g_app) return;
  auto it = g_widgets.find(top);
  if (!IsTopLevel(top)) {
    if (it != g_widgets.end()) {
      it->second->hide();
      it->second->deleteLater();
      g_widgets.erase(it);
    }
    return;
  }
  TopWidget* w;
  if (it == g_widgets.end()) {
    w = new TopWidget(top);
    g_widgets[top] = w;
    // An owned window (a dialog) stays above its owner's window on the
    // screen.
    auto owner = g_widgets.find(win::GetWindow(top, win::GW_OWNER));
    if (owner != g_widgets.end()) {
      w->winId();
      owner->second->winId();
      if (w->windowHandle() && owner->second->windowHandle())
        w->windowHandle()->setTransientParent(owner->second->windowHandle());
    }
  } else {
    w = it->second;
  }
  win::RECT r;
  win::GetWindowRect(top, &r);
  w->setWindowTitle(QString::fromLatin1(WindowTitle(top).c_str()));
  const QRect want(r.left, r.top, r.right - r.left, r.bottom - r.top);
  w->placing = true;
  bool shown = false;
  if (!w->isMaximized() && w->geometry() != want) w->setGeometry(want);
  if (win::IsWindowVisible(top) && !w->isVisible()) {
    // A window as large as the screen is the full-screen layout: the
    // window manager fits it to the screen, less its own frame.
    const bool whole = want.width() >= Display().width && want.height() >= Display().height;
    if (whole) w->showMaximized();
    else w->show();
    shown = true;
  }
  if (!win::IsWindowVisible(top) && w->isVisible()) w->hide();
  w->placing = false;
  w->update();
  if (shown) AwaitExposure(w);
}

// Message boxes, the beep and the file chooser on the screen.
class ScreenServices : public plat::UserServices {
 public:
  int MessageBox(win::HWND, const char* text, const char* caption, win::UINT type) override {
    QMessageBox box;
    box.setWindowTitle(QString::fromLatin1(caption ? caption : ""));
    box.setText(QString::fromLatin1(text ? text : ""));
    switch (type & 0xF0) {
      case win::MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
      case win::MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
      case win::MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
      case win::MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
      default: break;
    }
    switch (type & 0x0F) {
      case win::MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
      case win::MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        break;
      default:
        box.setStandardButtons(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
      case QMessageBox::Ok: return win::IDOK;
      case QMessageBox::Yes: return win::IDYES;
      case QMessageBox::No: return win::IDNO;
      default: return (type & 0x0F) == win::MB_YESNO ? win::IDNO : (type & 0x0F) == win::MB_OKCANCEL ? win::IDCANCEL : win::IDOK;
    }
  }
  bool Beep(win::UINT) override {
    QApplication::beep();
    return true;
  }
  bool OpenFileName(win::OPENFILENAMEA* ofn) override { return Choose(ofn, false); }
  bool SaveFileName(win::OPENFILENAMEA* ofn) override { return Choose(ofn, true); }

 private:
  static bool Choose(win::OPENFILENAMEA* ofn, bool save) {
    // "Name\0pattern\0...\0\0" becomes "Name (pattern);;...".
    QStringList filters;
    for (const char* f = ofn->lpstrFilter; f && *f;) {
      const char* pattern = f + std::strlen(f) + 1;
      if (!*pattern) break;
      filters << QString::fromLatin1(f) + " (" + QString::fromLatin1(pattern).replace(';', ' ') + ")";
      f = pattern + std::strlen(pattern) + 1;
    }
    const std::string dir = ofn->lpstrInitialDir && *ofn->lpstrInitialDir ? plat::TranslatePath(ofn->lpstrInitialDir)
                                                                          : plat::TranslatePath(".");
    QFileDialog dialog(nullptr, QString::fromLatin1(ofn->lpstrTitle ? ofn->lpstrTitle : ""),
                       QString::fromLocal8Bit(dir.c_str()));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode((ofn->Flags & win::OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (save && !(ofn->Flags & win::OFN_OVERWRITEPROMPT)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(filters);
    if (ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= static_cast<win::DWORD>(filters.size()))
      dialog.selectNameFilter(filters[static_cast<int>(ofn->nFilterIndex) - 1]);
    // A name typed without an extension gets the default one.
    if (ofn->lpstrDefExt) dialog.setDefaultSuffix(QString::fromLatin1(ofn->lpstrDefExt));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    const std::string chosen = plat::HostToWinPath(dialog.selectedFiles().first().toLocal8Bit().toStdString());
    // A name longer than the caller's buffer is refused, not cut.
    if (chosen.size() + 1 > ofn->nMaxFile) return false;
    std::memcpy(ofn->lpstrFile, chosen.c_str(), chosen.size() + 1);
    return true;
  }
};
ScreenServices g_services;
plat::UserServices* g_servicesBefore = nullptr;

// An idle GetMessageA waits here for input, at most maxWaitMs.
bool Idle(win::DWORD maxWaitMs) {
  if (!g_app) return false;
  int wait = static_cast<int>(std::min<win::DWORD>(std::max<win::DWORD>(maxWaitMs, 1), 50));
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(wait);
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  return true;
}

}  // namespace

bool DisplayAvailable() {
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
}

bool Start(int& argc, char** argv) {
  if (g_app) return true;
  if (!DisplayAvailable()) return false;
  if (argc > 0 && argv) {
    g_app = std::make_unique<QApplication>(argc, argv);
  } else {
    g_app = std::make_unique<QApplication>(g_argc, g_argv);
  }
  // The screen the windows live on: its size less the panels of the
  // desktop, as the full-screen layout takes it.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    DisplaySettings d = Display();
    d.width = screen->availableGeometry().width();
    d.height = screen->availableGeometry().height();
    d.logPixels = static_cast<int>(screen->logicalDotsPerInch() + 0.5);
    SetDisplay(d);
  }
  g_servicesBefore = plat::CurrentUserServices();
  plat::SetUserServices(&g_services);
  SetSurfaceListener(&Sync);
  plat::SetIdleHook(&Idle);
  for (win::HWND top : TopLevelWindows()) Sync(top);
  return true;
}

void Stop() {
  if (!g_app) return;
  if (plat::CurrentUserServices() == &g_services) plat::SetUserServices(g_servicesBefore);
  g_servicesBefore = nullptr;
  SetSurfaceListener(nullptr);
  plat::SetIdleHook(nullptr);
  for (auto& [h, w] : g_widgets) delete w;
  g_widgets.clear();
  // Widgets of windows destroyed since the last turn of the event loop
  // wait for it to delete them; the application's end does not.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  g_app.reset();
}

bool Running() { return g_app != nullptr; }

bool Click(void* hwnd, int x, int y) {
  auto it = g_widgets.find(static_cast<win::HWND>(hwnd));
  if (it == g_widgets.end()) return false;
  QPointF at(x, y);
  QPointF global = it->second->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(it->second, &press);
  QCoreApplication::sendEvent(it->second, &release);
  return true;
}

bool Key(void* hwnd, int key, const char* text, int modifiers) {
  auto it = g_widgets.find(static_cast<win::HWND>(hwnd));
  if (it == g_widgets.end()) return false;
  const auto held = static_cast<Qt::KeyboardModifiers>(modifiers);
  QKeyEvent press(QEvent::KeyPress, key, held, QString::fromLatin1(text));
  QKeyEvent release(QEvent::KeyRelease, key, held, QString::fromLatin1(text));
  QCoreApplication::sendEvent(it->second, &press);
  QCoreApplication::sendEvent(it->second, &release);
  return true;
}

bool Grab(void* hwnd, int* width, int* height, unsigned* pixels, int capacity) {
  auto it = g_widgets.find(static_cast<win::HWND>(hwnd));
  if (it == g_widgets.end()) return false;
  QCoreApplication::processEvents();
  QImage img = it->second->grab().toImage().convertToFormat(QImage::Format_RGB32);
  *width = img.width();
  *height = img.height();
  if (static_cast<long long>(img.width()) * img.height() > capacity) return false;
  for (int y = 0; y < img.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) pixels[y * img.width() + x] = row[x] & 0xFFFFFF;
  }
  return true;
}

}  // namespace plat::ui::screen
