// Tarnwell's menu, accelerators and dialog templates.
#include "app/tarnwell.h"
#include "platform/ui/resources.h"

using plat::ui::ControlTemplate;
using plat::ui::DialogTemplate;

namespace {

constexpr win::DWORD kRadio = win::BS_RADIOBUTTON;   // the dialogs check their own buttons
// A box of this style does not toggle on a click either, so the dialog procedure has to set or
// clear the mark itself.
constexpr win::DWORD kCheck = win::BS_CHECKBOX;
// Used for the buttons that Enter should not press; a dialog's one default button passes
// BS_DEFPUSHBUTTON instead.
constexpr win::DWORD kPush = win::BS_PUSHBUTTON;

// Callers pass the kind of button and, for the first control of a keyboard group, WS_GROUP. Such a
// group runs in list order up to the next control with WS_GROUP, so moving a button within a
// template can move it into another group.
ControlTemplate Button(const char* text, int id, int x, int y, int cx, int cy, win::DWORD style) {
  // The tab stop is added here for every button, radio buttons and check boxes included, so
  // callers never pass it.
  return {"BUTTON", text, id, x, y, cx, cy, style | win::WS_TABSTOP};
}
// A label takes an id because some are created empty and get their text at run time, such as
// IDC_RATE and the lines of the about box.
ControlTemplate Label(const char* text, int id, int x, int y, int cx, int cy) {
  // SS_LEFT wraps long text at the label's width, so a label meant for several lines needs the
  // height for them.
  return {"STATIC", text, id, x, y, cx, cy, win::SS_LEFT};
}
// A group box is only a frame: the controls inside it are its siblings, placed in the dialog's
// coordinates, so moving the frame does not move them. "Resolution" spans y 198 to 260, and its
// last button ends at 236 + 18 = 254. The id is -1 because no code needs to address a frame.
ControlTemplate Group(const char* text, int x, int y, int cx, int cy) {
  return {"BUTTON", text, -1, x, y, cx, cy, win::BS_GROUPBOX};
}

}  // namespace

