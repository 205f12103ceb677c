/*
 * Builds test images in memory, reads TIFF files back by two separate routes and runs outside
 * programs, so that tests can compare the library's results with independent ones. The libtiff
 * route takes a path or a memory block and ends in one shared function, which closes the handle;
 * the other drives the library's own page reader and band decoder. The raw-image helpers fit
 * together: RawPixel and the PNM writers read what MakeRaw lays out, and FromPnm produces the same
 * layout. A failure to open or decode comes back as an empty result, a code or an ok flag.
 */
#include "tests/imaging/imaging_support.h"

#include "codecs/bilevel/bw_view.h"
#include "imaging/tiff/tiff_g4.h"
#include "imaging/tiff/tiff_page.h"
#include "platform/files.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace imaging_test {

std::vector<std::uint8_t> MakeDib(int width, int height, int bits,
                                  const std::function<std::uint32_t(int, int)>& value) {
  const int colours = bits <= 8 ? 1 << bits : 0;
  // Rows are padded to whole 32-bit words: five 24-bit pixels are 120 bits, which gives 4 words or
  // 16 bytes.
  const std::size_t stride = ((static_cast<std::size_t>(bits) * width + 31) / 32) * 4;
  std::vector<std::uint8_t> d(40 + 4 * static_cast<std::size_t>(colours) + stride * height, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&d[at], &v, 4); };
  auto put16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(&d[at], &v, 2); };
  put32(0, 40);
  put32(4, static_cast<std::uint32_t>(width));
  put32(8, static_cast<std::uint32_t>(height));
  put16(12, 1);
  put16(14, static_cast<std::uint16_t>(bits));
  for (int i = 0; i < colours; ++i) {
    auto g = static_cast<std::uint8_t>(colours == 1 ? 0 : i * 255 / (colours - 1));
    d[40 + 4 * i] = d[41 + 4 * i] = d[42 + 4 * i] = g;
  }
  std::uint8_t* rows = d.data() + 40 + 4 * colours;
  for (int y = 0; y < height; ++y) {
    // DIB rows are stored bottom-up, so row 0 of the picture goes last. Bits and nibbles are ORed
    // in, which relies on the buffer starting as zeros.
    std::uint8_t* r = rows + static_cast<std::size_t>(height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      std::uint32_t v = value(x, y);
      switch (bits) {
        case 1: if (v & 1) r[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8)); break;
        case 4: r[x / 2] |= static_cast<std::uint8_t>((v & 15) << ((x & 1) ? 0 : 4)); break;
        case 8: r[x] = static_cast<std::uint8_t>(v); break;
        default:
          r[3 * x] = static_cast<std::uint8_t>(v);
          r[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
          r[3 * x + 2] = static_cast<std::uint8_t>(v >> 16);
      }
    }
  }
  return d;
}

std::vector<std::uint8_t> MakeRaw(int width, int height, int bits, int dpi,
                                  const std::function<std::uint32_t(int, int)>& value) {
  const std::size_t rb = RawRowBytes(width, bits);
  std::vector<std::uint8_t> b(kRawImageHeader + rb * static_cast<std::size_t>(std::max(height, 0)), 0);
  RawImage* r = AsRaw(b);
  *r = RawImage{static_cast<std::int16_t>(width), static_cast<std::int16_t>(height), static_cast<std::int16_t>(bits),
                static_cast<std::int16_t>(dpi)};
  for (int y = 0; y < height; ++y) {
    std::uint8_t* p = RawRows(r) + rb * static_cast<std::size_t>(y);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = value(x, y);
      switch (bits) {
        case 1: if (v & 1) p[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8)); break;
        case 4: p[x / 2] |= static_cast<std::uint8_t>((v & 15) << ((x & 1) ? 0 : 4)); break;
        case 8: p[x] = static_cast<std::uint8_t>(v); break;
        default:
          // Red comes first here, while MakeDib stores blue first; both take the value as
          // 0xRRGGBB.
          p[3 * x] = static_cast<std::uint8_t>(v >> 16);
          p[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
          p[3 * x + 2] = static_cast<std::uint8_t>(v);
          break;
      }
    }
  }
  return b;
}

