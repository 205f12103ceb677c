// JPEG reader pixel path: IDCT multipliers, the fast integer inverse DCT
// (plain and "MMX" 16-bit lane forms), the block placers that write 8x8
// sample blocks at output scale, the colour tables and converters, and
// the choice of methods by output kind and dither method.
#include <cmath>
#include <cstring>

#include "codecs/multiformat/codec_cpu.h"
#include "codecs/multiformat/codec_error.h"
#include "codecs/multiformat/codec_io.h"
#include "codecs/multiformat/jpeg_dec.h"
#include "codecs/multiformat/jpeg_lanes.h"
#include "codecs/multiformat/pixel_services.h"

namespace {

// Descale shift of the multipliers: 14-bit scale factors leave 2 fraction bits.
int gMultiplierShift = 12;

struct AanTable {
  std::int32_t v[64];
  AanTable() {
    const double pi = std::acos(-1.0);
    auto s = [&](int k) { return k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * pi / 16); };
    for (int u = 0; u < 8; ++u)
      for (int w = 0; w < 8; ++w)
        v[u * 8 + w] = static_cast<std::int32_t>(std::lround(16384.0 * s(u) * s(w)));
  }
};
const AanTable kAan;

inline std::int16_t I16(int v) { return static_cast<std::int16_t>(v); }
// 0..255 for -1024..1023: the converters' sums without multipliers
// (at most 255 + 227 + 255 from zero either way).
struct ClampTable {
  std::uint8_t v[2048];
  ClampTable() {
    for (int i = 0; i < 2048; ++i) v[i] = static_cast<std::uint8_t>(i < 1024 ? 0 : (i > 1279 ? 255 : i - 1024));
  }
};
const ClampTable kClamp;

