// The endorsement bitmap: one strip under construction at a time, rows
// top-down without padding, the leftmost pixel in the high bit, 1 = ink.
#include "imaging/endorsement/endorse.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "codecs/bilevel/bw_common.h"
#include "core/apilog.h"
#include "core/status_codes.h"
#include "imaging/dibutil.h"
#include "imaging/endorsement/endorse_text.h"

namespace {

// One static strip carries the whole job. The start call allocates it blank, drawing and the strip
// effects change it in place, and a finishing call turns or shifts it, hands the bits to a BMP
// file or a packed bitmap and frees it. A non-null bits pointer is what says that a strip exists,
// so a new start is refused until a finish has released the old one. The strip is shared without a
// lock, so callers must take turns, and they must give the finish the same type as the start.
struct EndorsementBitmap {
  int rows = 0;
  int width = 0;
  std::uint8_t* bits = nullptr;
};

EndorsementBitmap g_bitmap;

enum class Finish { Unknown, Turn, TurnInvert, ShiftInvert };


// The types listed here and in FinishOf must stay the same set: one missing there would get a
// strip that no finish accepts. Both heights are multiples of 8, so a strip turned on its side
// still has whole-byte rows.
int StartRows(int type) {
  switch (type) {
    case 3: case 10: case 300: case 400:
      return 24;
    case 30: case 200: case 205: case 215: case 220: case 230: case 240: case 314: case 440:
      return 16;
    default:
      return 0;
  }
}

Finish FinishOf(int type) {
  switch (type) {
    case 3:
      return Finish::TurnInvert;
    case 10: case 300: case 400: case 314:
      return Finish::Turn;
    case 30: case 200: case 205: case 215: case 220: case 230: case 240: case 440:
      return Finish::ShiftInvert;
    default:
      return Finish::Unknown;
  }
}

std::size_t BitmapBytes() { return static_cast<std::size_t>(g_bitmap.width) / 8 * static_cast<std::size_t>(g_bitmap.rows); }

void Release() {
  std::free(g_bitmap.bits);
  g_bitmap = EndorsementBitmap{};
}

const char* Text(const char* s) { return s ? s : ""; }

int funcEndorsementDrawText(int fontHeight, int x, int y, int bold, int italic, const char* fontFace,
                            const char* text) {
  if (!g_bitmap.bits) return kStatusEndorsementMemory;
  funcDrawTextBits(g_bitmap.bits, x, y, fontHeight, g_bitmap.width, g_bitmap.rows, text, bold, italic, fontFace);
  return 0;
}

// A quarter turn anticlockwise: the strip's top row becomes its left
// column read upwards. 0, or 2 when memory is short (nothing changes).
int funcEndorsementRotate(int rotation) {
  // The turned copy gets its own buffer, so the old strip stays intact until the turn has
  // succeeded. Then the sizes change places: 224 x 16 becomes 16 x 224.
  std::uint8_t* turned = funcTurnTextBits(g_bitmap.bits, g_bitmap.width, g_bitmap.rows, rotation);
  if (!turned) return 2;
  std::free(g_bitmap.bits);
  g_bitmap.bits = turned;
  std::swap(g_bitmap.width, g_bitmap.rows);
  return 0;
}

// With the 16th row empty, rows 3 to 14 move down by one (row 3 keeps its
// own content).
void funcEndorsementShiftDown() {
  const std::size_t stride = static_cast<std::size_t>(g_bitmap.width) / 8;
  const std::uint8_t* last = g_bitmap.bits + 15 * stride;
  for (std::size_t i = 0; i < stride; ++i)
    if (last[i]) return;
  // Rows 3 to 14 land on rows 4 to 15, overwriting the last row, which is why ink there stops the
  // shift. Source and target overlap, so this must be memmove.
  std::memmove(g_bitmap.bits + 4 * stride, g_bitmap.bits + 3 * stride, 12 * stride);
}

int funcBitsToBMPFile(std::uint8_t* bits, const char* file, int width, int rows, bool invert) {
  if (invert) BWInvertBytes(bits, static_cast<std::size_t>(width) / 8 * static_cast<std::size_t>(rows));
  return funcRawToBMP(file, bits, width, rows, 1, 200, 200);
}

win::HGLOBAL funcBitsToDIB(std::uint8_t* bits, int width, int rows, bool invert) {
  const std::size_t srcStride = (static_cast<std::size_t>(width) + 7) / 8;
  if (invert) BWInvertBytes(bits, srcStride * static_cast<std::size_t>(rows));
  win::HGLOBAL h = DIBAllocate(width, rows, 1);
  auto* dib = static_cast<std::uint8_t*>(win::GlobalLock(h));
  if (!dib) {
    if (h) win::GlobalFree(h);
    return nullptr;
  }
  // Colour 0 is black and colour 1 white, so ink bits come out black once they are inverted.
  std::uint8_t* table = dib + 40;
  std::memset(table, 0, 4);
  std::memset(table + 4, 0xFF, 4);
  std::uint8_t* out = DIBBitsPtr(dib);
  const std::size_t stride = DIBStride(width, 1);
  // A packed bitmap is stored bottom-up, so the strip's row 0 goes last. Its rows are padded to 4
  // bytes: a turned strip 24 pixels wide copies 3 bytes into each.
  for (int i = 0; i < rows; ++i)
    std::memcpy(out + stride * static_cast<std::size_t>(rows - 1 - i), bits + srcStride * static_cast<std::size_t>(i),
                srcStride);
  win::GlobalUnlock(h);
  return h;
}

// The common first steps of both finishes: the type, the bitmap, the turn
// or shift. Answers 0 or 1 (whether to invert), or a negative status.
int PrepareFinish(int type) {
  // A negative answer leaves the strip unchanged, so the caller may try again. After 0 or 1 it has
  // already been turned or shifted and must be written out and released, since a second pass would
  // move it again.
  const Finish finish = FinishOf(type);
  if (finish == Finish::Unknown) return kStatusEndorsementType;
  if (!g_bitmap.bits) return kStatusEndorsementNotWritten;
  if (finish == Finish::ShiftInvert) {
    funcEndorsementShiftDown();
    return 1;
  }
  if (funcEndorsementRotate(3) != 0) return kStatusEndorsementTurnMemory;
  return finish == Finish::TurnInvert ? 1 : 0;
}

}  // namespace

