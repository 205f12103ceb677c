// The text renderer: the platform draws each line white on black into a
// monochrome work bitmap; its bits are patterned and OR-ed into the
// caller's buffer.
#include "imaging/endorsement/endorse_text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "codecs/bilevel/bw_view.h"
#include "platform/memory.h"
#include "platform/ui/wingdi.h"

namespace {

// Text is measured on a screen device context, drawn into a separate monochrome bitmap and read
// back as bits, which are merged into the caller's rows after an optional fill pattern. Measuring
// alone uses the same font setup and line splitting, so both agree on the line pitch. Three
// globals carry state between calls: the fill mode that later draws obey, the total height from
// the last measurement and the width from the last draw. The turn at the end works on finished
// bits and needs none of this.
int g_fillMode = 0;   // TextFillMode: 0 except while the virtual endorsement draws
int g_totalTextHeight = 0;
int g_lastTextWidth = 0;

constexpr std::size_t kMaxDrawnChars = 255;

// A run of break characters counts as one break, so blank lines vanish: "A\r\n\r\nB" gives A and
// B. Breaks at the very start give one empty line, which still takes up a line's height. The views
// point into the text, which must outlive them.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
  while (pos < text.size()) {
    std::size_t end = pos;
    while (end < text.size() && !isBreak(text[end])) ++end;
    lines.push_back(text.substr(pos, end - pos));
    while (end < text.size() && isBreak(text[end])) ++end;
    pos = end;
  }
  return lines;
}

// The prefix must be given in lower case, as only the other string is folded. A shorter string
// fails at its terminator.
bool StartsWithNoCase(const char* s, const char* prefix) {
  for (; *prefix; ++s, ++prefix)
    if (std::tolower(static_cast<unsigned char>(*s)) != *prefix) return false;
  return true;
}

win::HFONT MakeFont(int fontHeight, int bold, int italic, const char* face) {
  win::LOGFONTA lf{};
  lf.lfHeight = fontHeight;
  // Bold 0 gives weight 400 and 1 gives 700; 2 already reaches the limit of 1000. The long long
  // sum keeps odd values from overflowing before the clamp.
  lf.lfWeight = static_cast<win::LONG>(std::clamp(400LL + 300LL * bold, 0LL, 1000LL));
  lf.lfItalic = static_cast<win::BYTE>(italic);
  lf.lfCharSet = win::ANSI_CHARSET;
  lf.lfOutPrecision = win::OUT_STRING_PRECIS;
  lf.lfClipPrecision = win::CLIP_STROKE_PRECIS;
  lf.lfQuality = win::DEFAULT_QUALITY;
  lf.lfPitchAndFamily = win::DEFAULT_PITCH;
  if (face && *face) {
    if (StartsWithNoCase(face, "cour") || StartsWithNoCase(face, "ms ")) lf.lfPitchAndFamily = win::FIXED_PITCH;
    std::strncpy(lf.lfFaceName, face, win::LF_FACESIZE - 1);
  }
  return win::CreateFontIndirectA(&lf);
}

int LineWidth(win::HDC dc, std::string_view line) {
  if (line.empty()) return 0;
  win::SIZE size{};
  if (!win::GetTextExtentPointA(dc, line.data(), static_cast<int>(line.size()), &size)) return 0;
  return size.cx;
}

// Adds the first t pixels of every run and, where background follows the
// run, its last t pixels, along one row or column of `length` pixels that
// get reads from the unpatterned text and set marks.
template <typename Get, typename Set>
void OutlineLine(int length, int t, Get get, Set set) {
  // With t = 2, a run over pixels 3 to 9 marks 3, 4, 8 and 9. The inner bounds keep the marks of a
  // short run inside it. A run that reaches the end of the line gets no closing marks, since no
  // background follows it.
  int a = 0;
  while (a < length) {
    if (!get(a)) {
      ++a;
      continue;
    }
    int b = a;
    while (b < length && get(b)) ++b;
    for (int i = a; i < std::min(a + t, b); ++i) set(i);
    if (b < length)
      for (int i = std::max(a, b - t); i < b; ++i) set(i);
    a = b;
  }
}

