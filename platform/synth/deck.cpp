// Seeded decks of documents.
#include <algorithm>
#include <string>

#include "platform/synth/random.h"
#include "platform/synth/synth.h"

namespace synth {
namespace {

// Concatenation by appending (keeps g++ 12's -Wrestrict quiet).
template <typename... T>
std::string Cat(const T&... parts) {
  std::string s;
  (s.append(parts), ...);
  return s;
}

std::string Digits(Rng& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + rng.Int(0, 9)));
  return s;
}

// A nine-digit routing number with its check digit:
// 3 (d1 + d4 + d7) + 7 (d2 + d5 + d8) + (d3 + d6 + d9) = 0 mod 10.
std::string RoutingNumber(Rng& rng) {
  std::string r = Digits(rng, 8);
  r[0] = static_cast<char>('0' + rng.Int(0, 3));  // Federal Reserve districts 00-32
  int sum = 0;
  static const int w[8] = {3, 7, 1, 3, 7, 1, 3, 7};
  for (int i = 0; i < 8; ++i) sum += w[i] * (r[static_cast<std::size_t>(i)] - '0');
  r.push_back(static_cast<char>('0' + (10 - sum % 10) % 10));
  return r;
}

// Puts text so that its last character lands on the given position
// (position 1 is the rightmost); line grows leftwards.
void PlaceAt(std::string& line, int position, const std::string& text) {
  const int end = position + static_cast<int>(text.size()) - 1;  // leftmost position used
  if (static_cast<int>(line.size()) < end) line.insert(0, static_cast<std::size_t>(end) - line.size(), ' ');
  const std::size_t n = line.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int pos = position + static_cast<int>(text.size() - 1 - i);
    line[n - static_cast<std::size_t>(pos)] = text[i];
  }
}

// A US-style E13B line: auxiliary on-us, transit (positions 33-43), on-us
// (14-32), amount (1-12, optional).
std::string E13bLine(Rng& rng, bool amount) {
  std::string line;
  if (amount) PlaceAt(line, 1, Cat(";", Digits(rng, 10), ";"));
  else PlaceAt(line, 13, " ");
  const int digits = rng.Int(7, 12);
  const int dash = rng.Chance(0.3) ? rng.Int(2, 4) : -1;
  std::string account;
  for (int i = 0; i < digits; ++i) {
    if (i == dash) account.push_back('=');
    account.push_back(static_cast<char>('0' + rng.Int(0, 9)));
  }
  std::string onus = Cat(account, "<");
  if (rng.Chance(0.5)) onus += Digits(rng, 4);  // cheque number in the on-us field
  PlaceAt(line, 14, onus);
  PlaceAt(line, 33, Cat(":", RoutingNumber(rng), ":"));
  if (rng.Chance(0.4)) PlaceAt(line, 45, Cat("<", Digits(rng, rng.Int(4, 6)), "<"));
  return line;
}

// A CMC7 line in the French layout: cheque number, branch code, account.
std::string Cmc7Line(Rng& rng) {
  return Cat("<", Digits(rng, 7), " ", Digits(rng, 12), ">", Digits(rng, 12), "<");
}

std::string RandomLine(Rng& rng, const char* alphabet, int length) {
  const std::string a(alphabet);
  std::string s;
  for (int i = 0; i < length; ++i) {
    if (i > 0 && rng.Chance(0.06)) s.push_back(' ');
    s.push_back(a[static_cast<std::size_t>(rng.Int(0, static_cast<int>(a.size()) - 1))]);
  }
  return s;
}

// Wide enough for the whole line with a margin at the left.
double WidthFor(const std::string& line, double rightMargin, double wanted) {
  return std::max(wanted, rightMargin + 0.125 * static_cast<double>(line.size()) + 0.25);
}

}  // namespace

Deck DefaultDeck(std::uint32_t seed, int count) {
  Deck deck;
  Rng rng = StreamOf(seed, Stream::Deck);
  for (int i = 0; i < count; ++i) {
    DocumentSpec d;
    d.seed = seed * 7919u + static_cast<std::uint32_t>(i) + 1;
    d.font = Font::E13B;
    d.codeLine = E13bLine(rng, rng.Chance(0.3));
    d.heightIn = rng.Uniform(2.6, 3.6);
    d.baselineIn = 3.0 / 16 + rng.Uniform(-0.03, 0.03);
    d.rightMarginIn = 5.0 / 16 + rng.Uniform(-0.03, 0.03);
    d.widthIn = WidthFor(d.codeLine, d.rightMarginIn, rng.Chance(0.6) ? 6.0 : rng.Uniform(6.0, 8.5));
    d.charJitterIn = 0.0015;
    for (ImageSettings* s : {&d.front, &d.rear}) {
      s->skewDeg = rng.Uniform(-1.0, 1.0);
      s->blurSigma = rng.Uniform(0.4, 0.8);
      s->noise = rng.Uniform(0.01, 0.03);
      s->paper = rng.Uniform(0.82, 0.94);
      s->ink = rng.Uniform(0.08, 0.2);
      s->tintG = rng.Uniform(0.93, 1.0);
      s->tintB = rng.Uniform(0.85, 1.0);
      s->spots = rng.Uniform(0, 2);
      s->speckles = rng.Uniform(0, 20);
    }
    d.wave.speedScale = rng.Uniform(0.95, 1.05);
    d.wave.jitter = rng.Uniform(0.01, 0.02);
    d.wave.snrDb = rng.Uniform(28, 36);
    d.wave.dcOffset = 32768 + rng.Uniform(-2000, 2000);
    d.fields = ChequeFields(d, ContentFor(d));
    deck.docs.push_back(d);
  }
  return deck;
}

