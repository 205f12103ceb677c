// The window core: message order, frames, painting, dialogs and controls,
// accelerators, and the GDI subset, on the headless back end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/system.h"
#include "platform/testing/sandbox.h"
#include "platform/ui/driver.h"
#include "platform/ui/resources.h"
#include "platform/ui/wingdi.h"

using namespace win;

namespace {

std::vector<std::string> g_trace;

LRESULT TraceProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  const std::string& t = plat::ui::WindowTitle(h);
  switch (msg) {
    case WM_CREATE: g_trace.push_back(t + ":create"); break;
    case WM_SIZE: g_trace.push_back(t + ":size " + std::to_string(LOWORD(lp)) + "x" + std::to_string(HIWORD(lp))); break;
    case WM_DESTROY: g_trace.push_back(t + ":destroy"); break;
    case WM_PAINT: g_trace.push_back(t + ":paint"); break;
    case WM_COMMAND: g_trace.push_back(t + ":command " + std::to_string(LOWORD(wp))); return 0;
    default: break;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

LRESULT RefuseCreate(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CREATE) return -1;
  return DefWindowProcA(h, msg, wp, lp);
}

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::ResetAll();
    plat::ClearMessageQueue();
    g_trace.clear();
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &TraceProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = "Trace";
    ASSERT_NE(RegisterClassA(&wc), 0);
  }
  void TearDown() override {
    plat::ui::ResetAll();
    plat::ClearMessageQueue();
  }
  HWND Top(const char* title, int w = 300, int h = 200) {
    return CreateWindowExA(0, "Trace", title, WS_OVERLAPPED, 0, 0, w, h, nullptr, nullptr, nullptr, nullptr);
  }
};

TEST_F(UiTest, CreationDeliversCreateThenSizeAndDestructionGoesParentFirst) {
  HWND top = Top("top");
  ASSERT_NE(top, nullptr);
  HWND child = CreateWindowExA(0, "Trace", "child", WS_CHILD | WS_BORDER, 10, 10, 50, 40, top,
                               reinterpret_cast<HMENU>(7), nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GetDlgCtrlID(child), 7);
  EXPECT_EQ(GetDlgItem(top, 7), child);
  DestroyWindow(top);
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(child));
  std::vector<std::string> want = {"top:create",   "top:size 300x200", "child:create", "child:size 48x38",
                                   "top:destroy", "child:destroy"};
  EXPECT_EQ(g_trace, want);
}

TEST_F(UiTest, RefusedCreationLeavesNoWindow) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &RefuseCreate;
  wc.lpszClassName = "Refuse";
  ASSERT_NE(RegisterClassA(&wc), 0);
  EXPECT_EQ(RegisterClassA(&wc), 0) << "a class name registers once";
  EXPECT_EQ(CreateWindowExA(0, "Refuse", "x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_TRUE(plat::ui::TopLevelWindows().empty());
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateWindowExA(0, "Trace", "x", WS_CHILD, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr)
      << "a child needs a parent";
}

TEST_F(UiTest, FrameScrollBarsChangeTheClientSize) {
  HWND w = CreateWindowExA(0, "Trace", "w", WS_OVERLAPPED | WS_HSCROLL | WS_VSCROLL, 0, 0, 200, 100, nullptr,
                           nullptr, nullptr, nullptr);
  g_trace.clear();
  RECT r;
  SetScrollRange(w, SB_VERT, 0, 50, FALSE);
  GetClientRect(w, &r);
  EXPECT_EQ(r.right, 200 - SCROLLBAR_SIZE);
  EXPECT_EQ(r.bottom, 100);
  SetScrollRange(w, SB_HORZ, 0, 10, FALSE);
  GetClientRect(w, &r);
  EXPECT_EQ(r.bottom, 100 - SCROLLBAR_SIZE);
  SetScrollPos(w, SB_HORZ, 99, TRUE);
  EXPECT_EQ(GetScrollPos(w, SB_HORZ), 10) << "the position stays in the range";
  SetScrollRange(w, SB_VERT, 0, 0, FALSE);
  GetClientRect(w, &r);
  EXPECT_EQ(r.right, 200);
  std::vector<std::string> want = {"w:size 184x100", "w:size 184x84", "w:size 200x84"};
  EXPECT_EQ(g_trace, want);
  EXPECT_FALSE(plat::ui::ScrollOf(w, SB_VERT).visible);
  EXPECT_TRUE(plat::ui::ScrollOf(w, SB_HORZ).visible);
}

TEST_F(UiTest, PaintComesWhenTheQueueIsEmptyAndErasesWithTheClassBrush) {
  HWND w = Top("p", 20, 10);
  ShowWindow(w, SW_SHOW);
  PostMessageA(w, WM_COMMAND, 5, 0);
  g_trace.clear();
  plat::ui::PumpUntilIdle();
  std::vector<std::string> want = {"p:command 5", "p:paint"};
  EXPECT_EQ(g_trace, want);
  plat::ui::Snapshot s = plat::ui::TakeSnapshot(w);
  ASSERT_EQ(s.width, 20);
  EXPECT_EQ(s.at(5, 5), 0xC0C0C0u) << "light gray class brush";
  g_trace.clear();
  plat::ui::PumpUntilIdle();
  EXPECT_TRUE(g_trace.empty()) << "a painted window is valid";
}

// A dialog with every control kind, its procedure tracing commands.
std::vector<std::string> g_dlg;
LONG_PTR TestDlgProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    g_dlg.push_back("init " + std::to_string(lp));
    SetDlgItemTextA(h, 20, "42");
    return TRUE;
  }
  if (msg == WM_COMMAND) {
    g_dlg.push_back("command " + std::to_string(LOWORD(wp)) + "/" + std::to_string(HIWORD(wp)));
    if (LOWORD(wp) == 1) EndDialog(h, 77);
    return TRUE;
  }
  if (msg == WM_HSCROLL) {
    g_dlg.push_back("hscroll " + std::to_string(LOWORD(wp)) + " at " + std::to_string(HIWORD(wp)));
    return TRUE;
  }
  return FALSE;
}

