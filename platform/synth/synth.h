// Synthetic cheques for the simulated scanners and for decoder tests.
//
// A document is a seeded description: the code line that was printed (the
// truth), its font, the cheque's printed fields with where each one's ink
// lies (the truth of the content), how the scanner's cameras see the front
// and the rear, and how the magnetic read head sees the ink. From it come
// the images (as the packed bitmaps the RK200 device hands out, or as the
// library's raw image records) and the raw magnetic waveform in the order
// and sample form the given scanner model delivers. Everything is
// deterministic in the seed.
//
// The synthesiser knows nothing of the decoders: glyphs come from the
// character geometry of the E13B and CMC7 standards (glyphs.h) or from an
// outline font file, the printed text from the outlines of the faces
// fontconfig finds, the waveform from a read-head model of the code line's
// ink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace synth {

enum class Font { E13B, CMC7 };

// How one side of the document is imaged.
struct ImageSettings {
  int dpi = 200;           // 100, 200, 240, 300 (50 to 600 work; lowered when the page passes 12 Mpixel)
  int bitsPerPixel = 1;    // 1, 4, 8 or 24 (any other value gives 24)
  bool rotate180 = false;  // the document went through upside down
  bool darkTrack = false;  // dark scanner track visible around the document
  double skewDeg = 0.0;    // rotation of the document on the track, degrees
  // Image columns per inch against the resolution, along the transport:
  // a document carried faster than nominal past the camera is imaged
  // shorter (below 1), a slower one longer (0.8 to 1.2). Rows keep dpi.
  double scaleX = 1.0;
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
  bool decorations = true; // the front's printed fields (or word-like stand-ins), the rear's endorsement stamp
};

// How the magnetic read head and its electronics see the code line.
struct WaveformSettings {
  int model = 230;            // 200, 205, 215, 220, 230, 240, 440 or 30 (ZE30)
  // The "… Color" setting in force (the larger of the front's and the
  // rear's): 0 gray, 1 colour, 2 full colour. It sets the sampling rate.
  int colourMode = 0;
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

// A rectangle on one side of the document: inches from its left and top
// edges (y runs down, as the image rows do); x0 <= x1, y0 <= y1.
struct Rect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return !(x1 > x0 && y1 > y0); }
};

// A face for printed text, matched through fontconfig: the cheques use
// Liberation Sans, Serif and Mono, and DejaVu Sans, Serif and Sans Mono.
struct TextFace {
  std::string family = "Liberation Sans";
  bool bold = false;
  bool italic = false;
  double sizePt = 10;
};

// What a printed field of the cheque is.
enum class FieldKind {
  Background,       // the light security print behind the fields
  Drawer,           // the account holder (person or company)
  DrawerAddress,    // one line of the holder's address
  BankName,
  BankAddress,
  ChequeNumber,     // top right; the code line's serial number when it has one
  Fraction,         // the routing number's fractional form, under the cheque number
  DateLabel,        // "DATE"
  Date,
  DateLine,
  PayeeLabel,       // "PAY TO THE" / "ORDER OF": one field per printed line
  Payee,
  PayeeLine,
  DollarSign,       // the '$' before the amount box
  AmountBox,
  CourtesyAmount,   // the amount in figures: "1,234.56"
  LegalAmount,      // the amount in words: "One thousand two hundred thirty-four and 56/100"
  LegalAmountLine,
  DollarsLabel,     // "DOLLARS" at the end of the legal amount's line
  MemoLabel,        // "MEMO"
  Memo,
  MemoLine,
  Signature,        // the drawer's handwritten signature
  SignatureLine,
  SignatureLabel,   // "AUTHORIZED SIGNATURE" under a business cheque's line
};

// How a field is drawn.
enum class Mark {
  Text,     // text in the face, its pen starting at (xIn, baselineIn)
  Rule,     // box filled: a printed line
  Frame,    // box outlined, strokes strokeIn wide inside it
  Scrawl,   // the pen strokes
  Pattern,  // fine guilloche waves over box, from seed, in the light background ink
  Tint,     // box filled with the light background ink
};

// One stroke of a pen, inches on the side (y down).
struct PenStroke {
  double x0, y0, x1, y1, widthIn;
};

