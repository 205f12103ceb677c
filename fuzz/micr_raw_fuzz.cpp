// Arbitrary bytes as the record of the raw code-line event: the first
// bytes choose the model (440 hands its samples out the other way round),
// the font ("MICR Font" 0, 1 or 2) and "MICR: Format"; the rest are the
// 16-bit samples the device delivered. Both decoders read them, their
// lines are merged, the code line is formatted into the session. The same
// bytes, split at a NUL, are two lines for the merge on its own. Every
// line must stay terminated within its buffer.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/apilog.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "core/state.h"
#include "devices/rk200/rk200_events.h"
#include "devices/rk200/rk200_micr_raw.h"
#include "devices/rk200/rk200_session.h"
#include "fuzz/fuzz_support.h"
#include "platform/devices/zo2viv/zo2viv.h"

using fuzzsupport::Check;
using fuzzsupport::SetParam;
using fuzzsupport::Terminated;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  funcSetLogLevel(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t settings = data[0];
  g_iScannerModel = (settings & 1) ? 440 : 230;
  SetParam(kParamMicrFont, (settings >> 1) % 3);
  SetParam(kParamMicrFormat, (settings >> 3) & 3);
  std::vector<std::uint16_t> samples((size - 1) / 2);
  if (!samples.empty()) std::memcpy(samples.data(), data + 1, samples.size() * 2);   // an empty record too
  const MICRWaveform record{samples.data(), static_cast<std::uint32_t>(samples.size() * 2)};
  cbMICRRaw(0, reinterpret_cast<std::uintptr_t>(&record));
  RK200Session& s = funcRK200Session();
  Check(Terminated(s.RK200CodeLine, sizeof s.RK200CodeLine));
  Check(Terminated(funcInternalMRVLine(), 256));
  s.iDocumentStatus = 0;

  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t cut = text.find('\0');
  std::string own = text.substr(0, std::min<std::size_t>(cut, 200));
  const std::string second = cut == std::string::npos ? std::string() : text.substr(cut + 1, 200);
  char line[256];
  std::snprintf(line, sizeof line, "%s", own.c_str());
  funcTakeMergedReads(line, second.c_str());
  Check(Terminated(line, sizeof line));
  return 0;
}