// Undoes MakeRaw's packing and returns a 24-bit pixel as 0xRRGGBB. Pixel 10 of a 1-bit row is byte
// 1 shifted right by 7 - 2 = 5. The coordinates must lie inside the image.
std::uint32_t RawPixel(const RawImage* image, int x, int y) {
  const std::uint8_t* p = RawRows(image) + RawRowBytes(image->width, image->bitsPerPixel) * static_cast<std::size_t>(y);
  switch (image->bitsPerPixel) {
    case 1: return (p[x / 8] >> (7 - x % 8)) & 1;
    case 4: return (x & 1) ? p[x / 2] & 15 : p[x / 2] >> 4;
    case 8: return p[x];
    default: return (static_cast<std::uint32_t>(p[3 * x]) << 16) | (p[3 * x + 1] << 8) | p[3 * x + 2];
  }
}

std::vector<std::uint8_t> RandomBW(int width, int height, int dpi, std::uint32_t seed) {
  std::mt19937 rng(seed);
  // Runs of black and white, as text on paper, not pure noise.
  bool black = false;
  // The colour flips at one pixel in 23 on average. It is kept between calls, so a run can go on
  // from the end of one row into the next, and the picture depends on the pixels being asked for
  // row by row.
  return MakeBW(width, height, dpi, [&](int, int) {
    if (rng() % 23 == 0) black = !black;
    return black;
  });
}

namespace {

// Takes over the handle and closes it. A null handle returns the record as it was initialised.
TiffInfo ReadOpenTiff(TIFF* t) {
  TiffInfo info;
  if (!t) return info;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &info.width);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &info.length);
  TIFFGetField(t, TIFFTAG_ROWSPERSTRIP, &info.rowsPerStrip);
  TIFFGetField(t, TIFFTAG_COMPRESSION, &info.compression);
  TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &info.photometric);
  TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &info.bitsPerSample);
  TIFFGetField(t, TIFFTAG_FILLORDER, &info.fillOrder);
  TIFFGetField(t, TIFFTAG_RESOLUTIONUNIT, &info.resUnit);
  TIFFGetField(t, TIFFTAG_XRESOLUTION, &info.xres);
  TIFFGetField(t, TIFFTAG_YRESOLUTION, &info.yres);
  char* s = nullptr;
  if (TIFFGetField(t, TIFFTAG_SOFTWARE, &s) && s) info.software = s;
  if (TIFFGetField(t, TIFFTAG_DATETIME, &s) && s) info.dateTime = s;
  info.strips = TIFFNumberOfStrips(t);
  if (info.strips > 0) {
    info.stripOffset = TIFFGetStrileOffset(t, 0);
    info.stripBytes = TIFFGetStrileByteCount(t, 0);
  }
  const std::size_t rb = (info.width + 7) / 8;
  info.rows.assign(rb * info.length, 0);
  bool good = true;
  for (std::uint32_t y = 0; y < info.length && good; ++y)
    good = TIFFReadScanline(t, info.rows.data() + rb * y, y) == 1;
  // White is zero: the bits are 1 = black already. Black is zero, or a
  // palette whose first colour is the darker: turned round.
  info.ink = info.rows;
  bool turn = info.photometric == PHOTOMETRIC_MINISBLACK;
  std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
  // The weights 77, 150 and 29 add up to 256 and compare the brightness of the two colours. Black
  // at 0 and white at 1 compare as 0 < 256 x 65535, so the page is turned; equal colours leave it
  // as it is.
  if (info.photometric == PHOTOMETRIC_PALETTE && TIFFGetField(t, TIFFTAG_COLORMAP, &r, &g, &b))
    turn = 77 * r[0] + 150 * g[0] + 29 * b[0] < 77 * r[1] + 150 * g[1] + 29 * b[1];
  const unsigned tail = info.width % 8;
  for (std::size_t y = 0; y < info.length; ++y)
    for (std::size_t i = 0; i < rb; ++i) {
      std::uint8_t& v = info.ink[rb * y + i];
      if (turn) v = static_cast<std::uint8_t>(~v);
      // Comes after the turning, which would set zero padding to 1. For width 100, tail is 4 and
      // 0xFF00 >> 4 has 0xF0 in its low byte, which keeps the four real pixels.
      if (i + 1 == rb && tail) v &= static_cast<std::uint8_t>(0xFF00u >> tail);   // no pad bits
    }
  TIFFClose(t);
  info.ok = good;
  return info;
}

