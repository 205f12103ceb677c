// An independent reader of the text on an image: the tesseract OCR engine
// (tesseract-ocr, installed by scripts/install-deps.sh), run on an image
// file as one block of text. Tests of printed text on the synthetic
// documents and the scanners' images use it: what it reads and where it
// finds it owe nothing to the code that drew the text.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ocr_test {

// Whether tesseract can be run; tests skip with kMissing when not.
bool Available();
inline constexpr const char* kMissing = "tesseract-ocr not installed (scripts/install-deps.sh installs it)";

// A word, or a run of words, as tesseract read it: the text (words
// joined by blanks) and the box of its ink in pixels of the image (left
// and top inclusive, right and bottom exclusive).
struct Text {
  std::string text;
  int left = 0, top = 0, right = 0, bottom = 0;
};
using Line = std::vector<Text>;   // its words, left to right

// The lines of the image file (PNM, TIFF, JPEG, BMP), top to bottom;
// empty when tesseract could not read it.
std::vector<Line> ReadLines(const std::string& hostPath);
// A file name in the temporary folder for an image to read, this
// process's own: the cases of one program, and the same case of the
// release and the sanitizer builds, run side by side.
std::string TempImagePath(const std::string& stem, const std::string& extension);

// The letters and digits of a text, in order (a reader's blanks and
// punctuation vary).
std::string Letters(const std::string& text);
// The edit distance of two texts.
std::size_t Distance(const std::string& a, const std::string& b);

// The run of words on one line whose letters and digits come closest to
// the text's, with its box; *distance is that edit distance (the text's
// length when nothing was read, and an empty run).
Text Closest(const std::vector<Line>& lines, const std::string& text, std::size_t* distance);

}  // namespace ocr_test
