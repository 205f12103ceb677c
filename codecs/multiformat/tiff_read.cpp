// TIFF reader: one page (IFD) of 8-bit gray or palette colour or 24-bit
// RGB, uncompressed or PackBits strips decoded here; a single LZW strip
// goes to the LZW stream decoder and a single JPEG strip to the JPEG
// reader. 8-bit samples reach the caller as the page's photometric
// interpretation says: gray with black at 0, gray with white at 0
// (inverted on the way out) or indexes into the page's colour map. Strips
// stored least significant bit first (FillOrder 2) are turned round as
// they are read.
#include "codecs/multiformat/tiff_read.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "codecs/multiformat/codec_error.h"
#include "codecs/multiformat/codec_formats.h"
#include "codecs/multiformat/codec_io.h"
#include "codecs/multiformat/pixel_services.h"
#include "codecs/multiformat/reader_maps.h"
#include "codecs/tiff/tiff_directory.h"

namespace {

constexpr std::uint32_t kMaxStrips = 1u << 22;

// JPEGTables longer than this are not read: they go into the JPEG reader's
// window ahead of the strip.
constexpr std::uint32_t kMostJpegTableBytes = 4096;
// PackBits code is read this many bytes at a time.
constexpr std::size_t kPackBitsWindow = 256 * 1024;

// TiffState::sampleMode: what an 8-bit sample stands for.
enum : std::uint8_t {
  kSamplesGray = 0,        // gray, 0 black (PhotometricInterpretation 1, or none given)
  kSamplesWhiteIsZero = 1, // gray, 0 white (PhotometricInterpretation 0)
  kSamplesPalette = 2,     // index into the colour map (PhotometricInterpretation 3)
};

bool JpegStrips(unsigned compression) {
  return compression == kTiffCompressionOldJPEG || compression == kTiffCompressionJPEG;
}

// 16-bit colour-map entries to 8 bits: the high byte, as libtiff takes
// them. Maps whose entries all fit 8 bits were written 8-bit by old
// writers and are taken as they stand.
void ColorMapTo8Bit(const std::vector<std::uint32_t>& v, std::uint8_t* out) {
  bool wide = false;
  for (std::uint32_t x : v) wide = wide || x > 255;
  for (std::size_t c = 0; c < 3; ++c)
    for (std::size_t i = 0; i < 256; ++i) {
      const std::uint32_t x = v[c * 256 + i];
      out[3 * i + c] = static_cast<std::uint8_t>(wide ? x >> 8 : x);
    }
}

// The context's source as the directory reader reads it: offsets count
// from the TIFF's header, which stands at startOffset.
std::int64_t ReadContext(const TiffSource& source, std::uint64_t at, void* out, std::size_t bytes) {
  auto* ds = static_cast<DecompStruct*>(source.context);
  if (funcDecompSeek(ds, ds->startOffset + static_cast<std::int64_t>(at), SEEK_SET) == -1) return -1;
  const std::int64_t got = funcDecompRead(ds, out, bytes);
  return got < 0 ? 0 : got;
}

TiffSource ContextSource(DecompStruct* ds) {
  TiffSource s;
  s.read = &ReadContext;
  s.context = ds;
  return s;
}

// The codec's code for what stopped the directory reader.
int CodeOf(TiffReadStatus status) {
  switch (status) {
    case kTiffReadSeekFailed: return kCodecSeekFailed;
    case kTiffReadShort: return kCodecReadFailed;
    case kTiffReadNoDirectory: return kCodecTiffIfdOffset;
    case kTiffReadNoMemory: return kCodecNoMemory;
    default: return kCodecTiffUnsupported;
  }
}

// Exactly `count` bytes at the TIFF offset `at`.
bool ReadAt(const TiffSource& source, std::uint64_t at, void* buffer, std::size_t count, int* code) {
  const TiffReadStatus status = funcReadTIFFAt(source, at, buffer, count);
  if (status != kTiffReadDone) *code = CodeOf(status);
  return status == kTiffReadDone;
}

// A directory is read part by part where each part lies (its count, then
// the links of the pages before the one wanted, then that page's entries),
// every link followed, with any number of entries.
constexpr TiffDirectoryRules kCodecDirectory{0, 0, 0, 0xFFFF};
constexpr TiffWalk kCodecWalk{false, false};

// An entry of the page's directory, with its 4-byte value field.
struct Entry {
  TiffEntry e;
  const std::uint8_t* field;
};

// The `count` values of an entry (in its field when they fit, else at its
// offset) as 32-bit numbers. Each value is read in the file's byte order
// by funcReadTIFFItem, by the type's size: that one form serves every type
// (funcTIFFReadByte, funcTIFFReadByteRaw, funcTIFFReadAscii,
// funcTIFFReadShort, funcTIFFReadSShort, funcTIFFReadLong,
// funcTIFFReadSLong), and the value held in an entry's own field
// (funcTIFFFieldValue) as well.
bool funcTIFFReadValues(const TiffSource& source, unsigned order, const Entry& x, std::vector<std::uint32_t>* out,
                        int* code) {
  const int size = funcTIFFTypeSize(static_cast<int>(x.e.type));
  if (size < 0) {
    *code = kCodecTiffType;
    return false;
  }
  if (size > 4) {
    *code = kCodecTiffNotInEntry;
    return false;
  }
  const std::uint64_t bytes = static_cast<std::uint64_t>(x.e.count) * static_cast<unsigned>(size);
  std::vector<std::uint8_t> raw;
  const std::uint8_t* p = x.field;
  if (bytes > 4) {
    raw.resize(static_cast<std::size_t>(bytes));
    if (!ReadAt(source, x.e.offset, raw.data(), raw.size(), code)) return false;
    p = raw.data();
  }
  out->resize(x.e.count);
  for (std::uint32_t i = 0; i < x.e.count; ++i)
    (*out)[i] = funcReadTIFFItem(p + i * size, static_cast<unsigned>(size), order);
  return true;
}

bool Single(const TiffSource& source, unsigned order, const Entry& x, std::uint32_t* v, int* code) {
  if (x.e.count == 0) {
    *code = kCodecTiffUnsupported;
    return false;
  }
  Entry one = x;
  one.e.count = 1;
  std::vector<std::uint32_t> values;
  if (!funcTIFFReadValues(source, order, one, &values, code)) return false;
  *v = values[0];
  return true;
}

bool Rational(const TiffSource& source, unsigned order, const Entry& x, std::uint32_t out[2], int* code) {
  if (x.e.type != kTiffRational && x.e.type != kTiffSRational) return true;   // not a RATIONAL: ignored
  std::uint8_t raw[8];
  if (!ReadAt(source, x.e.offset, raw, 8, code)) return false;
  out[0] = funcReadTIFFLong(raw, 0, order);
  out[1] = funcReadTIFFLong(raw, 4, order);
  return true;
}

// Reads the page's directory into the context. Strip arrays and the
// JPEG interchange offset only when !headerOnly.
int funcTIFFReadIFD(DecompStruct* ds, bool headerOnly) {
  TiffState& t = ds->tiff;
  const TiffSource source = ContextSource(ds);
  int code = 0;
  ds->bitsReversed = 0;   // the directory is read as it stands
  std::uint8_t header[8];
  std::strcpy(ds->formatTag, "TIFF");
  if (!ReadAt(source, 0, header, 8, &code)) return funcCodecFail(code);
  if (funcTIFFByteOrder(header) == 0) return -1;
  const TiffHeader h = funcParseTIFFHeader(header);
  const unsigned o = h.byteOrder;
  if (h.version != kTiffVersion) return funcCodecFail(kCodecTiffVersion);
  TiffBlock dir;
  unsigned entries = 0;
  const TiffReadStatus found =
      funcFindTIFFPage(source, o, h.firstDirectory, t.tiffPage + 1, kCodecDirectory, kCodecWalk, &dir, &entries);
  if (found != kTiffReadDone) return funcCodecFail(CodeOf(found));

  std::uint32_t width = 0, height = 0;
  ds->bitsPerPixel = 1;
  t.compression = kTiffCompressionNone;
  t.photometric = kPhotometricWhiteIsZero;
  t.resolutionUnit = 2;
  t.predictor = 1;
  t.fillOrder = 1;
  t.orientation = 1;
  t.planarConfig = 1;
  t.samplesPerPixel = 1;
  t.rowsPerStrip = 0xFFFFFFFFu;
  t.photometricSet = 0;
  t.sampleMode = kSamplesGray;
  bool sawJpegOffset = false;
  bool sawColorMap = false;
  bool tiled = false;
  ds->jpegTablesAt = 0;
  ds->jpegTablesBytes = 0;
  Entry colorMap{};
  std::uint32_t jpegOffset = 0;
  std::vector<std::uint32_t> values;
  for (std::uint32_t i = 0; i < entries; ++i) {
    const TiffEntry entry = funcTIFFEntry(dir.bytes(), i, o);
    const Entry e{entry, dir.bytes() + entry.at + 8};
    std::uint32_t v = 0;
    switch (e.e.tag) {
      case kTagImageWidth:
        if (!Single(source, o, e, &width, &code)) return funcCodecFail(code);
        break;
      case kTagImageLength:
        if (!Single(source, o, e, &height, &code)) return funcCodecFail(code);
        break;
      case kTagBitsPerSample: {
        if (e.e.count == 0 || e.e.count > 16) return funcCodecFail(kCodecTiffUnsupported);
        if (!funcTIFFReadValues(source, o, e, &values, &code)) return funcCodecFail(code);
        std::uint32_t sum = 0;
        for (std::uint32_t b : values) sum += b;
        if (sum > 0x7FFF) return funcCodecFail(kCodecTiffUnsupported);
        ds->bitsPerPixel = static_cast<std::int16_t>(sum);
        break;
      }
      case kTagCompression:
        if (!Single(source, o, e, &v, &code)) return funcCodecFail(code);
        t.compression = static_cast<std::uint16_t>(v);
        break;
      case kTagPhotometric:
        if (!Single(source, o, e, &v, &code)) return funcCodecFail(code);
        t.photometric = static_cast<std::uint16_t>(v);
        t.photometricSet = 1;
        break;
      case kTagFillOrder:
        if (!Single(source, o, e, &v, &code)) return funcCodecFail(code);
        t.fillOrder = static_cast<std::uint16_t>(v);
        break;
      case kTagOrientation:
        if (!Single(source, o, e, &v, &code)) return funcCodecFail(code);
        // Values outside 1 to 8 are taken as 1, as libtiff takes them.
        t.orientation = static_cast<std::uint16_t>(v >= 1 && v <= 8 ? v : 1);
        break;
      case kTagColorMap:
        colorMap = e;
        sawColorMap = true;
        break;
      case kTagSamplesPerPixel:
        if (!Single(source, o, e, &v, &code)) return funcCodecFail(code);
        t.samplesPerPixel = static_cast<std::uint16_t>(v);
        break;
      case kTagRowsPerStrip:
        if (!Single(source, o, e, &v, &code)) return funcCodecFail(code);
        t.rowsPerStrip = v;
        break;
      case kTagPlanarConfiguration:
        if (!Single(source, o, e, &v, &code)) return funcCodecFail(code);
        t.planarConfig = static_cast<std::uint16_t>(v);
        break;
      case kTagPredictor:
        if (!Single(source, o, e, &v, &code)) return funcCodecFail(code);
        t.predictor = static_cast<std::uint16_t>(v);
        break;
      case kTagResolutionUnit:
        if (!Single(source, o, e, &v, &code)) return funcCodecFail(code);
        t.resolutionUnit = static_cast<std::uint16_t>(v);
        break;
      case kTagXResolution:
        if (!Rational(source, o, e, t.xResolution, &code)) return funcCodecFail(code);
        break;
      case kTagYResolution:
        if (!Rational(source, o, e, t.yResolution, &code)) return funcCodecFail(code);
        break;
      case kTagStripOffsets:
      case kTagStripByteCounts: {
        if (headerOnly) break;
        const int size = funcTIFFTypeSize(static_cast<int>(e.e.type));
        if (size < 0) return -1;
        if (e.e.count == 0 || e.e.count > kMaxStrips) return funcCodecFail(kCodecTiffUnsupported);
        if (e.e.tag == kTagStripOffsets) {
          t.stripOffsetSize = static_cast<std::uint16_t>(size);
          if (size != 2 && size != 4) break;   // refused where the offsets are used
        } else {
          t.byteCountSize = static_cast<std::uint16_t>(size);
          if (size != 2 && size != 4) break;
        }
        if (!funcTIFFReadValues(source, o, e, &values, &code)) return funcCodecFail(code);
        auto* array = static_cast<std::uint32_t*>(funcCodecAlloc(4u * e.e.count + 32));
        if (array == nullptr) return funcCodecFail(kCodecNoMemory);
        std::memcpy(array, values.data(), 4u * e.e.count);
        if (e.e.tag == kTagStripOffsets) {
          funcCodecFree(t.stripOffsets);
          t.stripOffsets = array;
          t.stripCount = e.e.count;
        } else {
          funcCodecFree(t.stripByteCounts);
          t.stripByteCounts = array;
          t.byteCountCount = e.e.count;
        }
        break;
      }
      case kTagTileWidth:
      case kTagTileOffsets:
        tiled = true;
        break;
      case kTagJPEGTables:
        // Abbreviated JPEG strips keep their tables here: SOI, DQT and
        // DHT segments, EOI.
        if (e.e.count > 4 && e.e.count <= kMostJpegTableBytes && funcTIFFTypeBytes(e.e.type) == 1) {
          ds->jpegTablesAt = ds->startOffset + e.e.offset;
          ds->jpegTablesBytes = e.e.count;
        }
        break;
      case kTagJPEGInterchangeFormat:
        if (headerOnly) break;
        if (!Single(source, o, e, &jpegOffset, &code)) return funcCodecFail(code);
        sawJpegOffset = true;
        break;
      default:
        break;
    }
  }
  if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF)
    return funcCodecFail(kCodecBadDimensions);
  ds->width = static_cast<std::uint16_t>(width);
  ds->height = static_cast<std::uint16_t>(height);
  // Tiled pages have no strips to read.
  if (tiled) return funcCodecFail(kCodecTiffUnsupported);
  if (t.rowsPerStrip == 0) return funcCodecFail(kCodecTiffUnsupported);
  if (t.rowsPerStrip > height) t.rowsPerStrip = height;
  // What this reader cannot undo: differencing predictors and separate planes.
  if (t.predictor != 1 || (t.planarConfig == 2 && t.samplesPerPixel > 1))
    return funcCodecFail(kCodecTiffUnsupported);
  // What the samples stand for. JPEG strips carry their own colour
  // convention; for the others only these pages are read: 8-bit gray
  // (either way round) or palette colour, and 24-bit RGB (not YCbCr,
  // separated inks or CIE L*a*b*).
  if (!JpegStrips(t.compression)) {
    if (ds->bitsPerPixel == 8 && t.photometricSet && t.photometric != kPhotometricBlackIsZero) {
      if (t.photometric == kPhotometricWhiteIsZero) {
        t.sampleMode = kSamplesWhiteIsZero;
      } else if (t.photometric == kPhotometricPalette && sawColorMap && colorMap.e.count == 768) {
        if (!funcTIFFReadValues(source, o, colorMap, &values, &code)) return funcCodecFail(code);
        ColorMapTo8Bit(values, t.colorMap);
        t.sampleMode = kSamplesPalette;
      } else {
        return funcCodecFail(kCodecTiffUnsupported);
      }
    } else if (ds->bitsPerPixel == 24 && t.photometricSet &&
               (t.photometric == kPhotometricSeparated || t.photometric == kPhotometricYCbCr ||
                (t.photometric >= kPhotometricCIELab && t.photometric <= kPhotometricITULab))) {
      return funcCodecFail(kCodecTiffUnsupported);   // three samples of another colour model
    }
  }
  if (sawJpegOffset && t.stripOffsets && jpegOffset != t.stripOffsets[0]) {
    std::uint8_t soi[2];
    if (!ReadAt(source, t.stripOffsets[0], soi, 2, &code)) return funcCodecFail(code);
    if (!(soi[0] == 0xFF && soi[1] == 0xD8)) {
      if (!ReadAt(source, jpegOffset, soi, 2, &code)) return funcCodecFail(code);
      if (soi[0] == 0xFF && soi[1] == 0xD8) t.stripOffsets[0] = jpegOffset;
    }
  }
  return 0;
}