// Pen strokes in an ink of another colour than the printing ink (a red
// pen's amount, a stamp), drawn on the front over everything else, before
// the optics blur and the sensor adds noise (colour_ink.h makes some).
struct ColourInk {
  double r = 0, g = 0, b = 0;   // the ink's reflectance per channel, 0..1
  std::vector<PenStroke> strokes;
};

// A field as printed on the front: its meaning, what was drawn and where.
// Positions are inches from the document's left and top edges, before the
// scanner's skew, blur and ink spread.
struct Field {
  FieldKind kind = FieldKind::Background;
  Mark mark = Mark::Text;
  std::string text;               // Text: what is printed (UTF-8)
  TextFace face;                  // Text
  double xIn = 0, baselineIn = 0; // Text: the pen's start on the baseline
  double strokeIn = 0;            // Frame: stroke width
  std::vector<PenStroke> pen;     // Scrawl
  std::uint32_t seed = 0;         // Pattern
  Rect box;                       // the extent of the ink: the text's outlines, the rule, the frame's outer edge,
                                  // the pen's strokes, the area of a background (empty: nothing was inked)
  std::vector<Rect> glyphs;       // Text: each character's ink in text order (empty for a blank)
};

// A corner of a side.
enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };

// A corner torn off the document: the paper is gone and the track shows
// through. The tear runs from alongIn on the top or bottom edge to sideIn
// on the left or right edge, both from the corner, its line ragged by up
// to raggedIn either way. The corner is named as the front shows it; the
// rear shows the same tear at the mirrored corner.
struct TornCorner {
  Corner corner = Corner::BottomRight;
  double alongIn = 0.8, sideIn = 0.6;
  double raggedIn = 0.015;
};

// A second sheet fed together with the document (a double feed): blank
// paper lying behind the document as the front camera sees it, so that
// the document hides it on the front and it hides the document's rear
// where the two overlap. Its top-left corner lies at (xIn, yIn) from the
// document's as the front shows it (the rear mirrors it), it is turned by
// skewDeg about its own centre against the document, and the images grow
// to hold both sheets. See OverlappingSheet.
struct SecondSheet {
  bool fed = false;
  double widthIn = 6.0, heightIn = 2.75;
  double xIn = 0, yIn = 0;
  double skewDeg = 0;
};

// The print head of a scanner's ink-jet endorser: a column of nozzles
// across the transport, the top one first, firing dots of ink on the rear
// as the document passes; its columns lie pitchIn apart along the
// document, as its nozzles do across it.
struct InkJetHead {
  int nozzles = 16;              // 1 to 64
  double pitchIn = 1.0 / 96;     // 0.002 to 0.05 in
  double bottomIn = 0.75;        // the lowest nozzle's dots above the document's bottom edge
};

// What an ink-jet endorser printed on the document's rear before the
// rear camera saw it: a text in the printer's own font (a plain bold
// sans face set to fill the head, as dots of the head), or a bitmap of
// the head's dots. Its first column lies atIn inches behind the
// document's leading edge, which is the rear's left end (the front's
// right end leads through the scanner); the rest follow to the right.
// Dots beyond the document's ends fall off it.
struct InkJetPrint {
  InkJetHead head;
  double atIn = 0;
  std::string text;                 // non-empty: the text (UTF-8); else the bitmap
  // The bitmap: a row per nozzle (the top one first; rows past the head's
  // nozzles are not printed), `columns` dots long, (columns + 7) / 8 bytes
  // a row, the first column in the high bit, a set bit a dot of ink.
  std::vector<std::uint8_t> dots;
  int columns = 0, rows = 0;
};

