// Arbitrary code lines, as the magnetic readers and the optical reader
// hand them over: the first bytes choose the settings ("MICR: Format",
// "MICR Method", the Hong Kong and American rules, the error limit) and
// the rest splits at NULs into the magnetic line, the optical line, its
// confidence digits, a second pass and the own decoder's peak read; the
// optical character positions and the own decoder's offsets are bytes of
// the input too. Every line handed out must be terminated within its
// buffer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "core/apilog.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "micr/micr_format.h"
#include "micr/verify.h"

using fuzzsupport::Check;
using fuzzsupport::SetParam;
using fuzzsupport::Terminated;

namespace {

// The next NUL-ended piece of the input, at most `most` characters.
std::string Piece(const std::uint8_t*& p, const std::uint8_t* end, std::size_t most) {
  std::string s;
  while (p < end && *p != 0 && s.size() < most) s += static_cast<char>(*p++);
  while (p < end && *p != 0) ++p;
  if (p < end) ++p;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  funcSetLogLevel(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  funcResetMICRVerify();
  const std::uint8_t a = data[0], b = data[1];
  const int formats[] = {0, 1, 2, 3};
  SetParam(kParamMicrFormat, formats[a & 3]);
  SetParam(kParamMicrHongKongRules, (a >> 2) & 1);
  SetParam(kParamAmericanMicrRules, (a >> 3) & 1);
  funcSetParamString(kParamMicrMethod, (a & 0x10) ? "YD" : "MRV");
  const int limits[] = {-4, -3, 0, 1, 2, 5, 9, -1};
  const int limit = limits[(a >> 5) & 7];
  const std::uint8_t* p = data + 2;
  const std::uint8_t* end = data + size;
  const std::string magnetic = Piece(p, end, 200), ocr = Piece(p, end, 200), conf = Piece(p, end, 200);
  const std::string second = Piece(p, end, 100), peak = Piece(p, end, 99);

  // The own decoder's reads and the optical positions from what is left.
  MICRDecodeResult& reads = funcMICRDecodeResult();
  std::snprintf(reads.peakText, sizeof reads.peakText, "%s", peak.c_str());
  std::snprintf(reads.waveText, sizeof reads.waveText, "%s", peak.c_str());
  std::snprintf(reads.secondLine, sizeof reads.secondLine, "%s", second.c_str());
  std::memset(reads.peakConfidence, '0' + (b % 10), std::min<std::size_t>(peak.size(), 99));
  reads.peakConfidence[std::min<std::size_t>(peak.size(), 99)] = '\0';
  std::memcpy(reads.waveConfidence, reads.peakConfidence, sizeof reads.waveConfidence);
  for (int i = 0; i < 100; ++i) {
    const std::uint8_t v = p < end ? *p++ : static_cast<std::uint8_t>(i);
    reads.offsets[i] = (100 - i) * 40 + v;
  }
  std::int32_t* positions = funcOCRMICRPositions();
  for (int i = 0; i < kOpticalPositions; ++i) positions[i] = i * 24 + (p < end ? *p++ % 24 : 0);

  char line[256];
  std::snprintf(line, sizeof line, "%s", magnetic.c_str());
  const MICRVerifySettings rules{.format = {funcGetParam(kParamMicrFormat), funcGetParamString(kParamMicrMethod)},
                                 .hongKong = funcGetParam(kParamMicrHongKongRules)};
  const MICRFormatSettings& format = rules.format;
  funcFormatMICR(line, sizeof line, format);
  Check(Terminated(line, sizeof line));
  char small[20];
  std::snprintf(small, sizeof small, "%s", magnetic.c_str());
  funcFormatMICR(small, sizeof small, format);
  Check(Terminated(small, sizeof small));
  char spaced[256];
  std::snprintf(spaced, sizeof spaced, "%s", magnetic.c_str());
  funcRespaceMICR(spaced, sizeof spaced, reads.peakText, reads.offsets);
  Check(Terminated(spaced, sizeof spaced));

  char mag[256], out[256];
  std::snprintf(mag, sizeof mag, "%s", magnetic.c_str());
  std::memset(out, 'x', sizeof out);
  if (funcCombineMICR(mag, ocr.c_str(), conf.c_str(), out, limit, rules) == 0) {
    Check(Terminated(out, sizeof out) && Terminated(mag, sizeof mag));
  }
  const int status = funcGetMICRVerifyStatus();
  Check(status >= 0 && status <= 3);

  char pass[80];
  funcChooseMICRPass(magnetic.substr(0, 79).c_str(), second.substr(0, 79).c_str(), pass, rules);
  Check(Terminated(pass, sizeof pass));
  return 0;
}