void FreeStrips(DecompStruct* ds) {
  funcCodecFree(ds->tiff.stripOffsets);
  funcCodecFree(ds->tiff.stripByteCounts);
  ds->tiff.stripOffsets = nullptr;
  ds->tiff.stripByteCounts = nullptr;
  ds->tiff.stripCount = ds->tiff.byteCountCount = 0;
}

// The one strip of an LZW or JPEG page, as an offset from the source start.
int SingleStrip(DecompStruct* ds, std::int64_t* at) {
  const TiffState& t = ds->tiff;
  if (t.rowsPerStrip < ds->height || t.stripCount < 1) return funcCodecFail(kCodecTiffUnsupported);
  if (t.stripOffsetSize != 2 && t.stripOffsetSize != 4) return funcCodecFail(kCodecTiffStripType);
  if (t.stripOffsets == nullptr) return funcCodecFail(kCodecTiffUnsupported);
  *at = ds->startOffset + t.stripOffsets[0];
  return 0;
}

int PixelBytes(const DecompStruct* ds) { return ds->bitsPerPixel == 24 ? 3 : 1; }

// FillOrder 2: the strips' bytes are read with their bits turned round, as
// libtiff reads them, whatever the depth; JPEG strips, which libtiff takes
// as they stand, excepted.
std::uint8_t StripsBitReversed(const DecompStruct* ds) {
  const TiffState& t = ds->tiff;
  return t.fillOrder == 2 && !JpegStrips(t.compression);
}

