// The code-line tag calls.
#include "imaging/tiff/tiff_micr_tag.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "codecs/tiff/tiff_directory.h"
#include "core/status_codes.h"
#include "imaging/file_names.h"
#include "imaging/tiff/tiff_g4.h"
#include "imaging/tiff/tiff_page.h"
#include "imaging/tiff/tiff_tags.h"
#include "platform/files.h"

namespace {

// The fewest bytes of an ASCII value that readers look for at its offset.
constexpr std::size_t kMicrTagLeastOutOfLine = 5;

// The file-name rule into a string of its own: the rule answers one static
// buffer, which the next name would overwrite.
std::string Clean(const char* name) { return funcCleanFileName(name); }

// The eight bytes that tell the library's own header: StripOffsets with
// 512 and the code-line tag with its value area at 328.
bool IsLibraryHeader(const std::uint8_t* h) {
  return funcReadTIFFShort(h, kG4StripOffsetEntry, kTiffII) == kTagStripOffsets &&
         funcReadTIFFShort(h, kG4StripOffsetEntry + 8, kTiffII) == kG4HeaderBytes &&
         funcReadTIFFShort(h, kG4MicrTagEntry, kTiffII) == kMicrTag &&
         funcReadTIFFShort(h, kG4MicrTagEntry + 8, kTiffII) == kG4MicrTagValue;
}

// The tag's value for the text's first `length` characters: those and the
// NUL that ends an ASCII value (readers such as libtiff put one in place of
// the last byte when it is missing), none for a length of 0. The bytes
// behind a shorter string are 0: never read past the caller's string.
std::string TagValue(const char* text, int length) {
  if (length <= 0) return {};
  std::string s(static_cast<std::size_t>(length) + 1, '\0');
  if (text) std::memcpy(s.data(), text, strnlen(text, static_cast<std::size_t>(length)));
  return s;
}

}  // namespace

short funcQUORGetMicrTag(const char* file, short page, char* buffer, short length) {
  if (!buffer || length <= 0) return kStatusMicrTagNotFound;
  std::memset(buffer, 0, static_cast<std::size_t>(length));
  const std::string name = Clean(file);
  if (funcGetTIFFTag(name.c_str(), page, kMicrTag, buffer, static_cast<unsigned>(length), false) != 0) {
    std::memset(buffer, 0, static_cast<std::size_t>(length));
    return kStatusMicrTagNotFound;
  }
  buffer[length - 1] = 0;
  return 0;
}

short funcQUORSetMicrTag(const char* file, short page, const char* text, short length, const char* output) {
  const std::string in = Clean(file);
  const std::string out = Clean(output);
  if (in == out || plat::SameFile(in.c_str(), out.c_str())) return kStatusCopyToItself;
  // The copy is written from the page's one bilevel strip: any other page
  // is not one this call works on.
  const int fd = win::_open(in.c_str(), win::oRdOnly | win::oBinary);
  BWView view{};
  const bool bilevel = fd >= 0 && funcReadTIFFPageInfo(fd, &view, page) == 0;
  if (fd >= 0) win::_close(fd);
  if (!bilevel || funcLoadTIFFTags(in.c_str(), page) != 0) return kStatusNotTiff;

  int set = 5;
  if (length >= 0 && (text || length == 0)) {
    // A value of up to 4 bytes stands in the entry's value field.
    const std::string bytes = TagValue(text, length);
    const int count = static_cast<int>(bytes.size());
    std::uint8_t field[4] = {};
    std::memcpy(field, bytes.data(), std::min<std::size_t>(bytes.size(), 4));
    const int inlineValue = static_cast<int>(funcReadTIFFLong(field, 0, kTiffII));
    set = funcInsertTIFFTag(kMicrTag, kTiffAscii, count, inlineValue, bytes.data());
    if (set != 0) set = funcModifyTIFFTag(kMicrTag, kTiffAscii, count, inlineValue, bytes.data());
  }
  const int written = funcWriteTIFFTagsII(out.c_str());
  if (set != 0) return kStatusMicrTagNotSet;
  return written == 0 ? 1 : kStatusMicrTagNotWritten;
}

short funcQUORPatchMicrTag(const char* file, const char* text, short length) {
  const std::string name = Clean(file);
  // The file is changed in place: a link at the name is refused, never
  // followed to the file it names.
  const int fd = win::_open(name.c_str(), win::oRdOnly | win::oBinary | win::oNoFollow);
  if (fd < 0) return kStatusBadFileName;
  std::uint8_t header[kG4HeaderBytes];
  if (win::_read(fd, header, kG4HeaderBytes) != kG4HeaderBytes) {
    win::_close(fd);
    return kStatusFileReadWrite;
  }
  if (!IsLibraryHeader(header) || length < 0 || length >= kG4MicrTagBytes || (!text && length > 0)) {
    win::_close(fd);
    return 0;
  }
  // A value of 4 bytes or less is read from the entry itself, whose value
  // field must keep the offset of the area: a text of 1 to 3 characters is
  // counted as 5 bytes, its NUL and more behind it.
  std::string bytes = TagValue(text, length);
  if (length > 0 && bytes.size() < kMicrTagLeastOutOfLine) bytes.resize(kMicrTagLeastOutOfLine, '\0');
  funcPutTIFFShort(header, kG4MicrTagEntry + 4, static_cast<unsigned>(bytes.size()), kTiffII);
  std::memcpy(header + kG4MicrTagValue, bytes.data(), bytes.size());

  // The whole file is written anew and put in place only when complete.
  short result = 0;
  plat::StagedFile staged(name.c_str(), plat::StagedFile::kOutput);
  if (staged.fd() < 0) result = kStatusFileReadWrite;
  else if (win::_write(staged.fd(), header, kG4HeaderBytes) != kG4HeaderBytes) result = kStatusFileReadWrite;
  else {
    const int copied = plat::CopyToEnd(fd, kG4HeaderBytes, staged.fd());
    if (copied == 3) result = kStatusNoMemory;
    else if (copied != 0) result = kStatusFileReadWrite;
  }
  win::_close(fd);
  if (result == 0 && !staged.Commit()) result = kStatusFileReadWrite;
  return result;
}
