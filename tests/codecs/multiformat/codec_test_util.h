// Helpers of the multi-format codec tests: encoding rows into memory or
// files, decoding into a picture, running the standard tools as oracles.
#pragma once
#include <cpuid.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "codecs/multiformat/codec.h"
#include "codecs/multiformat/codec_io.h"
#include "platform/files.h"

namespace codec_test {

using Bytes = std::vector<std::uint8_t>;

// A CPUID answer for the platform's seam: the processor's own, its vendor
// read as "GenuineIntel" (the lane forms' switch asks for it) and, with
// `avx` false, without AVX (so that the codec's kernels take SSE2).
inline bool PresentedAsIntel(unsigned leaf, unsigned regs[4], bool avx = true) {
  if (!__get_cpuid(leaf, &regs[0], &regs[1], &regs[2], &regs[3])) return false;
  if (leaf == 0) {
    std::memcpy(&regs[1], "Genu", 4);
    std::memcpy(&regs[3], "ineI", 4);
    std::memcpy(&regs[2], "ntel", 4);
  }
  if (leaf == 1) {
    regs[3] |= 1u << 23;
    if (!avx) regs[2] &= ~(1u << 28);
  }
  return true;
}

// An image as the tests handle it: `channels` bytes per pixel, rows top first.
struct Picture {
  int width = 0, height = 0, channels = 1;
  Bytes pixels;
  Bytes palette;   // 768 bytes when the pixels are indexes
  std::uint8_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width * channels; }
  // RGB of every pixel (through the palette for one-channel pictures).
  Bytes Rgb() const {
    if (channels == 3) return pixels;
    Bytes out(pixels.size() * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i)
      for (int c = 0; c < 3; ++c)
        out[3 * i + c] = palette.empty() ? pixels[i] : palette[3 * pixels[i] + c];
    return out;
  }
};

inline Picture RandomIndexed(int w, int h, int depth, unsigned seed) {
  Picture p;
  p.width = w;
  p.height = h;
  p.channels = 1;
  std::mt19937 rng(seed);
  p.pixels.resize(static_cast<std::size_t>(w) * h);
  const int levels = 1 << depth;
  // Runs and noise, so that coders see both.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.pixels[static_cast<std::size_t>(y) * w + x] =
          static_cast<std::uint8_t>(((x / 7 + y / 3) % 3 == 0) ? (x * 5 + y) % levels : rng() % levels);
  p.palette.resize(768);
  for (int i = 0; i < 256; ++i) {
    p.palette[3 * i] = static_cast<std::uint8_t>(i * 37 + 11);
    p.palette[3 * i + 1] = static_cast<std::uint8_t>(255 - i);
    p.palette[3 * i + 2] = static_cast<std::uint8_t>(i * 91 + 3);
  }
  return p;
}

inline Picture RandomRgb(int w, int h, unsigned seed) {
  Picture p;
  p.width = w;
  p.height = h;
  p.channels = 3;
  std::mt19937 rng(seed);
  p.pixels.resize(static_cast<std::size_t>(w) * h * 3);
  for (auto& b : p.pixels) b = static_cast<std::uint8_t>(rng());
  return p;
}

// Starts a writer on `cs` (already holding the target), feeds the picture
// in bands of `band` rows, ends it. Answers the first failure (line
// function code or -1), else 0.
inline int Feed(CompStruct& cs, const Picture& p, const char* tag, int depth, int band) {
  std::strcpy(cs.formatTag, tag);
  cs.width = static_cast<std::uint16_t>(p.width);
  cs.height = static_cast<std::uint16_t>(p.height);
  cs.bitsPerPixel = static_cast<std::uint16_t>(depth);
  cs.rowsPerCall = static_cast<std::uint16_t>(band);
  if (!p.palette.empty()) {
    cs.palette = p.palette.data();
    cs.paletteInput = 1;
  }
  if (funcInitComp(&cs) != 0) return -1;
  const std::size_t stride = static_cast<std::size_t>(p.width) * p.channels;
  for (int y = 0; y < p.height; y += band) {
    const int end = y + band < p.height ? y + band : p.height;
    int r = cs.lineFunc(0, y, p.width, end, p.pixels.data() + y * stride);
    if (r != 0) {
      funcEndComp(&cs);
      return r;
    }
  }
  return funcEndComp(&cs) < 0 ? -1 : 0;
}

