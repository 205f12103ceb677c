// The codec's entry operations: clearing the contexts, dispatch by format
// tag to the writers and readers, and format detection.
#include <cstdio>
#include <cstring>

#include "codecs/multiformat/codec.h"
#include "codecs/multiformat/codec_formats.h"
#include "codecs/multiformat/codec_io.h"
#include "codecs/multiformat/tiff_read.h"

namespace {

// "BMP", "PCX" and "GIF" are compared with their NUL; "JPEG" with its
// NUL too, so that it does not match "JPEGG".
constexpr CodecWriterMethods kCodecWriters[] = {
    {"BMP", 4, 0, funcBmpStart, funcBmpEnd},
    {"PCX", 4, 0, funcPcxStart, funcPcxEnd},
    {"GIF", 4, 0, funcGifStart, funcGifEnd},
    {"JPEGG", 6, 1, funcStartJpeg, funcEndJpeg},
    {"JPEG", 5, 0, funcStartJpeg, funcEndJpeg},
    {"PROGG", 6, 1, funcStartProgressive, funcEndProgressive},
    {"PROG", 5, 0, funcStartProgressive, funcEndProgressive},
};

// Reader tags are compared on their letters: the GIF tag is the file's
// unterminated signature ("GIF87a").
constexpr CodecReaderMethods kCodecReaders[] = {
    {"BMP", 3, funcBmpDecode, nullptr},
    {"GIF", 3, funcGifDecode, nullptr},
    {"PCX", 3, funcPcxDecode, nullptr},
    {"JPEG", 4, funcJPEGDecodeSequential, funcJPEGDecodeProgressive},
    {"TIFF", 4, funcTIFFDecode, nullptr},
    {"LZW", 3, funcLzwDecode, nullptr},
};

const CodecWriterMethods* FindWriter(const CompStruct* cs) {
  for (const CodecWriterMethods& m : kCodecWriters)
    if (std::memcmp(cs->formatTag, m.tag, m.compareLength) == 0) return &m;
  return nullptr;
}

const CodecReaderMethods* FindReader(const DecompStruct* ds) {
  for (const CodecReaderMethods& m : kCodecReaders)
    if (std::memcmp(ds->formatTag, m.tag, m.compareLength) == 0) return &m;
  return nullptr;
}

// Header readers by magic; the tests exclude each other.
using HeaderReader = int (*)(DecompStruct*);
HeaderReader ByMagic(const std::uint8_t* b) {
  if (b[0] == 'B' && b[1] == 'M') return funcBmpReadHeader;
  if (b[0] == 'G' && b[1] == 'I' && b[2] == 'F') return funcGifReadHeader;
  if (b[0] == 0x0A) return funcPcxReadHeader;
  if (b[0] == 0xFF && b[1] == 0xD8) return funcJPEGReadHeader;
  // TIFF; BigTIFF ("II" 43) too, which the TIFF reader refuses by its version.
  if ((b[0] == 'I' && b[1] == 'I' && (b[2] == '*' || (b[2] == '+' && b[3] == 0))) || (b[0] == 'M' && b[1] == 'M'))
    return funcTIFFReadHeader;
  return nullptr;
}

}  // namespace

int funcClearCompStruct(CompStruct* cs) {
  if (cs == nullptr) return funcCodecFail(kCodecNullContext);
  std::memset(static_cast<void*>(cs), 0, sizeof *cs);
  cs->handle = -1;
  return 0;
}

int funcClearDecompStruct(DecompStruct* ds) {
  if (ds == nullptr) return funcCodecFail(kCodecNullContext);
  std::memset(static_cast<void*>(ds), 0, sizeof *ds);
  ds->handle = -1;
  return 0;
}

int funcInitComp(CompStruct* cs) {
  funcSetCodecError(kCodecOk);
  if (cs == nullptr) return funcCodecFail(kCodecNullContext);
  if (cs->handle == -1 && cs->memBase == nullptr) return funcCodecFail(kCodecBadHandle);
  // Every writer refuses descriptor 0; it is refused before it is moved.
  if (cs->handle == 0) return funcCodecFail(kCodecBadHandle);
  if (cs->handle != -1) cs->writePos = 0;
  if (funcCompSeek(cs, cs->startOffset, SEEK_SET) == -1) return funcCodecFail(kCodecSeekFailed);
  const CodecWriterMethods* m = FindWriter(cs);
  if (m == nullptr) return funcCodecFail(kCodecBadHeaderId);
  if (m->colorSpace) cs->colorSpace = m->colorSpace;
  return m->start(cs);
}

int funcEndComp(CompStruct* cs) {
  funcSetCodecError(kCodecOk);
  if (cs == nullptr) return funcCodecFail(kCodecNullContext);
  const CodecWriterMethods* m = FindWriter(cs);
  if (m == nullptr) return funcCodecFail(kCodecBadHeaderId);
  return m->end(cs);
}

int funcInitDecomp(DecompStruct* ds) {
  funcSetCodecError(kCodecOk);
  if (ds == nullptr) return funcCodecFail(kCodecNullContext);
  if (ds->handle == -1 && ds->memBase == nullptr) return funcCodecFail(kCodecBadHandle);
  ds->readPos = ds->startOffset;
  ds->bitsReversed = 0;   // headers are read as they stand
  ds->tiff.orientation = 0;   // the TIFF header reader sets it
  ds->jpegTablesAt = 0;   // a TIFF page's header reader sets them
  ds->jpegTablesBytes = 0;
  if (funcDecompSeek(ds, ds->startOffset, SEEK_SET) == -1) return funcCodecFail(kCodecSeekFailed);

  ds->inputWindow = static_cast<std::uint8_t*>(funcCodecAlloc(kCodecDetectBufferSize));
  if (ds->inputWindow == nullptr) return funcCodecFail(kCodecNoMemory);
  ds->inputCapacity = kCodecDetectBufferSize;
  std::int64_t got = funcDecompPeek(ds, ds->inputWindow, kCodecWindowSize);
  int result;
  if (got <= 6) {
    result = funcCodecFail(kCodecReadFailed);
  } else {
    ds->windowFill = static_cast<std::uint32_t>(got);
    ds->windowSize = kCodecWindowSize;
    ds->windowPos = 0;
    HeaderReader reader = ByMagic(ds->inputWindow);
    // Header readers find the source continuing right after the window,
    // for files and memory alike.
    if (reader == nullptr)
      result = funcCodecFail(kCodecBadHeaderId);
    else if (!funcWindowSync(ds))
      result = funcCodecFail(kCodecSeekFailed);
    else
      result = reader(ds);
  }
  ds->windowSize = ds->windowFill = ds->windowPos = 0;
  funcCodecFree(ds->inputWindow);
  ds->inputWindow = nullptr;
  ds->inputCapacity = 0;
  return result;
}

int funcDecomp(DecompStruct* ds) {
  funcSetCodecError(kCodecOk);
  if (ds == nullptr || ds->rowCallback == nullptr) return funcCodecFail(kCodecNullContext);
  const CodecReaderMethods* m = FindReader(ds);
  if (m == nullptr) return funcCodecFail(kCodecBadHeaderId);
  int (*decode)(DecompStruct*) = ds->progressive && m->decodeProgressive ? m->decodeProgressive : m->decode;
  // A TIFF page stored turned or mirrored, whatever its strips hold.
  if (ds->tiff.orientation > 1) return funcTIFFDecodeOriented(ds, decode);
  return decode(ds);
}