int funcCheckEndorsementStart(int scannerType, int width) {
  funcTrace("CheckEndorsementStart(%d,%d)", scannerType, width);
  // A width of 100 becomes 200 and is then rounded up to 224; 300 becomes 320. The sum is done in
  // long long because adding 31 to a width near INT_MAX would overflow an int.
  long long w = width <= 100 ? 200 : width;
  w = (w + 31) / 32 * 32;
  const int rows = StartRows(scannerType);
  if (rows == 0) return kStatusEndorsementType;
  if (g_bitmap.bits || w > INT_MAX) return kStatusEndorsementMemory;
  const std::size_t bytes = static_cast<std::size_t>(w) / 8 * static_cast<std::size_t>(rows);
  auto* bits = static_cast<std::uint8_t*>(std::calloc(bytes + 32, 1));
  if (!bits) return kStatusEndorsementMemory;
  g_bitmap.width = static_cast<int>(w);
  g_bitmap.rows = rows;
  g_bitmap.bits = bits;
  return 1;
}

int funcCheckEndorsementText(int scannerType, int fontHeight, int x, int y, int bold, int italic,
                             const char* fontFace, const char* text) {
  funcTrace("CheckEndorsementText(%d,%d,%d,%d,%d,%d,%s,%s)", scannerType, fontHeight, x, y, bold, italic,
            Text(fontFace), Text(text));
  return funcEndorsementDrawText(fontHeight, x, y, bold, italic, fontFace, text) < 0 ? kStatusEndorsementNoBitmap : 1;
}

// Done in place from the right: each source byte of the left half lands
// at or after its own position, so nothing is read after it is written.
int funcCheckEndorsementDoubleWidth(int) {
  if (!g_bitmap.bits) return kStatusEndorsementMemory;
  const std::size_t stride = static_cast<std::size_t>(g_bitmap.width) / 8;
  for (int r = 0; r < g_bitmap.rows; ++r) {
    std::uint8_t* row = g_bitmap.bits + stride * static_cast<std::size_t>(r);
    for (std::size_t i = stride / 2; i-- > 0;) {
      // Each source bit b sets the pair of bits 2b and 2b + 1 from the left: 0xA0 gives 0xCC00,
      // stored as 0xCC and 0x00. The pair is collected before storing because at i = 0 the first
      // target byte is the source byte itself.
      unsigned wide = 0;
      for (int b = 0; b < 8; ++b)
        if (row[i] & (0x80 >> b)) wide |= 0xC000u >> (2 * b);
      row[2 * i] = static_cast<std::uint8_t>(wide >> 8);
      row[2 * i + 1] = static_cast<std::uint8_t>(wide);
    }
  }
  return 0;
}

int funcCheckEndorsementInvert(int textOnly) {
  if (!g_bitmap.bits) return kStatusEndorsementMemory;
  const int last = funcLastTextWidth();
  // The width comes from the latest text draw and counts from the row's left edge. It is cut to
  // whole bytes, so 100 pixels invert 12 bytes, or 96 pixels. A width of 0 or one beyond the strip
  // inverts the whole strip instead.
  if (textOnly && last > 0 && last <= g_bitmap.width) {
    const std::size_t stride = static_cast<std::size_t>(g_bitmap.width) / 8;
    for (int r = 0; r < g_bitmap.rows; ++r)
      BWInvertBytes(g_bitmap.bits + stride * static_cast<std::size_t>(r), static_cast<std::size_t>(last) / 8);
  } else {
    BWInvertBytes(g_bitmap.bits, BitmapBytes());
  }
  return 0;
}

int funcCheckEndorsementEnd(int scannerType, const char* file) {
  funcTrace("CheckEndorsementEnd(%s)", Text(file));
  const int invert = PrepareFinish(scannerType);
  if (invert < 0) return invert;
  const int r = funcBitsToBMPFile(g_bitmap.bits, file, g_bitmap.width, g_bitmap.rows, invert != 0);
  // The strip is given up even when the write failed, so a retry has to begin with a new start
  // call.
  Release();
  return r < 0 ? kStatusEndorsementNotWritten : 1;
}

win::HGLOBAL funcCheckEndorsementEndhDIB(int scannerType) {
  funcTrace("CheckEndorsementEndhDIB");
  const int invert = PrepareFinish(scannerType);
  if (invert < 0) return nullptr;
  win::HGLOBAL h = funcBitsToDIB(g_bitmap.bits, g_bitmap.width, g_bitmap.rows, invert != 0);
  Release();
  return h;
}
