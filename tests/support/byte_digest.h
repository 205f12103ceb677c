// A 64-bit FNV-1a digest of bytes, as sixteen hexadecimal digits: the
// tests that hold outputs to the bytes a recorded run wrote compare these.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace testsupport {

class ByteDigest {
 public:
  ByteDigest& Add(std::string_view bytes) {
    for (const char c : bytes) h_ = (h_ ^ static_cast<std::uint8_t>(c)) * 0x100000001B3ULL;
    return *this;
  }
  // A number, as text, with a separator behind it.
  ByteDigest& Add(long long n) { return Add(std::to_string(n)).Add("|"); }
  std::string Hex() const {
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h_));
    return out;
  }

 private:
  std::uint64_t h_ = 0xCBF29CE484222325ULL;
};

}  // namespace testsupport
