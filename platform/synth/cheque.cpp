// What a cheque says and where it says it.
//
// The content is drawn from small word lists, seeded by the document; the
// cheque number and the amount come from the code line when it has them.
// The layout follows US personal (6 in wide) and business (7 in and wider)
// cheques: the drawer top left, the cheque number and the routing
// fraction top right, the date line below them, "PAY TO THE ORDER OF" with
// the payee line, the '$' and the courtesy amount's box at its right end,
// the legal amount's line a third of an inch lower, the bank, then memo and
// signature lines just above the code line's clear band (the bottom 5/8 in,
// which stays clear as the standards ask). Vertical places above the memo
// line scale with the cheque's height; the amount box stays under an inch
// wide, as the printed rules of a cheque longer than an inch are its lines.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/synth/random.h"
#include "platform/synth/scene.h"
#include "platform/synth/synth.h"
#include "platform/synth/text.h"

namespace synth {
namespace {

template <std::size_t N>
const char* Pick(Rng& rng, const char* const (&list)[N]) {
  return list[rng.Int(0, static_cast<int>(N) - 1)];
}

const char* const kFirst[] = {"James", "Mary", "Robert", "Patricia", "John", "Jennifer", "Michael", "Linda",
                              "David", "Elizabeth", "William", "Barbara", "Richard", "Susan", "Joseph", "Jessica",
                              "Thomas", "Sarah", "Daniel", "Karen", "Matthew", "Nancy", "Anthony", "Lisa",
                              "Mark", "Margaret", "Steven", "Sandra", "Andrew", "Ashley", "Kenneth", "Emily"};
const char* const kLast[] = {"Smith", "Johnson", "Williams", "Brown", "Jones", "Garcia", "Miller", "Davis",
                             "Rodriguez", "Martinez", "Hernandez", "Lopez", "Wilson", "Anderson", "Thomas", "Taylor",
                             "Moore", "Jackson", "Martin", "Lee", "Thompson", "White", "Harris", "Clark",
                             "Lewis", "Robinson", "Walker", "Young", "Allen", "King", "Wright", "Scott"};
const char* const kTrade[] = {"Acme", "Summit", "Pioneer", "Keystone", "Lakeside", "Redwood", "Harbor", "Granite",
                              "Northwind", "Bluebird", "Cardinal", "Evergreen", "Frontier", "Meridian", "Riverside",
                              "Sterling"};
const char* const kBusiness[] = {"Supply Co.", "Industries, Inc.", "Builders LLC", "Logistics Corp.",
                                 "Plumbing & Heating", "Dental Group", "Hardware", "Auto Repair",
                                 "Landscaping Inc.", "Medical Associates", "Printing Co.", "Properties LLC"};
const char* const kStreet[] = {"Main Street", "Oak Avenue", "Maple Drive", "Cedar Lane", "Elm Street",
                               "Washington Blvd.", "Park Avenue", "Lake Road", "Hillcrest Drive", "Pine Street",
                               "Sunset Blvd.", "Church Street", "Mill Road", "Highland Avenue", "Industrial Pkwy."};
const char* const kCity[] = {"Springfield, IL 62704", "Madison, WI 53703", "Columbus, OH 43215",
                             "Richmond, VA 23219", "Portland, OR 97205", "Austin, TX 78701", "Denver, CO 80202",
                             "Albany, NY 12207", "Raleigh, NC 27601", "Boise, ID 83702", "Lincoln, NE 68508",
                             "Dover, DE 19901", "Salem, MA 01970", "Helena, MT 59601", "Tulsa, OK 74103"};
const char* const kBank[] = {"First National Bank", "Citizens Trust Bank", "Harbor Savings Bank",
                             "Pioneer Valley Credit Union", "Union State Bank", "Farmers & Merchants Bank",
                             "Commonwealth Federal", "Lakeshore Community Bank", "Heritage Savings & Loan",
                             "Mercantile Bank & Trust"};
const char* const kMemo[] = {"Rent", "Invoice 4471", "Groceries", "Tuition", "Car repair", "Birthday gift",
                             "Utilities", "Deposit", "Loan payment", "Membership dues", "Consulting", "Refund",
                             "Account 20-114", "Daycare", "Lawn care", "Insurance"};
const char* const kPayee[] = {"City of Springfield", "Northside Plumbing Co.", "Riverside Dental Group",
                              "State Farm Insurance", "County Tax Collector", "Green Valley Farms",
                              "Lakeside Property Management", "Westfield Elementary PTA", "Ace Hardware",
                              "Dr. Amelia Park", "Bright Horizons Daycare", "Metro Water Utility"};
const char* const kMonth[] = {"January", "February", "March", "April", "May", "June", "July", "August",
                              "September", "October", "November", "December"};

std::string Digits(Rng& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + rng.Int(0, 9)));
  return s;
}

