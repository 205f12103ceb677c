// The screen back end shows what the headless back end draws (Qt's
// offscreen platform stands in for a display).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/resources.h"

#include "platform/ui/driver.h"
#include "platform/ui/qt/screen.h"
#include "platform/paths.h"
#include "platform/system.h"
#include "platform/ui/wingdi.h"

using namespace win;

namespace {

LRESULT Plain(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(h, msg, wp, lp); }

// A class of plain windows on a stock brush.
void RegisterPlain(const char* name, int brush) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &Plain;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(brush));
  wc.lpszClassName = name;
  RegisterClassA(&wc);
}

TEST(Screen, WidgetShowsTheComposedSurfaces) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  plat::ui::ResetAll();
  int argc = 0;
  ASSERT_TRUE(plat::ui::screen::Start(argc, nullptr));
  RegisterPlain("ScreenTest", GRAY_BRUSH);
  HWND top = CreateWindowExA(0, "ScreenTest", "Screen", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 64, 48, nullptr, nullptr,
                             nullptr, nullptr);
  HWND child = CreateWindowExA(0, "ScreenTest", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 8, 8, 20, 20, top, nullptr,
                               nullptr, nullptr);
  plat::ui::PumpUntilIdle();
  HDC dc = GetDC(child);
  SetPixel(dc, 3, 4, RGB(255, 0, 0));
  ReleaseDC(child, dc);
  plat::ui::Snapshot s = plat::ui::TakeSnapshot(top);
  std::vector<unsigned> px(64 * 48);
  int w = 0, h = 0;
  ASSERT_TRUE(plat::ui::screen::Grab(top, &w, &h, px.data(), static_cast<int>(px.size())));
  ASSERT_EQ(w, s.width);
  ASSERT_EQ(h, s.height);
  for (int i = 0; i < w * h; ++i) ASSERT_EQ(px[i], s.pixels[i]) << "pixel " << i;
  EXPECT_EQ(s.at(12, 13), 0xFF0000u);
  DestroyWindow(top);
  plat::ui::screen::Stop();
}

std::vector<int> g_commands;
win::LONG_PTR ButtonDialog(win::HWND, win::UINT msg, win::WPARAM wp, win::LPARAM) {
  if (msg == win::WM_COMMAND) g_commands.push_back(win::LOWORD(wp));
  return msg == win::WM_INITDIALOG || msg == win::WM_COMMAND;
}

TEST(Screen, QtClicksBecomeTheSameMessages) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  plat::ui::ResetAll();
  int argc = 0;
  ASSERT_TRUE(plat::ui::screen::Start(argc, nullptr));
  plat::ui::RegisterDialog({"CLICKS", "Clicks", 0, 0, 200, 100, WS_VISIBLE,
                            {{"BUTTON", "Go", 7, 20, 20, 80, 30, BS_PUSHBUTTON},
                             {"BUTTON", "Box", 8, 20, 60, 80, 20, BS_AUTOCHECKBOX}}});
  HWND d = CreateDialogParamA(nullptr, "CLICKS", nullptr, &ButtonDialog, 0);
  ASSERT_NE(d, nullptr);
  plat::ui::PumpUntilIdle();
  g_commands.clear();
  ASSERT_TRUE(plat::ui::screen::Click(d, 60, 35));    // on "Go"
  ASSERT_TRUE(plat::ui::screen::Click(d, 30, 70));    // on "Box"
  ASSERT_TRUE(plat::ui::screen::Click(d, 150, 90));   // on nothing
  plat::ui::PumpUntilIdle();
  EXPECT_EQ(g_commands, (std::vector<int>{7, 8}));
  EXPECT_TRUE(plat::ui::IsChecked(d, 8));
  DestroyWindow(d);
  plat::ui::screen::Stop();
}


// The screen back end started on Qt's offscreen platform, stopped again.
class OnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    plat::ui::ResetAll();
    int argc = 0;
    ASSERT_TRUE(plat::ui::screen::Start(argc, nullptr));
  }
  void TearDown() override {
    for (HWND top : plat::ui::TopLevelWindows()) DestroyWindow(top);
    plat::ui::screen::Stop();
    plat::ui::ResetAll();
  }
  // The widget's pixels, which must be the window's own.
  static std::vector<unsigned> Grab(HWND top, int* w, int* h) {
    std::vector<unsigned> px(4096 * 4096);
    if (!plat::ui::screen::Grab(top, w, h, px.data(), static_cast<int>(px.size()))) return {};
    px.resize(static_cast<std::size_t>(*w) * *h);
    return px;
  }
  static void ExpectShowsTheWindow(HWND top) {
    int w = 0, h = 0;
    const std::vector<unsigned> px = Grab(top, &w, &h);
    const plat::ui::Snapshot s = plat::ui::TakeWindowSnapshot(top);
    ASSERT_EQ(w, s.width);
    ASSERT_EQ(h, s.height);
    for (int i = 0; i < w * h; ++i) ASSERT_EQ(px[i], s.pixels[i]) << "pixel " << i;
  }
};

