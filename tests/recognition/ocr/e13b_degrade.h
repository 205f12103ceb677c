// The degradations the E13B reader is measured under, shared by its
// corpus tests and its benchmark.
#pragma once

#include "platform/synth/random.h"
#include "platform/synth/synth.h"

namespace e13b_test {

// Degradations of real ink, paper and scanners, each document drawn at
// random within the ranges: blur, noise, ink spread, voids, spots,
// speckles, scratches, skew up to 2 degrees, gray ink on tinted paper,
// the scanner's threshold and character jitter.
void Degrade(synth::DocumentSpec& doc, synth::Rng& rng);

}  // namespace e13b_test
