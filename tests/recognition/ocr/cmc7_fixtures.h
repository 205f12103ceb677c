// Pages for the optical CMC7 reader: white 8-bit images at 300 dpi with
// CMC7 characters painted bar by bar at exact columns (their gap codes
// from the synthesiser's glyph table, not the reader's), and cheques drawn
// by the synthesiser.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/raw_image.h"
#include "platform/synth/glyphs.h"
#include "platform/synth/synth.h"
#include "recognition/ocr/cmc7_ocr.h"
#include "recognition/ocr/cmc7_reader.h"

namespace cmc7fix {

// Under the sanitizers the corpora shrink to a few documents, which look
// for memory faults on varied real pages; the rates are measured and held
// in the plain build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
inline int CorpusSize(int plain) { return kSanitized ? 4 : plain; }

constexpr std::uint8_t kPaper = 230;
constexpr std::uint8_t kInk = 20;
constexpr std::uint8_t kLightInk = 110;  // dark only at the raised threshold
// Painted characters: bars 2 columns wide, 4 columns apart across a short
// gap and 6 across a long one (white runs 2 and 4); 30 columns wide.
constexpr int kBarWidth = 2, kShort = 4, kLong = 6;
constexpr int kCharHeight = 34;
constexpr int kBaselineUp = 56;  // rows from the bottom row to the baseline

struct Page {
  std::vector<std::uint8_t> bytes;
  int baselineUp = kBaselineUp;

  Page(int width, int height, int dpi = 300, int bits = 8) {
    const std::size_t rows = RawRowBytes(width, bits) * static_cast<std::size_t>(height);
    bytes.assign(kRawImageHeader + rows, kPaper);
    RawImage* r = image();
    r->width = static_cast<std::int16_t>(width);
    r->height = static_cast<std::int16_t>(height);
    r->bitsPerPixel = static_cast<std::int16_t>(bits);
    r->dpi = static_cast<std::int16_t>(dpi);
  }
  RawImage* image() { return reinterpret_cast<RawImage*>(bytes.data()); }
  int width() { return image()->width; }
  int height() { return image()->height; }
  std::uint8_t* pixels() { return RawRows(image()); }
  CMC7Page page() { return {pixels(), width(), height(), 0}; }
  // The row of the code line's baseline.
  int baseline() { return height() - 1 - baselineUp; }

  void Fill(int x0, int x1, int top, int bottom, std::uint8_t level) {
    for (int y = std::max(0, top); y <= bottom && y < height(); ++y)
      for (int x = std::max(0, x0); x < x1 && x < width(); ++x)
        pixels()[static_cast<std::size_t>(y) * static_cast<std::size_t>(width()) + static_cast<std::size_t>(x)] = level;
  }
  void Bar(int x, std::uint8_t level = kInk, int height = kCharHeight, int raise = 0) {
    Fill(x, x + kBarWidth, baseline() - raise - height + 1, baseline() - raise, level);
  }
  // Seven bars from column x with the gaps of code (bit 5 = leftmost gap,
  // 1 = long); levels per bar when given. Answers the column after the
  // last bar.
  int Code(int x, int code, const std::uint8_t* levels = nullptr, int height = kCharHeight) {
    for (int k = 0; k < 7; ++k) {
      Bar(x, levels ? levels[k] : kInk, height);
      if (k < 6) x += (code >> (5 - k)) & 1 ? kLong : kShort;
    }
    return x + kBarWidth;
  }
  int Char(int x, char ch, const std::uint8_t* levels = nullptr) {
    return Code(x, synth::glyphs::Cmc7Code(ch), levels, ch >= '0' && ch <= '9' ? kCharHeight : kCharHeight - 2);
  }
  // Characters from column x, one every pitch columns; ' ' leaves a place
  // empty. Answers the start column of each character.
  std::vector<int> Line(int x, const std::string& text, int pitch = 40) {
    std::vector<int> starts;
    for (char ch : text) {
      if (ch != ' ') Char(x, ch), starts.push_back(x);
      x += pitch;
    }
    return starts;
  }
};

struct Read {
  std::string text, confidences;
};

inline Read OCR(const RawImage* image) {
  char text[256], conf[256];
  std::memset(text, 'x', sizeof text);
  std::memset(conf, 'x', sizeof conf);
  funcOCRCMC7(image, text, conf);
  return {text, conf};
}

// A CMC7 cheque as the best-image scan gets it: 8-bit gray at 300 dpi,
// the document alone.
inline std::vector<std::uint8_t> Cheque(synth::DocumentSpec doc) {
  doc.font = synth::Font::CMC7;
  doc.front.dpi = 300;
  doc.front.bitsPerPixel = 8;
  doc.front.darkTrack = false;
  return synth::RenderRawImage(doc, false);
}

inline const RawImage* AsImage(const std::vector<std::uint8_t>& bytes) {
  return reinterpret_cast<const RawImage*>(bytes.data());
}

// What the reader should give for a printed line: a run of blanks is one
// blank.
inline std::string Expected(const std::string& printed) {
  std::string out;
  for (char ch : printed)
    if (ch != ' ' || (!out.empty() && out.back() != ' ')) out += ch;
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace cmc7fix