inline std::uint8_t Clamp255(int v) {
  return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Placers. Horizontal and vertical codes: 0 keep every factor-th sample,
// 1 copy, 2 double, 3 repeat factor times. One template for every placer
// of the table below.
template <int HC, int VC>
void Place(const JpegDecoderState* st, int hf, int vf, std::uint8_t* buffer,
           std::uint32_t column, int row, const std::uint8_t* block) {
  const std::size_t stride = st->bufferStride;
  const int hrep = HC == 1 ? 1 : (HC == 2 ? 2 : (HC == 3 ? hf : 1));
  const int hstep = HC == 0 ? hf : 1;
  const int vrep = VC == 1 ? 1 : (VC == 2 ? 2 : (VC == 3 ? vf : 1));
  const int vstep = VC == 0 ? vf : 1;
  const std::size_t x0 = HC == 0 ? 8u * column / static_cast<unsigned>(hf)
                                 : 8u * column * static_cast<unsigned>(hrep);
  const std::size_t y0 = VC == 0 ? 8u * static_cast<unsigned>(row) / static_cast<unsigned>(vf)
                                 : 8u * static_cast<unsigned>(row) * static_cast<unsigned>(vrep);
  const int rowBytes = 8 / hstep * hrep;
  std::uint8_t* out = buffer + y0 * stride + x0;
  for (int r = 0; r < 8; r += vstep) {
    const std::uint8_t* src = block + 8 * r;
    std::uint8_t* dst = out;
    if (HC == 1) {
      std::memcpy(dst, src, 8);
    } else if (HC == 2) {
      for (int i = 0; i < 8; ++i) dst[2 * i] = dst[2 * i + 1] = src[i];
    } else if (HC == 0) {
      for (int i = 0, o = 0; i < 8; i += hstep, ++o) dst[o] = src[i];
    } else {
      for (int i = 0; i < 8; ++i) std::memset(dst + i * hrep, src[i], static_cast<std::size_t>(hrep));
    }
    out += stride;
    for (int k = 1; k < vrep; ++k, out += stride) std::memcpy(out, dst, static_cast<std::size_t>(rowBytes));
  }
}

// Indexed by vertical code x 4 + horizontal code. Row by row, the placers
//   vertical reduce: funcJPEGPlaceReduce, funcJPEGPlaceReduceV,
//                    funcJPEGPlaceReduceVRepeatH (twice);
//   vertical copy:   funcJPEGPlaceReduceH, funcJPEGPlaceCopy, funcJPEGPlaceDoubleH,
//                    funcJPEGPlaceRepeatH;
//   vertical double: funcJPEGPlaceRepeatVReduceH, funcJPEGPlaceDoubleV, funcJPEGPlaceDouble,
//                    funcJPEGPlaceRepeat;
//   vertical repeat: funcJPEGPlaceRepeatVReduceH, funcJPEGPlaceRepeatV,
//                    funcJPEGPlaceRepeat (twice).
// funcJPEGPlaceRepeatUnrolled, an unrolled funcJPEGPlaceRepeat, is left to
// the compiler.
const JpegPlacer kPlacers[16] = {
    Place<0, 0>, Place<1, 0>, Place<3, 0>, Place<3, 0>,
    Place<0, 1>, Place<1, 1>, Place<2, 1>, Place<3, 1>,
    Place<0, 3>, Place<1, 2>, Place<2, 2>, Place<3, 3>,
    Place<0, 3>, Place<1, 3>, Place<3, 3>, Place<3, 3>,
};

// Ratio in 1/2048 -> placer code and factor; false when it is not one of
// 1/8, 1/4, 1/2, 1, 2, 4, 8 exactly.
bool Ratio(std::uint64_t scale, int maxFactor, int own, int* code, int* factor) {
  const std::uint64_t num = scale * static_cast<std::uint64_t>(maxFactor);
  if (num % static_cast<std::uint64_t>(own) != 0) return false;
  const std::uint64_t a = num / static_cast<std::uint64_t>(own);
  if (a < 256 || a > 16384) return false;
  if (a == 2048) { *code = 1; *factor = 1; return true; }
  if (a == 4096) { *code = 2; *factor = 2; return true; }
  if (a < 2048) {
    if (2048 % a != 0) return false;
    *factor = static_cast<int>(2048 / a);
    *code = 0;
  } else {
    if (a % 2048 != 0) return false;
    *factor = static_cast<int>(a / 2048);
    *code = 3;
  }
  return *factor == 2 || *factor == 4 || *factor == 8;
}

const std::int16_t* Adjust(const DecompStruct* ds) { return ds->colorAdjust; }

// First nonzero of all, red, green, blue (index 0..3 of the group); -1 none.
int FirstSet(const std::int16_t* group) {
  for (int i = 0; i < 4; ++i)
    if (group[i] != 0) return i;
  return -1;
}

// Multipliers per channel (2048 = 1), or -1 when the one in use is out of range.
int Multipliers(const DecompStruct* ds, int m[3]) {
  const std::int16_t* mul = Adjust(ds) + 4;
  m[0] = m[1] = m[2] = 2048;
  const int i = FirstSet(mul);
  if (i < 0) return 0;
  if (mul[i] < 1 || mul[i] > 4096) return funcCodecFail(kCodecColorMultiply);
  if (i == 0) m[0] = m[1] = m[2] = mul[0];
  else m[i - 1] = mul[i];
  return 0;
}

// funcJPEGYCCToRGB, funcJPEGYCCToRGBScaled, funcJPEGYCCToRGBSwapped and
// funcJPEGYCCToRGBSwappedScaled, by the chroma order and the multipliers.
template <bool Swapped, bool Scaled>
int funcJPEGYCCToRGB(DecompStruct* ds, const std::uint8_t* y, const std::uint8_t* c1, const std::uint8_t* c2,
                     std::uint8_t* out, std::uint32_t first, std::uint32_t width, std::uint32_t stride,
                     std::uint32_t rows) {
  int m[3] = {2048, 2048, 2048};
  if (Scaled && Multipliers(ds, m) < 0) return -1;
  JpegDecoderState* st = ds->jpeg;
  const std::int16_t* crToR = st->colorTables[0];
  const std::int16_t* cbToB = st->colorTables[1];
  const std::int16_t* crToG = st->colorTables[2];
  const std::int16_t* cbToG = st->colorTables[3];
  for (std::uint32_t r = 0; r < rows; ++r) {
    const std::size_t base = static_cast<std::size_t>(r) * stride + first;
    const std::uint8_t* yr = y + base;
    const std::uint8_t* cb = (Swapped ? c2 : c1) + base;
    const std::uint8_t* cr = (Swapped ? c1 : c2) + base;
    if (!Scaled) {
      std::uint32_t x = 0;
      if (st->simd >= kCodecSimdAvx2) {
        x = width & ~31u;
        funcJPEGFullChromaRowAvx2(yr, cb, cr, out, x, st->channelAdd);
        out += 3 * x;
      }
      // Neighbours often share their chroma (replicated samples): the
      // three chroma terms are looked up once for both.
      int dr = 0, dg = 0, db = 0, lastCb = -1, lastCr = -1;
      for (; x < width; ++x) {
        if (cb[x] != lastCb || cr[x] != lastCr) {
          lastCb = cb[x];
          lastCr = cr[x];
          dr = crToR[lastCr];
          dg = crToG[lastCr] + cbToG[lastCb];
          db = cbToB[lastCb];
        }
        const int l = yr[x];
        out[0] = kClamp.v[l + dr + 1024];
        out[1] = kClamp.v[l + dg + 1024];
        out[2] = kClamp.v[l + db + 1024];
        out += 3;
      }
      continue;
    }
    for (std::uint32_t x = 0; x < width; ++x) {
      const int l = yr[x];
      const int rr = (l + crToR[cr[x]]) * m[0] / 2048;
      const int gg = (l + crToG[cr[x]] + cbToG[cb[x]]) * m[1] / 2048;
      const int bb = (l + cbToB[cb[x]]) * m[2] / 2048;
      out[0] = Clamp255(rr);
      out[1] = Clamp255(gg);
      out[2] = Clamp255(bb);
      out += 3;
    }
  }
  return 0;
}

// Chroma at half size both ways: sample (x, y) of the output takes chroma
// ((first + x) / 2, (firstRow + y) / 2) of planes `stride` bytes apart.
template <bool Swapped>
int HalfChromaToRgb(DecompStruct* ds, const std::uint8_t* y, const std::uint8_t* c1,
                    const std::uint8_t* c2, std::uint8_t* out, std::uint32_t first,
                    std::uint32_t width, std::uint32_t stride, std::uint32_t rows,
                    std::uint32_t firstRow) {
  JpegDecoderState* st = ds->jpeg;
  const std::int16_t* crToR = st->colorTables[0];
  const std::int16_t* cbToB = st->colorTables[1];
  const std::int16_t* crToG = st->colorTables[2];
  const std::int16_t* cbToG = st->colorTables[3];
  const std::uint8_t* clamp = kClamp.v + 1024;
  const std::size_t outRow = 3 * static_cast<std::size_t>(width);
  // Columns [0, x0) and [x1, width) of a row go pixel by pixel (an odd
  // first column shares its chroma with the column before it), the span
  // between them 32 columns a step when AVX2 is there.
  const std::uint32_t x0 = width > 0 && (first & 1) ? 1 : 0;
  const std::uint32_t x1 = st->simd >= kCodecSimdAvx2 ? x0 + ((width - x0) & ~31u) : x0;
  for (std::uint32_t r = 0; r < rows;) {
    // Rows r and r + 1 share their chroma row when r is its first row.
    const std::uint32_t count = r + 1 < rows && ((firstRow + r) & 1) == 0 ? 2 : 1;
    const std::size_t crow = static_cast<std::size_t>((firstRow + r) >> 1) * stride;
    const std::uint8_t* cb = (Swapped ? c2 : c1) + crow;
    const std::uint8_t* cr = (Swapped ? c1 : c2) + crow;
    const std::uint8_t* yr = y + static_cast<std::size_t>(r) * stride + first;
    if (x1 > x0) {
      const std::uint32_t c0 = (first + x0) >> 1;
      funcJPEGHalfChromaRowsAvx2(yr + x0, count == 2 ? yr + stride + x0 : nullptr, cb + c0, cr + c0,
                                 out + 3 * x0, out + outRow + 3 * x0, x1 - x0, st->channelAdd);
    }
    for (std::uint32_t n = 0; n < count; ++n, yr += stride, out += outRow) {
      std::uint8_t* o = out;
      auto pixel = [&](std::uint32_t x) {
        const std::uint32_t c = (first + x) >> 1;
        const int l = yr[x];
        o[3 * x] = clamp[l + crToR[cr[c]]];
        o[3 * x + 1] = clamp[l + crToG[cr[c]] + cbToG[cb[c]]];
        o[3 * x + 2] = clamp[l + cbToB[cb[c]]];
      };
      for (std::uint32_t x = 0; x < x0; ++x) pixel(x);
      std::uint32_t x = x1;
      // Sixteen columns (eight chroma samples) at a time: the chroma terms
      // looked up once for each pair, the sums saturated to 0..255 as the
      // clamp table does.
      const __m128i zero = _mm_setzero_si128();
      for (; x + 16 <= width; x += 16) {
        alignas(16) std::int16_t tr[8], tg[8], tb[8];
        const std::uint32_t c0 = (first + x) >> 1;
        for (int k = 0; k < 8; ++k) {
          const std::uint32_t c = c0 + static_cast<std::uint32_t>(k);
          tr[k] = crToR[cr[c]];
          tg[k] = I16(crToG[cr[c]] + cbToG[cb[c]]);
          tb[k] = cbToB[cb[c]];
        }
        const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(yr + x));
        const __m128i lo = _mm_unpacklo_epi8(luma, zero), hi = _mm_unpackhi_epi8(luma, zero);
        auto channel = [&](const std::int16_t* t) {
          const __m128i d = _mm_load_si128(reinterpret_cast<const __m128i*>(t));
          return _mm_packus_epi16(_mm_add_epi16(lo, _mm_unpacklo_epi16(d, d)),
                                  _mm_add_epi16(hi, _mm_unpackhi_epi16(d, d)));
        };
        alignas(16) std::uint8_t rr[16], gg[16], bb[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(rr), channel(tr));
        _mm_store_si128(reinterpret_cast<__m128i*>(gg), channel(tg));
        _mm_store_si128(reinterpret_cast<__m128i*>(bb), channel(tb));
        for (int i = 0; i < 16; ++i) {
          o[3 * (x + i)] = rr[i];
          o[3 * (x + i) + 1] = gg[i];
          o[3 * (x + i) + 2] = bb[i];
        }
      }
      for (; x < width; ++x) pixel(x);
    }
    r += count;
  }
  return 0;
}

