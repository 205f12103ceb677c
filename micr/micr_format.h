// Code-line formatting: every code line the library hands out is brought
// once into the form of "MICR: Format" (parameter 107).
#pragma once
#include <cstddef>

// The work copy the re-spacing walks: lines longer than this are formatted
// on their first kFormatWorkChars characters.
constexpr std::size_t kFormatWorkChars = 102;
// The longest re-spaced line, before it is shortened to 65 characters.
constexpr int kFormatMaxOutput = 80;

// Formats the NUL-terminated line in place inside a buffer of capacity
// bytes (at least 1): 0 'E' and the non-blank characters, 1 the non-blank
// characters, 3 re-spaced by the own decoder's character offsets (not for
// "MICR Method" "MRV"), anything else unchanged. A result that does not fit
// is cut to capacity - 1 characters. Answers 0.
int funcFormatMICR(char* line, std::size_t capacity);

// The re-spacing of format 3 on the reads given: the own decoder's peak
// read and its character offsets (100 of them). Answers 0.
int funcRespaceMICR(char* line, std::size_t capacity, const char* peakText, const int* offsets);

// The own decoder's character pitch, as the re-spacing measures it: the
// gaps between consecutive character offsets that lie between 121 and 249
// samples, from the first offset up to count gaps or the first offset
// that is not positive.
struct MICRPitch {
  int sum = 0;       // of the gaps counted, in samples
  int counted = 0;
  // Their integer mean, or 200 samples when no gap counted.
  int Samples() const { return counted > 0 ? sum / counted : 200; }
};
MICRPitch funcMeasureMICRPitch(const int* offsets, int count);