// A read-only memory file for TIFFClientOpen.
struct MemoryFile {
  const std::uint8_t* data;
  std::size_t size, pos;
};
tmsize_t MemRead(thandle_t h, void* buf, tmsize_t n) {
  auto* f = static_cast<MemoryFile*>(h);
  // A seek may have left the position past the end; without the test the subtraction would wrap
  // around to a huge count.
  const std::size_t k = f->pos >= f->size ? 0 : std::min(static_cast<std::size_t>(n), f->size - f->pos);
  if (k) std::memcpy(buf, f->data + f->pos, k);
  f->pos += k;
  return static_cast<tmsize_t>(k);
}
tmsize_t MemWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t MemSeek(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<MemoryFile*>(h);
  const toff_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : f->size;
  f->pos = static_cast<std::size_t>(base + off);
  return f->pos;
}
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<MemoryFile*>(h)->size; }
int MemMap(thandle_t, void**, toff_t*) { return 0; }
void MemUnmap(thandle_t, void*, toff_t) {}

}  // namespace

OurPage ReadPageAsLibraryDoes(const char* winName, int page) {
  OurPage out;
  const int fd = win::_open(winName, win::oRdOnly | win::oBinary);
  if (fd < 0) return out;
  BWView v{};
  if (funcReadTIFFPageInfo(fd, &v, page) != 0) {
    win::_close(fd);
    return out;
  }
  v.fd = fd;
  out.width = v.imageWidth;
  out.height = v.imageHeight;
  // The view is the whole page rounded up to multiples of 16, 100 x 60 becoming 112 x 64, so one
  // view covers it.
  v.viewWidth = (v.imageWidth + 15) & ~15u;
  v.viewHeight = (v.imageHeight + 15) & ~15u;
  v.zoomX = v.zoomY = 2048;
  v.rotation = 0;
  v.control = BWViewInit;
  const std::size_t rb = (out.width + 7) / 8;
  out.rows.assign(rb * out.height, 0);
  int r = 0;
  while ((r = BWDecompBand(&v)) < BWBandFailed) {
    if (r != BWBandReady) continue;
    BWBandRect rect{};
    rect.rotation = 0;
    BWGetBandRect(&v, &rect);
    for (std::uint32_t i = 0; i < rect.rows; ++i) {
      // Because the view is rounded up, a band can hold rows below the page, which are dropped.
      // Its rows lie rect.width / 8 bytes apart, and only the rb bytes the page needs are copied
      // from each.
      const std::size_t y = static_cast<std::size_t>(rect.y) + i;
      if (y < out.height) std::memcpy(&out.rows[rb * y], v.band + i * (rect.width / 8), rb);
    }
  }
  BWDecompFree(&v);
  win::_close(fd);
  out.ok = r == BWBandPageDone && v.errorCode == 0;
  return out;
}

TiffInfo ReadTiff(const std::string& hostPath) {
  TIFFSetWarningHandler(nullptr);
  return ReadOpenTiff(TIFFOpen(hostPath.c_str(), "r"));
}

TiffInfo ReadTiffMemory(const std::uint8_t* data, std::size_t size) {
  TIFFSetWarningHandler(nullptr);
  MemoryFile f{data, size, 0};
  return ReadOpenTiff(
      TIFFClientOpen("memory", "rm", &f, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap, MemUnmap));
}

std::string ReadHostFile(const std::string& hostPath) {
  std::ifstream f(hostPath, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void WriteHostFile(const std::string& hostPath, const std::string& bytes) {
  std::ofstream f(hostPath, std::ios::binary);
  f << bytes;
}

// Goes from the last line back and scans the first one that holds the key, starting at the key
// itself, so the format has to begin with it. Gives vsscanf's result, or 0 if no line has the key.
int ScanLastLine(const std::vector<std::string>& lines, const char* key, const char* format, ...) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    const auto at = it->find(key);
    if (at == std::string::npos) continue;
    va_list args;
    va_start(args, format);
    const int n = std::vsscanf(it->c_str() + at, format, args);
    va_end(args);
    return n;
  }
  return 0;
}

std::string RunTool(const std::string& command, int* status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    if (status) *status = -1;
    return out;
  }
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  int rc = pclose(p);
  // pclose gives a wait status and not the exit code: a program that exits with 1 yields 256 on
  // Linux.
  if (status) *status = rc;
  return out;
}

std::string ToPbm(const RawImage* image) {
  std::string s = "P4\n" + std::to_string(image->width) + " " + std::to_string(image->height) + "\n";
  // The image must be 1-bit: its rows go out unchanged, as P4 also has 1 for black and pads rows
  // to whole bytes.
  s.append(reinterpret_cast<const char*>(RawRows(image)), RawRowBytes(image->width, 1) * image->height);
  return s;
}

