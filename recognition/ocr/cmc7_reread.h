// Re-reading one CMC7 character at a given column, and the repair that
// places weak characters at the pitch of their good neighbours.
#pragma once
#include "recognition/ocr/cmc7_table.h"

// Re-reads one record from the 38 columns at x, over rows top..bottom, at
// the current threshold and the page's A. Answers its new quality, 0 when
// no character resulted. The record stays as it was (0) when x leaves no
// room for a character in the image or the columns hold other than seven
// bars.
int funcCMC7ReadAt(const CMC7Page& page, CMC7CharRecord* record, int x, int top, int bottom);

// Re-reads weak records from the pitch of their good neighbours.
void funcCMC7RepairByPitch(const CMC7Page& page, CMC7CharRecord* records, int count);