void RegisterTestDialog() {
  plat::ui::RegisterDialog({"TESTDLG", "Test Dialog", 10, 10, 300, 200, WS_CAPTION,
                            {{"BUTTON", "OK", 1, 10, 10, 60, 24, BS_DEFPUSHBUTTON},
                             {"BUTTON", "Check", 10, 10, 40, 80, 20, BS_AUTOCHECKBOX},
                             {"BUTTON", "Radio A", 11, 10, 60, 80, 20, BS_RADIOBUTTON | WS_GROUP},
                             {"BUTTON", "Radio B", 12, 10, 80, 80, 20, BS_RADIOBUTTON},
                             {"EDIT", "", 20, 100, 10, 80, 20, ES_LEFT},
                             {"SCROLLBAR", "", 30, 100, 40, 120, 16, SBS_HORZ},
                             {"STATIC", "Label", 40, 100, 60, 80, 20, SS_LEFT}}});
}

TEST_F(UiTest, DialogControlsReportTheirCommands) {
  RegisterTestDialog();
  g_dlg.clear();
  HWND d = CreateDialogParamA(nullptr, "testdlg", nullptr, &TestDlgProc, 5);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(plat::ui::ControlText(d, 20), "42");
  BOOL ok = FALSE;
  EXPECT_EQ(GetDlgItemInt(d, 20, &ok, TRUE), 42u);
  EXPECT_TRUE(ok);
  SetDlgItemTextA(d, 20, "4x");
  GetDlgItemInt(d, 20, &ok, TRUE);
  EXPECT_FALSE(ok);
  g_dlg.clear();
  plat::ui::Click(d, 10);
  EXPECT_TRUE(plat::ui::IsChecked(d, 10)) << "an automatic check box checks itself";
  plat::ui::Click(d, 11);
  EXPECT_FALSE(plat::ui::IsChecked(d, 11)) << "a plain radio button waits for its dialog";
  CheckRadioButton(d, 11, 12, 12);
  EXPECT_FALSE(plat::ui::IsChecked(d, 11));
  EXPECT_TRUE(plat::ui::IsChecked(d, 12));
  SetScrollRange(GetDlgItem(d, 30), SB_CTL, 0, 13, FALSE);
  plat::ui::ScrollControl(d, 30, SB_THUMBPOSITION, 9);
  EnableWindow(GetDlgItem(d, 10), FALSE);
  plat::ui::Click(d, 10);
  std::vector<std::string> want = {"command 10/0", "command 11/0", "hscroll 4 at 9"};
  EXPECT_EQ(g_dlg, want) << "a disabled button is not clicked";
  DestroyWindow(d);
}

TEST_F(UiTest, ModalDialogRunsItsOwnLoopAndReturnsTheEndValue) {
  RegisterTestDialog();
  HWND owner = Top("owner");
  g_dlg.clear();
  bool ownerDisabled = false;
  plat::ui::SetModalDriver([&](HWND d) {
    ownerDisabled = !IsWindowEnabled(owner);
    plat::ui::Click(d, 1);
    return true;
  });
  EXPECT_EQ(DialogBoxParamA(nullptr, "TESTDLG", owner, &TestDlgProc, 9), 77);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetFocus(), owner) << "the focus that was in the dialog goes to its owner";
  // Setting the edit's text while initialising notifies its change.
  std::vector<std::string> want = {"init 9", "command 20/768", "command 1/0"};
  EXPECT_EQ(g_dlg, want);
  plat::ui::SetModalDriver(nullptr);
  EXPECT_EQ(DialogBoxParamA(nullptr, "TESTDLG", owner, &TestDlgProc, 0), -1)
      << "with nothing that could end it the dialog gives up";
  EXPECT_EQ(DialogBoxParamA(nullptr, "MISSING", owner, &TestDlgProc, 0), -1);
}

