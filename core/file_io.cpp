// Whole reads and writes, in chunks a 32-bit transfer count can carry, and
// file sizes.
#include "core/file_io.h"

#include <cstdio>

#include "platform/files.h"

namespace {
// One GiB fits the signed 32-bit count the transfer calls answer, so a full chunk can't come back
// looking negative.
constexpr std::size_t kChunk = std::size_t{1} << 30;

unsigned Chunk(std::size_t n) { return static_cast<unsigned>(n > kChunk ? kChunk : n); }
}  // namespace

bool funcReadAll(int fd, void* buf, std::size_t n) {
  auto* p = static_cast<unsigned char*>(buf);
  while (n != 0) {
    const int r = win::_read(fd, p, Chunk(n));
    // Zero means the data ended before n bytes came, so it fails like an error; buf may be partly
    // filled by then.
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

bool funcWriteAll(int fd, const void* buf, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(buf);
  while (n != 0) {
    const int w = win::_write(fd, p, Chunk(n));
    // Zero must fail too: n would not shrink and the loop would never end.
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

long funcGetFileSize(const char* file) {
  if (file == nullptr) return -1;
  const plat::ScopedFd fd(win::_open(file, win::oRdOnly | win::oBinary));
  if (fd.get() < 0) return -1;
  return win::_lseek(fd.get(), 0, SEEK_END);
}