inline Bytes EncodeMemory(const Picture& p, const char* tag, int depth, int band = 16,
                          std::size_t window = 0, int* status = nullptr) {
  Bytes out(window ? window : static_cast<std::size_t>(p.width) * p.height * 4 + 8192);
  CompStruct cs;
  funcClearCompStruct(&cs);
  cs.memBase = out.data();
  cs.windowSize = static_cast<std::int64_t>(out.size());
  int r = Feed(cs, p, tag, depth, band);
  if (status) *status = r;
  out.resize(static_cast<std::size_t>(std::string(tag) == "BMP" ? cs.windowSize : cs.writePos));
  return out;
}

inline int EncodeFile(const std::string& path, const Picture& p, const char* tag, int depth,
                      int band = 16) {
  int fd = win::_open(path.c_str(), win::oRdWr | win::oCreat | win::oTrunc | win::oBinary);
  if (fd < 0) return -100;
  CompStruct cs;
  funcClearCompStruct(&cs);
  cs.handle = fd;
  int r = Feed(cs, p, tag, depth, band);
  win::_close(fd);
  return r;
}

struct Decoded {
  int initResult = 0, decodeResult = 0, error = 0;
  DecompStruct ds{};
  Picture picture;
  std::vector<int> firstRows;   // output row of each callback, in order
};

inline int Collect(int, int firstRow, int endColumn, int endRow, unsigned char* rows,
                   std::uintptr_t user) {
  auto* d = reinterpret_cast<Decoded*>(user);
  Picture& p = d->picture;
  if (p.pixels.empty()) p.pixels.assign(static_cast<std::size_t>(p.width) * p.height * p.channels, 0);
  d->firstRows.push_back(firstRow);
  if (endColumn != p.width || firstRow < 0 || endRow > p.height) return 99;
  std::memcpy(p.Row(firstRow), rows,
              static_cast<std::size_t>(endRow - firstRow) * p.width * p.channels);
  return 0;
}

struct DecodeOptions {
  int outputKind = 0, dither = 0;
  int firstRow = 0, firstColumn = 0, outWidth = 0, outHeight = 0;
  bool palette = true;
  int tiffPage = 0;
};

// Decodes the context's source (set by `setup`) into a picture.
template <typename Setup>
Decoded DecodeWith(Setup setup, const DecodeOptions& o = {}) {
  Decoded d;
  static std::uint8_t paletteBuffer[768];
  std::memset(paletteBuffer, 0, sizeof paletteBuffer);
  funcClearDecompStruct(&d.ds);
  setup(d.ds);
  if (o.palette) d.ds.paletteOut = paletteBuffer;
  d.ds.outputKind = static_cast<std::uint8_t>(o.outputKind);
  d.ds.tiff.tiffPage = static_cast<std::uint16_t>(o.tiffPage);
  d.initResult = funcInitDecomp(&d.ds);
  if (d.initResult < 0) {
    d.error = funcGetCodecError();
    return d;
  }
  d.ds.ditherMethod = static_cast<std::uint8_t>(o.dither);
  d.ds.firstRow = static_cast<std::uint16_t>(o.firstRow);
  d.ds.firstColumn = static_cast<std::uint16_t>(o.firstColumn);
  d.ds.outWidth = static_cast<std::uint16_t>(o.outWidth);
  d.ds.outHeight = static_cast<std::uint16_t>(o.outHeight);
  d.ds.rowCallback = Collect;
  d.ds.userData = reinterpret_cast<std::uintptr_t>(&d);
  d.picture.width = o.outWidth ? o.outWidth : d.ds.width - o.firstColumn;
  d.picture.height = o.outHeight ? o.outHeight : d.ds.height - o.firstRow;
  // Three bytes a pixel only where the source has colour to give.
  const bool colour = d.ds.bitsPerPixel >= 24 || std::strncmp(d.ds.formatTag, "JPEG", 4) == 0;
  d.picture.channels = (o.outputKind == 3 || o.outputKind == 4) && colour ? 3 : 1;
  d.decodeResult = funcDecomp(&d.ds);
  d.error = d.decodeResult < 0 ? funcGetCodecError() : 0;
  if (d.picture.channels == 1 && o.palette) d.picture.palette.assign(paletteBuffer, paletteBuffer + 768);
  return d;
}