// A point inside a control of a dialog, in screen coordinates.
POINT CentreOf(HWND dialog, int id) {
  RECT r;
  GetWindowRect(GetDlgItem(dialog, id), &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A modal dialog is a window of its own above its owner, placed by the
// owner's client area: the mouse reaches its controls while the owner is
// disabled, and a press on the owner beeps.
TEST_F(UiTest, AModalDialogTakesTheMouseWhileItsOwnerIsDisabled) {
  RegisterTestDialog();
  HWND owner = CreateWindowExA(0, "Trace", "owner", WS_OVERLAPPED | WS_BORDER | WS_VISIBLE, 40, 30, 500, 400, nullptr,
                               nullptr, nullptr, nullptr);
  int beeps = 0;
  struct Beeps : plat::UserServices {
    int* n;
    explicit Beeps(int* count) : n(count) {}
    int MessageBox(HWND, const char*, const char*, UINT) override { return IDOK; }
    bool Beep(UINT) override { return ++*n, true; }
    bool OpenFileName(OPENFILENAMEA*) override { return false; }
  } services(&beeps);
  plat::SetUserServices(&services);
  g_dlg.clear();
  RECT placed{};
  HWND seen = nullptr;
  int rounds = 0;
  plat::ui::SetModalDriver([&](HWND d) {
    if (++rounds > 1) {   // the clicks below did not end it
      ADD_FAILURE() << "the dialog took no click";
      EndDialog(d, -2);
      return true;
    }
    seen = d;
    GetWindowRect(d, &placed);
    EXPECT_EQ(GetParent(d), owner) << "a popup's parent is its owner";
    EXPECT_TRUE(plat::ui::ChildWindows(owner).empty()) << "not a child inside the owner";
    plat::ui::ClickAt(45, 35);   // the owner, outside the dialog
    POINT check = CentreOf(d, 10), ok = CentreOf(d, 1);
    EXPECT_EQ(plat::ui::WindowAt(check.x, check.y), GetDlgItem(d, 10));
    plat::ui::ClickAt(check.x, check.y);
    EXPECT_TRUE(plat::ui::IsChecked(d, 10));
    plat::ui::ClickAt(ok.x, ok.y);
    return true;
  });
  EXPECT_EQ(DialogBoxParamA(nullptr, "TESTDLG", owner, &TestDlgProc, 0), 77);
  plat::ui::SetModalDriver(nullptr);
  plat::SetUserServices(nullptr);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(placed.left, 40 + 1 + 10) << "the template's place in the owner's client area";
  EXPECT_EQ(placed.top, 30 + 1 + 10);
  EXPECT_EQ(beeps, 1) << "the disabled owner";
  EXPECT_EQ(g_dlg, (std::vector<std::string>{"init 0", "command 20/768", "command 10/0", "command 1/0"}));
  // A modeless one goes with its owner.
  HWND modeless = CreateDialogParamA(nullptr, "TESTDLG", owner, &TestDlgProc, 0);
  ASSERT_NE(modeless, nullptr);
  DestroyWindow(owner);
  EXPECT_FALSE(IsWindow(modeless));
}

// A scroll-bar control by the mouse: the arrows scroll a line, the track
// a page towards the pointer, the thumb follows a drag and is taken where
// it is let go; each press ends with SB_ENDSCROLL.
TEST_F(UiTest, ScrollBarControlsTakeTheMouse) {
  RegisterTestDialog();
  HWND d = CreateDialogParamA(nullptr, "TESTDLG", nullptr, &TestDlgProc, 0);
  ASSERT_NE(d, nullptr);
  ShowWindow(d, SW_SHOW);
  HWND bar = GetDlgItem(d, 30);
  SetScrollRange(bar, SB_CTL, 0, 10, FALSE);
  SetScrollPos(bar, SB_CTL, 5, FALSE);
  RECT r;
  GetWindowRect(bar, &r);   // 120 x 16: arrows of 16, a track of 72, the thumb at 16 + 72 * 5 / 10
  const int y = r.top + 8, thumb = r.left + 16 + 36;
  g_dlg.clear();
  plat::ui::ClickAt(r.left + 3, y);
  plat::ui::ClickAt(r.right - 3, y);
  plat::ui::ClickAt(r.left + 20, y);
  plat::ui::ClickAt(r.right - 20, y);
  plat::ui::DeliverMouse(WM_LBUTTONDOWN, thumb + 4, y);
  plat::ui::PumpUntilIdle();
  plat::ui::MoveMouseTo(thumb + 4 + 18, y + 30);   // a quarter of the track on, off the bar: the capture holds
  plat::ui::DeliverMouse(WM_LBUTTONUP, thumb + 4 + 72, y);
  plat::ui::PumpUntilIdle();
  const std::vector<std::string> want = {
      "hscroll 0 at 0", "hscroll 8 at 0",   // line left
      "hscroll 1 at 0", "hscroll 8 at 0",   // line right
      "hscroll 2 at 0", "hscroll 8 at 0",   // page left
      "hscroll 3 at 0", "hscroll 8 at 0",   // page right
      "hscroll 5 at 8",                     // tracking a quarter of the track on from 5
      "hscroll 4 at 10", "hscroll 8 at 0",  // let go past the end: the range's end
  };
  EXPECT_EQ(g_dlg, want);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 5) << "the bar moves only when its owner sets it";
  DestroyWindow(d);
}

TEST_F(UiTest, AcceleratorsTranslateKeysWithTheirModifiers) {
  plat::ui::RegisterAccelerators({"KEYS", {{FVIRTKEY | FCONTROL, 'O', 500}, {FVIRTKEY, VK_F2, 501}}});
  HACCEL a = LoadAcceleratorsA(nullptr, "keys");
  ASSERT_NE(a, nullptr);
  HWND w = Top("k");
  struct Case { UINT vk; bool ctrl; int taken; };
  for (Case c : {Case{'O', true, 1}, Case{'O', false, 0}, Case{VK_F2, false, 1}, Case{VK_F2, true, 0}}) {
    plat::ui::SetKeyDown(VK_CONTROL, c.ctrl);
    MSG m{w, WM_KEYDOWN, c.vk, 0, 0, {0, 0}};
    g_trace.clear();
    EXPECT_EQ(TranslateAcceleratorA(w, a, &m), c.taken) << c.vk << " ctrl " << c.ctrl;
    EXPECT_EQ(g_trace.size(), static_cast<std::size_t>(c.taken));
  }
  plat::ui::SetKeyDown(VK_CONTROL, false);
}

// GDI on a memory bitmap of the screen's format.
class GdiTest : public UiTest {
 protected:
  HDC MemoryDc(int w, int h, HBITMAP* bmp) {
    HDC screen = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    HDC dc = CreateCompatibleDC(screen);
    DeleteDC(screen);
    *bmp = CreateBitmap(w, h, 1, 32, nullptr);
    SelectObject(dc, *bmp);
    return dc;
  }
};

TEST_F(GdiTest, SetDIBitsToDeviceTakesBottomUpRows) {
  HBITMAP bmp;
  HDC dc = MemoryDc(4, 3, &bmp);
  // An 8-bit DIB 4 x 3, rows stored bottom-up: indexes row-major from the bottom.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD c[3];
  } info{{40, 4, 3, 1, 8, BI_RGB, 0, 0, 0, 3, 0}, {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}}};
  const BYTE bits[12] = {0, 0, 0, 0, /* bottom */ 1, 1, 1, 1, /* middle */ 2, 2, 2, 0 /* top */};
  EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 4, 3, 0, 0, 0, 3, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS), 3);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255)) << "top row from the last stored row";
  EXPECT_EQ(GetPixel(dc, 3, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc, 2, 2), RGB(255, 0, 0)) << "bottom row from the first stored row";
  // A source rectangle: 2 x 1 pixels from x 1 and the middle row (1 from the bottom).
  PatBlt(dc, 0, 0, 4, 3, WHITENESS);
  SetDIBitsToDevice(dc, 2, 2, 2, 1, 1, 1, 0, 3, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  EXPECT_EQ(GetPixel(dc, 2, 2), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc, 3, 2), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc, 1, 2), RGB(255, 255, 255));
  // 24-bit rows are B, G, R and padded to 4 bytes.
  struct { BITMAPINFOHEADER h; } i24{{40, 1, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0}};
  const BYTE b24[8] = {10, 20, 30, 0, 40, 50, 60, 0};
  SetDIBitsToDevice(dc, 0, 0, 1, 2, 0, 0, 0, 2, b24, reinterpret_cast<BITMAPINFO*>(&i24), DIB_RGB_COLORS);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(60, 50, 40));
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(30, 20, 10));
  DeleteDC(dc);
  DeleteObject(bmp);
}