// Frames without the colour transform: the three components are R, G
// and B themselves (no chroma, so the Cr/Cb order of kinds 2 and 4 does
// not apply); additions and multipliers act on them as on converted ones.
template <bool Scaled>
int RgbToRgb(DecompStruct* ds, const std::uint8_t* c0, const std::uint8_t* c1, const std::uint8_t* c2,
             std::uint8_t* out, std::uint32_t first, std::uint32_t width, std::uint32_t stride,
             std::uint32_t rows) {
  int m[3] = {2048, 2048, 2048};
  if (Scaled && Multipliers(ds, m) < 0) return -1;
  const std::int16_t* add = ds->jpeg->channelAdd;
  for (std::uint32_t r = 0; r < rows; ++r) {
    const std::size_t base = static_cast<std::size_t>(r) * stride + first;
    for (std::uint32_t x = 0; x < width; ++x, out += 3) {
      const int v[3] = {c0[base + x] + add[0], c1[base + x] + add[1], c2[base + x] + add[2]};
      for (int k = 0; k < 3; ++k) out[k] = Clamp255(Scaled ? v[k] * m[k] / 2048 : v[k]);
    }
  }
  return 0;
}

// Gray of such a frame: the luminance, as the BMP and TIFF readers take
// it from RGB, then the all-channel multiplier and addition when asked.
template <bool Adjusted>
int RgbToGray(DecompStruct* ds, const std::uint8_t* c0, const std::uint8_t* c1, const std::uint8_t* c2,
              std::uint8_t* out, std::uint32_t first, std::uint32_t width, std::uint32_t stride,
              std::uint32_t rows) {
  const int a = Adjust(ds)[0];
  int m = Adjust(ds)[4];
  if (m == 0) m = 2048;
  if (Adjusted && (m < 1 || m > 4096)) return funcCodecFail(kCodecColorMultiply);
  if (Adjusted && (a < -255 || a > 255)) return funcCodecFail(kCodecColorAdd);
  for (std::uint32_t r = 0; r < rows; ++r) {
    const std::size_t base = static_cast<std::size_t>(r) * stride + first;
    for (std::uint32_t x = 0; x < width; ++x, out += 3) {
      const int l = funcLuminance(c0[base + x], c1[base + x], c2[base + x]);
      out[0] = out[1] = out[2] = Adjusted ? Clamp255(l * m / 2048 + a) : static_cast<std::uint8_t>(l);
    }
  }
  return 0;
}

