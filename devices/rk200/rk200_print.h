// RK200 ink-jet printing: the logo, a single text, and batch printing of a
// per-document text with a counter (as text or as a rendered bitmap).
#pragma once

#include "core/export.h"
#include <cstddef>

// Module state of batch printing.
struct BatchPrintState {
  int mode = 0;            // 0 off, 1 the text, 2 the text rendered into a bitmap
  char format[100] = "";   // one integer conversion for the counter
  long counter = 0;        // next value
  long lastCounter = 0;    // the value of the last text
  long step = 0;
  bool wrapOn = false;
  long wrapLimit = 0;
  long wrapReset = 0;
  int position = 0;
  int flags = 0;           // low byte of the caller's flags
  int textHeight = 0, xOffset = 0, yOffset = 0, bold = 0, italic = 0;
  char fontName[64] = "";
};

BatchPrintState& funcBatchPrintState();
void funcResetBatchPrint();

// Non-zero on success, 0 after a clear, or a negative ApiStatus.
int funcRK200PrintLogo(const char* file, int position, int flags);
int funcRK200PrintText(const char* text, int position, int flags);
// Prints the next batch text; direction 1 steps the counter forward, -1
// back, anything else leaves it.
int BatchPrintString(int direction);
// Prints the batch text for a document fed by an early scan, when batch
// printing is on.
void funcRK200EarlyScanPrint();

// The RK200 ink-jet ASCII font installed as "RK200_IJAsciiFont.bin" in the
// Windows directory, copied from file (a name ending in ".bin") or from
// the folder file names. 0 (also when it is there already), -600 without
// a Windows directory, or funcCopyFile's failure.
int funcRK200InstallAsciiFont(const char* file);

int funcZRNBatchPrint(const char* format, int position, int flags, int counterStart, int step);
int funcZRNBatchPrintBMP(const char* format, int position, int flags, int counterStart, int step, int textHeight,
                         int xOffset, int yOffset, int bold, int italic, const char* fontName);
int funcZRNBatchPrintWrap(int limit, int reset);
int funcZRNBatchPrintCounter();
