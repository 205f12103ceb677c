// A small deterministic generator (splitmix64), so that documents are the
// same on every platform and standard library.
#pragma once

#include <cmath>
#include <cstdint>

namespace synth {

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  double Uniform(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
  // Uniform integer in [lo, hi].
  int Int(int lo, int hi) {
    return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  double Normal() {
    double u1 = Uniform();
    if (u1 < 1e-300) u1 = 1e-300;
    const double u2 = Uniform();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
  }
  bool Chance(double p) { return Uniform() < p; }

 private:
  std::uint64_t state_;
};

// Independent streams of one document.
enum class Stream : std::uint64_t {
  Layout = 1, Front = 2, Rear = 3, Wave = 4, Deck = 5, Cheque = 6, Sheets = 7, Stamp = 8,
  InkJet = 9
};
inline Rng StreamOf(std::uint32_t seed, Stream s) {
  return Rng((static_cast<std::uint64_t>(seed) << 8) ^ static_cast<std::uint64_t>(s));
}

}  // namespace synth
