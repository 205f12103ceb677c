// The printed fields of the synthetic cheques: their ink where the deck's
// records say, the courtesy amount and its '$' as FreeType itself fills the
// face's glyphs, the places of a real cheque, and a background print light
// enough to drop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/fonts/fonts.h"
#include "platform/synth/synth.h"
#include "tests/platform/synth/ft_oracle.h"
#include "tests/platform/synth/ocr_reader.h"

namespace {

using synth::Field;
using synth::FieldKind;
using synth::Mark;
using synth_test::Coverage;
using synth_test::FromRaw;

// The side scanned as plain coverage: white paper, black ink, nothing else
// (no background print either).
synth::DocumentSpec Clean(synth::DocumentSpec d, int dpi) {
  std::erase_if(d.fields, [](const synth::Field& f) { return f.kind == synth::FieldKind::Background; });
  synth::ImageSettings& f = d.front;
  f.dpi = dpi;
  f.bitsPerPixel = 8;
  f.noise = 0;
  f.blurSigma = 0;
  f.skewDeg = 0;
  f.spots = 0;
  f.speckles = 0;
  f.paper = 1.0;
  f.ink = 0.0;
  f.tintR = f.tintG = f.tintB = 1.0;
  return d;
}

// The deck's personal and business cheques, with and without an amount field.
const synth::Deck& Cheques() {
  static const synth::Deck deck = synth::DefaultDeck(41, 24);
  return deck;
}

std::string AmountField(const std::string& line) {
  const std::size_t a = line.find(';'), b = a == std::string::npos ? a : line.find(';', a + 1);
  return b == std::string::npos ? std::string() : line.substr(a + 1, b - a - 1);
}

bool Inked(const Field& f) { return f.kind != FieldKind::Background && !f.box.Empty(); }

TEST(SynthCheque, FieldsLandWhereTheRecordSays) {
  for (int dpi : {200, 240, 300})
    for (std::size_t i : {0u, 1u, 2u, 5u}) {
      const synth::DocumentSpec& spec = Cheques().docs[i];
      SCOPED_TRACE(testing::Message() << dpi << " dpi, " << spec.widthIn << " in wide, " << spec.codeLine);
      for (int variant = 0; variant < 2; ++variant) {
        synth::DocumentSpec d = Clean(spec, dpi);
        if (variant == 1) {  // skewed, turned round, on a dark track
          d.front.skewDeg = 1.2;
          d.front.rotate180 = true;
          d.front.darkTrack = true;
        }
        const Coverage ink = FromRaw(synth::RenderRawImage(d, false));
        std::vector<std::uint8_t> allowed(ink.v.size(), 0);
        auto allow = [&](const synth::Rect& r, int grow) {
          const synth::PixelBox b = synth::ToImage(d, false, r);
          for (int y = std::max(0, b.y0 - grow); y < std::min(ink.h, b.y1 + grow); ++y)
            for (int x = std::max(0, b.x0 - grow); x < std::min(ink.w, b.x1 + grow); ++x)
              allowed[static_cast<std::size_t>(y * ink.w + x)] = 1;
        };
        for (const Field& f : d.fields) {
          if (!Inked(f)) continue;
          SCOPED_TRACE(testing::Message() << "field " << static_cast<int>(f.kind) << " '" << f.text << "'");
          const synth::PixelBox b = synth::ToImage(d, false, f.box);
          double inside = 0;
          for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x) inside += ink.At(x, y);
          const double area = static_cast<double>(b.x1 - b.x0) * (b.y1 - b.y0);
          if (f.mark == Mark::Rule) EXPECT_GT(inside, 0.9 * (f.box.x1 - f.box.x0) * (f.box.y1 - f.box.y0) * dpi * dpi);
          else EXPECT_GT(inside, f.mark == Mark::Text ? 0.05 * area : 4.0);
          allow(f.box, 1);
        }
        for (const synth::CharBox& c : synth::CodeLineLayout(d))
          allow({c.xIn, d.heightIn - c.baselineIn - c.heightIn, c.xIn + c.widthIn, d.heightIn - c.baselineIn}, 1);
        // no ink anywhere else on the page (the track and the page's edge excepted)
        const synth::PixelBox page = synth::ToImage(d, false, synth::Rect{0.2, 0.2, d.widthIn - 0.2, d.heightIn - 0.2});
        int stray = 0;
        for (int y = page.y0 + 10; y < page.y1 - 10; ++y)
          for (int x = page.x0 + 10; x < page.x1 - 10; ++x)
            stray += ink.At(x, y) > 0.5 && !allowed[static_cast<std::size_t>(y * ink.w + x)];
        EXPECT_EQ(stray, 0);
      }
    }
}