TEST_F(GdiTest, MonochromeBitmapsMapToTextAndBackgroundColours) {
  // 9 x 2 monochrome, rows padded to 16 bits, 1 = white.
  const BYTE bits[4] = {0xF0, 0x80, 0x0F, 0x00};
  HBITMAP mono = CreateBitmap(9, 2, 1, 1, bits);
  BYTE back[4] = {};
  EXPECT_EQ(GetBitmapBits(mono, sizeof back, back), 4);
  EXPECT_EQ(std::memcmp(back, bits, 4), 0);
  HDC src = CreateCompatibleDC(nullptr);
  SelectObject(src, mono);
  HBITMAP color;
  HDC dst = MemoryDc(9, 2, &color);
  SetTextColor(dst, RGB(255, 0, 0));
  SetBkColor(dst, RGB(0, 0, 255));
  BitBlt(dst, 0, 0, 9, 2, src, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(dst, 0, 0), RGB(0, 0, 255)) << "1 bits take the background colour";
  EXPECT_EQ(GetPixel(dst, 4, 0), RGB(255, 0, 0)) << "0 bits take the text colour";
  EXPECT_EQ(GetPixel(dst, 8, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dst, 4, 1), RGB(0, 0, 255));
  EXPECT_FALSE(DeleteObject(mono)) << "a selected bitmap is not deleted";
  DeleteDC(src);
  EXPECT_TRUE(DeleteObject(mono));
  DeleteDC(dst);
  DeleteObject(color);
}

TEST_F(GdiTest, NotPenLinesDrawnTwiceLeaveNoTrace) {
  HBITMAP bmp;
  HDC dc = MemoryDc(20, 20, &bmp);
  PatBlt(dc, 0, 0, 20, 20, WHITENESS);
  SetROP2(dc, R2_NOT);
  for (int pass = 0; pass < 2; ++pass) {
    MoveToEx(dc, 2, 2, nullptr);
    LineTo(dc, 2, 15);
    LineTo(dc, 15, 15);
    EXPECT_EQ(GetPixel(dc, 2, 8), pass == 0 ? RGB(0, 0, 0) : RGB(255, 255, 255));
  }
  EXPECT_EQ(GetPixel(dc, 15, 15), RGB(255, 255, 255)) << "the end point is not drawn";
  DeleteDC(dc);
  DeleteObject(bmp);
}

TEST_F(GdiTest, TextUsesMetricCompatibleFaces) {
  HBITMAP bmp;
  HDC dc = MemoryDc(200, 40, &bmp);
  LOGFONTA lf{};
  lf.lfHeight = -16;
  std::strcpy(lf.lfFaceName, "Courier New");
  HFONT mono = CreateFontIndirectA(&lf);
  SelectObject(dc, mono);
  SIZE one, ten;
  ASSERT_TRUE(GetTextExtentPointA(dc, "i", 1, &one));
  GetTextExtentPointA(dc, "WWWWWiiiii", 10, &ten);
  EXPECT_GT(one.cx, 0) << "no face was found for Courier New";
  EXPECT_EQ(ten.cx, 10 * one.cx) << "a monospaced face";
  std::strcpy(lf.lfFaceName, "Arial");
  lf.lfWeight = FW_BOLD;
  HFONT arial = CreateFontIndirectA(&lf);
  SelectObject(dc, arial);
  SIZE w, i;
  GetTextExtentPointA(dc, "W", 1, &w);
  GetTextExtentPointA(dc, "i", 1, &i);
  EXPECT_GT(w.cx, 2 * i.cx) << "a proportional face";
  PatBlt(dc, 0, 0, 200, 40, WHITENESS);
  SetBkMode(dc, TRANSPARENT);
  TextOutA(dc, 5, 5, "Hi", 2);
  int black = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x)
      if (GetPixel(dc, x, y) == 0) {
        ++black;
        EXPECT_GE(x, 5);
        EXPECT_GE(y, 5);
      }
  EXPECT_GT(black, 20);
  RECT r{0, 0, 60, 0};
  int h = DrawTextA(dc, "one two three four", -1, &r, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_GT(h, w.cy) << "the words wrap to more than one line";
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(mono);
  DeleteObject(arial);
  DeleteDC(dc);
  DeleteObject(bmp);
}