bool Mapped(const DecompStruct* ds) {
  return ds->bitsPerPixel == 24 && ds->outputKind <= 2;   // palette or gray output
}

struct Reader {
  DecompStruct* ds;
  ReaderMap map{};
  std::uint8_t* rgbRows = nullptr;   // 24-bit rows waiting for the map
  bool mapped = false;
  int b = 1;
  std::int64_t stripPos = 0;         // PackBits: source offset of the next coded byte
};

void funcTIFFFree(Reader* r) {
  DecompStruct* ds = r->ds;
  ds->bitsReversed = 0;
  funcTIFFFreeSamples(ds);
  funcCodecFree(ds->rowBuffer);
  ds->rowBuffer = nullptr;
  funcCodecFree(r->rgbRows);
  r->rgbRows = nullptr;
  funcCodecFree(ds->tiff.packBitsRow);
  ds->tiff.packBitsRow = nullptr;
  funcReaderMapFree(&r->map);
  funcWindowFree(ds);
  FreeStrips(ds);
}

// Rows read and handed over at a time: about this many bytes of them, and
// never fewer than 8 rows.
constexpr std::size_t kBatchBytes = 128 * 1024;
constexpr std::uint32_t kLeastBatchRows = 8;
// Spare bytes behind the row buffers, which the PackBits decoder may
// write past a row's end.
constexpr std::size_t kRowSlack = 64;

