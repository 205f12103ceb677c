// RK200 document capture: one document through the device's events into
// files or RawImage buffers, with its code line and one ApiStatus.
#pragma once
#include <cstddef>

#include "core/backend.h"
#include "core/export.h"
#include "imaging/dib_output.h"
#include "imaging/raw_image.h"

// The code-line buffer funcGetImage fills holds at most this many
// characters and a NUL.
constexpr int kCaptureCodeLineChars = 69;

// Scans one document for the job (ScanJob, as the scan set-up brought the
// settings to it). A file name selects a file for its side, a NULL name
// the RawImage buffer (which may be NULL too: the side is then only
// counted; one without the room its image needs answers -106). Sizes get the file length or the image size, 0 on failure.
// codeLine needs room for kCaptureCodeLineChars + 1 bytes. format: 1 black
// and white (0 too); 3 BMP and 4 JPEG are the gray outputs. A document the
// device took with settings that give less than the job asks (taken
// before the job's own reached it, or with a configuration it was given
// behind the library's back), or with image settings changed since (a
// resolution, a colour), hands over what it has, with -235; so does one
// whose parts stopped coming: a fed cheque is never -212.
int funcGetImage(int job, const char* frontFile, const char* rearFile, ScanImageBuffer* front, ScanImageBuffer* rear,
                 int* frontSize,
                 int* rearSize, char* codeLine, int* codeLineLength, int format);

// The output settings of the captured bitmaps, as the store holds them now.
DibOutputSettings funcRK200OutputSettings();

// The hand-over of one side: 0 or a negative ApiStatus.
int funcRK200GetFrontImage(const char* frontFile, ScanImageBuffer* front, int* size, int format, char* codeLine);
int funcRK200GetBackImage(const char* rearFile, ScanImageBuffer* rear, int* size, int format);

// The work of funcRK200GetMICR: copies the device's code line into buffer
// (size bytes, at least 1), cut to size - 1 characters. Answers 0.
int funcRK200CopyMICR(char* buffer, int size);