TEST_F(GdiTest, DeviceCapsFollowTheDisplay) {
  HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(GetDeviceCaps(ic, SIZEPALETTE), 0);
  EXPECT_EQ(GetDeviceCaps(ic, NUMCOLORS), -1);
  EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSX), 96);
  plat::ui::DisplaySettings d;
  d.bitsPerPixel = 8;
  plat::ui::SetDisplay(d);
  EXPECT_EQ(GetDeviceCaps(ic, SIZEPALETTE), 256);
  EXPECT_EQ(GetDeviceCaps(ic, RASTERCAPS) & RC_PALETTE, RC_PALETTE);
  DeleteDC(ic);
}

TEST_F(UiTest, SnapshotsComposeChildrenInsideTheirBorders) {
  HWND top = Top("top", 40, 30);
  ShowWindow(top, SW_SHOW);
  HWND child = CreateWindowExA(0, "Trace", "c", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 5, 12, 10, top, nullptr,
                               nullptr, nullptr);
  plat::ui::PumpUntilIdle();
  HDC dc = GetDC(child);
  RECT r{0, 0, 10, 8};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(child, dc);
  plat::ui::Snapshot s = plat::ui::TakeSnapshot(top);
  EXPECT_EQ(s.at(9, 5), 0xC0C0C0u);
  EXPECT_EQ(s.at(10, 5), 0u) << "border";
  EXPECT_EQ(s.at(11, 6), 0u) << "child client";
  EXPECT_EQ(s.at(23, 6), 0xC0C0C0u);
  EXPECT_EQ(plat::ui::WindowAt(12, 7), child);
  EXPECT_EQ(plat::ui::WindowAt(30, 20), top);
}

}  // namespace

// A window with a menu bar: File (two commands and a separator), Help, and
// a bar item that is a command of its own.
class MenuTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    plat::ui::RegisterMenu({"MENU",
                            {{"&File", 0, {{"&Open", 10, {}}, {"", 0, {}}, {"E&xit", 11, {}}}},
                             {"&Help", 0, {{"&About", 20, {}}}},
                             {"&Go", 30, {}}}});
    window = CreateWindowExA(0, "Trace", "m", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                             LoadMenuA(nullptr, "MENU"), nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    plat::ui::PumpUntilIdle();
    g_trace.clear();
  }
  static void ClickInside(const RECT& r) { plat::ui::ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
  HWND window = nullptr;
};

TEST_F(MenuTest, TheBarTakesItsRowAboveTheClientAreaAndIsDrawn) {
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.bottom, 300 - 2 - 20) << "frame and menu bar";
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  EXPECT_EQ(origin.y, 1 + 20);
  const RECT file = plat::ui::MenuBarItemRect(window, 0), help = plat::ui::MenuBarItemRect(window, 1);
  EXPECT_EQ(file.top, 1);
  EXPECT_EQ(file.bottom, 21);
  EXPECT_EQ(help.left, file.right) << "the items side by side";
  EXPECT_EQ(plat::ui::MenuBarItemRect(window, 3).right, 0) << "no fourth item";
  // The bar shows each item's text (dark pixels) on the menu face; the
  // client area below shows the class brush.
  plat::ui::Snapshot s = plat::ui::TakeWindowSnapshot(window);
  ASSERT_EQ(s.width, 400);
  ASSERT_EQ(s.height, 300);
  for (int item = 0; item < 3; ++item) {
    const RECT r = plat::ui::MenuBarItemRect(window, item);
    int dark = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) dark += s.at(x, y) == 0 ? 1 : 0;
    EXPECT_GT(dark, 10) << "item " << item;
  }
  EXPECT_EQ(s.at(300, 10), 0xF0F0F0u) << "the bar past its items";
  EXPECT_EQ(s.at(200, 150), 0xC0C0C0u) << "the client area";
}

TEST_F(MenuTest, ClickingAnItemOfItsPopupSendsTheCommand) {
  ClickInside(plat::ui::MenuBarItemRect(window, 0));
  HWND popup = plat::ui::MenuPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(IsWindowVisible(popup));
  EXPECT_EQ(GetCapture(), popup);
  RECT pr;
  GetWindowRect(popup, &pr);
  EXPECT_EQ(pr.left, plat::ui::MenuBarItemRect(window, 0).left) << "the popup opens under its bar item";
  EXPECT_EQ(pr.top, plat::ui::MenuBarItemRect(window, 0).bottom);
  // The separator answers nothing; the third row is "Exit".
  ClickInside(plat::ui::MenuPopupItemRect(1));
  EXPECT_EQ(plat::ui::MenuPopup(), popup);
  EXPECT_TRUE(g_trace.empty());
  ClickInside(plat::ui::MenuPopupItemRect(2));
  EXPECT_EQ(plat::ui::MenuPopup(), nullptr);
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(g_trace, std::vector<std::string>{"m:command 11"});
}

