// Arbitrary rows set into the expected-document table and an arbitrary
// code line looked up in it; the line also formatted as a typed
// endorsement text. Input: a row count byte, then for each row a length
// byte and that many routing bytes, a length byte and that many account
// bytes, then four counter bytes; the rest is the line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/apilog.h"
#include "imaging/endorsement/endorse_format.h"
#include "core/zrnscan_expect.h"

namespace {

std::string Take(const std::uint8_t*& p, const std::uint8_t* end) {
  if (p == end) return {};
  const std::size_t want = *p++;
  const std::size_t n = std::min(want, static_cast<std::size_t>(end - p));
  std::string s(reinterpret_cast<const char*>(p), n);
  p += n;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  funcSetLogLevel(0);
  const std::uint8_t* p = data;
  const std::uint8_t* end = data + size;
  if (p == end) return 0;
  const int rows = *p++ % 8;
  funcZRNScanExpectSet(0, 0, nullptr, nullptr, 0, 0, 0, 0);
  for (int n = 1; n <= rows; ++n) {
    const std::string routing = Take(p, end), account = Take(p, end);
    funcZRNScanExpectSet(rows, n, routing.c_str(), account.c_str(), n, 0, 600, 0);
  }
  std::int32_t counter = 0;
  const std::size_t counterBytes = std::min<std::size_t>(4, static_cast<std::size_t>(end - p));
  std::memcpy(&counter, p, counterBytes);
  p += counterBytes;
  const std::string line(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p));
  const int row = ZRNScanExpectFind(line.c_str());
  if (row < -1 || row >= rows) std::abort();

  char text[256];
  const std::size_t n = funcFormatPrintText(line.c_str(), counter, text, sizeof text);
  if (n >= sizeof text || std::strlen(text) != n) std::abort();
  funcZRNScanExpectSet(0, 0, nullptr, nullptr, 0, 0, 0, 0);
  return 0;
}