std::string DigitsOf(const std::string& s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d.push_back(c);
  return d;
}

std::string StripZeros(const std::string& d) {
  const std::size_t i = d.find_first_not_of('0');
  return i == std::string::npos ? "0" : d.substr(i);
}

// The fields of the code line as printed (blank where the line lacks one).
struct LineFields {
  std::string serial, routing, amount;
};

LineFields ParseLine(const DocumentSpec& doc) {
  LineFields f;
  const std::string& l = doc.codeLine;
  if (doc.font == Font::CMC7) {
    // the French line: '<', the cheque number, then the rest
    const std::size_t open = l.find('<'), gap = l.find(' ', open == std::string::npos ? 0 : open);
    if (open != std::string::npos) f.serial = DigitsOf(l.substr(open + 1, gap == std::string::npos ? std::string::npos : gap - open - 1));
    return f;
  }
  const std::size_t t0 = l.find(':'), t1 = t0 == std::string::npos ? t0 : l.find(':', t0 + 1);
  const std::size_t a0 = l.find(';'), a1 = a0 == std::string::npos ? a0 : l.find(';', a0 + 1);
  if (a1 != std::string::npos) f.amount = DigitsOf(l.substr(a0 + 1, a1 - a0 - 1));
  if (t1 == std::string::npos) return f;
  f.routing = DigitsOf(l.substr(t0 + 1, t1 - t0 - 1));
  // business cheques carry the serial number in the auxiliary on-us field,
  // left of the transit field; personal ones after the account's on-us symbol
  const std::string aux = DigitsOf(l.substr(0, t0));
  const std::string onus = l.substr(t1 + 1, a0 == std::string::npos ? std::string::npos : a0 - t1 - 1);
  const std::size_t last = onus.rfind('<');
  if (!aux.empty()) f.serial = aux;
  else if (last != std::string::npos) f.serial = DigitsOf(onus.substr(last + 1));
  return f;
}

std::string Date(Rng& rng) {
  const int year = rng.Int(2019, 2026), month = rng.Int(1, 12), day = rng.Int(1, 28);
  char buf[40];
  switch (rng.Int(0, 2)) {
    case 0: std::snprintf(buf, sizeof buf, "%s %d, %d", kMonth[month - 1], day, year); break;
    case 1: std::snprintf(buf, sizeof buf, "%02d/%02d/%d", month, day, year); break;
    default: std::snprintf(buf, sizeof buf, "%.3s %d, %d", kMonth[month - 1], day, year); break;
  }
  return buf;
}

const char* const kOnes[] = {"", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
                             "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen",
                             "seventeen", "eighteen", "nineteen"};
const char* const kTens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

// 1 to 999 in words.
std::string Hundreds(int n) {
  std::string s;
  if (n >= 100) {
    s = std::string(kOnes[n / 100]) + " hundred";
    n %= 100;
    if (n) s += ' ';
  }
  if (n >= 20) {
    s += kTens[n / 10];
    if (n % 10) s += std::string("-") + kOnes[n % 10];
  } else if (n > 0) {
    s += kOnes[n];
  }
  return s;
}

// The smallest rectangle holding both (an empty one holds nothing).
Rect Union(const Rect& a, const Rect& b) {
  if (a.Empty()) return b;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

enum class Align { Left, Right, Centre };

// The fields of one cheque as they are laid out.
struct Sheet {
  std::vector<Field> fields;

  // Text from x (its left end, right end or middle), set smaller (down to
  // 5 pt) until it fits maxWidth when one is given.
  Field& Text(FieldKind kind, TextFace face, const std::string& text, double x, double baseline, Align align = Align::Left,
              double maxWidth = 0) {
    double w = text::Advance(face, text);
    while (maxWidth > 0 && w > maxWidth && face.sizePt > 5) {
      face.sizePt = std::max(5.0, face.sizePt - 0.5);
      w = text::Advance(face, text);
    }
    const double start = align == Align::Left ? x : align == Align::Right ? x - w : x - w / 2;
    fields.push_back(TextField(kind, face, text, start, baseline));
    return fields.back();
  }
  void Rule(FieldKind kind, double x0, double x1, double y, double thick = 0.008) {
    Field f;
    f.kind = kind;
    f.mark = Mark::Rule;
    f.box = {x0, y - thick / 2, x1, y + thick / 2};
    fields.push_back(f);
  }
  void Frame(FieldKind kind, const Rect& r, double stroke) {
    Field f;
    f.kind = kind;
    f.mark = Mark::Frame;
    f.box = r;
    f.strokeIn = stroke;
    fields.push_back(f);
  }
};

// A signature along a line at y, from x0 to about x1, never down into the
// code line's clear band.
Field Scrawl(Rng& rng, double x0, double x1, double y) {
  Field f;
  f.kind = FieldKind::Signature;
  f.mark = Mark::Scrawl;
  f.pen = PenPath(rng, {x0, y - 0.1, y - 0.1, x1, 0.1, 0.6, y - 0.32, y + 0.03});
  for (const PenStroke& p : f.pen)
    f.box = Union(f.box, {std::min(p.x0, p.x1) - p.widthIn / 2, std::min(p.y0, p.y1) - p.widthIn / 2,
                          std::max(p.x0, p.x1) + p.widthIn / 2, std::max(p.y0, p.y1) + p.widthIn / 2});
  return f;
}

}  // namespace