int funcJPEGGrayToRGB(DecompStruct*, const std::uint8_t* y, const std::uint8_t*, const std::uint8_t*,
              std::uint8_t* out, std::uint32_t first, std::uint32_t width, std::uint32_t stride,
              std::uint32_t rows) {
  for (std::uint32_t r = 0; r < rows; ++r) {
    const std::uint8_t* yr = y + static_cast<std::size_t>(r) * stride + first;
    for (std::uint32_t x = 0; x < width; ++x, out += 3) out[0] = out[1] = out[2] = yr[x];
  }
  return 0;
}

int funcJPEGGrayAdjust(DecompStruct* ds, const std::uint8_t* y, const std::uint8_t*, const std::uint8_t*,
               std::uint8_t* out, std::uint32_t first, std::uint32_t width, std::uint32_t stride,
               std::uint32_t rows) {
  const int a = Adjust(ds)[0];
  int m = Adjust(ds)[4];
  if (m == 0) m = 2048;
  if (m < 1 || m > 4096) return funcCodecFail(kCodecColorMultiply);
  if (a < -255 || a > 255) return funcCodecFail(kCodecColorAdd);
  for (std::uint32_t r = 0; r < rows; ++r) {
    const std::uint8_t* yr = y + static_cast<std::size_t>(r) * stride + first;
    for (std::uint32_t x = 0; x < width; ++x, out += 3)
      out[0] = out[1] = out[2] = Clamp255(yr[x] * m / 2048 + a);
  }
  return 0;
}

