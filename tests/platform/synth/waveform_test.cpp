// Magnetic waveforms: per-model sample form and order, and a physical
// sanity check of the synthetic signal against the published lobe pattern
// of each E13B character.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/synth/glyphs.h"
#include "platform/synth/synth.h"

namespace {

synth::DocumentSpec Nominal(int model, const std::string& line, int colourMode = 0) {
  synth::DocumentSpec d;
  d.seed = 5;
  d.codeLine = line;
  d.wave.model = model;
  d.wave.colourMode = colourMode;
  d.wave.jitter = 0;
  d.wave.snrDb = 60;
  return d;
}

// Stretches a signal around its most frequent level (the rest level) to
// 0..255 with the rest level at 128.
std::vector<int> Levels(const std::vector<double>& r) {
  std::map<int, int> hist;
  for (double x : r) ++hist[static_cast<int>(std::lround(x))];
  int mode = 0, best = -1;
  for (auto [k, n] : hist)
    if (n > best) { best = n; mode = k; }
  double dev = 1;
  for (double x : r) dev = std::max(dev, std::abs(x - mode));
  const double gain = std::min(4.0, 0.95 * 512 / dev);
  std::vector<int> out;
  for (double x : r) out.push_back(std::clamp(static_cast<int>((x - mode) * gain + 512) >> 2, 0, 255));
  return out;
}

std::vector<double> Resample(const std::vector<double>& v, double from, double to) {
  std::vector<double> r;
  const double step = from / to;
  for (double p = 0; p + 1 < static_cast<double>(v.size()); p += step) {
    const std::size_t i = static_cast<std::size_t>(p);
    r.push_back(v[i] + (v[i + 1] - v[i]) * (p - static_cast<double>(i)));
  }
  return r;
}

// The signal brought to one form from the channel's own description:
// head order (the document's right end first), 10-bit, 50000 samples a
// second at nominal speed, levels 0..255.
std::vector<int> Prepare(const std::vector<std::uint16_t>& raw, const synth::DeviceChannel& ch) {
  std::vector<double> v(raw.begin(), raw.end());
  if (ch.leftEndFirst) std::reverse(v.begin(), v.end());
  if (ch.bits == 16)
    for (double& x : v) x = std::floor(x / 64);
  return Levels(Resample(v, ch.samplesPerSecond, 50000));
}

// The same, but the way the library's input preparation takes the models'
// samples, from its own table: the rate each model's samples are declared
// at, and the fix applied after conversion (a sample inserted after every
// n, or every third dropped). Independent of the synthesiser's channels.
std::vector<int> PrepareAsDeclared(const std::vector<std::uint16_t>& raw, int model, int colour) {
  std::vector<double> v(raw.begin(), raw.end());
  if (model != 440) std::reverse(v.begin(), v.end());
  double declared = 50000;
  if (model == 240) declared = 56065;
  if (model == 30) declared = colour != 0 ? 54000 : 55800;
  const bool tenBit = model == 200 || model == 205;
  if (!tenBit) {
    v = Resample(v, declared, 50000);
    for (double& x : v) x = std::floor(x / 64);
  }
  int insertAfter = 0;
  bool dropThird = false;
  if (tenBit) insertAfter = 4;
  // by the product text: an RK215 names itself an RK230
  if (model == 220 && colour != 0) insertAfter = 3;
  if ((model == 215 || model == 230 || model == 440) && colour == 2) dropThird = true;
  std::vector<double> r;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (dropThird && i % 3 == 2) continue;
    r.push_back(v[i]);
    if (insertAfter && i % static_cast<std::size_t>(insertAfter) == static_cast<std::size_t>(insertAfter - 1) && i + 1 < v.size())
      r.push_back(std::floor((v[i] + v[i + 1]) / 2));
  }
  return Levels(r);
}

struct Lobe { int pos; int sign; };