std::string AmountInFigures(std::int64_t cents) {
  if (cents < 0) cents = 0;
  std::string d = std::to_string(cents / 100), grouped;
  for (std::size_t i = 0; i < d.size(); ++i) {
    if (i > 0 && (d.size() - i) % 3 == 0) grouped += ',';
    grouped += d[i];
  }
  char tail[8];
  std::snprintf(tail, sizeof tail, ".%02d", static_cast<int>(cents % 100));
  return grouped + tail;
}

std::string AmountInWords(std::int64_t cents) {
  if (cents < 0) cents = 0;
  std::int64_t dollars = cents / 100;
  std::string words;
  static const char* const kScale[] = {"", " thousand", " million", " billion", " trillion", " quadrillion"};
  std::vector<std::string> groups;
  for (int g = 0; dollars > 0 && g < 6; ++g, dollars /= 1000)
    if (dollars % 1000) groups.push_back(Hundreds(static_cast<int>(dollars % 1000)) + kScale[g]);
  for (auto it = groups.rbegin(); it != groups.rend(); ++it) words += (words.empty() ? "" : " ") + *it;
  if (words.empty()) words = "zero";
  words[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(words[0])));
  char tail[16];
  std::snprintf(tail, sizeof tail, " and %02d/100", static_cast<int>(cents % 100));
  return words + tail;
}

Field TextField(FieldKind kind, const TextFace& face, const std::string& text, double xIn, double baselineIn) {
  Field f;
  f.kind = kind;
  f.mark = Mark::Text;
  f.text = text;
  f.face = face;
  f.xIn = xIn;
  f.baselineIn = baselineIn;
  text::Walk(face, text, xIn, baselineIn, 0, [&](const text::Placed& g) {
    if (f.glyphs.size() <= g.index) f.glyphs.resize(g.index + 1);
    if (g.glyph.contours.empty()) return;
    const Rect r{g.xIn + g.glyph.x0 * g.emIn, g.baselineIn - g.glyph.y1 * g.emIn, g.xIn + g.glyph.x1 * g.emIn,
                 g.baselineIn - g.glyph.y0 * g.emIn};
    f.glyphs[g.index] = r;
    f.box = Union(f.box, r);
  });
  return f;
}

const Field* FindField(const DocumentSpec& doc, FieldKind kind) {
  for (const Field& f : doc.fields)
    if (f.kind == kind) return &f;
  return nullptr;
}

