// Tarnwell's windows through the headless driver: the main window takes
// the screen's size, its menu bar reaches every command with the mouse,
// every label fits its control and the radio choices are round.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "api/include/quorapi.h"
#include "app/tarnwell.h"
#include "platform/devices/zo2viv/zo2viv_sim.h"
#include "platform/events.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/testing/sandbox.h"
#include "platform/ui/driver.h"
#include "platform/ui/resources.h"

namespace {

// The program with a person at it: the sandbox, the simulated scanner and
// a script of steps that run, one after the other, while its loop waits.
class TarnwellWindows : public ::testing::Test {
 protected:
  plat::testing::Sandbox box;
  plat::testing::ScriptedUser user;
  std::vector<std::function<void()>> steps;
  std::vector<std::string> dialogs;   // the titles of the modal dialogs that showed, first lines

  void SetUp() override {
    for (const char* name : {kMainClass, kPaneClass, kContainerClass}) win::UnregisterClassA(name, nullptr);
    box.writeFile("C:\\WINDOWS\\Rivuzada.ini", "[SCANNER]\r\nType=200\r\n[ACQ. SETUP]\r\nFileNamesTerminated=1\r\n");
    box.writeFile("rk4cfg.tmp", "");
    zo2viv::Reset(zo2viv::DeviceSetup{});
    App() = AppState{};
    // A modal dialog is read and ended by its own button.
    plat::ui::SetModalDriver([this](win::HWND d) {
      std::string seen = plat::ui::WindowTitle(d);
      const std::string first = plat::ui::ControlText(d, IDC_LINE1);
      if (!first.empty()) seen += ": " + first;
      if (plat::ui::ControlText(d, IDC_LINE3).rfind("Ini File Path:", 0) == 0) seen += " / Ini File Path";
      dialogs.push_back(seen);
      for (int button : {601, static_cast<int>(IDC_ABOUTOK), static_cast<int>(IDC_CLEANDONE)})
        if (win::GetDlgItem(d, button)) {
          plat::ui::Click(d, button);
          break;
        }
      return true;
    });
  }
  void TearDown() override {
    plat::ui::SetModalDriver(nullptr);
    plat::CancelAllEvents();
    App() = AppState{};
    plat::ui::SetDisplay(plat::ui::DisplaySettings{});
    for (const char* name : {kMainClass, kPaneClass, kContainerClass}) win::UnregisterClassA(name, nullptr);
  }
  // Runs the program; the steps run a second apart once it has started,
  // and the window is closed after the last.
  int Run() {
    plat::ScheduleEvent(30000, [this] { Step(0); });
    return TarnwellMain(nullptr, win::SW_SHOWNORMAL);
  }
  void Step(std::size_t i) {
    if (i == steps.size()) {
      if (App().mainWindow) win::PostMessageA(App().mainWindow, win::WM_CLOSE, 0, 0);
      return;
    }
    steps[i]();
    plat::ScheduleEvent(1000, [this, i] { Step(i + 1); });
  }
  static void ClickCentre(const win::RECT& r) { plat::ui::ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
  // A command through the menu bar: the bar item, then the popup's row.
  static void Choose(int barItem, int row) {
    ClickCentre(plat::ui::MenuBarItemRect(App().mainWindow, barItem));
    ASSERT_NE(plat::ui::MenuPopup(), nullptr);
    ClickCentre(plat::ui::MenuPopupItemRect(row));
  }
  static std::string Title() { return plat::ui::WindowTitle(App().mainWindow); }
};

TEST_F(TarnwellWindows, TheMainWindowTakesTheScreensSize) {
  plat::ui::SetDisplay({1600, 900, 32, 96});
  win::RECT main{}, panel{}, front{}, rear{};
  steps.push_back([&] {
    win::GetWindowRect(App().mainWindow, &main);
    win::GetWindowRect(App().panelContainer, &panel);
    win::GetWindowRect(App().pane1, &front);
    win::GetWindowRect(App().pane2, &rear);
  });
  EXPECT_EQ(Run(), kExitOk);
  EXPECT_EQ(main.right - main.left, 1600);
  EXPECT_EQ(main.bottom - main.top, 900);
  EXPECT_EQ(panel.right - panel.left, 100) << "the control panel";
  EXPECT_EQ(front.left, panel.right);
  EXPECT_EQ(front.right, main.right - 1) << "the panes fill the rest of the client area";
  EXPECT_EQ(rear.top, front.bottom) << "front above, rear below";
  EXPECT_LE(rear.bottom, main.bottom - 1);
}

// Every item of File and Help by the mouse, as a person reaches them.
TEST_F(TarnwellWindows, EveryMenuItemWorksWithTheMouse) {
  std::string eject, status;
  int enableScan = 0;
  steps = {
      [] { Choose(0, 0); },                                 // 500 Open
      [] { Choose(0, 2); },                                 // 501 Setup
      [&] { Choose(0, 4); eject = Title(); },               // 502 Eject Document
      [&] { Choose(0, 6); enableScan = QUORGetParam(111); },   // 503 RK200 AutoScanMicr
      [&] { Choose(0, 8); status = Title(); },              // 504 Check Status
      [] { Choose(0, 10); },                                // 505 Clean Mode
      [] { Choose(1, 0); },                                 // 507 Scanner Info
      [] { Choose(1, 2); },                                 // 508 Paths
      [] { Choose(1, 4); },                                 // 509 About
      [] { Choose(0, 12); },                                // 506 Exit ends the program
  };
  EXPECT_EQ(Run(), kExitOk);
  ASSERT_EQ(user.fileDialogs.size(), 1u);
  EXPECT_EQ(user.fileDialogs[0].title, "ImageFile Open");
  EXPECT_EQ(eject, "Document Ejected -- Waiting to Scan");
  EXPECT_EQ(enableScan, 1) << "the code-line event starts the scan now";
  EXPECT_EQ(status.rfind("Check Ready for ", 0), 0u) << status;
  ASSERT_EQ(dialogs.size(), 5u);
  EXPECT_EQ(dialogs[0], "Tarnwell Setup");
  EXPECT_EQ(dialogs[1], "Clean Scanner Action");
  EXPECT_EQ(dialogs[2].rfind("About Tarnwell Check Scanner Demonstration: Vendor  ", 0), 0u) << dialogs[2];
  EXPECT_EQ(dialogs[3], "About Tarnwell Check Scanner Demonstration: Tarnwell.exe / Ini File Path");
  EXPECT_EQ(dialogs[4], "About Tarnwell Check Scanner Demonstration: Tarnwell.exe");
  EXPECT_TRUE(user.boxes.empty()) << user.boxes[0].caption << ": " << user.boxes[0].text;
}

// Every dialog by the mouse alone, as a person on the screen uses it:
// each control is pressed where it is drawn, through the pointer's road
// (the window under the point), never by its id.
TEST_F(TarnwellWindows, EveryDialogWorksWithTheMouseAlone) {
  auto clickOn = [](win::HWND d, int id) {
    win::RECT r;
    ASSERT_TRUE(win::GetWindowRect(win::GetDlgItem(d, id), &r)) << id;
    ClickCentre(r);
  };
  std::vector<std::string> closed;   // the dialogs that the mouse closed, by title
  std::string stuck;                 // a dialog that stayed open
  int thumbBefore = 0;
  plat::ui::SetModalDriver([&](win::HWND d) {
    // A dialog is marked once it has had its clicks.
    if (win::GetWindowLongPtrA(d, win::GWLP_USERDATA) != 0) {   // they did not close it
      stuck = plat::ui::WindowTitle(d);
      for (int button : {int{IDC_SETUPOK}, int{IDC_ABOUTOK}, int{IDC_CLEANDONE}}) plat::ui::Click(d, button);
      return true;
    }
    win::SetWindowLongPtrA(d, win::GWLP_USERDATA, 1);
    const std::string title = plat::ui::WindowTitle(d);
    closed.push_back(title);
    if (title == "Tarnwell Setup") {
      clickOn(d, IDC_FMT_JPEG);
      clickOn(d, IDC_FMT_JPEG256);
      clickOn(d, IDC_ENDORSETEXT);
      clickOn(d, IDC_TEXT);
      plat::ui::TypeText(d, IDC_TEXT, "Paid %d");
      clickOn(d, IDC_FRANKUSER);
      clickOn(d, IDC_SHOWREAR);
      // The front threshold's bar: its track right of the thumb (a page
      // on), then its left arrow (a line back).
      win::RECT bar;
      win::GetWindowRect(win::GetDlgItem(d, IDC_FRONTBAR), &bar);
      thumbBefore = App().frontThreshold;
      plat::ui::ClickAt(bar.right - 24, (bar.top + bar.bottom) / 2);
      plat::ui::ClickAt(bar.left + 4, (bar.top + bar.bottom) / 2);
      clickOn(d, IDC_SETUPOK);
    } else if (win::GetDlgItem(d, IDC_CLEANDONE)) {
      clickOn(d, IDC_CLEANDONE);
    } else {
      clickOn(d, IDC_ABOUTOK);
    }
    return true;
  });
  steps = {
      [] { Choose(0, 2); },    // Setup
      [] { Choose(1, 0); },    // Scanner Info
      [] { Choose(1, 2); },    // Paths
      [] { Choose(1, 4); },    // About
      [] { Choose(0, 10); },   // Clean Mode
  };
  EXPECT_EQ(Run(), kExitOk);
  EXPECT_EQ(stuck, "") << "a dialog the mouse could not close";
  EXPECT_EQ(closed, (std::vector<std::string>{"Tarnwell Setup", "About Tarnwell Check Scanner Demonstration",
                                              "About Tarnwell Check Scanner Demonstration",
                                              "About Tarnwell Check Scanner Demonstration", "Clean Scanner Action"}));
  EXPECT_EQ(App().imageFormat, 3) << "256 gray levels of JPEG";
  EXPECT_EQ(App().endorsementMode, 1);
  EXPECT_STREQ(App().endorsementText, "Paid %d");
  EXPECT_EQ(App().showRear, 0);
  EXPECT_EQ(App().frontThreshold, thumbBefore + 3 - 1);
  char text[16] = "";
  win::GetProfileStringA(kProfileSection, "ImageFormat", "", text, sizeof text);
  EXPECT_STREQ(text, "3");
  win::GetProfileStringA(kProfileSection, "Back", "", text, sizeof text);
  EXPECT_STREQ(text, "0");
  EXPECT_TRUE(user.boxes.empty()) << user.boxes[0].caption << ": " << user.boxes[0].text;
  EXPECT_EQ(user.beeps, 0) << "no press met a disabled window";
}

win::LONG_PTR Quiet(win::HWND, win::UINT msg, win::WPARAM, win::LPARAM) { return msg == win::WM_INITDIALOG; }

// Every text of every dialog fits where its control draws it, the texts
// the program puts there at run time too; the choices of the set-up
// dialog are radio buttons, drawn round.
TEST_F(TarnwellWindows, EveryLabelFitsAndTheChoicesAreRound) {
  RegisterAppResources();
  win::HWND host = win::CreateWindowExA(0, "STATIC", "", win::WS_VISIBLE, 0, 0, 400, 600, nullptr, nullptr, nullptr,
                                        nullptr);
  const std::vector<std::pair<int, const char*>> runTime = {
      {IDC_SCAN, "Quit"}, {IDC_RATELABEL, "Scan Rate"}, {IDC_RATE, "1234 per min."}, {IDC_NUMBER, "9999999"},
      {IDC_LINE3, "Firmware v1.07, ZRNAPI Version 915, ScannerSupportedMask 7fc"},
      {IDC_LINE5, "Quor 1000, Quor 1500, RK400, RK200, RK300, RK350EBS, RK210/RK220, RK230, RK440, ZE30, RK240, "}};
  for (const char* name : {"INITWAIT", "TARNWELLMAIN", "TARNWELLSETUP", "TARNWELLABOUT", "CLEANSCANNER"}) {
    SCOPED_TRACE(name);
    win::HWND d = win::CreateDialogParamA(nullptr, name, host, &Quiet, 0);
    ASSERT_NE(d, nullptr);
    for (const auto& [id, text] : runTime)
      if (win::GetDlgItem(d, id)) win::SetDlgItemTextA(d, id, text);
    for (win::HWND c : plat::ui::ChildWindows(d))
      EXPECT_TRUE(plat::ui::TextFits(c)) << "\"" << plat::ui::WindowTitle(c) << "\" (" << win::GetDlgCtrlID(c) << ")";
    if (std::string(name) == "TARNWELLSETUP") {
      EXPECT_EQ(plat::ui::ControlText(d, 609), "256 GrayScale Colors");
      win::ShowWindow(d, win::SW_SHOW);
      plat::ui::PumpUntilIdle();
      const plat::ui::Snapshot s = plat::ui::TakeSnapshot(d);
      for (int id : {603, 604, 605, 606, 607, 608, 609, 611, 612, 613, 615, 616, 629, 631, 633, 632, 635, 636, 637, 642,
                     643, 644, 645, 647, 648, 649, 656, 657, 658}) {
        win::RECT r;
        win::GetWindowRect(win::GetDlgItem(d, id), &r);
        win::POINT at{r.left, r.top + (r.bottom - r.top - 12) / 2};
        win::ScreenToClient(d, &at);
        EXPECT_EQ(s.at(at.x, at.y), 0xC0C0C0u) << id << " has no square corner";
        EXPECT_EQ(s.at(at.x + 5, at.y), 0u) << id << " has its ring";
      }
    }
    win::DestroyWindow(d);
  }
  win::DestroyWindow(host);
}

}  // namespace