// Lobes: the local extremes of the signal around 128 that stand out from
// the character's largest one (a tenth of it, at least 12 levels), two
// extremes of one sign counting as one unless the signal dips between them
// to under three quarters of the smaller.
std::vector<Lobe> Lobes(const std::vector<int>& s, int from, int to) {
  from = std::max(0, from);
  to = std::min(to, static_cast<int>(s.size()));
  auto d = [&](int i) { return s[static_cast<std::size_t>(i)] - 128; };
  int top = 0;
  for (int i = from; i < to; ++i) top = std::max(top, std::abs(d(i)));
  const int floor = std::max(12, top / 10);
  std::vector<Lobe> lobes;
  for (int i = from; i < to; ++i) {
    const int v = d(i);
    if (std::abs(v) < floor) continue;
    bool extreme = true;
    for (int j = std::max(from, i - 3); j <= std::min(to - 1, i + 3) && extreme; ++j)
      extreme = v > 0 ? (j < i ? d(j) < v : d(j) <= v) : (j < i ? d(j) > v : d(j) >= v);
    if (!extreme) continue;
    const int sign = v > 0 ? 1 : -1;
    if (!lobes.empty() && lobes.back().sign == sign) {
      const int prev = lobes.back().pos;
      int valley = std::abs(v);
      for (int j = prev; j <= i; ++j) valley = std::min(valley, d(j) * sign);
      if (valley > 3 * std::min(std::abs(d(prev)), std::abs(v)) / 4) {
        if (std::abs(v) > std::abs(d(prev))) lobes.back().pos = i;
        continue;
      }
    }
    lobes.push_back({i, sign});
  }
  return lobes;
}

// The published lobe pattern of the E13B characters at 50000 samples a
// second: extreme positions from the character's first sample, and their
// signs. ':' and '4' also have a plainer second form.
struct Reference { char ch; std::vector<int> pos; std::vector<int> sign; };
const std::vector<Reference>& References() {
  static const std::vector<Reference> refs = {
    {'0', {4, 24, 126, 147}, {1, -1, 1, -1}},
    {'1', {4, 43, 63, 83}, {1, 1, -1, -1}},
    {'2', {4, 24, 64, 85}, {1, -1, 1, -1}},
    {'3', {4, 24, 44, 105}, {1, 1, -1, -1}},
    {'4', {4, 44, 80, 118}, {1, -1, 1, -1}},
    {'5', {4, 24, 83, 105}, {1, -1, 1, -1}},
    {'6', {4, 22, 44, 62, 103, 123}, {1, -1, 1, -1, 1, -1}},
    {'7', {4, 22, 44, 64, 87, 106}, {1, -1, 1, -1, 1, -1}},
    {'8', {4, 22, 44, 104, 125, 143}, {1, 1, -1, 1, -1, -1}},
    {'9', {4, 22, 44, 104, 125}, {1, -1, -1, 1, -1}},
    {':', {4, 40, 52, 64, 104, 144}, {1, 1, 1, -1, 1, -1}},
    {';', {4, 42, 61, 78, 101, 142}, {1, -1, 1, -1, 1, -1}},
    {'<', {4, 62, 84, 102, 125, 144}, {1, -1, 1, -1, 1, -1}},
    {'=', {4, 24, 42, 84, 106, 145}, {1, -1, 1, -1, 1, -1}},
    {'4', {4, 80, 118}, {1, 1, -1}},
    {':', {4, 64, 104, 144}, {1, -1, 1, -1}},
  };
  return refs;
}

std::string Describe(const std::vector<Lobe>& lobes, int start) {
  std::string s;
  for (const Lobe& l : lobes) {
    s.push_back(l.sign > 0 ? '+' : '-');
    s.append(std::to_string(l.pos - start));
    s.push_back(' ');
  }
  return s;
}

// First sample of each character in the prepared signal: where the head
// meets the character's right end.
int StartOf(const synth::DocumentSpec& d, const synth::CharBox& b) {
  const double lead = 0.05;
  const double travelled = d.widthIn - (b.xIn + b.widthIn) + lead;
  return static_cast<int>(std::lround(travelled / (synth::kTransportIps * d.wave.speedScale) * 50000));
}

bool Fits(const std::vector<Lobe>& found, int start, const Reference& r) {
  if (found.size() != r.pos.size()) return false;
  for (std::size_t i = 0; i < found.size(); ++i)
    if (found[i].sign != r.sign[i] || std::abs(found[i].pos - start - r.pos[i]) > 8) return false;
  return true;
}