std::vector<int> g_menuCommands;
LRESULT MenuOwner(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) g_menuCommands.push_back(LOWORD(wp));
  return DefWindowProcA(h, msg, wp, lp);
}

TEST_F(OnScreen, MenuBarIsDrawnAndWorksWithTheMouse) {
  plat::ui::RegisterMenu({"BAR", {{"&File", 0, {{"&Open", 500, {}}, {"&Exit", 506, {}}}}, {"&Help", 0, {{"&About", 509, {}}}}}});
  WNDCLASSA wc{};
  wc.lpfnWndProc = &MenuOwner;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  wc.lpszClassName = "MenuOwner";
  wc.lpszMenuName = "BAR";
  RegisterClassA(&wc);
  HWND top = CreateWindowExA(0, "MenuOwner", "Menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 200, nullptr,
                             nullptr, nullptr, nullptr);
  ASSERT_NE(top, nullptr);
  plat::ui::PumpUntilIdle();
  ExpectShowsTheWindow(top);
  int w = 0, h = 0;
  EXPECT_EQ(Grab(top, &w, &h)[10 * w + 300], 0xF0F0F0u) << "the bar across the window's top";

  // A Qt click on "Help" opens its popup as a widget of its own; a click
  // on "About" there sends the command.
  g_menuCommands.clear();
  RECT wr, help = plat::ui::MenuBarItemRect(top, 1);
  GetWindowRect(top, &wr);
  ASSERT_TRUE(plat::ui::screen::Click(top, (help.left + help.right) / 2 - wr.left, (help.top + help.bottom) / 2 - wr.top));
  plat::ui::PumpUntilIdle();
  HWND popup = plat::ui::MenuPopup();
  ASSERT_NE(popup, nullptr);
  ExpectShowsTheWindow(popup);
  RECT pr, about = plat::ui::MenuPopupItemRect(0);
  GetWindowRect(popup, &pr);
  ASSERT_TRUE(plat::ui::screen::Click(popup, (about.left + about.right) / 2 - pr.left, (about.top + about.bottom) / 2 - pr.top));
  plat::ui::PumpUntilIdle();
  EXPECT_EQ(plat::ui::MenuPopup(), nullptr);
  EXPECT_EQ(g_menuCommands, std::vector<int>{509});
}

TEST_F(OnScreen, WindowsLiveOnTheScreensSizeAndAFullScreenOneIsMaximized) {
  const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), avail.width());
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), avail.height());
  RegisterPlain("Whole", WHITE_BRUSH);
  HWND top = CreateWindowExA(0, "Whole", "Whole", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                             GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, nullptr, nullptr);
  plat::ui::PumpUntilIdle();
  QCoreApplication::processEvents();
  plat::ui::PumpUntilIdle();
  RECT r;
  GetWindowRect(top, &r);
  int w = 0, h = 0;
  Grab(top, &w, &h);
  EXPECT_EQ(w, r.right - r.left) << "the window manager's size is the window's";
  EXPECT_EQ(h, r.bottom - r.top);
  EXPECT_LE(w, avail.width());
  EXPECT_GE(w, avail.width() * 9 / 10) << "maximized";
}