// The pattern and outline of the fill mode over the work bits (stride
// bytes a row, `height` rows).
void ApplyFill(std::uint8_t* bits, std::size_t stride, int height, int mode) {
  // Mode 17 means pattern 1 with an outline 2 pixels thick. A pattern without a case below has
  // mask 0 and wipes the inside, so mode 8 leaves just a 1-pixel outline. The outline needs the
  // unpatterned copy, because the holes of a pattern would look like edges.
  const int pattern = mode % 8;
  const int thickness = mode / 8;
  std::vector<std::uint8_t> plain;
  if (thickness > 0) plain.assign(bits, bits + stride * static_cast<std::size_t>(height));
  static constexpr std::uint8_t kThirds[3] = {0x92, 0x49, 0x24};
  for (int r = 0; r < height; ++r) {
    std::uint8_t* row = bits + stride * static_cast<std::size_t>(r);
    for (std::size_t i = 0; i < stride; ++i) {
      std::uint8_t mask = 0;
      switch (pattern) {
        case 1: mask = r % 2 ? 0x55 : 0xAA; break;
        case 2: mask = r % 2 ? 0x00 : 0xAA; break;
        case 3: mask = r % 3 ? 0x00 : kThirds[i % 3]; break;
        case 4: mask = r % 4 ? 0x00 : 0x88; break;
        default: break;
      }
      row[i] &= mask;
    }
  }
  if (thickness == 0) return;
  const int width = static_cast<int>(stride * 8);
  const auto bit = [](std::size_t x) { return static_cast<std::uint8_t>(0x80 >> (x % 8)); };
  for (int r = 0; r < height; ++r) {
    const std::uint8_t* src = plain.data() + stride * static_cast<std::size_t>(r);
    std::uint8_t* dst = bits + stride * static_cast<std::size_t>(r);
    OutlineLine(
        width, thickness, [&](int x) { return (src[x / 8] & bit(x)) != 0; }, [&](int x) { dst[x / 8] |= bit(x); });
  }
  for (int x = 0; x < width; ++x) {
    const std::size_t byte = static_cast<std::size_t>(x) / 8;
    OutlineLine(
        height, thickness, [&](int r) { return (plain[stride * static_cast<std::size_t>(r) + byte] & bit(x)) != 0; },
        [&](int r) { bits[stride * static_cast<std::size_t>(r) + byte] |= bit(x); });
  }
}

// Draws the lines into a work bitmap of drawnWidth x drawnHeight (each
// rounded up to 16) and merges it into the buffer.
void RenderAndMerge(win::HDC screen, win::HFONT font, const std::vector<std::string_view>& lines, long long pitch,
                    std::uint8_t* buffer, int x, int y, int width, int rows, int drawnWidth,
                    long long drawnHeight) {
  // Rows of a monochrome bitmap are aligned to 16 bits, so with this rounding W / 8 is also the
  // row length that GetBitmapBits delivers.
  const int W = (drawnWidth + 15) / 16 * 16;
  const long long H = (drawnHeight + 15) / 16 * 16;
  if (H > 0x7FFFFFFF) return;
  win::HDC mem = win::CreateCompatibleDC(screen);
  win::HBITMAP bmp = win::CreateBitmap(W, static_cast<int>(H), 1, 1, nullptr);
  win::HGLOBAL block = nullptr;
  std::uint8_t* text = nullptr;
  const std::size_t stride = static_cast<std::size_t>(W) / 8;
  const std::size_t bytes = stride * static_cast<std::size_t>(H);
  if (mem && bmp) {
    win::HGDIOBJ oldBitmap = win::SelectObject(mem, bmp);
    win::HGDIOBJ oldFont = win::SelectObject(mem, font);
    win::PatBlt(mem, 0, 0, W, static_cast<int>(H), win::BLACKNESS);
    // White on black makes text pixels 1 and background 0, so the bits can be OR-ed in as ink.
    win::SetTextColor(mem, win::RGB(255, 255, 255));
    win::SetBkColor(mem, win::RGB(0, 0, 0));
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const long long top = static_cast<long long>(k) * pitch;
      if (lines[k].empty() || top >= H) continue;
      // The text starts at the bit offset x has within its byte, so the merge can work on whole
      // bytes: x = 13 draws at pixel 5 and merges from byte 1.
      win::RECT r{x % 8, static_cast<win::LONG>(top), W - 1, static_cast<win::LONG>(H - 1)};
      win::DrawTextA(mem, lines[k].data(), static_cast<int>(lines[k].size()), &r, win::DT_SINGLELINE | win::DT_NOCLIP);
    }
    block = win::GlobalAlloc(win::GHND, bytes + 32);
    text = static_cast<std::uint8_t*>(win::GlobalLock(block));
    if (text) win::GetBitmapBits(bmp, static_cast<win::LONG>(bytes), text);
    // The old objects go back first, because a bitmap still selected into a device context cannot
    // be deleted.
    win::SelectObject(mem, oldFont);
    win::SelectObject(mem, oldBitmap);
  }
  if (bmp) win::DeleteObject(bmp);
  if (mem) win::DeleteDC(mem);
  if (!text) {
    if (block) win::GlobalFree(block);
    return;
  }
  if (g_fillMode > 0) ApplyFill(text, stride, static_cast<int>(H), g_fillMode);
  // The merge stays inside the buffer's rows even when its width is not a
  // multiple of 8.
  const std::size_t rowBytes = static_cast<std::size_t>(width) / 8;
  const std::size_t first = static_cast<std::size_t>(x) / 8;
  // The caller guarantees at least 8 pixels to the right of x, so first is below rowBytes;
  // otherwise the unsigned subtraction would wrap to a huge count.
  const std::size_t count = std::min(static_cast<std::size_t>(drawnWidth + 7) / 8, rowBytes - first);
  // Lines above the buffer are skipped: with y = -3 the loop starts at work row 3, which lands in
  // buffer row 0.
  for (long long r = std::max(0LL, -static_cast<long long>(y)); r < drawnHeight && y + r < rows; ++r) {
    const std::uint8_t* src = text + stride * static_cast<std::size_t>(r);
    std::uint8_t* dst = buffer + rowBytes * static_cast<std::size_t>(y + r) + first;
    for (std::size_t i = 0; i < count; ++i) dst[i] |= src[i];
  }
  win::GlobalUnlock(block);
  win::GlobalFree(block);
}

}  // namespace