Deck StressDeck(std::uint32_t seed, int model, Font font, Stress axis, double level, int count) {
  Deck deck;
  Rng rng = StreamOf(seed ^ 0xA5A5A5u, Stream::Deck);
  level = std::clamp(level, 0.0, 1.0);
  for (int i = 0; i < count; ++i) {
    DocumentSpec d;
    d.seed = seed * 15485863u + static_cast<std::uint32_t>(i) + 1;
    Font printed = font;
    if (axis == Stress::WrongFont) printed = font == Font::E13B ? Font::CMC7 : Font::E13B;
    d.font = printed;
    d.codeLine = printed == Font::E13B ? E13bLine(rng, rng.Chance(0.4)) : Cmc7Line(rng);
    d.widthIn = WidthFor(d.codeLine, d.rightMarginIn, 6.0);
    d.front.decorations = true;
    d.wave.model = model;
    d.wave.jitter = 0.01;
    d.wave.snrDb = 36;
    const double sign = rng.Chance(0.5) ? 1.0 : -1.0;
    switch (axis) {
      case Stress::Speed: d.wave.speedScale = 1 + sign * 0.15 * level; break;
      case Stress::Jitter: d.wave.jitter = 0.01 + 0.04 * level; break;
      case Stress::Noise: d.wave.snrDb = 36 - 24 * level; break;
      case Stress::CharStrength:
        for (std::size_t k = 0; k < d.codeLine.size(); ++k)
          d.wave.charStrength.push_back(1 + 0.7 * level * rng.Uniform(-1, 1));
        break;
      case Stress::FieldStrength: {
        // a field: a run of characters up to a blank or a symbol, which ends it
        double f = 1 + 0.7 * level * rng.Uniform(-1, 1);
        for (char ch : d.codeLine) {
          d.wave.charStrength.push_back(f);
          if (ch < '0' || ch > '9') f = 1 + 0.7 * level * rng.Uniform(-1, 1);
        }
        break;
      }
      case Stress::Skew:
        d.wave.skewDeg = sign * 3 * level;
        d.front.skewDeg = d.rear.skewDeg = -sign * 2 * level;
        break;
      case Stress::Defects:
        d.wave.magneticSpots = static_cast<int>(20 * level);
        d.front.voids = 400 * level;
        d.front.spots = 10 * level;
        d.front.speckles = 200 * level;
        d.front.scratches = static_cast<int>(3 * level);
        break;
      case Stress::Baseline:
        d.wave.dcOffset = 32768 + sign * 6000 * level;
        d.wave.drift = rng.Uniform(-1, 1) * 3000 * level;
        d.wave.humAmplitude = 400 * level;
        d.wave.humHz = rng.Chance(0.5) ? 50 : 60;
        break;
      case Stress::Saturation: d.wave.amplitude = WaveformSettings{}.amplitude * (1 + 1.5 * level); break;
      case Stress::ColourMode:
        d.wave.colourMode = i % 3;
        d.front.bitsPerPixel = d.wave.colourMode == 0 ? 8 : 24;
        break;
      case Stress::WrongFont: break;
      case Stress::Reversed: d.wave.reversed = true; break;
    }
    deck.docs.push_back(d);
  }
  return deck;
}

Deck Corpus(std::uint32_t seed, int model, Font font, int count) {
  Deck deck;
  Rng rng = StreamOf(seed, Stream::Deck);
  for (int i = 0; i < count; ++i) {
    DocumentSpec d;
    d.seed = seed * 104729u + static_cast<std::uint32_t>(i) + 1;
    d.font = font;
    if (font == Font::E13B) {
      d.codeLine = rng.Chance(0.6) ? E13bLine(rng, rng.Chance(0.4)) : RandomLine(rng, "0123456789:;<=", rng.Int(12, 40));
    } else {
      d.codeLine = rng.Chance(0.6) ? Cmc7Line(rng) : RandomLine(rng, "0123456789:;<=>", rng.Int(12, 40));
    }
    d.widthIn = WidthFor(d.codeLine, d.rightMarginIn, rng.Uniform(6.0, 8.5));
    d.charJitterIn = rng.Uniform(0, 0.002);
    d.front.decorations = rng.Chance(0.5);
    d.wave.model = model;
    d.wave.speedScale = rng.Uniform(0.88, 1.12);
    d.wave.jitter = rng.Uniform(0.01, 0.04);
    d.wave.pw50In = rng.Uniform(0.004, 0.008);
    d.wave.snrDb = rng.Uniform(20, 36);
    d.wave.dcOffset = 32768 + rng.Uniform(-6000, 6000);
    d.wave.amplitude = rng.Uniform(7000, 28000);
    d.wave.inkStrength = rng.Uniform(0.7, 1.3);
    d.wave.humAmplitude = rng.Chance(0.3) ? rng.Uniform(50, 400) : 0;
    d.wave.humHz = rng.Chance(0.5) ? 50 : 60;
    d.wave.drift = rng.Uniform(-800, 800);
    d.wave.poles = rng.Int(1, 2);
    deck.docs.push_back(d);
  }
  return deck;
}

}  // namespace synth