TEST(SynthWaveform, NominalSignalShowsEachCharactersPublishedLobesOnEveryModel) {
  // 13 columns between characters so that each one's lobes stand alone
  const std::string line = "0 1 2 3 4 5 6 7 8 9 : ; < =";
  // every model's channel at the nominal head, and the head's pulse width
  // at both ends of its range on one
  const struct { int model, colour; double pw50; } channels[] = {
      {200, 0, 0.006}, {205, 0, 0.006}, {215, 1, 0.006}, {220, 0, 0.006}, {230, 0, 0.006}, {230, 2, 0.006},
      {440, 0, 0.006}, {440, 2, 0.006}, {240, 0, 0.006}, {30, 0, 0.006},  {30, 1, 0.006},
      {230, 0, 0.004}, {230, 0, 0.008}};
  for (const auto& c : channels) {
    SCOPED_TRACE(testing::Message() << "model " << c.model << " colour " << c.colour << " PW50 " << c.pw50);
    synth::DocumentSpec d = Nominal(c.model, line, c.colour);
    d.wave.pw50In = c.pw50;
    const std::vector<int> s = PrepareAsDeclared(synth::RenderWaveform(d), c.model, c.colour);
    for (const synth::CharBox& b : synth::CodeLineLayout(d)) {
      const int start = StartOf(d, b);
      const auto found = Lobes(s, start - 8, start + static_cast<int>(b.widthIn / 0.013 * 20.5) + 14);
      bool fits = false;
      for (const Reference& r : References()) fits |= r.ch == b.ch && Fits(found, start, r);
      EXPECT_TRUE(fits) << "'" << b.ch << "': " << Describe(found, start);
    }
  }
}

TEST(SynthWaveform, ReversedFeedReadsEveryCharacterMirrored) {
  synth::DocumentSpec d = Nominal(230, "1");
  const std::vector<int> forward = Prepare(synth::RenderWaveform(d), synth::ChannelOf(230, 0));
  d.wave.reversed = true;
  const std::vector<int> backward = Prepare(synth::RenderWaveform(d), synth::ChannelOf(230, 0));
  const auto f = Lobes(forward, 0, static_cast<int>(forward.size()));
  const auto b = Lobes(backward, 0, static_cast<int>(backward.size()));
  ASSERT_EQ(f.size(), 4u) << Describe(f, 0);
  ASSERT_EQ(b.size(), 4u) << Describe(b, 0);
  // met from its left end, the '1' (base block, stem at its second module)
  // shows its stem edges early: + + - - at 0, 1, 2, 4 modules instead of
  // 0, 2, 3, 4, and no longer fits its published pattern
  const int modules[2][4] = {{0, 2, 3, 4}, {0, 1, 2, 4}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f[static_cast<std::size_t>(i)].sign, b[static_cast<std::size_t>(i)].sign);
    EXPECT_NEAR(f[static_cast<std::size_t>(i)].pos - f[0].pos, modules[0][i] * 20, 4);
    EXPECT_NEAR(b[static_cast<std::size_t>(i)].pos - b[0].pos, modules[1][i] * 20, 4);
  }
  // the line lies at the other end of the pass
  EXPECT_GT(std::abs(f[0].pos - b[0].pos), 5000);
}