ChequeContent ContentFor(const DocumentSpec& doc) {
  ChequeContent c;
  Rng rng = StreamOf(doc.seed, Stream::Cheque);
  const LineFields line = ParseLine(doc);
  c.business = doc.widthIn >= 7.0;
  c.dejaVu = rng.Chance(0.35);
  const char* const liberation[] = {"Liberation Mono", "Liberation Sans", "Liberation Serif"};
  const char* const dejaVu[] = {"DejaVu Sans Mono", "DejaVu Sans", "DejaVu Serif"};
  const double pick = rng.Uniform();
  const int fill = pick < 0.45 ? 0 : pick < 0.8 ? 1 : 2;
  c.fillFamily = c.dejaVu ? dejaVu[fill] : liberation[fill];
  if (c.business) {
    c.drawer = std::string(Pick(rng, kTrade)) + " " + Pick(rng, kBusiness);
  } else {
    c.drawer = std::string(Pick(rng, kFirst)) + " " + static_cast<char>('A' + rng.Int(0, 25)) + ". " + Pick(rng, kLast);
    if (rng.Chance(0.3)) c.drawer += std::string(" or ") + Pick(rng, kFirst) + " " + Pick(rng, kLast);
  }
  c.drawerAddress = {std::to_string(rng.Int(12, 9800)) + " " + Pick(rng, kStreet), Pick(rng, kCity)};
  c.bank = Pick(rng, kBank);
  c.bankAddress = Pick(rng, kCity);
  c.number = line.serial.empty() ? std::to_string(rng.Int(101, 9999)) : StripZeros(line.serial);
  const std::string routing = line.routing.size() == 9 ? line.routing : Digits(rng, 9);
  c.fraction = std::to_string(rng.Int(1, 99)) + "-" + StripZeros(routing.substr(4, 4)) + "/" + StripZeros(routing.substr(0, 4));
  c.date = Date(rng);
  c.payee = rng.Chance(0.5) ? std::string(Pick(rng, kPayee))
                            : std::string(Pick(rng, kFirst)) + " " + Pick(rng, kLast);
  if (!line.amount.empty()) {
    c.amountCents = std::stoll(line.amount);
  } else {
    c.amountCents = static_cast<std::int64_t>(std::exp(rng.Uniform(std::log(500.0), std::log(500000.0))));
    if (rng.Chance(0.3)) c.amountCents -= c.amountCents % 100;
  }
  c.memo = rng.Chance(0.75) ? Pick(rng, kMemo) : "";
  const double bg = rng.Uniform();
  c.background = bg < 0.45 ? 1 : bg < 0.65 ? 2 : 0;
  return c;
}

std::vector<std::string> EndorsementStamp(const DocumentSpec& doc) {
  Rng rng = StreamOf(doc.seed, Stream::Stamp);
  std::string bank = Pick(rng, kBank);
  for (char& ch : bank) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const int year = rng.Int(2019, 2026), month = rng.Int(1, 12), day = rng.Int(1, 28);
  char date[64];
  std::snprintf(date, sizeof date, "%.3s %02d %d", kMonth[month - 1], day, year);
  std::string when = date;
  for (char& ch : when) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return {"PAY TO THE ORDER OF ANY BANK", bank, "FOR DEPOSIT ONLY", when + "  " + Digits(rng, 9)};
}