// The field's text as FreeType fills its face's glyphs, against the
// rendered image, over the field's box and a pixel around it.
struct Agreement {
  double ratio = 0, difference = 1;  // our ink / FreeType's; |ours - FreeType's| / FreeType's
};

Agreement AgainstFreeType(const synth::DocumentSpec& d, const Field& f, const Coverage& ours) {
  fonts::FaceQuery q;
  q.family = f.face.family;
  q.bold = f.face.bold;
  q.italic = f.face.italic;
  q.monospace = f.face.family.find("Mono") != std::string::npos;
  fonts::FaceFile file;
  if (!fonts::Find(q, &file)) return {};
  synth_test::FtFace face(file.path, file.index);
  if (!face.ok()) return {};
  EXPECT_EQ(face.Family(), f.face.family) << "fontconfig substituted " << file.path;
  const int dpi = synth::ImageDpi(d, false);
  const synth::PixelBox b = synth::ToImage(d, false, f.box);
  const int x0 = b.x0 - 1, y0 = b.y0 - 1, w = b.x1 - b.x0 + 2, h = b.y1 - b.y0 + 2;
  std::u32string text(f.text.begin(), f.text.end());
  const Coverage theirs = face.Text(text, f.face.sizePt / 72 * dpi, f.xIn * dpi, f.baselineIn * dpi, x0, y0, w, h);
  double a = 0, t = 0, diff = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      a += ours.At(x, y);
      t += theirs.At(x, y);
      diff += std::abs(ours.At(x, y) - theirs.At(x, y));
    }
  return t > 0 ? Agreement{a / t, diff / t} : Agreement{};
}

TEST(SynthCheque, CourtesyAmountReadsBackAsTheCodeLinesAmountInTheFacesGlyphs) {
  int withField = 0;
  for (const synth::DocumentSpec& spec : Cheques().docs) {
    SCOPED_TRACE(spec.codeLine);
    const Field* amount = synth::FindField(spec, FieldKind::CourtesyAmount);
    const Field* words = synth::FindField(spec, FieldKind::LegalAmount);
    const Field* dollar = synth::FindField(spec, FieldKind::DollarSign);
    const Field* box = synth::FindField(spec, FieldKind::AmountBox);
    ASSERT_TRUE(amount && words && dollar && box);
    // the figures: digits with their separators, the code line's amount when it has one
    std::string digits;
    for (char c : amount->text) {
      EXPECT_TRUE((c >= '0' && c <= '9') || c == ',' || c == '.') << amount->text;
      if (c >= '0' && c <= '9') digits.push_back(c);
    }
    ASSERT_GE(digits.size(), 3u);
    EXPECT_EQ(amount->text[amount->text.size() - 3], '.');
    const std::int64_t cents = std::stoll(digits);
    const std::string field = AmountField(spec.codeLine);
    if (!field.empty()) {
      ++withField;
      EXPECT_EQ(cents, std::stoll(field));
    }
    EXPECT_EQ(words->text, synth::AmountInWords(cents));
    // one glyph box per character, each inside the amount box
    ASSERT_EQ(amount->glyphs.size(), amount->text.size());
    for (const synth::Rect& g : amount->glyphs) {
      EXPECT_GT(g.x0, box->box.x0);
      EXPECT_LT(g.x1, box->box.x1);
      EXPECT_GT(g.y0, box->box.y0);
      EXPECT_LT(g.y1, box->box.y1);
    }
    EXPECT_EQ(dollar->text, "$");
    EXPECT_LT(dollar->box.x1, box->box.x0);
  }
  EXPECT_GT(withField, 2);

  // the image holds exactly the faces' glyphs at every resolution
  for (int dpi : {200, 240, 300})
    for (std::size_t i : {0u, 1u, 2u, 3u}) {
      const synth::DocumentSpec d = Clean(Cheques().docs[i], dpi);
      const Coverage ours = FromRaw(synth::RenderRawImage(d, false));
      for (FieldKind kind : {FieldKind::DollarSign, FieldKind::CourtesyAmount}) {
        const Field& f = *synth::FindField(d, kind);
        SCOPED_TRACE(testing::Message() << dpi << " dpi, '" << f.text << "' in " << f.face.family);
        const Agreement a = AgainstFreeType(d, f, ours);
        EXPECT_NEAR(a.ratio, 1.0, 0.03);
        EXPECT_LT(a.difference, 0.06);
      }
    }
}

