// The JPEG reader against libjpeg-turbo on arbitrary bytes: a frame that
// libjpeg decodes without a warning, of a kind this reader takes (8-bit
// Huffman baseline or progressive, one or three components, whole
// sampling ratios), must decode here too, with the same size, unless
// the data holds one of the codings this reader refuses and libjpeg
// passes over (each named where it is let through below).
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "codecs/multiformat/codec.h"
#include "codecs/multiformat/codec_block_store.h"

namespace {

struct Failing {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

// The frame type of the first frame header: true for SOF0 and SOF2.
bool HuffmanFrame(const std::uint8_t* d, std::size_t size) {
  std::size_t i = 2;
  while (i + 4 <= size) {
    if (d[i] != 0xFF) return false;
    const int m = d[i + 1];
    if (m == 0xFF) { ++i; continue; }
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) return m == 0xC0 || m == 0xC2;
    if (m == 0xDA || m == 0xD9) return false;
    i += 2 + ((static_cast<std::size_t>(d[i + 2]) << 8) | d[i + 3]);
  }
  return false;
}

// A marker segment that libjpeg passes over by its length (APPn, COM,
// DNL) whose length field is below 2: libjpeg skips nothing there, this
// reader refuses the corrupt length (code 9).
bool ShortSkippedSegment(const std::uint8_t* d, std::size_t size) {
  for (std::size_t i = 0; i + 3 < size; ++i) {
    if (d[i] != 0xFF) continue;
    const int m = d[i + 1];
    if ((m >= 0xE0 && m <= 0xEF) || m == 0xFE || m == 0xDC)
      if (d[i + 2] == 0 && d[i + 3] < 2) return true;
  }
  return false;
}

// A quantisation table of precision above 1 (libjpeg reads any nonzero
// precision as 16-bit values; this reader refuses it, code 33).
bool WideQuantPrecision(const std::uint8_t* d, std::size_t size) {
  for (std::size_t i = 0; i + 4 < size; ++i)
    if (d[i] == 0xFF && d[i + 1] == 0xDB && (d[i + 4] >> 4) > 1) return true;
  return false;
}

void Exit(j_common_ptr c) { std::longjmp(reinterpret_cast<Failing*>(c->err)->jump, 1); }
void Quiet(j_common_ptr c, int level) {
  if (level < 0) ++c->err->num_warnings;   // counted, not printed
}

// Size libjpeg gives and whether the frame is one this reader takes; 0 when
// libjpeg fails or warns.
int Libjpeg(const std::uint8_t* data, std::size_t size, int* w, int* h) {
  jpeg_decompress_struct cinfo;
  Failing err;
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = Exit;
  err.base.emit_message = Quiet;
  jpeg_create_decompress(&cinfo);
  int answer = 0;
  std::vector<JSAMPLE> row;   // outside the jump: freed however libjpeg leaves
  if (setjmp(err.jump) == 0) {
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    bool ours = !cinfo.arith_code && cinfo.data_precision == 8 &&
                (cinfo.num_components == 1 || cinfo.num_components == 3) &&
                HuffmanFrame(data, size) &&
                static_cast<std::uint64_t>(cinfo.image_width) * cinfo.image_height <= (1u << 20);
    for (int k = 0; k < cinfo.num_components && ours && cinfo.num_components == 3; ++k) {
      const int h = cinfo.max_h_samp_factor / cinfo.comp_info[k].h_samp_factor;
      const int v = cinfo.max_v_samp_factor / cinfo.comp_info[k].v_samp_factor;
      ours = cinfo.max_h_samp_factor % cinfo.comp_info[k].h_samp_factor == 0 &&
             cinfo.max_v_samp_factor % cinfo.comp_info[k].v_samp_factor == 0 && h != 3 && v != 3;
    }
    if (ours) {
      cinfo.out_color_space = cinfo.num_components == 3 ? JCS_RGB : JCS_GRAYSCALE;
      jpeg_start_decompress(&cinfo);
      row.resize(static_cast<std::size_t>(cinfo.output_width) * cinfo.output_components);
      JSAMPROW rows[1] = {row.data()};
      while (cinfo.output_scanline < cinfo.output_height) jpeg_read_scanlines(&cinfo, rows, 1);
      jpeg_finish_decompress(&cinfo);
      if (err.base.num_warnings == 0) {
        *w = static_cast<int>(cinfo.image_width);
        *h = static_cast<int>(cinfo.image_height);
        answer = 1;
      }
    }
  }
  jpeg_destroy_decompress(&cinfo);
  return answer;
}

int Rows(int, int, int, int endRow, unsigned char*, std::uintptr_t user) {
  *reinterpret_cast<int*>(user) = endRow;
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8 || size > (1u << 20)) return 0;
  int w = 0, h = 0;
  if (!Libjpeg(data, size, &w, &h)) return 0;
  DecompStruct ds;
  funcClearDecompStruct(&ds);
  ds.memBase = data;
  ds.memSize = static_cast<std::int64_t>(size);
  ds.allocateBlocks = funcHeapAllocateBlocks;
  ds.getBlocks = funcHeapGetBlocks;
  ds.releaseBlocks = funcHeapReleaseBlocks;
  if (funcInitDecomp(&ds) < 0) {
    // Two frame components of one id are refused here (a scan could not
    // tell them apart); libjpeg takes the first.
    if (funcGetCodecError() == 22) return 0;
    if (funcGetCodecError() == 9 && ShortSkippedSegment(data, size)) return 0;
    std::fprintf(stderr, "header refused: code %d\n", funcGetCodecError());
    __builtin_trap();
  }
  if (ds.width != w || ds.height != h) __builtin_trap();
  ds.outputKind = 3;
  int rows = 0;
  ds.rowCallback = Rows;
  ds.userData = reinterpret_cast<std::uintptr_t>(&rows);
  if (funcDecomp(&ds) < 0) {
    // Stricter than libjpeg, which reads these silently: an AC symbol of
    // size 0 and run 1..14 (taken as end of block there), a run past the
    // end of the spectral band, Huffman tables 2 and 3 (two of each
    // class here, as baseline frames have), a DC scan that sends a
    // component's DC bits again, and a scan naming a Huffman table never
    // defined (libjpeg takes the standard one), a restart marker between
    // segments (libjpeg passes over it), an over-full Huffman table
    // (checked here when defined, there only when a scan uses it), a
    // component's quantisation table missing at the first scan (checked
    // there only for the components of a scan), a segment length below 2
    // and a quantisation precision above 1 (both corrupt; see above).
    const int code = funcGetCodecError();
    if (code == 35 || code == 34 || code == 30 || code == 64 || code == 26 || code == 27 ||
        code == 23 || code == 28 || code == 36)
      return 0;
    if ((code == 9 && ShortSkippedSegment(data, size)) || (code == 33 && WideQuantPrecision(data, size)))
      return 0;
    std::fprintf(stderr, "decode refused: code %d\n", funcGetCodecError());
    __builtin_trap();
  }
  if (rows != h) __builtin_trap();
  return 0;
}
