// Group 4 TIFF files and memory images in the library's fixed layout: a
// 512-byte little-endian header (the G4TiffHeader) with the private
// code-line tag reserved empty, the T.6 coded strip from byte 512.
#pragma once
#include <cstddef>
#include <cstdint>

#include "codecs/bilevel/bw_encoder.h"
#include "codecs/tiff/tiff_names.h"
#include "imaging/raw_image.h"

// Fixed places inside the header that the code-line tag writer relies on.
constexpr int kG4HeaderBytes = 512;
constexpr int kG4StripOffsetEntry = 106;   // StripOffsets, value 512
constexpr int kG4MicrTagEntry = 226;       // the private tag's entry
constexpr int kG4MicrTagValue = 328;       // its 70-byte value area
constexpr int kG4MicrTagBytes = 70;

// The writers below put the private code-line tag into the header while
// micrTag (the "TIFF Micr Tag" setting, parameter 105, which the caller
// reads) is set; without it the directory has 18 entries.

// Writes a 1-bit image as a whole TIFF file on a descriptor opened for
// writing, coding its rows where they lie; the descriptor stays open. 1;
// -552 for a missing image or one that is not 1-bit or has a negative
// size; -105 the encoder cannot start; -233 a write of the strip or of the
// header came back short.
int funcCompressImageTIFF(int fd, int reserved, const RawImage* image, bool micrTag);

// The same image at the address a "MD:" name gives (header at the address,
// strip from address + 512), bounded by the memory block it lies in. 1;
// -552 for a name that does not resolve to live memory of at least 512
// bytes or an image it does not take (nothing is written then); -105 the
// encoder cannot start; -233 the strip did not fit the block.
int funcCompressImageMemTIFF(const char* path, const RawImage* image, bool micrTag);

// A 1-bit image given by its rows alone: (width + 7) / 8 bytes each, top
// row first, leftmost pixel in the high bit, 1 = black.
struct G4Rows {
  const std::uint8_t* rows;
  int width;
  int height;
  int resolution;  // dpi, both directions of the header
};

// The rows as a whole Group 4 TIFF file. It is written under a name of its
// own beside `name` (created afresh, never through a link) and renamed over
// `name` once complete, so a failure leaves what was there before. 1; -552
// for rows it does not take; -105 the file cannot be created (a name that
// leaves no room for the staging suffix included); -233 a short write.
// *codedBytes, when given, gets the strip's byte count.
int funcCompressRowsTIFF(const char* name, const G4Rows& image, int crc, std::size_t* codedBytes, bool micrTag);
// The same into the memory a "MD:" name gives, bounded by its block, as
// funcCompressImageMemTIFF.
int funcCompressRowsMemTIFF(const char* path, const G4Rows& image, int crc, std::size_t* codedBytes,
                            bool micrTag);

// After BWCompEnd of an encoder that coded a whole image from data offset
// 512: fills the header from it (width, rows and bytes coded, resolution,
// the private tag by its micrTag, the CRC's low 16 bits as "%04x" in the
// Software text, the time of the write) and writes it at offset 0 of the descriptor, or, for the name
// "MEMORYDIRECT", copies it to the address in the encoder's offset. 1, or
// -233 when fewer than 512 bytes were written.
int funcWriteTIFFHeader(const BWEncoder* enc, int crc);

// CRC-16 with the reflected CCITT polynomial 0x8408, a byte at a time from
// `start`, no final inversion. A length of 0 or less gives start back.
// Long runs go by carry-less multiplication where the processor has it;
// funcCRC16Tabled is the portable twin, by tables alone.
int funcCRC16(const void* bytes, int length, int start);
int funcCRC16Tabled(const void* bytes, int length, int start);
// funcCRC16 over the row bytes of a 1-bit image; -1 for other depths.
int funcImageCRC16(const RawImage* image);

// A compact 256-byte header for a Group 4 strip at byte 256, into a buffer
// that it zeroes first. 0.
int funcBuildTIFFHeader256(std::uint8_t* buffer, int width, int length, int byteCount, int xResolution,
                           int yResolution);

// The header a write would produce, into out[512], without writing it
// (used by the writer and by tools that check stored files).
void funcBuildG4TiffHeader(std::uint8_t* out, std::uint32_t width, std::uint32_t rows, std::uint32_t bytes,
                           int resolution, int crc, bool micrTag);