// funcTIFFStartRaw and funcTIFFStartPackBits in one: the strips' rows
// and buffers, PackBits's coded-byte buffer beside them.
int Start(Reader* r, bool packBits) {
  DecompStruct* ds = r->ds;
  if (ds->firstColumn + ds->outWidth > ds->width || ds->firstRow + ds->outHeight > ds->height ||
      ds->outWidth == 0 || ds->outHeight == 0)
    return funcCodecFail(kCodecBadDimensions);
  r->b = PixelBytes(ds);
  r->mapped = Mapped(ds);
  ds->batchRowBytes = static_cast<std::uint32_t>(ds->outWidth) * r->b;
  const std::size_t inRow = static_cast<std::size_t>(ds->width) * r->b;
  std::size_t rows = kBatchBytes / inRow;
  if (rows < kLeastBatchRows) rows = kLeastBatchRows;
  if (rows > ds->outHeight) rows = ds->outHeight;
  ds->rowsPerBatch = static_cast<std::uint16_t>(rows);
  const std::size_t outRow = r->mapped ? ds->outWidth : ds->batchRowBytes;
  ds->rowBuffer = static_cast<std::uint8_t*>(funcCodecAlloc(rows * outRow + kRowSlack));
  if (ds->rowBuffer == nullptr) return funcCodecFail(kCodecNoMemory);
  if (r->mapped) {
    r->rgbRows = static_cast<std::uint8_t*>(funcCodecAlloc(rows * 3u * ds->outWidth + kRowSlack));
    if (r->rgbRows == nullptr) return funcCodecFail(kCodecNoMemory);
  }
  if (funcTIFFReadIFD(ds, false) < 0) return -1;
  if (ds->tiff.stripOffsetSize != 2 && ds->tiff.stripOffsetSize != 4)
    return funcCodecFail(kCodecTiffStripType);
  ds->bitsReversed = StripsBitReversed(ds);
  const std::uint64_t strips = (static_cast<std::uint64_t>(ds->height) + ds->tiff.rowsPerStrip - 1) /
                               ds->tiff.rowsPerStrip;
  if (ds->tiff.stripOffsets == nullptr || ds->tiff.stripCount < strips)
    return funcCodecFail(kCodecTiffUnsupported);
  if (packBits) {
    // The code is read a large window at a time, two rows' worth at least.
    const std::size_t window = 2 * inRow + 2 > kPackBitsWindow ? 2 * inRow + 2 : kPackBitsWindow;
    ds->tiff.packBitsRow = static_cast<std::uint8_t*>(funcCodecAlloc(inRow + kRowSlack));
    if (ds->tiff.packBitsRow == nullptr || !funcWindowAlloc(ds, window + 32))
      return funcCodecFail(kCodecNoMemory);
  }
  if (r->mapped && funcReaderMapInit(ds, &r->map, ds->outWidth) < 0) return -1;
  ds->tiff.rowsDone = 0;
  return 1;
}

