// The CMC7 gap code, shared by the magnetic and the optical readers.
//
// A CMC7 character is seven vertical strokes with six gaps between them,
// exactly two of the gaps long; which two are long names the character.
// The code has one bit per gap, 1 = long: bit 5 for the leftmost gap as
// printed, bit 0 for the rightmost (the optical reader counts gap 1 from
// the left with the value 32; the magnetic head meets the rightmost gap
// first, so its first interval is bit 0). Codes without exactly two long
// gaps name no character.
#pragma once
#include <array>

constexpr char kCMC7Unread = '@';
constexpr int kCMC7Codes = 64;

namespace cmc7codes {

struct Row {
  int code;
  char ch;
};
// The fifteen pairs of long gaps: ten digits and the five special
// characters, written ':' ';' '<' '=' '>'.
constexpr Row kRows[] = {
    {3, '>'},  {5, '='},  {6, '5'},  {9, '<'},  {10, '6'}, {12, '0'}, {17, ';'}, {18, '8'},
    {20, '9'}, {24, '2'}, {33, ':'}, {34, '1'}, {36, '4'}, {40, '3'}, {48, '7'},
};

constexpr std::array<char, kCMC7Codes> Build() {
  std::array<char, kCMC7Codes> t{};
  for (char& c : t) c = kCMC7Unread;
  for (const Row& r : kRows) t[static_cast<unsigned>(r.code)] = r.ch;
  return t;
}
constexpr std::array<char, kCMC7Codes> kTable = Build();

}  // namespace cmc7codes

// The character of a code, '@' for any code that names none (also for
// values outside 0..63).
constexpr char funcCMC7CodeChar(int code) {
  return code >= 0 && code < kCMC7Codes ? cmc7codes::kTable[static_cast<unsigned>(code)] : kCMC7Unread;
}

// The code read from the other side: gap k becomes gap 7 - k.
constexpr int funcCMC7MirrorCode(int code) {
  int mirrored = 0;
  for (int k = 0; k < 6; ++k) mirrored |= ((code >> k) & 1) << (5 - k);
  return mirrored;
}
