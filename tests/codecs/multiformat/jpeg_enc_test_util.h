// Helpers of the JPEG writer tests: a cheque-like picture, in-process
// libjpeg decoding that counts warnings, PSNR.
#pragma once
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

#include "tests/codecs/multiformat/codec_test_util.h"

// Last: libjpeg defines TRUE and FALSE as macros.
#include <jpeglib.h>

namespace jpeg_test {

using codec_test::Bytes;
using codec_test::Picture;

// A cheque-like picture: paper gradient, dark strokes with sharp edges,
// a little noise.
inline Picture Cheque(int w, int h, int channels, unsigned seed) {
  Picture p;
  if (channels == 1)
    for (int i = 0; i < 256; ++i) p.palette.insert(p.palette.end(), 3, static_cast<std::uint8_t>(i));
  p.width = w;
  p.height = h;
  p.channels = channels;
  p.pixels.resize(static_cast<std::size_t>(w) * h * channels);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool ink = ((x / 5 + y / 7) % 9 == 0) || (y % 23 < 2 && x % 40 < 30);
      for (int c = 0; c < channels; ++c) {
        int v = ink ? 20 + 15 * c : 200 + (x * (c + 1) + y * 2) % 50;
        v += static_cast<int>(rng() % 9) - 4;
        p.pixels[(static_cast<std::size_t>(y) * w + x) * channels + c] = static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
      }
    }
  return p;
}

// In-process libjpeg decoding that counts warnings and survives errors.
struct LibjpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  int warnings = 0;
};

inline void OnError(j_common_ptr c) { std::longjmp(reinterpret_cast<LibjpegError*>(c->err)->jump, 1); }
inline void OnMessage(j_common_ptr c, int level) {
  if (level < 0) ++reinterpret_cast<LibjpegError*>(c->err)->warnings;
}

struct LibjpegImage {
  bool ok = false;
  int warnings = 0;
  int width = 0, height = 0, components = 0;
  bool progressive = false;
  unsigned restartInterval = 0;   // from DRI
  Bytes pixels;
  std::vector<std::vector<JCOEF>> coefficients;    // per component, blocks row by row
  std::vector<std::pair<int, int>> blocks;          // per component: width, height in blocks
};

inline LibjpegImage Libjpeg(const Bytes& data, bool coefficients = false) {
  LibjpegImage img;
  jpeg_decompress_struct d;
  LibjpegError err;
  d.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnError;
  err.mgr.emit_message = OnMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&d);
    img.warnings = err.warnings;
    return img;
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&d, TRUE);
  img.width = static_cast<int>(d.image_width);
  img.height = static_cast<int>(d.image_height);
  img.components = d.num_components;
  img.progressive = d.progressive_mode;
  img.restartInterval = d.restart_interval;
  if (coefficients) {
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&d);
    for (int c = 0; c < d.num_components; ++c) {
      const jpeg_component_info& ci = d.comp_info[c];
      std::vector<JCOEF> all;
      for (JDIMENSION by = 0; by < ci.height_in_blocks; ++by) {
        JBLOCKARRAY row = d.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&d), arrays[c], by, 1, FALSE);
        for (JDIMENSION bx = 0; bx < ci.width_in_blocks; ++bx) all.insert(all.end(), row[0][bx], row[0][bx] + 64);
      }
      img.coefficients.push_back(all);
      img.blocks.emplace_back(static_cast<int>(ci.width_in_blocks), static_cast<int>(ci.height_in_blocks));
    }
  } else {
    jpeg_start_decompress(&d);
    const std::size_t stride = static_cast<std::size_t>(d.output_width) * d.output_components;
    img.pixels.resize(stride * d.output_height);
    while (d.output_scanline < d.output_height) {
      JSAMPROW row = img.pixels.data() + stride * d.output_scanline;
      jpeg_read_scanlines(&d, &row, 1);
    }
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  img.ok = true;
  img.warnings = err.warnings;
  return img;
}

inline double Psnr(const Bytes& a, const Bytes& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double se = 0;
  for (std::size_t i = 0; i < a.size(); ++i) se += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  if (se == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 * a.size() / se);
}

}  // namespace jpeg_test