TEST_F(MenuTest, ClicksElsewhereCloseOrSwitchThePopup) {
  ClickInside(plat::ui::MenuBarItemRect(window, 0));
  ClickInside(plat::ui::MenuBarItemRect(window, 1));
  ASSERT_NE(plat::ui::MenuPopup(), nullptr) << "a press on the next bar item opens its popup";
  ClickInside(plat::ui::MenuPopupItemRect(0));
  EXPECT_EQ(g_trace, std::vector<std::string>{"m:command 20"});
  g_trace.clear();
  ClickInside(plat::ui::MenuBarItemRect(window, 0));
  plat::ui::ClickAt(300, 200);
  EXPECT_EQ(plat::ui::MenuPopup(), nullptr) << "a press outside closes it";
  ClickInside(plat::ui::MenuBarItemRect(window, 0));
  ClickInside(plat::ui::MenuBarItemRect(window, 0));
  EXPECT_EQ(plat::ui::MenuPopup(), nullptr) << "its own bar item closes it again";
  ClickInside(plat::ui::MenuBarItemRect(window, 0));
  plat::ui::PressKey(plat::ui::MenuPopup(), VK_ESCAPE);
  EXPECT_EQ(plat::ui::MenuPopup(), nullptr);
  EXPECT_TRUE(g_trace.empty()) << "none of these chose anything";
  ClickInside(plat::ui::MenuBarItemRect(window, 2));
  EXPECT_EQ(g_trace, std::vector<std::string>{"m:command 30"}) << "a bar item without a popup is a command";
}

TEST_F(MenuTest, KeysMoveInThePopupAndReturnChooses) {
  ClickInside(plat::ui::MenuBarItemRect(window, 0));
  HWND popup = plat::ui::MenuPopup();
  plat::ui::PressKey(popup, VK_DOWN);
  plat::ui::PressKey(popup, VK_DOWN);   // past the separator
  plat::ui::PressKey(popup, VK_RETURN);
  EXPECT_EQ(g_trace, std::vector<std::string>{"m:command 11"});
}

// The keyboard works the menu as on Windows: Alt with a bar item's
// mnemonic opens its popup with the first command marked, from whatever
// window inside has the focus; in the popup the arrows move, Return and a
// command's mnemonic choose, Escape closes, and a letter no item has
// beeps, as does Alt with a letter no bar item has.
TEST_F(MenuTest, AltWithAMnemonicOpensItsMenuAndTheKeysWorkIt) {
  struct Key {
    UINT vk;
    bool alt = false;
  };
  struct Case {
    const char* what;
    std::vector<Key> keys;
    std::vector<std::string> trace;   // the commands sent
    bool open;                        // a popup open at the end
    int beeps;
  };
  const Key altF{'F', true}, altH{'H', true};
  const std::vector<Case> cases = {
      {"Alt+F, Return: the first command", {altF, {VK_RETURN}}, {"m:command 10"}, false, 0},
      {"Down passes the separator", {altF, {VK_DOWN}, {VK_RETURN}}, {"m:command 11"}, false, 0},
      {"Up from the first goes round", {altF, {VK_UP}, {VK_RETURN}}, {"m:command 11"}, false, 0},
      {"Right opens Help", {altF, {VK_RIGHT}, {VK_RETURN}}, {"m:command 20"}, false, 0},
      {"Left passes the command item and goes round", {altH, {VK_LEFT}, {VK_DOWN}, {VK_RETURN}}, {"m:command 11"},
       false, 0},
      {"a command's mnemonic chooses it", {altF, {'X'}}, {"m:command 11"}, false, 0},
      {"in either menu", {altH, {'A'}}, {"m:command 20"}, false, 0},
      {"Escape closes", {altF, {VK_ESCAPE}}, {}, false, 0},
      {"a letter no command has beeps", {altF, {'Q'}}, {}, true, 1},
      {"Alt with a letter no bar item has beeps", {{'Q', true}}, {}, false, 1},
      {"a bar item without a popup is its command", {{'G', true}}, {"m:command 30"}, false, 0},
  };
  HWND inside = CreateWindowExA(0, "Trace", "inside", WS_CHILD | WS_VISIBLE, 10, 10, 50, 40, window, nullptr, nullptr,
                                nullptr);
  plat::ui::PumpUntilIdle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::testing::ScriptedUser user;
    SetFocus(inside);
    g_trace.clear();
    for (const Key& k : c.keys)
      plat::ui::PressKey(plat::ui::MenuPopup() ? plat::ui::MenuPopup() : inside, k.vk, false, k.alt);
    EXPECT_EQ(g_trace, c.trace);
    EXPECT_EQ(plat::ui::MenuPopup() != nullptr, c.open);
    EXPECT_EQ(user.beeps, c.beeps);
    if (plat::ui::MenuPopup()) plat::ui::PressKey(plat::ui::MenuPopup(), VK_ESCAPE);
    EXPECT_EQ(GetFocus(), inside) << "the focus comes back";
  }
  // Opened from the keyboard, the popup lies under its bar item, its first
  // command marked.
  plat::ui::PressKey(inside, 'H', false, true);
  HWND popup = plat::ui::MenuPopup();
  ASSERT_NE(popup, nullptr);
  RECT pr;
  GetWindowRect(popup, &pr);
  EXPECT_EQ(pr.left, plat::ui::MenuBarItemRect(window, 1).left);
  const RECT about = plat::ui::MenuPopupItemRect(0);
  const plat::ui::Snapshot marked = plat::ui::TakeSnapshot(popup);
  EXPECT_EQ(marked.at(2, about.top - pr.top), 0x0078D7u) << "the marked row";
  plat::ui::PressKey(popup, VK_ESCAPE);
  // A disabled window (a modal dialog runs) opens nothing and beeps.
  plat::testing::ScriptedUser user;
  EnableWindow(window, FALSE);
  plat::ui::PressKey(inside, 'F', false, true);
  EXPECT_EQ(plat::ui::MenuPopup(), nullptr);
  EXPECT_EQ(user.beeps, 1);
}