// What a scanner's printer puts on one document, as its print calls take
// it: positions in thousandths of an inch behind the leading edge, a
// bitmap of the head's dots as InkJetPrint holds one (none when columns
// is 0), and texts (an empty one prints nothing).
struct InkJetText {
  std::string text;
  int position = 0;
};
struct InkJetJob {
  std::vector<std::uint8_t> dots;
  int columns = 0, rows = 0;
  int bitmapPosition = 0;
  std::vector<InkJetText> texts;
};
// The job as the head prints it, the bitmap first: the prints of a
// DocumentSpec's rearPrint.
std::vector<InkJetPrint> InkJetPrints(const InkJetHead& head, const InkJetJob& job);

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
  // The cheque's printed fields on the front, drawn in order while
  // front.decorations is set. Empty: word-like blocks, rules and a
  // signature stand in for them (the decoders' corpora).
  std::vector<Field> fields;
  WaveformSettings wave;
  std::vector<std::string> faults;  // opaque to the synthesiser: for the scanner stand-in
  std::vector<ColourInk> colourInk; // strokes in other inks on the front
  std::vector<TornCorner> tornCorners;
  SecondSheet secondSheet;          // a double feed when fed
  // What the scanner's ink-jet printer put on the rear, in order (empty:
  // nothing; the rear is then as the other settings alone make it).
  std::vector<InkJetPrint> rearPrint;
};

// A second sheet of widthIn x heightIn caught with the document and
// trailing it by offsetIn along the transport (its left edge that far
// right of the document's), both riding on the track's floor: its bottom
// edge level with the document's before its own turn of skewDeg.
SecondSheet OverlappingSheet(const DocumentSpec& doc, double offsetIn, double widthIn, double heightIn,
                             double skewDeg = 0);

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

// What a cheque says, for ChequeFields.
struct ChequeContent {
  bool business = false;         // a wide business cheque, else a personal one
  bool dejaVu = false;           // DejaVu faces, else Liberation ones
  std::string fillFamily;        // the face the drawer's printer fills in with ("Liberation Mono", ...)
  std::string drawer;
  std::vector<std::string> drawerAddress;
  std::string bank, bankAddress;
  std::string number;            // cheque number
  std::string fraction;          // "12-3456/7890"
  std::string date, payee, memo;
  std::int64_t amountCents = 0;
  int background = 0;            // 0 none, 1 guilloche pattern, 2 tint
};

// Content drawn at random for the document (seeded by doc.seed, a stream
// of its own), agreeing with its code line: the cheque number is the
// auxiliary on-us field's or the on-us serial number when the line has
// one, the amount the amount field's when it has one.
ChequeContent ContentFor(const DocumentSpec& doc);

// What the bank's endorsement stamp on the rear says, line by line (its
// own stream of the document's seed): the depositary bank's "pay any bank"
// line, its name, "FOR DEPOSIT ONLY", and the day with its routing number.
std::vector<std::string> EndorsementStamp(const DocumentSpec& doc);

// The fields of the content laid out on the document's front at the places
// of a US personal or business cheque: drawer top left, cheque number top
// right, date line, payee line with the '$' and the amount box at its right
// end, the legal amount's line below it, bank, memo and signature lines
// above the code line's clear band (the bottom 5/8 in stays clear). Text
// too long for its place is set smaller.
std::vector<Field> ChequeFields(const DocumentSpec& doc, const ChequeContent& content);

// A text field measured: its box and glyph boxes filled from the face's
// outlines (empty when fontconfig finds no face).
Field TextField(FieldKind kind, const TextFace& face, const std::string& text, double xIn, double baselineIn);

// The first field of the kind, or nullptr.
const Field* FindField(const DocumentSpec& doc, FieldKind kind);

// Amounts as cheques print them: "1,234.56"; "One thousand two hundred
// thirty-four and 56/100".
std::string AmountInFigures(std::int64_t cents);
std::string AmountInWords(std::int64_t cents);

// Where a point of a side (inches from its left and top edges) lands in
// that side's image: pixel column and row from the top-left corner of the
// image (pixel i spans i to i + 1), after the resolution bound, the dark
// track, the skew, the transport's column scale and the 180-degree turn.
struct ImagePoint {
  double x, y;
};
ImagePoint ToImage(const DocumentSpec& doc, bool rear, double xIn, double yIn);

// The resolution a side is rendered at (the requested one, lowered for
// pages past 12 Mpixel).
int ImageDpi(const DocumentSpec& doc, bool rear);

// The pixels a rectangle of the side covers in its image: the bounding box
// of its four corners, [x0, x1) x [y0, y1), clipped to the image.
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
PixelBox ToImage(const DocumentSpec& doc, bool rear, const Rect& r);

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
// and cheque numbers, amounts on some; every front carries the printed
// fields of ChequeFields(ContentFor), the rear an endorsement block.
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
