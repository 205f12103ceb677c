/*
 * Overwrites the front image's degradation settings and the character jitter with draws from the
 * caller's generator.
 */
#include "tests/recognition/ocr/e13b_degrade.h"

namespace e13b_test {

void Degrade(synth::DocumentSpec& doc, synth::Rng& rng) {
  synth::ImageSettings& f = doc.front;
  // Needs dpi set beforehand: the range 0.5 to 1.1 at 200 dpi becomes 0.75 to 1.65 at 300.
  f.blurSigma = rng.Uniform(0.5, 1.1) * f.dpi / 200.0;
  f.noise = rng.Uniform(0.01, 0.07);
  f.inkSpread = rng.Uniform(-0.0012, 0.0018);
  f.voids = rng.Uniform(0, 60);
  f.spots = rng.Uniform(0, 4);
  f.speckles = rng.Uniform(0, 40);
  f.scratches = rng.Int(0, 2);
  f.skewDeg = rng.Uniform(-2, 2);
  f.ink = rng.Uniform(0.05, 0.38);    // up to gray ink
  f.paper = rng.Uniform(0.72, 0.95);  // on tinted paper
  f.tintR = rng.Uniform(0.9, 1.0);
  f.tintG = rng.Uniform(0.85, 1.0);
  f.tintB = rng.Uniform(0.75, 1.0);
  f.threshold = rng.Int(110, 145);
  // Drawn last, so adding or reordering draws above changes this value for a given seed.
  doc.charJitterIn = rng.Uniform(0, 0.003);
}

}  // namespace e13b_test