TEST(SynthCheque, DollarBoxHoldsTheFacesDollarGlyph) {
  // the recorded box is the outline's extent of '$' where it was set
  for (const synth::DocumentSpec& spec : Cheques().docs) {
    const Field& f = *synth::FindField(spec, FieldKind::DollarSign);
    fonts::FaceQuery q;
    q.family = f.face.family;
    q.bold = f.face.bold;
    fonts::FaceFile file;
    ASSERT_TRUE(fonts::Find(q, &file));
    synth_test::FtFace face(file.path, file.index);
    ASSERT_TRUE(face.ok());
    const FT_BBox b = face.Box('$');
    const double em = f.face.sizePt / 72 / face.Units();
    EXPECT_NEAR(f.box.x0, f.xIn + b.xMin * em, 1e-3);
    EXPECT_NEAR(f.box.x1, f.xIn + b.xMax * em, 1e-3);
    EXPECT_NEAR(f.box.y0, f.baselineIn - b.yMax * em, 1e-3);
    EXPECT_NEAR(f.box.y1, f.baselineIn - b.yMin * em, 1e-3);
    // taller than wide, as the sign's 20 to 50 rows by 9 to 40 columns at 200 to 300 dpi
    EXPECT_GT(f.box.y1 - f.box.y0, f.box.x1 - f.box.x0);
    EXPECT_GE((f.box.y1 - f.box.y0) * 200, 20);
    EXPECT_LE((f.box.y1 - f.box.y0) * 300, 50);
    EXPECT_GE((f.box.x1 - f.box.x0) * 200, 9);
  }
}

double Length(const Field& f) { return f.box.x1 - f.box.x0; }

TEST(SynthCheque, FieldsStandAtTheStandardPlacesOfAChequeAndLeaveTheClearBandClear) {
  const synth::Deck deck = synth::DefaultDeck(7, 40);
  int business = 0;
  for (const synth::DocumentSpec& d : deck.docs) {
    SCOPED_TRACE(testing::Message() << d.widthIn << " x " << d.heightIn << " in, " << d.codeLine);
    const double W = d.widthIn, H = d.heightIn;
    business += synth::FindField(d, FieldKind::SignatureLabel) != nullptr;
    std::vector<const Field*> texts;
    for (const Field& f : d.fields) {
      SCOPED_TRACE(testing::Message() << "field " << static_cast<int>(f.kind) << " '" << f.text << "'");
      EXPECT_GE(f.box.x0, 0);
      EXPECT_GE(f.box.y0, 0);
      EXPECT_LE(f.box.x1, W);
      EXPECT_LE(f.box.y1, H - 5.0 / 8) << "in the code line's clear band";
      if (f.mark == Mark::Text) {
        EXPECT_FALSE(f.box.Empty());
        EXPECT_GE(f.face.sizePt, 5);
        texts.push_back(&f);
      }
    }
    for (std::size_t a = 0; a < texts.size(); ++a)
      for (std::size_t b = a + 1; b < texts.size(); ++b) {
        const synth::Rect &p = texts[a]->box, &q = texts[b]->box;
        EXPECT_TRUE(p.x1 <= q.x0 || q.x1 <= p.x0 || p.y1 <= q.y0 || q.y1 <= p.y0)
            << "'" << texts[a]->text << "' overlaps '" << texts[b]->text << "'";
      }
    // the lines a quality check sorts into fields (inches from the edges)
    const Field& payee = *synth::FindField(d, FieldKind::PayeeLine);
    const Field& legal = *synth::FindField(d, FieldKind::LegalAmountLine);
    const Field& date = *synth::FindField(d, FieldKind::DateLine);
    const Field& memo = *synth::FindField(d, FieldKind::MemoLine);
    const Field& sign = *synth::FindField(d, FieldKind::SignatureLine);
    for (const Field* l : {&payee, &legal}) {
      EXPECT_GT(Length(*l), 3.0);
      EXPECT_LT(l->box.x0, 2.0);
      EXPECT_GT(H - l->box.y0, 1.0);
    }
    EXPECT_GT(legal.box.y0 - payee.box.y0, 0.25);
    EXPECT_LE(legal.box.y0 - payee.box.y0, 1.0);
    EXPECT_GE(Length(date), 1.0);
    EXPECT_LT(Length(date), 3.0);
    EXPECT_LT(date.box.y0, 2.0);
    EXPECT_LT(W - date.box.x1, 2.0);
    EXPECT_LT(H - memo.box.y0, 1.0);
    EXPECT_GT(W - memo.box.x1, 2.0);
    EXPECT_LT(memo.box.x0, 2.0);
    EXPECT_LT(H - sign.box.y0, 1.0);
    EXPECT_LT(W - sign.box.x1, 1.0);
    EXPECT_GT(sign.box.x0, W / 2);
    // the '$' where the courtesy amount stands, its box too narrow to pass for a line
    const Field& dollar = *synth::FindField(d, FieldKind::DollarSign);
    const Field& box = *synth::FindField(d, FieldKind::AmountBox);
    EXPECT_GT(W - dollar.box.x0, 0.75);
    EXPECT_LT(W - dollar.box.x1, 2.5);
    EXPECT_GT(H - dollar.box.y1, 1.0);
    EXPECT_LT(H - dollar.box.y0, 3.0);
    EXPECT_LT(Length(box), 1.0);
    EXPECT_LT(box.box.y0, dollar.box.y0);
    EXPECT_GT(box.box.y1, dollar.box.y1);
    // the payee line ends left of the '$', the signature on its line
    EXPECT_LT(payee.box.x1, dollar.box.x0);
    const Field& scrawl = *synth::FindField(d, FieldKind::Signature);
    EXPECT_GT(scrawl.box.x1, sign.box.x0);
    EXPECT_LT(scrawl.box.x0, sign.box.x1);
    EXPECT_LT(scrawl.box.y0, sign.box.y0);
  }
  EXPECT_GT(business, 3);
  EXPECT_LT(business, 37);
}