std::uint8_t* RowTarget(Reader* r, int i) {
  DecompStruct* ds = r->ds;
  return r->mapped ? r->rgbRows + static_cast<std::size_t>(i) * 3 * ds->outWidth
                   : ds->rowBuffer + static_cast<std::size_t>(i) * ds->batchRowBytes;
}

// Where the wanted bytes of an image row lie in the source.
std::int64_t RawRowAt(const Reader* r, std::uint32_t row) {
  const DecompStruct* ds = r->ds;
  const TiffState& t = ds->tiff;
  const std::uint32_t s = row / t.rowsPerStrip, within = row - s * t.rowsPerStrip;
  return ds->startOffset + t.stripOffsets[s] +
         (static_cast<std::int64_t>(ds->firstColumn) + static_cast<std::int64_t>(within) * ds->width) * r->b;
}

// Rows that follow one another in the source come in one read: all the
// rows of a strip, and of the strips after it where each begins where the
// one before ends.
int funcTIFFReadRawRows(Reader* r, int n, std::uint32_t first) {
  DecompStruct* ds = r->ds;
  const std::size_t bytes = static_cast<std::size_t>(ds->outWidth) * r->b;
  const bool wholeRows = ds->outWidth == ds->width;
  for (int i = 0; i < n;) {
    const std::int64_t at = RawRowAt(r, first + static_cast<std::uint32_t>(i));
    int k = 1;
    while (wholeRows && i + k < n &&
           RawRowAt(r, first + static_cast<std::uint32_t>(i + k)) == at + static_cast<std::int64_t>(k * bytes))
      ++k;
    const std::size_t run = static_cast<std::size_t>(k) * bytes;
    if (funcDecompSeek(ds, at, SEEK_SET) == -1) return funcCodecFail(kCodecSeekFailed);
    if (funcDecompRead(ds, RowTarget(r, i), run) != static_cast<std::int64_t>(run))
      return funcCodecFail(kCodecReadFailed);
    i += k;
  }
  return n;
}

