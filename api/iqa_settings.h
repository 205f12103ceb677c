// The settings of the quality analysis and of the optical code-line reads
// below the image calls and the best-image scan, each read once per call.
#pragma once
#include "imaging/dib_output.h"
#include "recognition/iqa/iqa_status.h"

// "OCR MICR Verify Log" as stored; "MICR Gray Threshold" as the image
// calls follow it (its saved default before the library is initialised).
IQAEntrySettings funcIQAReadSettings();
// "MICR Gray Threshold" and "MICR HongKong Rules" the same way.
CodeLineCheckSettings funcCodeLineCheckReadSettings();