TEST(SynthCheque, ChequeNumberIsTheCodeLinesSerialNumber) {
  int serials = 0;
  for (const synth::DocumentSpec& d : synth::DefaultDeck(7, 40).docs) {
    SCOPED_TRACE(d.codeLine);
    const std::string& number = synth::FindField(d, FieldKind::ChequeNumber)->text;
    // business lines carry it in the auxiliary on-us field, personal ones after the on-us symbol
    const std::size_t transit = d.codeLine.find(':');
    std::string aux;
    for (char c : d.codeLine.substr(0, transit))
      if (c >= '0' && c <= '9') aux.push_back(c);
    const std::size_t amount = d.codeLine.find(';');
    const std::string onus = d.codeLine.substr(d.codeLine.find(':', transit + 1) + 1,
                                               amount == std::string::npos ? std::string::npos : amount - d.codeLine.find(':', transit + 1) - 1);
    std::string serial = aux;
    if (serial.empty() && onus.find('<') != std::string::npos) {
      for (char c : onus.substr(onus.rfind('<') + 1))
        if (c >= '0' && c <= '9') serial.push_back(c);
    }
    if (serial.empty()) continue;
    ++serials;
    EXPECT_EQ(std::stoll(number), std::stoll(serial));
  }
  EXPECT_GT(serials, 10);
}

TEST(SynthCheque, BackgroundPrintShowsInGrayAndDropsAtTheThreshold) {
  for (int kind : {1, 2}) {
    SCOPED_TRACE(kind == 1 ? "guilloche" : "tint");
    synth::DocumentSpec d = Cheques().docs[0];
    synth::ChequeContent c = synth::ContentFor(d);
    c.background = kind;
    d.fields = synth::ChequeFields(d, c);
    ASSERT_EQ(d.fields.front().kind, FieldKind::Background);
    d.front.dpi = 200;
    d.front.skewDeg = 0;
    d.front.spots = d.front.speckles = 0;
    d.front.bitsPerPixel = 8;
    const auto gray = synth::RenderRawImage(d, false);
    d.fields.erase(d.fields.begin());
    const auto bare = synth::RenderRawImage(d, false);
    const int w = gray[0] | gray[1] << 8, h = gray[2] | gray[3] << 8;
    // the print darkens the paper above the clear band, never to the threshold, and not in the band
    int darker = 0, paper = 0, dark = 0, band = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::size_t i = 8 + static_cast<std::size_t>(y * w + x);
        if (bare[i] < 200) continue;  // the fields' ink
        if (y >= h - 200 * 5 / 8) {
          band += gray[i] + 12 < bare[i];
          continue;
        }
        ++paper;
        darker += gray[i] + 12 < bare[i];
        dark += gray[i] < 128;
      }
    EXPECT_GT(darker, paper / (kind == 1 ? 20 : 2));
    EXPECT_EQ(dark, 0);
    EXPECT_EQ(band, 0);
    // black and white: the background leaves nothing black but the edges of ink it lies under
    d.fields = synth::ChequeFields(d, c);
    d.front.bitsPerPixel = 1;
    const auto printed = synth::RenderRawImage(d, false);
    d.fields.erase(d.fields.begin());
    const auto plain = synth::RenderRawImage(d, false);
    const std::size_t row = static_cast<std::size_t>((w + 7) / 8);
    auto black = [&](const std::vector<std::uint8_t>& raw, int x, int y) {
      return x >= 0 && y >= 0 && x < w && y < h && ((raw[8 + static_cast<std::size_t>(y) * row + static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1);
    };
    int stray = 0, changed = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (black(printed, x, y) == black(plain, x, y)) continue;
        ++changed;
        bool edge = false;
        for (int v = -1; v <= 1; ++v)
          for (int u = -1; u <= 1; ++u) edge |= black(plain, x + u, y + v);
        stray += !edge;
      }
    EXPECT_EQ(stray, 0);
    EXPECT_LT(changed, w * h / 200);
  }
}