TEST(SynthWaveform, SampleFormRateAndOrderFollowTheModel) {
  const std::string line = ":123456780:";
  const auto ref = synth::RenderWaveform(Nominal(230, line));
  for (int model : {200, 205, 215, 220, 230, 240, 440, 30}) {
    for (int colour : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << "model " << model << " colour " << colour);
      const synth::DocumentSpec d = Nominal(model, line, colour);
      const synth::DeviceChannel ch = synth::ChannelOf(model, colour);
      const auto w = synth::RenderWaveform(d);
      const double seconds = (d.widthIn + 0.1) / synth::kTransportIps;
      EXPECT_NEAR(static_cast<double>(w.size()), seconds * ch.samplesPerSecond, 3);
      const auto [lo, hi] = std::minmax_element(w.begin(), w.end());
      const double rest = ch.bits == 10 ? 512 : 32768;
      EXPECT_LE(*hi, ch.bits == 10 ? 1023 : 65535);
      EXPECT_NEAR(w.front(), rest, rest * 0.02);
      EXPECT_GT(*hi - rest, rest * 0.1);
      EXPECT_GT(rest - *lo, rest * 0.1);
      EXPECT_EQ(ch.bits, model == 200 || model == 205 ? 10 : 16);
      EXPECT_EQ(ch.leftEndFirst, model != 440);
    }
  }
  // model 440 hands out the very samples of a 230 in the opposite order
  auto w440 = synth::RenderWaveform(Nominal(440, line));
  std::reverse(w440.begin(), w440.end());
  EXPECT_EQ(w440, ref);
  // the rate grows with the colour setting where the device samples faster
  EXPECT_EQ(synth::ChannelOf(230, 2).samplesPerSecond, 75000);
  EXPECT_EQ(synth::ChannelOf(220, 1).samplesPerSecond, 37500);
  EXPECT_EQ(synth::ChannelOf(240, 0).samplesPerSecond, 56065);
  EXPECT_EQ(synth::ChannelOf(30, 0).samplesPerSecond, 55800);
  EXPECT_EQ(synth::ChannelOf(30, 1).samplesPerSecond, 54000);
}

double Peak(const std::vector<std::uint16_t>& w, double rest) {
  double p = 0;
  for (auto v : w) p = std::max(p, std::abs(v - rest));
  return p;
}

TEST(SynthWaveform, SpeedScalesDurationAndVoltage) {
  synth::DocumentSpec d = Nominal(230, "0000");
  d.wave.snrDb = 80;
  const auto nominal = synth::RenderWaveform(d);
  d.wave.speedScale = 0.85;
  const auto slow = synth::RenderWaveform(d);
  d.wave.speedScale = 1.15;
  const auto fast = synth::RenderWaveform(d);
  EXPECT_NEAR(static_cast<double>(slow.size()) / nominal.size(), 1 / 0.85, 0.01);
  EXPECT_NEAR(static_cast<double>(fast.size()) / nominal.size(), 1 / 1.15, 0.01);
  // the head's voltage grows with speed (a little less, as the electronics
  // low-pass the shorter pulses more)
  const double pn = Peak(nominal, 32768), ps = Peak(slow, 32768), pf = Peak(fast, 32768);
  EXPECT_GT(pf, pn * 1.08);
  EXPECT_LT(ps, pn * 0.92);
}

TEST(SynthWaveform, NoiseHumAndDriftHaveTheirSetSizes) {
  synth::DocumentSpec d = Nominal(230, "");
  d.wave.amplitude = 10000;
  d.wave.snrDb = 20;  // noise sigma 1000
  auto w = synth::RenderWaveform(d);
  double sum = 0, sq = 0;
  for (auto v : w) { sum += v; sq += double(v) * v; }
  const double n = static_cast<double>(w.size()), mean = sum / n;
  EXPECT_NEAR(mean, 32768, 60);
  EXPECT_NEAR(std::sqrt(sq / n - mean * mean), 1000, 60);

  d.wave.snrDb = 120;
  d.wave.humAmplitude = 500;
  d.wave.humHz = 60;
  w = synth::RenderWaveform(d);
  EXPECT_NEAR(Peak(w, 32768), 500, 5);
  // 60 Hz: successive maxima 1/60 s apart
  int crossings = 0;
  for (std::size_t i = 1; i < w.size(); ++i) crossings += (w[i - 1] < 32768) != (w[i] < 32768);
  const double seconds = static_cast<double>(w.size()) / 50000;
  EXPECT_NEAR(crossings / seconds / 2, 60, 6);

  d.wave.humAmplitude = 0;
  d.wave.drift = 3000;
  d.wave.dcOffset = 30000;
  w = synth::RenderWaveform(d);
  // left end first: the drift runs from +1500 at the left end to -1500 at the right
  EXPECT_NEAR(w.front(), 31500, 2);
  EXPECT_NEAR(w.back(), 28500, 2);
}

