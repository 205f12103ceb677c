// Little-endian fields in byte buffers: the codecs' files (BMP, GIF, PCX),
// the library's own (statistics, BMP) and the devices' memory images store
// their integers so. Every layer from the codecs up shares these.
#pragma once
#include <cstdint>

inline void funcPutLE16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void funcPutLE32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

inline std::uint32_t funcGetLE16(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
}

inline std::uint32_t funcGetLE32(const std::uint8_t* p) {
  return funcGetLE16(p) | funcGetLE16(p + 2) << 16;
}