int GrayMapInit(ColorMap* map) { return funcInitGrayMap(map); }
int ColorMapInit(ColorMap* map) { return funcInitColorMap(map); }
int MapNearest(ColorMap* m, int rows, const std::uint8_t* in, std::uint8_t* out) {
  funcColorMapNearest(m, rows, in, out);
  return rows;
}
int MapOrdered(ColorMap* m, int rows, const std::uint8_t* in, std::uint8_t* out) {
  funcColorMapOrdered(m, rows, in, out);
  return rows;
}
int MapDiffuse(ColorMap* m, int rows, const std::uint8_t* in, std::uint8_t* out) {
  funcColorMapDiffuse(m, rows, in, out);
  return rows;
}

}  // namespace

std::int32_t funcJPEGAanScale(int index) { return kAan.v[index & 63]; }

int funcJPEGComponentScale(DecompStruct* ds, int component, int maxH, int maxV) {
  JpegDecoderState* st = ds->jpeg;
  JPEGComponent& c = st->components[component];
  int hc, hf, vc, vf;
  if (!Ratio(ds->scaleX ? ds->scaleX : 2048, maxH, c.hSamp, &hc, &hf)) {
    funcJPEGFreeDecoder(ds);
    return funcCodecFail(kCodecScaleX);
  }
  if (!Ratio(ds->scaleY ? ds->scaleY : 2048, maxV, c.vSamp, &vc, &vf)) {
    funcJPEGFreeDecoder(ds);
    return funcCodecFail(kCodecScaleY);
  }
  c.hFactor = static_cast<std::uint8_t>(hf);
  c.vFactor = static_cast<std::uint8_t>(vf);
  c.placeCode = static_cast<std::uint8_t>(hc | (vc << 4));
  // The placers take samples already in 0..255, so the saturating MMX
  // placers of the lane form give the same bytes as these.
  c.placeBlock = kPlacers[vc * 4 + hc];
  c.direct = vc == 1 && hc == 1;
  return 0;
}