// Decodes the next stored row into `out` (width x b bytes, with kRowSlack
// bytes behind it that may be written: the next row's, or spare ones).
int NextPackBitsRow(Reader* r, std::uint8_t* out) {
  DecompStruct* ds = r->ds;
  TiffState& t = ds->tiff;
  const std::size_t rowBytes = static_cast<std::size_t>(ds->width) * r->b;
  if (t.rowsDone % t.rowsPerStrip == 0) {
    // A strip that begins where the window's next byte comes from is read
    // on from there (strips usually follow one another); for any other,
    // the window is filled anew at its offset.
    const std::int64_t at = ds->startOffset + t.stripOffsets[t.rowsDone / t.rowsPerStrip];
    const std::int64_t windowStart = ds->readPos - ds->windowFill;
    if (ds->windowFill > 0 && at >= windowStart + ds->windowPos && at < ds->readPos) {
      ds->windowPos = static_cast<std::uint32_t>(at - windowStart);
    } else {
      if (funcDecompSeek(ds, at, SEEK_SET) == -1) return funcCodecFail(kCodecSeekFailed);
      ds->windowPos = ds->windowFill = 0;
    }
  }
  const std::size_t avail = funcWindowEnsure(ds, 2 * rowBytes + 2);
  if (avail == 0) return funcCodecFail(kCodecReadFailed);
  const std::uint8_t* in = ds->inputWindow + ds->windowPos;
  const std::uint8_t* const inEnd = in + avail;
  std::uint8_t* o = out;
  std::uint8_t* const end = out + rowBytes;
  // Runs go in 16-byte moves, a literal of up to 64 bytes (most of them)
  // as four; the moves reach past the run's end (into the next row, or the
  // spare bytes behind the rows). A literal whose moves would read past the
  // window's bytes is copied exactly.
  constexpr std::size_t kMove = 16;
  static_assert(4 * kMove == kRowSlack, "a short literal's four moves stay within the spare bytes");
  while (o < end) {
    if (in >= inEnd) return funcCodecFail(kCodecReadFailed);
    const int n = static_cast<std::int8_t>(*in++);
    if (n >= 0) {
      const std::size_t count = static_cast<std::size_t>(n) + 1;
      const std::size_t left = static_cast<std::size_t>(inEnd - in);
      if (count > left) return funcCodecFail(kCodecReadFailed);
      const std::size_t room = static_cast<std::size_t>(end - o);
      const std::size_t take = count < room ? count : room;
      if (take <= kRowSlack && left >= kRowSlack) {
        std::memcpy(o, in, kMove);
        std::memcpy(o + kMove, in + kMove, kMove);
        std::memcpy(o + 2 * kMove, in + 2 * kMove, kMove);
        std::memcpy(o + 3 * kMove, in + 3 * kMove, kMove);
      } else if (((take + kMove - 1) & ~(kMove - 1)) <= left) {
        for (std::size_t k = 0; k < take; k += kMove) std::memcpy(o + k, in + k, kMove);
      } else {
        std::memcpy(o, in, take);
      }
      o += take;
      in += count;
    } else if (n != -128) {
      if (in >= inEnd) return funcCodecFail(kCodecReadFailed);
      std::size_t count = static_cast<std::size_t>(1 - n);
      const std::size_t room = static_cast<std::size_t>(end - o);
      if (count > room) count = room;
      std::uint8_t v[kMove];
      std::memset(v, *in++, kMove);
      for (std::size_t k = 0; k < count; k += kMove) std::memcpy(o + k, v, kMove);
      o += count;
    }
  }
  ds->windowPos = static_cast<std::uint32_t>(in - ds->inputWindow);
  t.nextStripPos = funcWindowTell(ds);
  ++t.rowsDone;
  return 0;
}

int funcTIFFReadPackBitsRows(Reader* r, int n) {
  DecompStruct* ds = r->ds;
  while (ds->tiff.rowsDone < ds->firstRow)
    if (NextPackBitsRow(r, ds->tiff.packBitsRow) < 0) return -1;
  const std::size_t bytes = static_cast<std::size_t>(ds->outWidth) * r->b;
  // Whole rows are decoded where they go; a crop takes its columns.
  const bool wholeRows = ds->outWidth == ds->width;
  for (int i = 0; i < n; ++i) {
    if (NextPackBitsRow(r, wholeRows ? RowTarget(r, i) : ds->tiff.packBitsRow) < 0) return -1;
    if (!wholeRows)
      std::memcpy(RowTarget(r, i), ds->tiff.packBitsRow + static_cast<std::size_t>(ds->firstColumn) * r->b, bytes);
  }
  return n;
}

}  // namespace

int funcTIFFTypeSize(int type) {
  const unsigned bytes = funcTIFFTypeBytes(static_cast<unsigned>(type));
  if (bytes == 0) return funcCodecFail(kCodecTiffType);
  return static_cast<int>(bytes);
}