// Keys typed ahead, as from a real keyboard faster than the program
// turns: Alt+H and "a" are all queued before the first is handled, and the
// "a" goes to the popup that Alt+H opened, not to the window that had the
// focus when it was pressed.
TEST_F(MenuTest, KeysTypedAheadGoWhereTheEarlierKeysPutTheFocus) {
  HWND inside = CreateWindowExA(0, "Trace", "inside", WS_CHILD | WS_VISIBLE, 10, 10, 50, 40, window, nullptr, nullptr,
                                nullptr);
  plat::ui::PumpUntilIdle();
  SetFocus(inside);
  g_trace.clear();
  plat::PostInputMessage(window, WM_SYSKEYDOWN, 'H', 0x20000001);
  plat::PostInputMessage(window, WM_SYSKEYUP, 'H', static_cast<LPARAM>(0xE0000001u));
  plat::PostInputMessage(window, WM_KEYDOWN, 'A', 1);
  plat::PostInputMessage(window, WM_KEYUP, 'A', static_cast<LPARAM>(0xC0000001u));
  plat::ui::PumpUntilIdle();
  EXPECT_EQ(g_trace, std::vector<std::string>{"m:command 20"});
  EXPECT_EQ(plat::ui::MenuPopup(), nullptr);
  EXPECT_EQ(GetFocus(), inside) << "the focus comes back";
}

// Where nothing had the focus when a menu opened, the menu's window has it
// when the menu closes: keys the screen delivered to the popup, typed
// before it closed, still reach the window's menu.
TEST_F(MenuTest, KeysAfterAMenuClosesGoToItsWindowWhenNothingHadTheFocus) {
  SetFocus(nullptr);
  g_trace.clear();
  plat::ui::PressKey(window, 'H', false, true);
  HWND popup = plat::ui::MenuPopup();
  ASSERT_NE(popup, nullptr);
  plat::PostInputMessage(popup, WM_KEYDOWN, VK_ESCAPE, 1);
  plat::PostInputMessage(popup, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0000001u));
  plat::PostInputMessage(popup, WM_SYSKEYDOWN, 'F', 0x20000001);
  plat::PostInputMessage(popup, WM_SYSKEYUP, 'F', static_cast<LPARAM>(0xE0000001u));
  plat::PostInputMessage(popup, WM_KEYDOWN, 'X', 1);
  plat::PostInputMessage(popup, WM_KEYUP, 'X', static_cast<LPARAM>(0xC0000001u));
  plat::ui::PumpUntilIdle();
  EXPECT_EQ(g_trace, std::vector<std::string>{"m:command 11"});
  EXPECT_EQ(GetFocus(), window);
}

LONG_PTR FieldDlgProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

// F2 opens a dialog with its field focused, as the demonstration's set-up.
LRESULT OpenerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_KEYDOWN && wp == VK_F2) CreateDialogParamA(nullptr, "FIELD", h, &FieldDlgProc, 0);
  return DefWindowProcA(h, msg, wp, lp);
}

// The characters a key types travel with it in the input queue and become
// WM_CHAR for the window that takes the key: typed ahead, they reach the
// field of a dialog an earlier key opened (a backspace takes one back, a
// character without a key of its own comes too); a menu's mnemonic chooses
// its command and types nothing into the field the focus goes back to.
TEST_F(MenuTest, CharactersTypedAheadReachTheFieldThatHasTheFocusWhenTheirTurnComes) {
  plat::ui::RegisterDialog({"FIELD", "Field", 0, 0, 200, 80, WS_CAPTION | WS_VISIBLE,
                            {{"EDIT", "", 5, 10, 10, 150, 20, ES_LEFT | WS_TABSTOP}}});
  WNDCLASSA wc{};
  wc.lpfnWndProc = &OpenerProc;
  wc.lpszClassName = "Opener";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND opener = CreateWindowExA(0, "Opener", "opener", WS_CHILD | WS_VISIBLE, 10, 10, 50, 40, window, nullptr,
                                nullptr, nullptr);
  plat::ui::PumpUntilIdle();
  SetFocus(opener);
  struct Key {
    UINT vk;
    const char* typed;
  };
  auto type = [&](std::initializer_list<Key> keys) {
    for (const Key& k : keys) {
      plat::PostInputMessage(window, WM_KEYDOWN, k.vk, 1, k.typed);
      plat::PostInputMessage(window, WM_KEYUP, k.vk, static_cast<LPARAM>(0xC0000001u));
    }
  };
  type({{VK_F2, ""}, {'1', "1"}, {VK_PACKET, " "}, {'2', "2"}, {'X', "x"}, {VK_BACK, "\b"}, {VK_PACKET, "."}});
  plat::ui::PumpUntilIdle();
  HWND field = GetFocus();
  ASSERT_NE(field, nullptr);
  HWND dialog = GetParent(field);
  ASSERT_EQ(plat::ui::WindowTitle(dialog), "Field");
  char text[32] = "";
  GetDlgItemTextA(dialog, 5, text, sizeof text);
  EXPECT_STREQ(text, "1 2.");
  DestroyWindow(dialog);

  HWND inside = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 10, 60, 100, 20, window, nullptr, nullptr,
                                nullptr);
  plat::ui::PumpUntilIdle();
  SetFocus(inside);
  g_trace.clear();
  plat::PostInputMessage(window, WM_SYSKEYDOWN, 'F', 0x20000001);
  plat::PostInputMessage(window, WM_SYSKEYUP, 'F', static_cast<LPARAM>(0xE0000001u));
  type({{'X', "x"}, {'A', "a"}});
  plat::ui::PumpUntilIdle();
  EXPECT_EQ(std::count(g_trace.begin(), g_trace.end(), "m:command 11"), 1) << "Exit chosen";
  EXPECT_EQ(GetFocus(), inside);
  EXPECT_EQ(plat::ui::WindowTitle(inside), "a");
}