// A modal dialog is a widget of its own on the screen, above its owner's,
// and takes Qt clicks while its owner is disabled.
TEST_F(OnScreen, AModalDialogIsAWidgetOfItsOwnAndTakesClicks) {
  RegisterPlain("Owner", WHITE_BRUSH);
  HWND owner = CreateWindowExA(0, "Owner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                               nullptr, nullptr);
  plat::ui::RegisterDialog({"MODAL", "Modal", 20, 20, 200, 100, WS_CAPTION,
                            {{"BUTTON", "Go", 7, 20, 20, 80, 30, BS_PUSHBUTTON},
                             {"BUTTON", "Box", 8, 20, 60, 80, 20, BS_AUTOCHECKBOX}}});
  g_commands.clear();
  bool ownWidget = false, checked = false;
  int rounds = 0;
  plat::ui::SetModalDriver([&](HWND d) {
    if (++rounds > 1) {
      ADD_FAILURE() << "the clicks did not reach the dialog";
      EndDialog(d, 0);
      return true;
    }
    int w = 0, h = 0;
    ownWidget = !Grab(d, &w, &h).empty() && w == 200 && h == 100;
    plat::ui::screen::Click(d, 30, 70);   // "Box", in the dialog's own coordinates
    plat::ui::PumpUntilIdle();
    checked = plat::ui::IsChecked(d, 8);
    plat::ui::screen::Click(d, 60, 35);   // "Go"
    return true;
  });
  auto proc = [](HWND d, UINT msg, WPARAM wp, LPARAM) -> LONG_PTR {
    if (msg == WM_COMMAND) {
      g_commands.push_back(LOWORD(wp));
      if (LOWORD(wp) == 7) EndDialog(d, 7);
    }
    return msg == WM_INITDIALOG || msg == WM_COMMAND;
  };
  EXPECT_EQ(DialogBoxParamA(nullptr, "MODAL", owner, proc, 0), 7);
  plat::ui::SetModalDriver(nullptr);
  EXPECT_TRUE(ownWidget);
  EXPECT_TRUE(checked);
  EXPECT_EQ(g_commands, (std::vector<int>{8, 7}));
}

// Typing on the keyboard fills the focused field: the characters as the
// keyboard gives them (Shift applied, a space and punctuation too), a
// backspace takes one back, and a key with Ctrl held types nothing.
TEST_F(OnScreen, KeysTypedOnTheScreenFillTheFocusedField) {
  plat::ui::RegisterDialog({"TYPING", "Typing", 0, 0, 200, 60, WS_CAPTION | WS_VISIBLE,
                            {{"EDIT", "", 5, 10, 10, 150, 20, ES_LEFT | WS_TABSTOP}}});
  auto proc = [](HWND, UINT msg, WPARAM, LPARAM) -> LONG_PTR { return msg == WM_INITDIALOG; };
  HWND d = CreateDialogParamA(nullptr, "TYPING", nullptr, proc, 0);
  ASSERT_NE(d, nullptr);
  plat::ui::PumpUntilIdle();
  ASSERT_EQ(GetFocus(), GetDlgItem(d, 5));
  const struct {
    int key;
    const char* text;
    int modifiers;
  } keys[] = {{Qt::Key_A, "a", 0},        {Qt::Key_Space, " ", 0},        {Qt::Key_B, "B", Qt::ShiftModifier},
              {Qt::Key_Backspace, "", 0}, {Qt::Key_Period, ".", 0},       {Qt::Key_A, "\x01", Qt::ControlModifier},
              {Qt::Key_7, "7", 0}};
  for (const auto& k : keys) ASSERT_TRUE(plat::ui::screen::Key(d, k.key, k.text, k.modifiers));
  plat::ui::PumpUntilIdle();
  char text[32] = "";
  GetDlgItemTextA(d, 5, text, sizeof text);
  EXPECT_STREQ(text, "a .7");
}

TEST_F(OnScreen, RadioButtonsShowRound) {
  plat::ui::RegisterDialog({"RADIOS", "Radios", 0, 0, 160, 60, WS_CAPTION | WS_VISIBLE,
                            {{"BUTTON", "One", 1, 10, 10, 100, 20, BS_RADIOBUTTON}}});
  HWND d = CreateDialogParamA(nullptr, "RADIOS", nullptr, &ButtonDialog, 0);
  CheckDlgButton(d, 1, BST_CHECKED);
  plat::ui::PumpUntilIdle();
  ExpectShowsTheWindow(d);
  int w = 0, h = 0;
  const std::vector<unsigned> px = Grab(d, &w, &h);
  const int top = 1 + 10 + 4;   // frame, the button's place, the box centred in its rows
  EXPECT_EQ(px[top * w + 1 + 10], 0xC0C0C0u) << "no corner";
  EXPECT_EQ(px[(top + 6) * w + 1 + 10 + 6], 0u) << "the dot";
}

// Calls act on the modal dialog of type T once it shows (polled on Qt's
// loop, which the dialog runs), and fails the test if none does within
// 30 s. A file chooser on a loaded machine can take seconds to show; one
// that showed after the polling had given up would wait for an answer
// until the test's timeout.
template <typename T>
void WhenShown(std::function<void(T*)> act, int tries = 3000) {
  QTimer::singleShot(10, [act, tries] {
    if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()); w && w->isVisible()) {
      act(w);
    } else if (tries > 0) {
      WhenShown<T>(act, tries - 1);
    } else {
      ADD_FAILURE() << "no dialog showed";
      if (QWidget* any = QApplication::activeModalWidget()) any->close();
    }
  });
}