int funcSetTextFillMode(int mode) {
  g_fillMode = mode;
  return 0;
}

int funcTextFillMode() { return g_fillMode; }
int funcTotalTextHeight() { return g_totalTextHeight; }
int funcLastTextWidth() { return g_lastTextWidth; }

int funcDrawTextBits(std::uint8_t* buffer, int x, int y, int fontHeight, int width, int rows, const char* text,
                     int bold, int italic, const char* fontFace) {
  if (!buffer || !text || rows <= 0) return 0;
  if (x < 0 || x >= width || y >= rows || width - x < 8) return 0;
  win::HDC screen = win::GetDC(nullptr);
  if (!screen) return 0;
  win::HFONT font = MakeFont(fontHeight, bold, italic, fontFace);
  if (!font) {
    win::ReleaseDC(nullptr, screen);
    return 0;
  }
  win::HGDIOBJ oldFont = win::SelectObject(screen, font);
  const std::string_view cut(text, strnlen(text, kMaxDrawnChars));
  const auto lines = SplitLines(cut);
  // Either sign of the height gives the same pitch, and widening before the negation keeps INT_MIN
  // from overflowing. A height of 0 gives pitch 0, so nothing is drawn.
  const long long pitch = fontHeight < 0 ? -static_cast<long long>(fontHeight) : fontHeight;
  int widest = 0;
  for (const auto& line : lines) widest = std::max(widest, LineWidth(screen, line));
  const long long textHeight = static_cast<long long>(lines.size()) * pitch;
  const int drawnWidth = std::min(widest, width - x);
  const long long drawnHeight = std::min(textHeight, static_cast<long long>(rows) - y);
  // Stored before the drawing and after clipping to the right edge. A call that returns earlier
  // leaves the previous width in place.
  g_lastTextWidth = drawnWidth;
  if (drawnWidth > 0 && drawnHeight > 0)
    RenderAndMerge(screen, font, lines, pitch, buffer, x, y, width, rows, drawnWidth, drawnHeight);
  win::SelectObject(screen, oldFont);
  win::DeleteObject(font);
  win::ReleaseDC(nullptr, screen);
  return drawnWidth > 0 && drawnHeight > 0 ? drawnWidth : 0;
}

int funcMeasureText(int fontHeight, const char* text, int bold, int italic, const char* fontFace) {
  // Cleared first, so a failed measurement, which answers -1, reports a height of 0. Text is not
  // cut to 255 characters here as it is for drawing.
  g_totalTextHeight = 0;
  win::HWND focus = win::GetFocus();
  win::HDC dc = win::GetDC(focus);
  if (!dc) return -1;
  win::HFONT font = MakeFont(fontHeight, bold, italic, fontFace);
  if (!font) {
    win::ReleaseDC(focus, dc);
    return -1;
  }
  win::HGDIOBJ oldFont = win::SelectObject(dc, font);
  const long long pitch = fontHeight < 0 ? -static_cast<long long>(fontHeight) : fontHeight;
  int widest = 0;
  long long total = 0;
  for (const auto& line : SplitLines(text ? std::string_view(text) : std::string_view())) {
    widest = std::max(widest, LineWidth(dc, line));
    total += pitch;
  }
  g_totalTextHeight = static_cast<int>(std::min<long long>(total, 0x7FFFFFFF));
  win::SelectObject(dc, oldFont);
  win::DeleteObject(font);
  win::ReleaseDC(focus, dc);
  return widest;
}

// The source stays untouched and the caller must free the result. The byte count serves both
// shapes because width and rows are expected to be multiples of 8: 224 x 16 and 16 x 224 both take
// 448 bytes.
std::uint8_t* funcTurnTextBits(const std::uint8_t* bits, int width, int rows, int rotation) {
  if (!bits || width <= 0 || rows <= 0) return nullptr;
  const std::size_t bytes = static_cast<std::size_t>(width) / 8 * static_cast<std::size_t>(rows);
  auto* turned = static_cast<std::uint8_t*>(std::calloc(bytes + 32, 1));
  if (!turned) return nullptr;
  BWView view{};
  view.rotation = static_cast<std::uint32_t>(rotation);
  view.outWidth = static_cast<std::uint32_t>(width);
  view.bandRows = static_cast<std::uint32_t>(rows);
  BWRotateBand(&view, bits, turned, bytes);
  return turned;
}
