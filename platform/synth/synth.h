// Synthetic cheques for the simulated scanners and for decoder tests.
//
// A document is a seeded description: the code line that was printed (the
// truth), its font, how the scanner's cameras see the front and the rear,
// and how the magnetic read head sees the ink. From it come the images (as
// the packed bitmaps the RK200 device hands out, or as the library's raw
// image records) and the raw magnetic waveform in the order and sample form
// the given scanner model delivers. Everything is deterministic in the seed.
//
// The synthesiser knows nothing of the decoders: glyphs come from the
// character geometry of the E13B and CMC7 standards (glyphs.h) or from an
// outline font file, the waveform from a read-head model of that same ink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/synth/colour_ink.h"

namespace synth {

enum class Font { E13B, CMC7 };

// How one side of the document is imaged.
struct ImageSettings {
  int dpi = 200;           // 100, 200, 240, 300 (50 to 600 work; lowered when the page passes 12 Mpixel)
  int bitsPerPixel = 1;    // 1, 4, 8 or 24 (any other value gives 24)
  bool rotate180 = false;  // the document went through upside down
  bool darkTrack = false;  // dark scanner track visible around the document
  double skewDeg = 0.0;    // rotation of the document on the track, degrees
  double blurSigma = 0.6;  // optical blur, in pixels (at most 4)
  double noise = 0.02;     // sensor noise, standard deviation on the 0..1 scale
  double paper = 0.90;     // paper reflectance, 0..1
  double ink = 0.12;       // ink reflectance, 0..1
  double tintR = 1.00;     // paper tint per channel (multiplies the paper level)
  double tintG = 0.97;
  double tintB = 0.90;
  int threshold = 128;     // 1-bit output: gray levels below this are black
  double inkSpread = 0.0;  // stroke growth, in inches (negative thins)
  double voids = 0.0;      // unprinted holes per square inch of ink
  double spots = 0.0;      // stray ink spots per square inch of paper
  double speckles = 0.0;   // single-pixel speckles per square inch
  int scratches = 0;       // thin vertical scratches across the image
  bool decorations = true; // printed text, lines and a signature
};

// How the magnetic read head and its electronics see the code line.
struct WaveformSettings {
  int model = 230;            // 200, 205, 215, 220, 230, 240, 440 or 30 (ZE30)
  int colourMode = 0;         // the front/rear colour setting in force (0, 1, 2)
  double speedScale = 1.0;    // transport speed against nominal (0.85..1.15)
  double jitter = 0.02;       // slow speed variation, relative (0.01..0.05)
  double pw50In = 0.006;      // read-head pulse width at half height, inches
  int poles = 2;              // low-pass electronics: 0 (none), 1 or 2 poles
  double cutoffHz = 9000.0;   // corner frequency of that low-pass
  // Peak voltage of a full-height stroke edge, in counts of 16 bits. The
  // heads' gain control holds the strongest edges of a line near 60 % of
  // the converter's half range; weak ink or a low gain gives less.
  double amplitude = 20000.0;
  double snrDb = 30.0;        // white noise against that amplitude
  double dcOffset = 32768.0;  // rest level, 16-bit counts
  double humAmplitude = 0.0;  // mains hum, counts of 16 bits
  double humHz = 50.0;
  double drift = 0.0;         // baseline drift over the document, counts of 16 bits
  int spikes = 0;             // isolated impulses
  double inkStrength = 1.0;   // magnetic strength of the ink, all characters
  std::vector<double> charStrength;  // per character of the code line (1.0 when absent)
  int magneticSpots = 0;      // stray specks of magnetic ink along the code line
  double skewDeg = 0.0;       // code line slanted across the head gap
  bool reversed = false;      // document fed the other way round
  std::size_t maxSamples = 0; // 0: the device's own cap; larger values exercise caps
};

struct DocumentSpec {
  std::uint32_t seed = 1;
  std::string codeLine;    // as printed: E13B '0'-'9' ':' ';' '<' '='; CMC7 also '>'; ' ' a gap
  Font font = Font::E13B;
  // Where the code line's glyphs come from: empty, the built-in geometry of
  // the standards; otherwise the path of a TrueType or OpenType MICR font,
  // its outlines scaled so that the digits stand at the standard height
  // (E13B 0.117 in, CMC7 2.85 mm) and each glyph's ink ending on its
  // position's grid line at the standard pitch. The symbols the keyboard
  // lacks are taken from where MICR fonts put them: E13B transit, amount,
  // on-us and dash on 'A' to 'D', CMC7's five on '[' ']' '{' '|' '&'. A
  // file that cannot be read prints no code line at all.
  std::string codeLineFontFile;
  double widthIn = 6.0;    // images: 0.5 to 12 in, waveforms: up to 40 in
  double heightIn = 2.75;  // 0.5 to 6 in
  // Printing of the code line (shared by the images and the magnetic ink).
  double baselineIn = 3.0 / 16;     // above the bottom edge
  double rightMarginIn = 5.0 / 16;  // right edge of the document to the right end of position 1
  double charJitterIn = 0.0;        // per-character position jitter (sigma)
  ImageSettings front, rear;
  WaveformSettings wave;
  std::vector<std::string> faults;  // opaque to the synthesiser: for the scanner stand-in
  std::vector<ColourInk> colourInk; // strokes in other inks on the front (colour_ink.h)
};

// Where the code line's characters were printed: x from the document's
// left edge to the glyph's left end, baseline up from the bottom edge,
// the height of the ink above it. Position 1 is the rightmost; blanks
// (and characters the glyph source lacks) occupy a position but get no box.
struct CharBox {
  char ch;
  int position;
  double xIn, widthIn, baselineIn, heightIn;
};
std::vector<CharBox> CodeLineLayout(const DocumentSpec& doc);

// A packed device-independent bitmap: 40-byte info header, colour table
// (2, 16 or 256 entries; none for 24 bits), rows bottom-up, each padded to
// a multiple of 4 bytes. 1-bit: palette 0 black, 1 white.
std::vector<std::uint8_t> RenderPackedDib(const DocumentSpec& doc, bool rear);

// The library's raw image record: width, height, bits per pixel and dpi as
// 16-bit little-endian fields, then the rows top-first without padding
// (1-bit: 1 = black, leftmost pixel in the high bit; 8-bit: 0 = black).
std::vector<std::uint8_t> RenderRawImage(const DocumentSpec& doc, bool rear);

// The raw magnetic signal the device of doc.wave.model delivers, in its
// order: 16-bit values around 32768 for most models, 10-bit values around
// 512 for models 200 and 205. The read head meets the document's right end
// first; model 440 hands the samples out in that order, the others from the
// document's left end (the last sample taken first). A rising ink edge in
// the direction the head meets it reads above the rest level. The vector
// is what a MICRWaveform points at (its size in bytes is twice the count).
std::vector<std::uint16_t> RenderWaveform(const DocumentSpec& doc);

// Properties of the models' magnetic channels.
struct DeviceChannel {
  double samplesPerSecond;  // true sampling rate of the head signal
  int bits;                 // 10 or 16
  bool leftEndFirst;        // samples ordered from the document's left end
  std::size_t maxSamples;   // what the device hands out at most
};
DeviceChannel ChannelOf(int model, int colourMode);

// Nominal transport speed, inches per second.
constexpr double kTransportIps = 32.5;

struct Deck {
  std::vector<DocumentSpec> docs;
};

// Realistic cheques for the demonstration: valid routing numbers, account
// and cheque numbers, amounts on some.
Deck DefaultDeck(std::uint32_t seed, int count);

// Code lines for decoder tests, waveform settings for the model, moderate
// randomised stress (speed, jitter, noise, ink strength).
Deck Corpus(std::uint32_t seed, int model, Font font, int count);

// One stress axis pushed over its range, the rest nominal.
enum class Stress {
  Speed,          // transport speed off nominal by up to 15 %
  Jitter,         // slow speed variation up to 5 %
  Noise,          // signal-to-noise ratio down to 12 dB
  CharStrength,   // each character's ink 30 % to 170 %
  FieldStrength,  // each field's ink 30 % to 170 %
  Skew,           // line slanted up to 3 degrees to the head, image skew up to 2
  Defects,        // magnetic specks; image voids, spots, speckles, scratches
  Baseline,       // rest level off by up to 6000, drift, mains hum
  Saturation,     // gain up to 2.5 times nominal: the converter clips
  ColourMode,     // the colour settings that change the sampling density
  WrongFont,      // the line printed in the other font
  Reversed,       // the document fed the other way round
};

// Corpus-like documents for the model with one axis at level 0 (nominal)
// to 1 (the far end of its range).
Deck StressDeck(std::uint32_t seed, int model, Font font, Stress axis, double level, int count);

// Debugging: a PGM (8/24-bit input as gray) or PBM (1-bit) of a packed
// bitmap. Returns false when the bitmap is malformed or the file cannot be
// written.
bool WritePgm(const std::vector<std::uint8_t>& packedDib, const std::string& hostPath);

}  // namespace synth
