// Decode time per document of the own E13B decoder and the second decoder
// (E13B and CMC7) on a typical synthetic waveform of about 15000 samples.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "micr/mrv_decoder.h"
#include "micr/yd_decoder.h"
#include "platform/synth/synth.h"

namespace {

// Fills the product name the own decoder asks for, so that no device is needed. snprintf cuts the
// name to cap and ends it with a zero.
int ReadProduct(char* text, size_t cap) {
  std::snprintf(text, cap, "%s", "RK230");
  return 0;
}

// Renders one fixed line per font and appends 512 zero samples. Callers subtract those 512 from
// the length they pass, so the tail is readable memory past the waveform and not part of it; the
// 512 here and at the callers must change together.
std::vector<uint16_t> Waveform(synth::Font font) {
  synth::DocumentSpec doc;
  doc.seed = 3;
  doc.font = font;
  doc.codeLine = font == synth::Font::E13B ? "<021000021< 123456789012; 0042:" : "0123456789>:;<=0123456789>:;<=";
  doc.widthIn = 8.0;
  doc.wave.model = 230;
  doc.wave.amplitude = 20000;
  std::vector<uint16_t> raw = synth::RenderWaveform(doc);
  raw.resize(raw.size() + 512, 0);
  return raw;
}

void BM_OwnDecoder(benchmark::State& state) {
  funcYDSetIdentityReaders(ReadProduct, nullptr);
  const std::vector<uint16_t> raw = Waveform(synth::Font::E13B);
  // The own decoder takes its length in bytes, two per sample: 15000 samples are passed as 30000.
  // The counter below halves it back.
  const int bytes = static_cast<int>((raw.size() - 512) * 2);
  std::vector<uint16_t> work;
  char text[100], conf[100];
  for (auto _ : state) {
    // The decoder gets a writable buffer, so each iteration starts from a fresh copy; the copy is
    // part of the measured time.
    work = raw;
    benchmark::DoNotOptimize(funcYDDecodeMICR(work.data(), bytes, text, conf, YDDecodeSettings{}));
  }
  state.counters["samples"] = bytes / 2;
}

// Takes the length in samples, not bytes, and reads the const waveform directly, so no copy is
// needed. The format is set again before each decode and is timed with it.
void SecondDecoder(benchmark::State& state, synth::Font font, int mrvFont) {
  const std::vector<uint16_t> raw = Waveform(font);
  const int count = static_cast<int>(raw.size() - 512);
  char line[200];
  for (auto _ : state) {
    MRVMICRSetFormat(3, 0, 0, 255, 63200, 1, 0, 0);
    MRVMICRDecode(raw.data(), count, mrvFont, 0, 0);
    benchmark::DoNotOptimize(MRVMICRGetCodeline(1, '@', line));
  }
  state.counters["samples"] = count;
}

void BM_SecondDecoderE13B(benchmark::State& state) { SecondDecoder(state, synth::Font::E13B, 2); }
void BM_SecondDecoderCMC7(benchmark::State& state) { SecondDecoder(state, synth::Font::CMC7, 1); }
// The raw code-line event's pair: own decoder, then the second decoder
// with the automatic font (CMC7 tried first).
void BM_BothDecodersAutomatic(benchmark::State& state) {
  funcYDSetIdentityReaders(ReadProduct, nullptr);
  const std::vector<uint16_t> raw = Waveform(synth::Font::E13B);
  const int count = static_cast<int>(raw.size() - 512);
  std::vector<uint16_t> work;
  char text[100], conf[100], line[200];
  for (auto _ : state) {
    work = raw;
    funcYDDecodeMICR(work.data(), count * 2, text, conf, YDDecodeSettings{});
    MRVMICRSetFormat(3, 0, 0, 255, 63200, 1, 0, 0);
    // Reads raw and not work, so nothing the first decoder did to its copy can reach the second.
    // Font 0 is the automatic choice; the single-font runs pass 2 for E13B and 1 for CMC7.
    MRVMICRDecode(raw.data(), count, 0, 0, 0);
    benchmark::DoNotOptimize(MRVMICRGetCodeline(1, '@', line));
  }
}

BENCHMARK(BM_OwnDecoder);
BENCHMARK(BM_SecondDecoderE13B);
BENCHMARK(BM_SecondDecoderCMC7);
BENCHMARK(BM_BothDecodersAutomatic);

// One decode and nothing else, for instruction counts under callgrind:
// bench_micr --once=own|e13b|cmc7|auto (the second decoder with the
// automatic font on an E13B line).
int DecodeOnce(const char* which) {
  funcYDSetIdentityReaders(ReadProduct, nullptr);
  const std::string name = which;
  const synth::Font font = name == "cmc7" ? synth::Font::CMC7 : synth::Font::E13B;
  std::vector<uint16_t> raw = Waveform(font), work = raw;
  const int count = static_cast<int>(raw.size() - 512);
  char text[100], conf[100], line[200];
  if (name == "own") {
    funcYDDecodeMICR(work.data(), count * 2, text, conf, YDDecodeSettings{});
  } else {
    MRVMICRSetFormat(3, 0, 0, 255, 63200, 1, 0, 0);
    // A name other than own, cmc7 or e13b ends here with font 0, on the E13B line.
    MRVMICRDecode(raw.data(), count, name == "cmc7" ? 1 : name == "e13b" ? 2 : 0, 0, 0);
    MRVMICRGetCodeline(1, '@', line);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Tested before the library sees the arguments, since --once is not one of its flags and would
  // be reported as unrecognized. The 7 is the length of "--once="; the rest is the decoder's name.
  if (argc == 2 && std::strncmp(argv[1], "--once=", 7) == 0) return DecodeOnce(argv[1] + 7);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
