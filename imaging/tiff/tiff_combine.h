// Multi-page TIFF files: the first page of one TIFF file appended to
// another as its new last page, the new directory in the target's byte
// order. A small cache lets page after page be appended to one target
// without walking its whole chain each time.
#pragma once

#include "core/export.h"

// 0 page appended; -103 a file does not open, the target's name is a
// symbolic link (never written through), or both names reach one file;
// -104 page 1 of either file is not a bilevel single-strip page (for the
// source: also a value readers refuse, such as a width or length of 0, or
// rows beyond its one strip), the target's chain is broken (a loop, a
// directory outside the file or larger than 2048 bytes) or the source's
// directory does not fit 4096 bytes;
// -106 no memory; -107 fewer than 64 bytes at the start of either file;
// -233 a write failed (the target is then cut back to what it was).
short funcQUORCombineTIFFS(const char* target, const char* source);

// Forgets the cached last directory (for tests).
void funcResetCombineCache();
