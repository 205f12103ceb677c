// The settings of the quality analysis below the image calls and the
// best-image scan, read once per call.
#pragma once
#include "recognition/iqa/iqa_status.h"

// "OCR MICR Verify Log" as stored; "MICR Gray Threshold" as the image
// calls follow it (its saved default before the library is initialised).
IQAEntrySettings funcIQAReadSettings();