std::vector<Field> ChequeFields(const DocumentSpec& doc, const ChequeContent& c) {
  Sheet sh;
  const double W = doc.widthIn, H = doc.heightIn;
  const double s = std::clamp(H / 2.75, 0.8, 1.35);  // vertical scale of the upper places
  const double band = 5.0 / 8;                        // the code line's clear band
  const std::string sans = c.dejaVu ? "DejaVu Sans" : "Liberation Sans";
  const std::string serif = c.dejaVu ? "DejaVu Serif" : "Liberation Serif";
  const std::string fillFamily = c.fillFamily.empty() ? sans : c.fillFamily;
  auto face = [](const std::string& family, double pt, bool bold = false) {
    TextFace f;
    f.family = family;
    f.sizePt = pt;
    f.bold = bold;
    return f;
  };
  const TextFace label = face(sans, 7), fill = face(fillFamily, 10);
  const bool biz = c.business;
  const double m = biz ? 0.35 : 0.30;  // side margins

  if (c.background != 0) {
    Field bg;
    bg.kind = FieldKind::Background;
    bg.mark = c.background == 1 ? Mark::Pattern : Mark::Tint;
    bg.seed = doc.seed * 2654435761u + 17;
    // a guilloche panel inside a margin; a tint over the whole face above the band
    bg.box = c.background == 1 ? Rect{0.1, 0.1, W - 0.1, H - band - 0.06} : Rect{0, 0, W, H - band - 0.04};
    sh.fields.push_back(bg);
  }

  // drawer, bank, number and fraction
  sh.Text(FieldKind::Drawer, face(biz ? sans : (c.dejaVu ? sans : serif), biz ? 11 : 9, true), c.drawer, m, 0.31 * s,
          Align::Left, biz ? W * 0.4 : W - 2.4);
  for (std::size_t i = 0; i < c.drawerAddress.size(); ++i)
    sh.Text(FieldKind::DrawerAddress, face(sans, biz ? 7.5 : 7), c.drawerAddress[i], m, (0.45 + 0.12 * i) * s, Align::Left,
            biz ? W * 0.4 : W - 2.4);
  sh.Text(FieldKind::ChequeNumber, face(sans, biz ? 11 : 10, biz), c.number, W - m, 0.31 * s, Align::Right);
  sh.Text(FieldKind::Fraction, face(sans, 6), c.fraction, W - m, 0.46 * s, Align::Right);
  if (biz) {
    sh.Text(FieldKind::BankName, face(serif, 9, true), c.bank, W * 0.55, 0.31 * s, Align::Centre, W * 0.3);
    sh.Text(FieldKind::BankAddress, face(sans, 6.5), c.bankAddress, W * 0.55, 0.43 * s, Align::Centre, W * 0.3);
  } else {
    sh.Text(FieldKind::BankName, face(serif, 9, true), c.bank, m, 1.72 * s, Align::Left, W * 0.5);
    sh.Text(FieldKind::BankAddress, face(sans, 6.5), c.bankAddress, m, 1.84 * s, Align::Left, W * 0.5);
  }

  // date
  const double dateY = (biz ? 0.78 : 0.73) * s, dateX1 = W - (biz ? 0.85 : 0.75), dateX0 = dateX1 - 1.3;
  sh.Text(FieldKind::DateLabel, label, "DATE", dateX0 - 0.06, dateY - 0.005, Align::Right);
  sh.Rule(FieldKind::DateLine, dateX0, dateX1, dateY);
  sh.Text(FieldKind::Date, fill, c.date, dateX0 + 0.1, dateY - 0.03, Align::Left, dateX1 - dateX0 - 0.15);

  // payee line with the amount box at its end
  const double payY = 1.125 * s;
  const double boxX1 = W - (biz ? 0.57 : 0.47), boxX0 = boxX1 - 0.95;
  const double dollarRight = boxX0 - 0.07;
  double payX0;
  if (biz) {
    const Field& l = sh.Text(FieldKind::PayeeLabel, label, "PAY TO THE ORDER OF", m, payY - 0.005);
    payX0 = l.box.x1 + 0.08;
  } else {
    sh.Text(FieldKind::PayeeLabel, label, "PAY TO THE", m, payY - 0.11);
    const Field& l = sh.Text(FieldKind::PayeeLabel, label, "ORDER OF", m, payY - 0.005);
    payX0 = std::max(l.box.x1, sh.fields[sh.fields.size() - 2].box.x1) + 0.08;
  }
  const double payX1 = dollarRight - 0.2;
  sh.Rule(FieldKind::PayeeLine, payX0, payX1, payY);
  sh.Text(FieldKind::Payee, face(fillFamily, 11), c.payee, payX0 + 0.15, payY - 0.035, Align::Left, payX1 - payX0 - 0.25);
  sh.Text(FieldKind::DollarSign, face(sans, 12, true), "$", dollarRight, payY - 0.01, Align::Right);
  sh.Frame(FieldKind::AmountBox, {boxX0, payY - 0.225 * s, boxX1, payY + 0.065}, 0.01);
  sh.Text(FieldKind::CourtesyAmount, face(fillFamily, 11, biz), AmountInFigures(c.amountCents), boxX0 + 0.08, payY - 0.035,
          Align::Left, boxX1 - boxX0 - 0.16);

  // legal amount
  const double larY = payY + 0.345 * s, larX1 = W - 1.1;
  sh.Rule(FieldKind::LegalAmountLine, m, larX1, larY);
  sh.Text(FieldKind::LegalAmount, fill, AmountInWords(c.amountCents), m + 0.08, larY - 0.03, Align::Left, larX1 - m - 0.16);
  sh.Text(FieldKind::DollarsLabel, label, "DOLLARS", larX1 + 0.06, larY - 0.005);

  // memo and signature, above the clear band
  const double lowY = H - (biz ? 0.80 : 0.72);
  const Field& memoLabel = sh.Text(FieldKind::MemoLabel, label, "MEMO", m, lowY - 0.005);
  const double memoX0 = memoLabel.box.x1 + 0.06, memoX1 = std::min(biz ? 3.0 : 2.95, W / 2 - 0.1);
  sh.Rule(FieldKind::MemoLine, memoX0, memoX1, lowY);
  if (!c.memo.empty())
    sh.Text(FieldKind::Memo, face(fillFamily, 9), c.memo, memoX0 + 0.08, lowY - 0.03, Align::Left, memoX1 - memoX0 - 0.12);
  const double signX1 = W - m, signX0 = signX1 - (biz ? 2.7 : 2.45);
  sh.Rule(FieldKind::SignatureLine, signX0, signX1, lowY);
  if (biz) sh.Text(FieldKind::SignatureLabel, face(sans, 6), "AUTHORIZED SIGNATURE", (signX0 + signX1) / 2, lowY + 0.1, Align::Centre);
  Rng pen = StreamOf(doc.seed ^ 0x51A7u, Stream::Cheque);
  sh.fields.push_back(Scrawl(pen, signX0 + 0.1, signX1, lowY));
  return sh.fields;
}

}  // namespace synth