int funcJPEGChooseMethods(DecompStruct* ds, int outputKind, int ditherMethod) {
  JpegDecoderState* st = ds->jpeg;
  int kind = ds->componentCount == 1 ? 1 : (outputKind >= 0 && outputKind <= 4 ? outputKind : 0);
  int dither = ditherMethod >= 0 && ditherMethod <= 2 ? ditherMethod : 0;
  if (kind == 1 && (ds->colours == 256 || ds->colours == 0)) dither = 0;
  const bool rgbOut = outputKind == 3 || outputKind == 4;
  const std::int16_t* add = ds->colorAdjust;
  const std::int16_t* mul = ds->colorAdjust + 4;
  const bool anyMul = FirstSet(mul) >= 0;
  st->colorAdd = FirstSet(add) >= 0 && kind != 1;
  const JPEGComponent* c = st->components;
  st->rgbFrame = ds->componentCount == 3 && !st->sawJfif &&
                 (st->sawAdobe ? st->adobeTransform == 0
                               : c[0].id == 'R' && c[1].id == 'G' && c[2].id == 'B');
  if (st->rgbFrame) {
    if (kind == 1)
      st->convertRows = anyMul || add[0] != 0 ? RgbToGray<true> : RgbToGray<false>;
    else
      st->convertRows = anyMul ? RgbToRgb<true> : RgbToRgb<false>;
  } else if (kind == 1) {
    st->convertRows = anyMul || add[0] != 0 ? funcJPEGGrayAdjust : funcJPEGGrayToRGB;
  } else if (kind == 2 || kind == 4) {
    st->convertRows = anyMul ? funcJPEGYCCToRGB<true, true> : funcJPEGYCCToRGB<true, false>;
  } else {
    st->convertRows = anyMul ? funcJPEGYCCToRGB<false, true> : funcJPEGYCCToRGB<false, false>;
  }
  // RGB output of a one-component frame still goes out as three bytes.
  if (rgbOut) {
    st->initColorMap = nullptr;
    st->mapRows = nullptr;
    st->grayIdentity = false;
    return 0;
  }
  static constexpr int (*kMappers[3])(ColorMap*, int, const std::uint8_t*, std::uint8_t*) = {
      MapNearest, MapOrdered, MapDiffuse};
  static constexpr int (*kGrayMappers[3])(ColorMap*, int, const std::uint8_t*, std::uint8_t*) = {
      funcGrayMapNearest, funcGrayMapOrdered, funcGrayMapDiffuse};
  st->initColorMap = kind == 1 ? GrayMapInit : ColorMapInit;
  st->mapRows = kind == 1 ? kGrayMappers[dither] : kMappers[dither];
  st->grayIdentity = kind == 1 && dither == 0 && (ds->colours == 256 || ds->colours == 0) &&
                     !anyMul && add[0] == 0 && !st->rgbFrame;
  if (ds->colorMap == nullptr) {
    ds->colorMap = static_cast<ColorMap*>(funcCodecAlloc(sizeof(ColorMap)));
    if (ds->colorMap == nullptr) return funcCodecFail(kCodecNoMemory);
  }
  std::memset(ds->colorMap, 0, sizeof *ds->colorMap);
  ds->colorMap->channels = kind == 1 ? 1 : (ds->channels ? ds->channels : 3);
  ds->colorMap->colours = ds->colours ? ds->colours : 256;
  ds->colorMap->width = static_cast<std::int32_t>(st->cropWidth);
  ds->colorMap->method = static_cast<std::uint8_t>(dither);
  ds->colorMap->palette = ds->paletteOut;
  return 0;
}

