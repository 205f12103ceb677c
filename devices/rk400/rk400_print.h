// RK400-family ink-jet printing: the print string, the logo bitmap, the
// downloaded printer font and its text.
#pragma once
#include <cstdint>

struct InkJetPrintData {
  int printPending = 0;
  std::uint16_t printText[257] = {};
  int printTextPosition = 0;
  char fontText[256] = "";
  int fontTextPosition = 0;
  int fontTextPending = 0;
  bool printerFontLoaded = false;
};

InkJetPrintData& funcInkJetPrintData();
void funcResetInkJetPrint();

// Sends the pending print data before a document: 0 or the first
// failure. Whether print data is pending, and its mark cleared.
int funcRK400PreparePrinter();
bool funcRK400PrintPending();
void funcRK400ClearPrintPending();

// The print string, 16-bit characters: 1 without text, 0, or the
// converted device error.
int funcRK400PrintString(int position, const std::uint16_t* text);
// A text in the downloaded printer font: 0, 1 without a font and text,
// -601 without a font, or the converted device error.
int funcRK400StringIJ(int position, const char* text, int flag);
// Downloads a printer font file: 1, -600, -601 or the converted error.
int funcRK400LoadPrinterFont(const char* file);

// The print data of funcRK400SetPrint once its checks and its print-mode
// switch are done: kind 34 the print string, 35 the logo file (sent at
// once), 60 the printer-font text. A changed print mode reloads the
// configuration into the device.
int funcRK400SetPrintData(int kind, int position, const char* text, bool modeChanged);
// RKClearPrintArea: the device's result as it is.
int funcRK400ClearPrint(int a, int b);
// The printer font named in string parameters 83 and 113, applied with
// RKSetConfig: 0, the store's result or the converted error.
int funcRK400SetLoadFont(const char* file);