TEST(SynthWaveform, ConverterSaturatesAndTheSampleCapHolds) {
  synth::DocumentSpec d = Nominal(230, "0000");
  d.wave.amplitude = 80000;
  auto w = synth::RenderWaveform(d);
  EXPECT_EQ(*std::max_element(w.begin(), w.end()), 65535);
  EXPECT_EQ(*std::min_element(w.begin(), w.end()), 0);
  d.wave.model = 200;
  w = synth::RenderWaveform(d);
  EXPECT_EQ(*std::max_element(w.begin(), w.end()), 1023);

  d = Nominal(230, "0", 2);
  d.widthIn = 16;
  d.wave.speedScale = 0.85;
  const std::size_t cap = synth::ChannelOf(230, 2).maxSamples;
  EXPECT_EQ(synth::RenderWaveform(d).size(), cap);
  d.wave.maxSamples = cap + 10000;
  EXPECT_EQ(synth::RenderWaveform(d).size(), cap + 10000);
  // the device stops at its cap while reading: what it hands out is the
  // first part of the pass (the right end of the document, last here)
  d.wave.maxSamples = 1000;
  const auto shortRun = synth::RenderWaveform(d);
  d.wave.maxSamples = 2000;
  const auto longRun = synth::RenderWaveform(d);
  ASSERT_EQ(shortRun.size(), 1000u);
  EXPECT_TRUE(std::equal(shortRun.begin(), shortRun.end(), longRun.end() - 1000));
}

TEST(SynthWaveform, InkStrengthPerCharacter) {
  synth::DocumentSpec d = Nominal(230, "000");
  d.wave.snrDb = 80;
  d.wave.charStrength = {1.0, 0.0, 0.5};
  const std::vector<int> s = Prepare(synth::RenderWaveform(d), synth::ChannelOf(230, 0));
  const auto boxes = synth::CodeLineLayout(d);
  std::vector<int> peak;
  for (const auto& b : boxes) {
    const int start = StartOf(d, b);
    int p = 0;
    for (int i = start - 5; i < start + 150; ++i) p = std::max(p, std::abs(s[static_cast<std::size_t>(i)] - 128));
    peak.push_back(p);
  }
  // layout runs left to right: the middle '0' carries no magnetic ink
  ASSERT_EQ(peak.size(), 3u);
  EXPECT_LT(peak[1], 6);
  EXPECT_NEAR(peak[2], peak[0] / 2.0, peak[0] * 0.1);
}

TEST(SynthWaveform, Cmc7StrokesCarryTheirGapCode) {
  synth::DocumentSpec d = Nominal(230, "0 1 2 3 4 5 6 7 8 9 : ; < = >");
  d.font = synth::Font::CMC7;
  d.wave.pw50In = 0.004;
  const std::vector<int> s = Prepare(synth::RenderWaveform(d), synth::ChannelOf(230, 0));
  for (const synth::CharBox& b : synth::CodeLineLayout(d)) {
    SCOPED_TRACE(testing::Message() << "'" << b.ch << "'");
    const int start = StartOf(d, b);
    const auto lobes = Lobes(s, start - 8, start + static_cast<int>(b.widthIn * 1538.5) + 12);
    // each stroke a rising then a falling edge, met right end first
    ASSERT_EQ(lobes.size(), 14u) << Describe(lobes, start);
    std::vector<double> centres;
    for (std::size_t i = 0; i < 14; i += 2) {
      EXPECT_EQ(lobes[i].sign, 1);
      EXPECT_EQ(lobes[i + 1].sign, -1);
      centres.push_back((lobes[i].pos + lobes[i + 1].pos) / 2.0);
    }
    // head order runs right to left: the code's last gap comes first
    double lo = 1e9, hi = 0;
    for (std::size_t i = 1; i < 7; ++i) {
      lo = std::min(lo, centres[i] - centres[i - 1]);
      hi = std::max(hi, centres[i] - centres[i - 1]);
    }
    int code = 0;
    for (std::size_t i = 7; i-- > 1;) code = code << 1 | (centres[i] - centres[i - 1] > (lo + hi) / 2 ? 1 : 0);
    EXPECT_EQ(code, synth::glyphs::Cmc7Code(b.ch));
  }
}

}  // namespace
