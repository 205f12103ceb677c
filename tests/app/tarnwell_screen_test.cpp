// Tarnwell on a screen (Qt's offscreen platform): the main window is
// maximized to the screen with its menu bar drawn, and File, Open chosen by
// Qt clicks shows the file chooser.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QScreen>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "app/tarnwell.h"
#include "platform/devices/zo2viv/zo2viv_sim.h"
#include "platform/events.h"
#include "platform/messages.h"
#include "platform/testing/sandbox.h"
#include "platform/ui/driver.h"
#include "platform/ui/qt/screen.h"

namespace {

// Clicks the middle of a rectangle given in screen coordinates. The window's top left corner is
// subtracted because the click is taken relative to the window: a span from 100 to 140 in a window
// at 30 is clicked at 90. Pumping until idle lets the click take effect before the caller looks
// for its result.
void QtClick(win::HWND top, const win::RECT& screenRect) {
  win::RECT wr;
  win::GetWindowRect(top, &wr);
  plat::ui::screen::Click(top, (screenRect.left + screenRect.right) / 2 - wr.left,
                          (screenRect.top + screenRect.bottom) / 2 - wr.top);
  plat::ui::PumpUntilIdle();
}

TEST(TarnwellScreen, MaximizedWithItsMenuBarAndFileOpenShowsTheChooser) {
  // Qt picks its platform when the application object is made, so this must come before the start.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  plat::testing::Sandbox box;
  box.writeFile("C:\\WINDOWS\\Rivuzada.ini", "[SCANNER]\r\nType=200\r\n");
  box.writeFile("rk4cfg.tmp", "");
  zo2viv::Reset(zo2viv::DeviceSetup{});
  App() = AppState{};
  int argc = 0;
  ASSERT_TRUE(plat::ui::screen::Start(argc, nullptr));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

  int width = 0, height = 0;
  unsigned barPixel = 0, samePixels = 0;
  std::string chooserTitle;
  // Queued beforehand because TarnwellMain returns only once the window has closed; the steps
  // below run from inside its loop.
  plat::ScheduleEvent(30000, [&] {
    win::HWND main = App().mainWindow;
    std::vector<unsigned> px(static_cast<std::size_t>(screen.width()) * screen.height());
    if (plat::ui::screen::Grab(main, &width, &height, px.data(), static_cast<int>(px.size()))) {
      // Row 10, 20 pixels in from the right edge, clear of the menu's items at the left. Rows are
      // as long as the grabbed window, not the screen: at width 800 the index is 8780.
      barPixel = px[static_cast<std::size_t>(10) * width + width - 20];
      const plat::ui::Snapshot s = plat::ui::TakeWindowSnapshot(main);
      // The sizes are compared first, so that unequal images are never walked pixel by pixel.
      samePixels = s.width == width && s.height == height &&
                   std::equal(s.pixels.begin(), s.pixels.end(), px.begin());
    }
    // Qt answers the chooser once it shows.
    std::function<void(int)> answer = [&](int tries) {
      QTimer::singleShot(10, [&, tries] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (chooser && chooser->isVisible()) {
          chooserTitle = chooser->windowTitle().toStdString();
          static_cast<QDialog*>(chooser)->reject();
        } else if (tries > 0) {
          answer(tries - 1);
        }
      });
    };
    // Armed before the clicks, since the modal chooser holds up the second one until it is
    // dismissed. It looks every 10 ms, about two seconds in all.
    answer(200);
    QtClick(main, plat::ui::MenuBarItemRect(main, 0));
    // With no popup the chooser's title stays empty and the last check fails.
    if (win::HWND popup = plat::ui::MenuPopup()) QtClick(popup, plat::ui::MenuPopupItemRect(0));
    win::PostMessageA(main, win::WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(TarnwellMain(nullptr, win::SW_SHOWNORMAL), kExitOk);
  plat::CancelAllEvents();
  plat::ui::screen::Stop();
  for (const char* name : {kMainClass, kPaneClass, kContainerClass}) win::UnregisterClassA(name, nullptr);
  App() = AppState{};

  // Maximized: the screen less what the window manager keeps for itself.
  EXPECT_LE(width, screen.width());
  // A failed grab leaves the width at 0 and fails here.
  EXPECT_GE(width, screen.width() * 9 / 10);
  EXPECT_LE(height, screen.height());
  EXPECT_GE(height, screen.height() * 9 / 10);
  EXPECT_EQ(barPixel, 0xF0F0F0u) << "the menu bar across the top";
  EXPECT_TRUE(samePixels) << "the screen shows the window's own pixels";
  EXPECT_EQ(chooserTitle, "ImageFile Open");
}

}  // namespace