// Hands the platform layer every menu, accelerator table and dialog template under its name. This
// has to happen before a window or dialog asks for one by that name. The ids link each entry to
// the procedures that handle it, so a name or id changed here must change there too.
void RegisterAppResources() {
  // Each entry is a text, a command id and its children. The two top menus have children and id 0,
  // as they send no command themselves; entries with an empty text and id 0 are separators.
  plat::ui::RegisterMenu({"TARNWELL",
                          {{"&File",
                            0,
                            {{"&Open", IDM_OPEN, {}},
                             {"", 0, {}},
                             {"&Setup", IDM_SETUP, {}},
                             {"", 0, {}},
                             {"Eject Document", IDM_EJECT, {}},
                             {"", 0, {}},
                             {"RK200 AutoScanMicr", IDM_AUTOSCAN, {}},
                             {"", 0, {}},
                             {"Check Status", IDM_STATUS, {}},
                             {"", 0, {}},
                             {"Clean Mode", IDM_CLEAN, {}},
                             {"", 0, {}},
                             {"&Exit", IDM_EXIT, {}}}},
                           {"&Help",
                            0,
                            {{"&Scanner Info", IDM_SCANNERINFO, {}},
                             {"", 0, {}},
                             {"&Paths", IDM_PATHS, {}},
                             {"", 0, {}},
                             {"&About", IDM_ABOUT, {}}}}}});

  // With FVIRTKEY the key is a virtual-key code, which for a letter is its capital: a small 'a'
  // (0x61) would mean the numeric keypad's 1. The ids are those of the menu entries, so one
  // handler serves both.
  plat::ui::RegisterAccelerators({"TARNWELLACCE",
                                  {{win::FVIRTKEY | win::FCONTROL, 'O', IDM_OPEN},
                                   {win::FVIRTKEY | win::FCONTROL, 'A', IDM_ABOUT},
                                   {win::FVIRTKEY | win::FCONTROL, 'E', IDM_EXIT},
                                   {win::FVIRTKEY, win::VK_F2, IDM_SETUP}}});

  // WS_VISIBLE shows this box as soon as it is created, unlike the other captioned dialogs here.
  // It has no button, so the code that opens it must also take it down.
  plat::ui::RegisterDialog(
      {"INITWAIT",
       "Tarnwell Finding and Initializing ZRN Scanner",
       300, 300, 460, 110, win::WS_CAPTION | win::WS_VISIBLE,
       {Label("Tarnwell is attempting to find and initialize the ZRN Check Scanner", IDC_WAIT1, 10, 20, 440, 20),
        Label("Please Wait up to a minute", IDC_WAIT2, 10, 50, 440, 20)}});

  // The control panel fills the 100-pixel container on the left.
  plat::ui::RegisterDialog({"TARNWELLMAIN",
                            "",
                            0, 0, 98, 400, win::WS_CHILD | win::WS_VISIBLE,
                            {Label("Scan Number", IDC_NUMBERLABEL, 4, 8, 90, 18),
                             {"EDIT", "", IDC_NUMBER, 4, 28, 90, 22, win::ES_LEFT | win::WS_TABSTOP},
                             Button("Scan", IDC_SCAN, 4, 60, 90, 26, win::BS_DEFPUSHBUTTON),
                             Button("Scan 1", IDC_SCAN1, 4, 92, 90, 26, kPush),
                             Button("Setup", IDC_SETUP, 4, 124, 90, 26, kPush),
                             Button("Eject", IDC_EJECT, 4, 156, 90, 26, kPush),
                             Button("Exit", IDC_EXIT, 4, 188, 90, 26, kPush),
                             Label("Scan Rate", IDC_RATELABEL, 4, 226, 90, 18),
                             Label("", IDC_RATE, 4, 246, 90, 18)}});

  // The list order is the keyboard order. WS_GROUP on the first button of each set keeps the arrow
  // keys inside it: the ten formats form one group, which ends at "200x200". The sort box and OK
  // carry it too, closing the radio sets before them. The scroll bars and edit fields are written
  // out because the helpers make only buttons and labels. Frames stand in two columns, x 8 to 278
  // and 286 to 552, with "Double Feed" across both (8 + 544 = 552). The two "8" labels match the
  // default thresholds in AppState.
  plat::ui::RegisterDialog(
      {"TARNWELLSETUP",
       "Tarnwell Setup",
       120, 60, 560, 470, win::WS_CAPTION,
       {Group("Image Format", 8, 4, 270, 190),
        Button("TIFF Group 4 Black/White", IDC_FMT_TIFF, 16, 22, 250, 18, kRadio | win::WS_GROUP),
        Button("JPEG", IDC_FMT_JPEG, 16, 42, 80, 18, kRadio),
        Button("16 GrayScale Colors", IDC_FMT_JPEG16, 100, 42, 170, 18, kRadio),
        Button("256 GrayScale Colors", IDC_FMT_JPEG256, 100, 62, 170, 18, kRadio),
        Button("BMP", IDC_FMT_BMP, 16, 82, 80, 18, kRadio),
        Button("16 GrayScale Colors", IDC_FMT_BMP16, 100, 82, 170, 18, kRadio),
        Button("256 GrayScale Colors", IDC_FMT_BMP256, 100, 102, 170, 18, kRadio),
        Button("COLOR", IDC_FMT_COLOR, 16, 122, 250, 18, kRadio),
        Button("GrayScale/BW -Edge Det", IDC_FMT_GRAYEDGE, 16, 142, 250, 18, kRadio),
        Button("Color/BW -- Edge Det", IDC_FMT_COLOREDGE, 16, 162, 250, 18, kRadio),
        Group("Resolution", 8, 198, 130, 62),
        Button("200x200", IDC_DPI200, 16, 216, 110, 18, kRadio | win::WS_GROUP),
        Button("300x300", IDC_DPI300, 16, 236, 110, 18, kRadio),
        Group("Display", 146, 198, 132, 62),
        Button("Front", IDC_SHOWFRONT, 154, 216, 110, 18, kCheck | win::WS_GROUP),
        Button("Back", IDC_SHOWREAR, 154, 236, 110, 18, kCheck),
        Group("Thresholds", 8, 264, 270, 70),
        {"SCROLLBAR", "", IDC_FRONTBAR, 16, 282, 200, 16, win::SBS_HORZ},
        Label("8", IDC_FRONTVALUE, 224, 282, 40, 18),
        {"SCROLLBAR", "", IDC_REARBAR, 16, 306, 200, 16, win::SBS_HORZ},
        Label("8", IDC_REARVALUE, 224, 306, 40, 18),
        Group("MICR", 286, 4, 266, 62),
        Button("CMC7", IDC_CMC7, 294, 22, 70, 18, kRadio | win::WS_GROUP),
        Button("E13B", IDC_E13B, 366, 22, 70, 18, kRadio),
        Button("Auto", IDC_AUTOMICR, 294, 42, 70, 18, kRadio),
        Button("NO MICR", IDC_NOMICR, 366, 42, 90, 18, kRadio),
        Group("Viewing", 286, 70, 266, 82),
        Button("View Every Image", IDC_VIEWEVERY, 294, 88, 250, 18, kRadio | win::WS_GROUP),
        Button("View Every 10th Image", IDC_VIEWTENTH, 294, 108, 250, 18, kRadio),
        Button("Disable Viewing While Scanning", IDC_VIEWNONE, 294, 128, 250, 18, kRadio),
        Button("Sort Enabled", IDC_SORT, 294, 160, 250, 18, kCheck | win::WS_GROUP),
        Group("Franker", 286, 184, 266, 42),
        Button("Off", IDC_FRANKOFF, 294, 202, 50, 18, kRadio | win::WS_GROUP),
        Button("On", IDC_FRANKON, 346, 202, 50, 18, kRadio),
        Button("Good MICR", IDC_FRANKGOODMICR, 398, 202, 90, 18, kRadio),
        Button("User", IDC_FRANKUSER, 490, 202, 56, 18, kRadio),
        Group("Endorsement", 286, 230, 266, 110),
        Button("Off", IDC_ENDORSEOFF, 294, 248, 50, 18, kRadio | win::WS_GROUP),
        Button("ASCII String", IDC_ENDORSETEXT, 346, 248, 110, 18, kRadio),
        Button("BMP", IDC_ENDORSEBMP, 458, 248, 60, 18, kRadio),
        Label("Text", IDC_TEXTLABEL, 294, 274, 50, 18),
        {"EDIT", "", IDC_TEXT, 346, 272, 196, 22, win::ES_AUTOHSCROLL | win::WS_TABSTOP},
        Label("Offset", IDC_OFFSETLABEL, 294, 304, 50, 18),
        {"EDIT", "", IDC_OFFSET, 346, 302, 80, 22, win::ES_LEFT | win::WS_TABSTOP},
        Group("Double Feed", 8, 340, 544, 42),
        Button("Off", IDC_DOUBLEFEEDOFF, 16, 358, 60, 18, kRadio | win::WS_GROUP),
        Button("On Stop In Track", IDC_DOUBLEFEEDSTOP, 90, 358, 170, 18, kRadio),
        Button("On No Stop", IDC_DOUBLEFEEDNOSTOP, 270, 358, 150, 18, kRadio),
        Button("OK", IDC_SETUPOK, 230, 400, 100, 28, win::BS_DEFPUSHBUTTON | win::WS_GROUP)}});

  // The five lines are empty until the program fills them by id. The first four have room for one
  // line each; the fifth is 60 high, for wrapped text, and ends at y 178, above the button at 190.
  plat::ui::RegisterDialog({"TARNWELLABOUT",
                            "About Tarnwell Check Scanner Demonstration",
                            160, 120, 560, 240, win::WS_CAPTION,
                            {Label("", IDC_LINE1, 12, 14, 536, 20), Label("", IDC_LINE2, 12, 40, 536, 20),
                             Label("", IDC_LINE3, 12, 66, 536, 20), Label("", IDC_LINE4, 12, 92, 536, 20),
                             Label("", IDC_LINE5, 12, 118, 536, 60),
                             Button("OK", IDC_ABOUTOK, 230, 190, 100, 28, win::BS_DEFPUSHBUTTON)}});

  // The only way on that the template offers is "Completed". Its id is the program's own
  // IDC_CLEANDONE, not the standard IDOK, so the procedure has to look for that one.
  plat::ui::RegisterDialog({"CLEANSCANNER",
                            "Clean Scanner Action",
                            200, 200, 300, 120, win::WS_CAPTION,
                            {Label("Run the cleaning card through the scanner.", IDC_CLEANTEXT, 12, 12, 276, 40),
                             Button("Completed", IDC_CLEANDONE, 100, 64, 100, 28, win::BS_DEFPUSHBUTTON)}});
}
