// Time per optical CMC7 read of a 300-dpi 8-bit gray cheque (6 by 2.75
// inches, a French code line of 35 positions): a clean one, which the
// first pass reads whole, and a stained one, on which the repairs run.
// There is no peer library for this font to run beside it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/synth/synth.h"
#include "recognition/ocr/cmc7_ocr.h"

namespace {

std::vector<std::uint8_t> Cheque(bool stained) {
  synth::DocumentSpec doc;
  doc.seed = stained ? 15 : 11;  // seed 15 puts a stain where the repairs have to work
  doc.font = synth::Font::CMC7;
  doc.codeLine = "<4925604 511295099204>507315004638<";
  doc.front.dpi = 300;
  doc.front.bitsPerPixel = 8;
  if (stained) {
    doc.front.spots = 10;
    doc.front.speckles = 200;
    doc.front.scratches = 2;
  }
  return synth::RenderRawImage(doc, false);
}

void BM_OCRCMC7(benchmark::State& state) {
  const std::vector<std::uint8_t> image = Cheque(state.range(0) != 0);
  const RawImage* page = reinterpret_cast<const RawImage*>(image.data());
  char text[kCMC7OcrBuffer], confidences[kCMC7OcrBuffer];
  for (auto _ : state) {
    funcOCRCMC7(page, text, confidences);
    benchmark::DoNotOptimize(text);
  }
  state.SetLabel(std::string(text) + " " + confidences);
}
BENCHMARK(BM_OCRCMC7)->Arg(0)->Arg(1)->ArgName("stained")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
