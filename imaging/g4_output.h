// Where a 1-bit result is coded to as a Group 4 TIFF: a file, staged under
// a temporary name and put in place only once complete, or a memory image
// at a "MD:" name, bounded by the block the name lies in. The 512-byte
// header goes in front of the strip when the strip is done.
//
// Calling order: Start, Line once per row (top row first), Finish; any
// other way out (or the destructor) abandons the output: a file is
// removed, a memory image is left without a header.
#pragma once
#include <cstdint>

#include "codecs/bilevel/bw_encoder.h"
#include "platform/staged_file.h"

class G4Output {
 public:
  G4Output() = default;
  ~G4Output() { Abandon(); }
  G4Output(const G4Output&) = delete;
  G4Output& operator=(const G4Output&) = delete;

  // Starts a T.6 strip of `width` pixels a row at `dpi` for the target: a
  // file name, or "MD:" and an address. 0; -552 a missing or empty target
  // or a "MD:" name that does not resolve to live memory with room for the
  // header; -105 the file cannot be created or the encoder cannot start.
  int Start(const char* target, int width, int dpi);
  // Codes one row of (width + 7) / 8 bytes, 1 = black.
  void Line(const std::uint8_t* row) { BWCompLine(&enc_, row); }
  // Ends the strip and writes the header with the CRC's low 16 bits, then
  // puts a file in place. 1; -233 when a write of the strip or the header
  // came back short or the strip outgrew the memory block (the output is
  // abandoned then, and a "Disk Write Error" line names the writer); -105
  // when the finished file cannot be put in place.
  int Finish(int crc, const char* writer);
  void Abandon();

 private:
  BWEncoder enc_{};
  plat::StagedFile file_;
  std::uintptr_t memory_ = 0;   // the memory image's address
  bool started_ = false;
};