void funcJPEGUseHalfChroma(DecompStruct* ds) {
  JpegDecoderState* st = ds->jpeg;
  st->halfChroma = false;
  if (ds->componentCount != 3 || st->grayIdentity) return;
  const bool plain = st->convertRows == funcJPEGYCCToRGB<false, false>;
  const bool swapped = st->convertRows == funcJPEGYCCToRGB<true, false>;
  if (!plain && !swapped) return;
  for (int k = 1; k < 3; ++k)
    if (st->components[k].placeCode != 0x22) return;
  for (int k = 1; k < 3; ++k) {
    st->components[k].placeBlock = Place<1, 1>;
    st->components[k].direct = true;
  }
  st->halfConvert = swapped ? HalfChromaToRgb<true> : HalfChromaToRgb<false>;
  st->halfChroma = true;
}

int funcJPEGMultiplierTable(DecompStruct*, JPEGQuantTable* t) {
  for (int i = 0; i < 64; ++i)
    t->multipliers[i] = I16((t->values[i] * kAan.v[i] + (1 << (gMultiplierShift - 1))) >> gMultiplierShift);
  t->tableState = 2;
  return 0;
}

// With the caller's additions when there are any (funcJPEGColorTablesAdd).
int funcJPEGColorTables(DecompStruct* ds) {
  JpegDecoderState* st = ds->jpeg;
  for (auto*& t : st->colorTables) {
    if (t == nullptr) t = static_cast<std::int16_t*>(funcCodecAlloc(256 * sizeof(std::int16_t)));
    if (t == nullptr) return funcCodecFail(kCodecNoMemory);
  }
  int add[3] = {0, 0, 0};   // crToR, cbToB, crToG
  if (st->colorAdd) {
    const std::int16_t* a = ds->colorAdjust;
    const int i = FirstSet(a);
    if (a[i] < -255 || a[i] > 255) return funcCodecFail(kCodecColorAdd);
    if (i == 0) add[0] = add[1] = add[2] = a[0];
    else if (i == 1) add[0] = a[1];
    else if (i == 2) add[2] = a[2];
    else add[1] = a[3];
  }
  st->channelAdd[0] = I16(add[0]);
  st->channelAdd[1] = I16(add[2]);
  st->channelAdd[2] = I16(add[1]);
  // round((i - 128) x c) for c = 1.402, 1.772, -0.71414, -0.34414 in
  // 16.16 fixed point: neutral chroma (128) adds nothing.
  for (int i = 0; i < 256; ++i) {
    st->colorTables[0][i] = I16(((91881 * (i - 128) + 32768) >> 16) + add[0]);
    st->colorTables[1][i] = I16(((116130 * (i - 128) + 32768) >> 16) + add[1]);
    st->colorTables[2][i] = I16(((-46802 * (i - 128) + 32768) >> 16) + add[2]);
    st->colorTables[3][i] = I16((-22554 * (i - 128) + 32768) >> 16);
  }
  return 0;
}