inline Decoded DecodeMemory(const Bytes& bytes, const DecodeOptions& o = {}) {
  return DecodeWith(
      [&](DecompStruct& ds) {
        ds.memBase = bytes.data();
        ds.memSize = static_cast<std::int64_t>(bytes.size());
      },
      o);
}

inline Decoded DecodeFile(const std::string& path, const DecodeOptions& o = {}) {
  int fd = win::_open(path.c_str(), win::oRdOnly | win::oBinary);
  Decoded d = DecodeWith([&](DecompStruct& ds) { ds.handle = fd; }, o);
  if (fd >= 0) win::_close(fd);
  return d;
}

inline Bytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

inline void WriteFile(const std::string& path, const Bytes& b) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

inline int Tool(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()); }

// Picture as a binary PPM (P6) for the tools.
inline void WritePpm(const std::string& path, const Picture& p) {
  Bytes rgb = p.Rgb();
  std::string head = "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
  Bytes out(head.begin(), head.end());
  out.insert(out.end(), rgb.begin(), rgb.end());
  WriteFile(path, out);
}

// RGB pixels of any image file through ImageMagick; empty when it fails.
inline Bytes ToolRgb(const std::string& path, int* w = nullptr, int* h = nullptr) {
  std::string raw = path + ".oracle.ppm";
  if (Tool("convert '" + path + "' -depth 8 ppm:'" + raw + "'") != 0) return {};
  Bytes b = ReadFile(raw);
  std::remove(raw.c_str());
  // P6 header: magic, width, height, maxval, one whitespace.
  std::size_t pos = 0;
  int fields[3] = {0, 0, 0};
  if (b.size() < 2 || b[0] != 'P' || b[1] != '6') return {};
  pos = 2;
  for (int f = 0; f < 3; ++f) {
    while (pos < b.size() && (b[pos] == ' ' || b[pos] == '\n' || b[pos] == '\r' || b[pos] == '\t' || b[pos] == '#')) {
      if (b[pos] == '#')
        while (pos < b.size() && b[pos] != '\n') ++pos;
      else
        ++pos;
    }
    while (pos < b.size() && b[pos] >= '0' && b[pos] <= '9') fields[f] = fields[f] * 10 + (b[pos++] - '0');
  }
  ++pos;
  if (w) *w = fields[0];
  if (h) *h = fields[1];
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(pos), b.end());
}

// RGB pixels of an image file as Pillow reads it; empty when it fails.
inline Bytes PillowRgb(const std::string& path) {
  const std::string ppm = path + ".pillow.ppm";
  if (Tool("/usr/bin/python3 -c 'import sys; from PIL import Image; "
           "Image.open(sys.argv[1]).convert(\"RGB\").save(sys.argv[2], \"PPM\")' '" +
           path + "' '" + ppm + "'") != 0)
    return {};
  Bytes rgb = ToolRgb(ppm);
  std::remove(ppm.c_str());
  return rgb;
}

// A scratch directory per test program.
inline std::string Scratch(const std::string& name) {
  struct Dir {
    std::string path;
    Dir() {
      char tmpl[] = "/tmp/quor_codec_test_XXXXXX";
      const char* d = mkdtemp(tmpl);
      path = d ? d : "/tmp";
    }
    ~Dir() {
      std::error_code ec;
      if (path != "/tmp") std::filesystem::remove_all(path, ec);
    }
  };
  static Dir dir;
  return dir.path + "/" + name;
}

}  // namespace codec_test