TEST(SynthCheque, AmountsInFiguresAndWords) {
  struct Case { std::int64_t cents; const char* figures; const char* words; };
  const Case cases[] = {
      {56, "0.56", "Zero and 56/100"},
      {1900, "19.00", "Nineteen and 00/100"},
      {123456, "1,234.56", "One thousand two hundred thirty-four and 56/100"},
      {100000000, "1,000,000.00", "One million and 00/100"},
      {8391047265, "83,910,472.65", "Eighty-three million nine hundred ten thousand four hundred seventy-two and 65/100"},
      {9999999999, "99,999,999.99", "Ninety-nine million nine hundred ninety-nine thousand nine hundred ninety-nine and 99/100"},
      {2000100, "20,001.00", "Twenty thousand one and 00/100"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(synth::AmountInFigures(c.cents), c.figures);
    EXPECT_EQ(synth::AmountInWords(c.cents), c.words);
  }
}

TEST(SynthCheque, DecksKeepTheirCodeLinesAndCorporaTheirPlainDecorations) {
  // the demonstration's deck as it was before its cheques were printed
  const synth::Deck deck = synth::DefaultDeck(7, 3);
  EXPECT_EQ(deck.docs[0].codeLine, ":054269347:         3534=1428<             ");
  EXPECT_EQ(deck.docs[1].codeLine, ":227981041:      049985376630<             ");
  EXPECT_EQ(deck.docs[2].codeLine, "<773348< :098722743:     110505627<8868 ;0727783141;");
  EXPECT_EQ(deck.docs[2].seed, 7u * 7919u + 3u);
  // the decoders' documents keep their word-like text
  for (const synth::DocumentSpec& d : synth::Corpus(3, 230, synth::Font::E13B, 5).docs) EXPECT_TRUE(d.fields.empty());
  for (const synth::DocumentSpec& d : synth::StressDeck(3, 230, synth::Font::CMC7, synth::Stress::Noise, 0.5, 5).docs)
    EXPECT_TRUE(d.fields.empty());
}

// The rear carries a bank's endorsement stamp in real text: an OCR engine
// (tesseract) reads each of its lines off the rear as a scanner hands it
// over in the demonstration (200 dpi, black and white), within two
// characters (its letters and digits only: a stamp's 0 may pass for an 8).
TEST(SynthRear, TheBankStampReadsAsText) {
  if (!ocr_test::Available()) GTEST_SKIP() << ocr_test::kMissing;
  const std::string pbm = ocr_test::TempImagePath("synth_rear_stamp", ".pbm");
  const synth::Deck deck = synth::DefaultDeck(3, 4);
  for (synth::DocumentSpec d : deck.docs) {
    SCOPED_TRACE(d.codeLine);
    d.rear.dpi = 200;
    d.rear.bitsPerPixel = 1;
    ASSERT_TRUE(synth::WritePgm(synth::RenderPackedDib(d, true), pbm));
    const std::vector<ocr_test::Line> read = ocr_test::ReadLines(pbm);
    const std::vector<std::string> stamp = synth::EndorsementStamp(d);
    ASSERT_EQ(stamp.size(), 4u);
    for (const std::string& line : stamp) {
      std::size_t distance = 0;
      ocr_test::Closest(read, line, &distance);
      EXPECT_LE(distance, 2u) << "\"" << line << "\" is not on the rear";
    }
  }
  std::remove(pbm.c_str());
}

}  // namespace