std::string ToPgm(const RawImage* image) {
  std::string s = "P5\n" + std::to_string(image->width) + " " + std::to_string(image->height) + "\n255\n";
  s.append(reinterpret_cast<const char*>(RawRows(image)), RawRowBytes(image->width, 8) * image->height);
  return s;
}

std::vector<std::uint8_t> FromPnm(const std::string& pnm, int dpi) {
  std::istringstream in(pnm);
  std::string magic;
  int w = 0, h = 0, max = 1;
  in >> magic >> w >> h;
  if (magic == "P5") in >> max;
  // P4 has no maximum value in its header, so max is still 1 there; P5 must state 255. Anything
  // else returns an empty vector, as do rows cut short below.
  if ((magic != "P4" && magic != "P5") || w <= 0 || h <= 0 || max != (magic == "P5" ? 255 : 1)) return {};
  in.get();  // the single white space before the rows
  const int bits = magic == "P4" ? 1 : 8;
  const std::size_t rows = RawRowBytes(w, bits) * static_cast<std::size_t>(h);
  std::vector<std::uint8_t> b(kRawImageHeader + rows);
  *AsRaw(b) = RawImage{static_cast<std::int16_t>(w), static_cast<std::int16_t>(h), static_cast<std::int16_t>(bits),
                       static_cast<std::int16_t>(dpi)};
  in.read(reinterpret_cast<char*>(b.data() + kRawImageHeader), static_cast<std::streamsize>(rows));
  if (static_cast<std::size_t>(in.gcount()) != rows) return {};
  return b;
}

std::vector<std::uint8_t> MakeBW(int width, int height, int dpi, const std::function<bool(int, int)>& black) {
  return MakeRaw(width, height, 1, dpi, [&](int x, int y) { return black(x, y) ? 1u : 0u; });
}

int WriteG4(const char* winName, const RawImage* image, bool micrTag) {
  int fd = win::_open(winName, win::oWrOnly | win::oCreat | win::oTrunc | win::oBinary,
                      win::sIRead | win::sIWrite | win::sIOwnerOnly);
  if (fd < 0) return -105;
  int r = funcCompressImageTIFF(fd, 0, image, micrTag);
  win::_close(fd);
  return r;
}

std::string RunPython(const std::string& script, const std::string& args, int* status) {
  std::string quoted;
  // A single quote cannot stand inside a single-quoted shell word, so each one closes the word,
  // adds an escaped quote and opens it again. args go in unquoted and are split by the shell.
  for (char c : script) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return RunTool("/usr/bin/python3 -c '" + quoted + "' " + args + " 2>&1", status);
}

int WithFileSizeLimit(long bytes, const std::function<int()>& fn) {
  int fds[2];
  if (pipe(fds) != 0) return -1000;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    // With the signal ignored, a write past the limit fails with an error that fn can see, where
    // the default action would end the child.
    signal(SIGXFSZ, SIG_IGN);
    rlimit lim{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    // Lowering the hard limit cannot be undone by an ordinary process, so it is done in a child,
    // and nothing but fn's int comes back from there.
    setrlimit(RLIMIT_FSIZE, &lim);
    int r = fn();
    if (write(fds[1], &r, sizeof r) != sizeof r) _exit(2);
    _exit(0);
  }
  // Without this close the parent would hold the pipe open itself, and the read would wait for
  // ever if the child died without writing.
  close(fds[1]);
  int r = -1000;
  if (read(fds[0], &r, sizeof r) != sizeof r) r = -1000;
  close(fds[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  return r;
}

// Bytes 01 02 read as 0x0102 big-endian and 0x0201 little-endian. At most 4 bytes fit the result,
// and a position past the end throws.
std::uint32_t Get(const std::string& s, std::size_t at, int bytes, bool bigEndian) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) {
    const auto b = static_cast<std::uint8_t>(s.at(at + i));
    v |= static_cast<std::uint32_t>(b) << (8 * (bigEndian ? bytes - 1 - i : i));
  }
  return v;
}

// Overwrites bytes in place and never lengthens the string, so the field must already exist; a
// position past the end throws.
void Put(std::string& s, std::size_t at, int bytes, std::uint32_t value, bool bigEndian) {
  for (int i = 0; i < bytes; ++i)
    s.at(at + i) = static_cast<char>(value >> (8 * (bigEndian ? bytes - 1 - i : i)));
}

}  // namespace imaging_test