TEST_F(MenuTest, ADisabledWindowOpensNoMenuAndAClosedWindowTakesItsPopup) {
  EnableWindow(window, FALSE);
  ClickInside(plat::ui::MenuBarItemRect(window, 0));
  EXPECT_EQ(plat::ui::MenuPopup(), nullptr) << "as while a modal dialog runs";
  EnableWindow(window, TRUE);
  ClickInside(plat::ui::MenuBarItemRect(window, 0));
  HWND popup = plat::ui::MenuPopup();
  ASSERT_NE(popup, nullptr);
  DestroyWindow(window);
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_EQ(plat::ui::MenuPopup(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
}

// Check boxes are square with a tick, radio buttons round with a dot, and
// texts are measured in the face the controls draw with.
TEST_F(UiTest, CheckBoxesAreSquareAndRadioButtonsRound) {
  plat::ui::RegisterDialog({"BOXES", "Boxes", 0, 0, 200, 100, WS_CAPTION,
                            {{"BUTTON", "Check", 1, 10, 10, 100, 20, BS_CHECKBOX},
                             {"BUTTON", "On", 2, 10, 40, 100, 20, BS_RADIOBUTTON},
                             {"BUTTON", "Off", 3, 10, 70, 100, 20, BS_RADIOBUTTON}}});
  HWND d = CreateDialogParamA(nullptr, "BOXES", nullptr, &TestDlgProc, 0);
  ASSERT_NE(d, nullptr);
  CheckDlgButton(d, 1, BST_CHECKED);
  CheckDlgButton(d, 2, BST_CHECKED);
  ShowWindow(d, SW_SHOW);
  plat::ui::PumpUntilIdle();
  plat::ui::Snapshot s = plat::ui::TakeSnapshot(d);
  // Boxes are 13 (check) and 12 (radio) pixels, centred in the 20 rows.
  const int top = 10 + (20 - 13) / 2, rtop = 40 + (20 - 12) / 2, offTop = 70 + (20 - 12) / 2;
  EXPECT_EQ(s.at(10, top), 0u) << "the check box's corner is its frame";
  EXPECT_EQ(s.at(10 + 6, top + 1), 0xFFFFFFu) << "inside the check box";
  EXPECT_EQ(s.at(10, rtop), 0xC0C0C0u) << "a radio button's corner is outside its circle";
  EXPECT_EQ(s.at(10 + 5, rtop), 0u) << "its ring at the top";
  EXPECT_EQ(s.at(10 + 6, rtop + 6), 0u) << "the dot of the checked one";
  EXPECT_EQ(s.at(10 + 6, offTop + 6), 0xFFFFFFu) << "no dot in the other";
  DestroyWindow(d);
}

TEST_F(UiTest, TextsFitWhereTheirControlsDrawThem) {
  plat::ui::RegisterDialog({"FITS", "Fits", 0, 0, 300, 200, WS_CAPTION,
                            {{"STATIC", "Scan Number", 1, 0, 0, 90, 18, SS_LEFT},
                             {"STATIC", "Scan Number", 2, 0, 20, 40, 18, SS_LEFT},
                             {"STATIC", "Scan Number", 3, 0, 40, 40, 40, SS_LEFT},
                             {"BUTTON", "Good MICR", 4, 0, 80, 90, 18, BS_RADIOBUTTON},
                             {"BUTTON", "Good MICR", 5, 0, 100, 60, 18, BS_RADIOBUTTON},
                             {"BUTTON", "Scan", 6, 0, 120, 30, 26, BS_PUSHBUTTON},
                             {"BUTTON", "Scan", 7, 0, 150, 20, 26, BS_PUSHBUTTON}}});
  HWND d = CreateDialogParamA(nullptr, "FITS", nullptr, &TestDlgProc, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(plat::ui::TextFits(GetDlgItem(d, 1)));
  EXPECT_FALSE(plat::ui::TextFits(GetDlgItem(d, 2))) << "it would wrap onto a second line it has no room for";
  EXPECT_TRUE(plat::ui::TextFits(GetDlgItem(d, 3))) << "two lines in 40 rows";
  EXPECT_TRUE(plat::ui::TextFits(GetDlgItem(d, 4)));
  EXPECT_FALSE(plat::ui::TextFits(GetDlgItem(d, 5))) << "beside its box";
  EXPECT_TRUE(plat::ui::TextFits(GetDlgItem(d, 6)));
  EXPECT_FALSE(plat::ui::TextFits(GetDlgItem(d, 7)));
  DestroyWindow(d);
}