// A chooser's request: the name into `name`, starting in `initial`.
OPENFILENAMEA Chooser(char (&name)[256], const std::string& initial, const char* filter, const char* title) {
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFilter = filter;
  ofn.lpstrFile = name;
  ofn.nMaxFile = sizeof name;
  ofn.lpstrInitialDir = initial.c_str();
  ofn.lpstrTitle = title;
  return ofn;
}

// A person's answer to a file chooser: the name typed, then its button.
void Answer(QFileDialog* chooser, const std::filesystem::path& name) {
  // The chooser puts a chosen name into its name field only while that
  // field has no focus (else it would overwrite the user's typing), and
  // the field takes the focus once the window is activated: a loaded
  // machine can activate it before this runs.
  if (QWidget* focused = chooser->focusWidget()) focused->clearFocus();
  chooser->selectFile(QString::fromStdString(name.string()));
  static_cast<QDialog*>(chooser)->accept();   // as its Open (or Save) button does
  if (chooser->isVisible()) {
    ADD_FAILURE() << "the chooser did not take " << name;
    chooser->reject();
  }
}

// Message boxes and the file chooser are real dialogs on the screen: each
// is found while it waits, its picture taken, and answered.
TEST_F(OnScreen, MessageBoxesAndTheFileChooserAppear) {
  ASSERT_NE(plat::CurrentUserServices(), nullptr);
  std::string seen;
  int w = 0, h = 0;
  WhenShown<QMessageBox>([&](QMessageBox* box) {
    seen = (box->windowTitle() + ": " + box->text()).toStdString();
    const QImage shot = box->grab().toImage();
    w = shot.width();
    h = shot.height();
    box->button(QMessageBox::Yes)->click();
  });
  EXPECT_EQ(MessageBoxA(nullptr, "Eject the document?", "Tarnwell", MB_YESNO), IDYES);
  EXPECT_EQ(seen, "Tarnwell: Eject the document?");
  EXPECT_GT(w, 100);
  EXPECT_GT(h, 40);

  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("quor_chooser_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "f0000001.tif") << "II*";
  std::string title, filters;
  WhenShown<QFileDialog>([&](QFileDialog* chooser) {
    title = chooser->windowTitle().toStdString();
    filters = chooser->nameFilters().join("|").toStdString();
    EXPECT_FALSE(chooser->grab().toImage().isNull());
    Answer(chooser, dir / "f0000001");
  });
  char name[256] = "";
  const std::string initial = plat::HostToWinPath(dir.string());
  OPENFILENAMEA ofn = Chooser(name, initial, "TIF\0*.tif\0All Files(*.*)\0*.*\0", "ImageFile Open");
  ofn.lpstrDefExt = "tif";
  const BOOL chosen = GetOpenFileNameA(&ofn);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(title, "ImageFile Open");
  EXPECT_EQ(filters, "TIF (*.tif)|All Files(*.*) (*.*)");
  ASSERT_TRUE(chosen);
  EXPECT_EQ(plat::TranslatePath(name), (dir / "f0000001.tif").string()) << name;
}

// The chooser for saving takes a name that does not exist yet, shows the
// filter it is asked to show first and, for opening, keeps to existing
// files only when told.
TEST_F(OnScreen, TheSaveChooserTakesANewName) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("quor_save_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  bool saving = false, anyName = false;
  std::string shown;
  WhenShown<QFileDialog>([&](QFileDialog* chooser) {
    saving = chooser->acceptMode() == QFileDialog::AcceptSave;
    anyName = chooser->fileMode() == QFileDialog::AnyFile;
    shown = chooser->selectedNameFilter().toStdString();
    Answer(chooser, dir / "settings");
  });
  char name[256] = "";
  const std::string initial = plat::HostToWinPath(dir.string());
  OPENFILENAMEA ofn = Chooser(name, initial, "INI\0*.ini\0All Files(*.*)\0*.*\0", "INIFile Save");
  ofn.nFilterIndex = 2;
  ofn.Flags = OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
  ofn.lpstrDefExt = "ini";
  const BOOL chosen = GetSaveFileNameA(&ofn);
  std::filesystem::remove_all(dir);
  EXPECT_TRUE(saving);
  EXPECT_TRUE(anyName);
  EXPECT_EQ(shown, "All Files(*.*) (*.*)");
  ASSERT_TRUE(chosen);
  EXPECT_EQ(plat::TranslatePath(name), (dir / "settings.ini").string()) << name;
}

}  // namespace