int funcTIFFByteOrder(const std::uint8_t* h) {
  const unsigned order = funcReadTIFFShort(h, 0, kTiffII);
  if (order == kTiffII || order == kTiffMM) return static_cast<int>(order);
  funcSetCodecError(kCodecTiffByteOrder);
  return 0;
}

namespace {

int ReadHeader(DecompStruct* ds) {
  if (funcTIFFReadIFD(ds, true) < 0) return -1;
  const int depth = ds->bitsPerPixel;
  const int compression = ds->tiff.compression;
  if (ds->paletteOut && depth == 8 && (compression == kTiffCompressionNone || compression == kTiffCompressionPackBits)) {
    funcTIFFSamplePalette(ds);
    return 0;
  }
  if (depth == 24 &&
      (compression == kTiffCompressionNone || (compression == kTiffCompressionPackBits && ds->paletteOut))) {
    if (ds->outputKind > 2) {
      ds->channels = 3;
      ds->colours = 256;
      int colours = 256;
      if (ds->paletteOut && funcColorCubePalette(3, &colours, nullptr, ds->paletteOut) < 0) return -1;
    } else {
      if (ds->paletteOut == nullptr) return funcCodecFail(kCodecNoPalette);
      if (ds->channels == 0) ds->channels = 3;
      if (ds->colours == 0) ds->colours = 256;
      if (ds->outputKind == 1) {
        funcGrayPalette(1, ds->colours, nullptr, ds->paletteOut);
      } else {
        int colours = ds->colours;
        if (funcColorCubePalette(ds->channels, &colours, nullptr, ds->paletteOut) < 0) return -1;
      }
    }
    ds->paletteBuilt = 1;
    return 0;
  }
  const bool jpeg = (depth == 24 || (depth == 8 && ds->paletteOut)) && JpegStrips(compression);
  if (!jpeg && compression != kTiffCompressionLZW) return funcCodecFail(kCodecTiffUnsupported);
  // The LZW strip reader takes 8-bit samples only.
  if (compression == kTiffCompressionLZW && depth != 8) return funcCodecFail(kCodecUnsupportedDepth);
  if (jpeg) {
    ds->channels = ds->outputKind == 1 && depth == 24 ? 1 : 3;
    ds->colours = 256;
  }
  std::int64_t at = 0;
  int result = funcTIFFReadIFD(ds, false);
  if (result == 0) result = SingleStrip(ds, &at);
  FreeStrips(ds);
  if (result < 0) return -1;
  ds->startOffset = at;
  ds->readPos = at;
  if (funcDecompSeek(ds, at, SEEK_SET) == -1) return funcCodecFail(kCodecSeekFailed);
  const std::int64_t got = funcDecompPeek(ds, ds->inputWindow, kCodecWindowSize);
  if (jpeg) {
    std::strcpy(ds->formatTag, "JPEG");
    if (got <= 7) return funcCodecFail(kCodecReadFailed);
    // An old-style page whose strip and JPEGInterchangeFormat hold no JPEG
    // stream keeps its tables in tags of their own, which this reader
    // does not take.
    const std::uint8_t* w = ds->inputWindow;
    if (compression == kTiffCompressionOldJPEG && ds->jpegTablesBytes == 0 && !(w[0] == 0xFF && w[1] == 0xD8))
      return funcCodecFail(kCodecTiffOldJpeg);
    ds->windowFill = static_cast<std::uint32_t>(got);
    ds->windowPos = 0;
    ds->windowSize = kCodecWindowSize;
    if (!funcWindowSync(ds)) return funcCodecFail(kCodecSeekFailed);
    return funcJPEGReadHeader(ds);
  }
  if (got <= 0) return funcCodecFail(kCodecReadFailed);
  std::memset(ds->formatTag, 0, sizeof ds->formatTag);
  std::strcpy(ds->formatTag, "LZW");
  if (funcDecompSeek(ds, at, SEEK_SET) == -1) return funcCodecFail(kCodecSeekFailed);
  ds->bitsReversed = StripsBitReversed(ds);   // for the LZW stream decoder
  return 0;
}

}  // namespace

int funcTIFFReadHeader(DecompStruct* ds) {
  const int result = ReadHeader(ds);
  if (result >= 0 && funcTIFFTransposed(ds)) {
    const std::uint16_t w = ds->width;
    ds->width = ds->height;
    ds->height = w;
  }
  return result;
}

bool funcTIFFSamplesArePalette(const DecompStruct* ds) { return ds->tiff.sampleMode == kSamplesPalette; }

int funcTIFFDecode(DecompStruct* ds) {
  if (ds->outWidth == 0 && ds->firstColumn < ds->width) ds->outWidth = ds->width - ds->firstColumn;
  if (ds->outHeight == 0 && ds->firstRow < ds->height) ds->outHeight = ds->height - ds->firstRow;
  Reader r{ds};
  const int compression = ds->tiff.compression;
  int result;
  if (compression == kTiffCompressionNone || compression == kTiffCompressionPackBits)
    result = Start(&r, compression == kTiffCompressionPackBits);
  else
    result = funcCodecFail(kCodecTiffUnsupported);
  // The output kind may have changed since the header was read.
  if (result >= 0 && ds->bitsPerPixel == 8 && ds->paletteOut) funcTIFFSamplePalette(ds);
  if ((ds->bitsPerPixel != 8 && ds->bitsPerPixel != 24) && result >= 0)
    result = funcCodecFail(kCodecTiffUnsupported);
  ds->rowCounter = ds->firstRow;
  ds->outRow = 0;
  for (int done = 0; result >= 0 && done < ds->outHeight;) {
    const int n = ds->outHeight - done < ds->rowsPerBatch ? ds->outHeight - done : ds->rowsPerBatch;
    result = compression == kTiffCompressionNone ? funcTIFFReadRawRows(&r, n, ds->rowCounter) : funcTIFFReadPackBitsRows(&r, n);
    if (result < 0) break;
    if (r.mapped) {
      funcReaderMapRows(ds, &r.map, n, r.rgbRows, ds->rowBuffer);
      ds->callbackResult = ds->rowCallback(0, ds->outRow, ds->outWidth, ds->outRow + n, ds->rowBuffer, ds->userData);
      if (ds->callbackResult != 0) result = funcCodecFail(kCodecCallbackFailed);
    } else {
      result = funcTIFFDeliverSamples(ds, n);
    }
    if (result < 0) break;
    ds->rowCounter = static_cast<std::uint16_t>(ds->rowCounter + n);
    ds->outRow = static_cast<std::uint16_t>(ds->outRow + n);
    done += n;
  }
  funcTIFFFree(&r);
  if (result < 0) {
    ds->savedError = funcGetCodecError();
    return -1;
  }
  return 0;
}

void funcTIFFSamplePalette(DecompStruct* ds) {
  const TiffState& t = ds->tiff;
  if (t.sampleMode == kSamplesPalette && ds->outputKind != 1) {
    std::memcpy(ds->paletteOut, t.colorMap, sizeof t.colorMap);
    ds->channels = 3;
  } else {
    funcGrayPalette(1, 256, nullptr, ds->paletteOut);
    ds->channels = 1;
  }
  ds->colours = 256;
  ds->paletteBuilt = 1;
}

int funcTIFFDeliverSamples(DecompStruct* ds, int rows) {
  TiffState& t = ds->tiff;
  const std::size_t width = ds->outWidth;
  const bool rgb = ds->outputKind == 3 || ds->outputKind == 4;
  // Palette rows as RGB go out through a buffer of their own, 8 rows a time.
  if (t.sampleMode == kSamplesPalette && rgb) {
    if (t.rgbRows == nullptr) {
      t.rgbRows = static_cast<std::uint8_t*>(funcCodecAlloc(8 * 3 * width + 32));
      if (t.rgbRows == nullptr) return funcCodecFail(kCodecNoMemory);
    }
    for (int done = 0; done < rows; done += 8) {
      const int n = rows - done < 8 ? rows - done : 8;
      const std::uint8_t* in = ds->rowBuffer + static_cast<std::size_t>(done) * width;
      for (std::size_t i = 0; i < n * width; ++i) std::memcpy(t.rgbRows + 3 * i, t.colorMap + 3 * in[i], 3);
      ds->callbackResult = ds->rowCallback(0, ds->outRow + done, ds->outWidth, ds->outRow + done + n,
                                           t.rgbRows, ds->userData);
      if (ds->callbackResult != 0) return funcCodecFail(kCodecCallbackFailed);
    }
    return 0;
  }
  std::uint8_t table[256];
  bool mapped = true;
  if (t.sampleMode == kSamplesWhiteIsZero) {
    for (int v = 0; v < 256; ++v) table[v] = static_cast<std::uint8_t>(255 - v);
  } else if (t.sampleMode == kSamplesPalette && ds->outputKind == 1) {
    // The luminance of each entry, as for RGB pages read as gray.
    for (int v = 0; v < 256; ++v) {
      const std::uint8_t* c = t.colorMap + 3 * v;
      table[v] = static_cast<std::uint8_t>(funcLuminance(c[0], c[1], c[2]));
    }
  } else {
    mapped = false;
  }
  if (mapped)
    for (std::size_t i = 0, n = rows * width; i < n; ++i) ds->rowBuffer[i] = table[ds->rowBuffer[i]];
  ds->callbackResult =
      ds->rowCallback(0, ds->outRow, ds->outWidth, ds->outRow + rows, ds->rowBuffer, ds->userData);
  return ds->callbackResult != 0 ? funcCodecFail(kCodecCallbackFailed) : 0;
}

void funcTIFFFreeSamples(DecompStruct* ds) {
  funcCodecFree(ds->tiff.rgbRows);
  ds->tiff.rgbRows = nullptr;
}
