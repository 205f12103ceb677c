// The white border tool.
#include "imaging/tiff/tiff_border.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "codecs/bilevel/bw_decoder.h"
#include "codecs/bilevel/bw_file.h"
#include "codecs/tiff/tiff_directory.h"
#include "core/apilog.h"
#include "core/status_codes.h"
#include "imaging/file_names.h"
#include "imaging/tiff/tiff_page.h"
#include "imaging/tiff/tiff_page_polarity.h"
#include "imaging/tiff/tiff_tags.h"
#include "platform/files.h"

// Makes the bordered copy in two passes over the source page. funcQUORAddTIFFBorder opens the page
// and has funcFindBlackBox decode it once for the box of black, then funcWriteBorderedTIFF decodes
// it again and feeds the cut rows, with white around them, to the encoder. Both passes read rows
// through PageLines, which gives each row as a list of change columns with black as 1. The coded
// image starts at byte 256, and the header goes into the space before it last, when the coded size
// and row count are known. The tag table is shared state: funcLoadTIFFTagsOrDefault fills it, and
// funcWriteTIFFHeader256 edits, writes and empties it.
const unsigned short DropTagList[18] = {
    kTagTargetPrinter, kTagInkNames,  kTagHalftoneHints,    kTagColorMap,     kTagHostComputer, kTagArtist,
    kTagDateTime,      kTagSoftware,  kTagT6Options,        kTagT4Options,    kTagPageName,     kTagModel,
    kTagMake,          kTagImageDescription, kTagDocumentName, kTagCellLength, kTagCellWidth,    kTagThresholding};

namespace {

constexpr int kHeaderBytes = 256;
// With 20 entries the file header and directory take 8 + 2 + 20 x 12 + 4 = 254 bytes, the most
// that fits in the 256.
constexpr int kMaxEntries = 20;
constexpr int kMaxPercent = 25;
constexpr std::uint32_t kMaxWidth = 65535;

std::uint32_t Round16(std::uint32_t v) { return (v + 15) & ~15u; }

// The page's rows one after another as change lists, decoded from the file
// into the caller's view.
class PageLines {
 public:
  // Opens the file into the view's descriptor and starts the decoder. status() is 1 when the file
  // does not open, else the code of BWDecompInit; Next may be called only when it is 0.
  PageLines(const char* file, BWView* view) : v_(view) {
    v_->fd = file ? win::_open(file, win::oRdOnly | win::oBinary) : -1;
    if (v_->fd < 0) {
      status_ = 1;
      return;
    }
    // bytesLeft is a signed 32-bit count, so a strip size of 0 or one beyond 0x7FFFFFFF sets no
    // limit.
    if (v_->stripBytes > 0 && v_->stripBytes <= 0x7FFFFFFF) {
      // The decoder reads no further than the strip.
      v_->bytesLeft = static_cast<std::int32_t>(v_->stripBytes);
      v_->control |= BWViewBytesLeftSet;
    }
    status_ = BWDecompInit(v_);
    started_ = status_ == 0;
    // A non-empty turned_ is also the mark of a black-is-zero page: Next and changes() test it
    // instead of asking the view again.
    if (started_ && funcPageBlackIsZero(v_)) turned_.resize(BWChangeListEntries(v_->imageWidth) + 1);   // with the two words in front
  }
  // The view belongs to the caller and outlives this object, so its descriptor is set back to -1
  // after the close. The decoder is freed only if its start succeeded.
  ~PageLines() {
    if (started_) BWDecompFree(v_);
    if (v_->fd >= 0) win::_close(v_->fd);
    v_->fd = -1;
  }
  // A copy would free the same decoder state and close the same descriptor twice.
  PageLines(const PageLines&) = delete;
  PageLines& operator=(const PageLines&) = delete;

  int status() const { return status_; }
  // The next row: 0 decoded, 2 the page ended before it (the row is white),
  // 3 a coding error (recorded in the view).
  int Next() {
    if (ended_) return 2;
    BWRefillInput(v_);
    // The row decoded last becomes the reference row that two-dimensional coding needs, and the
    // older list is overwritten with the new row.
    std::swap(v_->curChanges, v_->refChanges);
    const int r = BWDecodeLine(static_cast<int>(v_->compression), v_->refChanges, v_->curChanges,
                               static_cast<int>(v_->imageWidth), static_cast<int>(line_), v_->input, &v_->inputPos,
                               &v_->bitBuffer, &v_->bitCount);
    if (r == BWLinePageEnd) {
      // Later calls return 2 at once and leave the list white, so a caller may go on asking for
      // rows up to the full height.
      ended_ = true;
      BWResetChanges(v_->curChanges, static_cast<int>(v_->imageWidth), 5);
    } else if (r != BWLineOk) {
      v_->errorCode = r;
      v_->errorLine = static_cast<std::int32_t>(line_);
    }
    ++line_;
    // A page that stores black as 0 is read turned round; a row past the
    // page's end stays white.
    if (!turned_.empty()) {
      // The inverted row goes to a list of its own, because curChanges must stay as coded to serve
      // as the next row's reference.
      if (r == BWLineOk)
        BWInvertChanges(v_->curChanges, static_cast<int>(v_->imageWidth), turned_.data() + 2);
      else
        BWResetChanges(turned_.data() + 2, static_cast<int>(v_->imageWidth), 5);
    }
    return r == BWLineOk ? 0 : r == BWLinePageEnd ? 2 : BWLineError;
  }
  // The row just read in run form, 1 = black.
  const std::int32_t* changes() const { return turned_.empty() ? v_->curChanges : turned_.data() + 2; }

 private:
  BWView* v_;
  int status_ = 1;
  bool started_ = false;
  bool ended_ = false;
  // Index of the next row to decode, from 0; a coding error is recorded with the index of the row
  // that failed.
  std::uint32_t line_ = 0;
  std::vector<std::int32_t> turned_;   // the row turned round (from entry 2), for a black-is-zero page
};

// The view of a page for line decoding at full size.
void PrepareFullSize(BWView* v) {
  v->viewWidth = std::max(16u, Round16(v->imageWidth));
  v->viewHeight = std::max(16u, Round16(v->imageHeight));
  v->zoomX = v->zoomY = 2048;
  v->originX = v->originY = 0;
  v->rotation = 0;
  v->displayResX = v->imageResX;
  v->displayResY = v->imageResY;
  // This replaces all the control bits, so it has to run before PageLines, which adds
  // BWViewBytesLeftSet to them.
  v->control = BWViewNoClamp;
}

// Sets the pixels of page columns [left, right) of a row in run form into
// the output row from pixel `at` on.
void PlaceRuns(const std::int32_t* list, int width, int left, int right, int at, std::uint8_t* row, int rowPixels,
               std::vector<std::int32_t>* scratch) {
  // Each run is cut to the box and then shifted. With left 20, right 50 and at 16, a run from 10
  // to 30 is cut to 20 to 30 and lands at 16 to 26; a run wholly outside the box gives s >= e and
  // is dropped.
  scratch->clear();
  for (int i = 0; list[i] < width; i += 2) {
    const int s = std::max(list[i], left), e = std::min(list[i + 1], right);
    if (s < e) {
      scratch->push_back(s - left + at);
      scratch->push_back(e - left + at);
    }
  }
  // The list has to end in entries at the row width, the mark by which a walk over a change list
  // stops.
  for (int k = 0; k < 6; ++k) scratch->push_back(rowPixels);
  BWOrRuns(row, scratch->data(), rowPixels);
}

// A value of the table as a 16-bit SHORT when it fits, else a LONG.
int SetNumber(int tag, std::uint32_t value, bool insertToo) {
  const unsigned type = value > 0xFFFF ? kTiffLong : kTiffShort;
  // With insertToo false a tag missing from the table stays an error, which lets the caller demand
  // that the source had it.
  int r = funcModifyTIFFTag(tag, type, 1, static_cast<int>(value), nullptr);
  if (r != 0 && insertToo) r = funcInsertTIFFTag(tag, type, 1, static_cast<int>(value), nullptr);
  return r;
}
// Unlike SetNumber, this writes a LONG whatever the value and adds the tag when the table lacks
// it.
int SetLong(int tag, std::uint32_t value) {
  int r = funcModifyTIFFTag(tag, kTiffLong, 1, static_cast<int>(value), nullptr);
  if (r != 0) r = funcInsertTIFFTag(tag, kTiffLong, 1, static_cast<int>(value), nullptr);
  return r;
}
// Stores the resolution as the fraction dpi / 1, in the II order in which the header is written.
int SetResolution(int tag, std::uint32_t dpi) {
  std::uint8_t v[8];
  funcPutTIFFLong(v, 0, dpi, kTiffII);
  funcPutTIFFLong(v, 4, 1, kTiffII);
  int r = funcModifyTIFFTag(tag, kTiffRational, 1, 0, v);
  if (r != 0) r = funcInsertTIFFTag(tag, kTiffRational, 1, 0, v);
  return r;
}

}  // namespace

// The box starts inside out (left and top at the far edges, right and bottom at 0) and grows with
// each row that holds black. A single black pixel at column 5, row 7 gives left 5, top 7, right 6,
// bottom 8. The four results are written only on success.
int funcFindBlackBox(const char* file, BWView* view, int* left, int* top, int* right, int* bottom) {
  const int width = static_cast<int>(view->imageWidth), height = static_cast<int>(view->imageHeight);
  int l = width, t = height, r = 0, b = 0;
  {
    PageLines lines(file, view);
    if (lines.status() != 0) return lines.status();
    for (int y = 0; y < height; ++y) {
      const int got = lines.Next();
      // The rows after the page's end are white and cannot widen the box.
      if (got == 2) break;
      if (got != 0) return BWLineError;
      // The row's black runs; a run of 0 (two equal changes) holds none.
      const std::int32_t* c = lines.changes();
      int first = width, end = 0;
      for (int i = 0; c[i] < width; i += 2) {
        if (c[i + 1] == c[i]) continue;
        first = std::min(first, static_cast<int>(c[i]));
        end = std::min(static_cast<int>(c[i + 1]), width);
      }
      // A white row must not reach the lines below, or top and bottom would stretch over it.
      if (first >= width) continue;
      l = std::min(l, first);
      t = std::min(t, y);
      b = std::max(b, y + 1);
      r = std::max(r, end);
    }
  }
  // No row held black, so the starting values still stand and the whole page is taken.
  if (t >= b || l >= r) l = 0, t = 0, r = width, b = height;
  *left = l, *top = t, *right = r, *bottom = b;
  return 0;
}

// Only the first two bytes decide: II or MM loads the file's own tags, while anything else, a
// failed read or a negative descriptor gives the defaults. The default byte count of 0 is a
// placeholder that funcWriteTIFFHeader256 replaces.
int funcLoadTIFFTagsOrDefault(int fd, int page, const BWView* view) {
  std::uint8_t head[8] = {};
  const bool tiff = fd >= 0 && win::_lseek(fd, 0, SEEK_SET) == 0 && win::_read(fd, head, 8) == 8 &&
                    ((head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M'));
  int code;
  if (!tiff) {
    std::uint8_t xres[8], yres[8];
    funcPutTIFFLong(xres, 0, view->imageResX, kTiffII);
    funcPutTIFFLong(xres, 4, 1, kTiffII);
    funcPutTIFFLong(yres, 0, view->imageResY, kTiffII);
    funcPutTIFFLong(yres, 4, 1, kTiffII);
    const std::uint32_t w = Round16(view->viewWidth), h = Round16(view->viewHeight);
    const TiffTagEntry defaults[] = {
        {kTagSubfileType, kTiffShort, 1, 1, nullptr},
        {kTagImageWidth, static_cast<std::uint16_t>(w > 0xFFFF ? kTiffLong : kTiffShort), 1, w, nullptr},
        {kTagImageLength, static_cast<std::uint16_t>(h > 0xFFFF ? kTiffLong : kTiffShort), 1, h, nullptr},
        {kTagCompression, kTiffShort, 1, kTiffCompressionG4, nullptr},
        {kTagFillOrder, kTiffShort, 1, 1, nullptr},
        {kTagStripOffsets, kTiffLong, 1, kHeaderBytes, nullptr},
        {kTagStripByteCounts, kTiffLong, 1, 0, nullptr},
        {kTagXResolution, kTiffRational, 1, 0, xres},
        {kTagYResolution, kTiffRational, 1, 0, yres},
        {kTagPlanarConfiguration, kTiffShort, 1, 1, nullptr},
    };
    // The count must match the number of entries in defaults.
    code = funcReplaceTIFFTagTable(defaults, 10);
  } else {
    code = funcLoadTIFFTagsFd(fd, page, TiffTagLoadRules{true, false, true});
  }
  funcSetTIFFTagSource("OldHead.Tst", page);
  return code;
}

// Call it after the encoder has ended, since it takes linesCoded and totalBytes as final, and
// after the table has been loaded. The table is emptied only on success; a failure leaves it as
// edited so far.
int funcWriteTIFFHeader256(const BWView* view, const BWEncoder* enc) {
  if (funcTIFFTagTableCount() == 0) return 1;
  const unsigned compression = enc->compression == BWCompMH ? kTiffCompressionG3 : kTiffCompressionG4;
  if (SetNumber(kTagImageWidth, static_cast<std::uint32_t>(enc->width), false) != 0 ||
      SetNumber(kTagImageLength, static_cast<std::uint32_t>(enc->linesCoded), false) != 0 ||
      SetNumber(kTagCompression, compression, false) != 0)
    return 1;
  // The coded rows have 1 = black whatever the source stored: WhiteIsZero,
  // and no colour map.
  SetNumber(kTagPhotometric, kPhotometricWhiteIsZero, false);
  funcDeleteTIFFTag(kTagColorMap);
  // A value of the source's that readers refuse is left out, its default
  // standing in its place.
  for (int i = funcTIFFTagTableCount() - 1; i >= 0; --i) {
    // The walk goes from the last entry down, so a deletion moves only entries already checked.
    const TiffTagEntry& e = *funcTIFFTagTableEntry(i);
    if (!funcTIFFBilevelValueValid(e.tag, e.type, e.count, e.value)) funcDeleteTIFFTag(e.tag);
  }
  // These are added when missing, because the loader leaves the source's strip layout out.
  if (SetNumber(kTagFillOrder, 1, true) != 0 || SetLong(kTagStripOffsets, kHeaderBytes) != 0 ||
      SetLong(kTagStripByteCounts, static_cast<std::uint32_t>(enc->totalBytes)) != 0)
    return 1;
  // When the resolution is unchanged the source's own tag stays, with whatever fraction it held.
  if (static_cast<std::uint32_t>(enc->xResolution) != view->imageResX &&
      SetResolution(kTagXResolution, static_cast<std::uint32_t>(enc->xResolution)) != 0)
    return 1;
  if (static_cast<std::uint32_t>(enc->yResolution) != view->imageResY &&
      SetResolution(kTagYResolution, static_cast<std::uint32_t>(enc->yResolution)) != 0)
    return 1;
  while (funcTIFFTagTableCount() > kMaxEntries) {
    // Each pass deletes one tag, the first of DropTagList that the table still holds, and counts
    // again: 22 entries take two passes.
    bool dropped = false;
    for (unsigned short tag : DropTagList)
      if (funcDeleteTIFFTag(tag) == 0) {
        dropped = true;
        break;
      }
    if (!dropped) return 8;
  }

  // Values in table order behind the directory while they fit in the 256
  // bytes, the others behind the coded image; each on a word boundary.
  const int n = funcTIFFTagTableCount();
  std::uint8_t header[kHeaderBytes] = {};
  std::uint32_t offsets[kTiffTagTableSize] = {};
  // The 14 bytes are the file header (8), the entry count (2) and the next-directory offset (4).
  // With 12 entries values start at 158, leaving 98 bytes for them; with 20 they start at 254.
  std::uint64_t inHeader = 14 + 12 * static_cast<std::uint64_t>(n);
  std::uint64_t behind = kHeaderBytes + static_cast<std::uint64_t>(enc->totalBytes);
  for (int i = 0; i < n; ++i) {
    const TiffTagEntry& e = *funcTIFFTagTableEntry(i);
    const std::uint64_t size = funcTIFFTagValueBytes(e);
    // Values of up to 4 bytes sit in the entry itself and need no offset.
    if (size <= 4) continue;
    if (!e.data) return 5;
    inHeader += inHeader & 1;
    // A value too long for the rest of the header does not use the space up, so a shorter one
    // later in the table may still go there.
    if (inHeader + size <= kHeaderBytes) {
      offsets[i] = static_cast<std::uint32_t>(inHeader);
      std::memcpy(header + inHeader, e.data, static_cast<std::size_t>(size));
      inHeader += size;
      continue;
    }
    behind += behind & 1;
    // TIFF offsets are 32 bits wide.
    if (behind + size > UINT32_MAX) return 5;
    offsets[i] = static_cast<std::uint32_t>(behind);
    if (BWSeekFile(enc->fd, static_cast<std::int64_t>(behind)) != static_cast<std::int64_t>(behind) ||
        BWWriteFile(enc->fd, e.data, static_cast<unsigned>(size)) != static_cast<int>(size))
      return 6;
    behind += size;
  }
  header[0] = header[1] = 'I';
  funcPutTIFFShort(header, 2, 42, kTiffII);
  funcPutTIFFLong(header, 4, 8, kTiffII);
  if (!funcPutTIFFTagDirectory(header + 8, kTiffII, offsets)) return 1;
  if (BWSeekFile(enc->fd, 0) != 0 || BWWriteFile(enc->fd, header, kHeaderBytes) != kHeaderBytes) return 6;
  funcEmptyTIFFTagTable();
  return 0;
}

// Checks the box, codes top border, box rows and bottom border, then adds the header. The first
// failure is kept in code, and the later steps that depend on it are skipped.
int funcWriteBorderedTIFF(int, const char* source, const char* output, int left, int top, int right, int bottom,
                          int p) {
  BWView view{};
  if (funcOpenImageFile(nullptr, source, &view, 1) != 0 || view.compression > BWCompMHAligned) return 1;
  const int width = static_cast<int>(view.imageWidth), height = static_cast<int>(view.imageHeight);
  if (p == -1) left = 0, top = 0, right = width, bottom = height, p = 0;
  if (p < 0) p = 0;
  if (left < 0 || top < 0 || right > width || bottom > height || left >= right || top >= bottom) return 1;
  const std::int64_t boxW = right - left, boxH = bottom - top;
  // The border is counted in units of 8 pixels, and the smaller of the two results serves all four
  // sides. A box of 1000 x 800 at 10 percent gives min(13, 10) = 10, so 80 white pixels on each
  // side.
  const std::int64_t b = std::min((p * boxW / 100 + 7) / 8, (p * boxH / 100 + 7) / 8);
  // The width is rounded up to whole bytes, with the extra white columns on the right: a box 1001
  // wide with b = 10 gives 1161, rounded to 1168.
  const std::int64_t w = (boxW + 16 * b + 7) & ~std::int64_t{7};
  if (w > kMaxWidth || boxH + 16 * b > kMaxWidth) return 3;
  const int border = static_cast<int>(b), outWidth = static_cast<int>(w);
  PrepareFullSize(&view);

  plat::StagedFile out(output, plat::StagedFile::kOutput);
  if (out.fd() < 0) return 3;
  BWEncoder enc{};
  std::strncpy(enc.name, output, sizeof enc.name - 1);
  enc.compression = BWCompT6;
  enc.width = outWidth;
  // Leaves the first 256 bytes free for the header.
  enc.offset = kHeaderBytes;
  enc.xResolution = static_cast<std::int32_t>(view.imageResX);
  enc.yResolution = static_cast<std::int32_t>(view.imageResY);
  enc.kFactor = 4;
  // The encoder gets a descriptor of its own, which it may close on failure.
  enc.fd = win::_dup(out.fd());
  if (enc.fd < 0 || BWCompStartFd(&enc) != 0) {
    funcTrace("Error: Compression Start");
    if (enc.fd >= 0) win::_close(enc.fd);
    return 3;
  }
  const std::size_t rowBytes = static_cast<std::size_t>(outWidth) / 8;
  std::unique_ptr<std::uint8_t[]> row(new (std::nothrow) std::uint8_t[rowBytes + 16]);
  if (!row) {
    funcTrace("Error: Memory Allocation Error");
    BWCompEnd(&enc);
    win::_close(enc.fd);
    return 2;
  }
  int code = 0;
  std::memset(row.get(), 0, rowBytes + 16);
  for (int y = 0; y < 8 * border; ++y) BWCompLine(&enc, row.get());
  {
    PageLines lines(source, &view);
    if (lines.status() != 0) code = 1;
    std::vector<std::int32_t> scratch;
    // Decoding starts at row 0 even when the box starts lower, because the rows can be reached
    // only in order and each may refer to the one before. Rows below the box are not decoded.
    for (int y = 0; y < bottom && code == 0; ++y) {
      // A result of 2 is no failure here: the row is white and is coded like the others, so the
      // image keeps its full height.
      const int got = lines.Next();
      if (got == BWLineError) code = 1;
      if (y < top || code != 0) continue;
      // PlaceRuns only sets bits, so the last row's black has to be cleared first.
      std::memset(row.get(), 0, rowBytes + 16);
      PlaceRuns(lines.changes(), width, left, right, 8 * border, row.get(), outWidth, &scratch);
      BWCompLine(&enc, row.get());
    }
  }
  std::memset(row.get(), 0, rowBytes + 16);
  for (int y = 0; y < 8 * border && code == 0; ++y) BWCompLine(&enc, row.get());
  // The encoder is ended even after a failure, but its own result counts only if nothing failed
  // before.
  if (BWCompEnd(&enc) != 0 && code == 0) code = 4;
  row.reset();

  if (code == 0) {
    // The source's tags come from its own descriptor, opened again.
    const int src = win::_open(source, win::oRdOnly | win::oBinary);
    if (src < 0 || funcLoadTIFFTagsOrDefault(src, 1, &view) != 0) code = 1;
    else if (funcWriteTIFFHeader256(&view, &enc) != 0) code = 4;
    if (src >= 0) win::_close(src);
  }
  win::_close(enc.fd);
  if (code == 0 && !out.Commit()) code = 4;
  return code;
}

short funcQUORAddTIFFBorder(const char* source, const char* output, short borderPercent) {
  const std::string from = funcCleanFileName(source);
  const std::string to = funcCleanFileName(output);
  if (borderPercent < -1 || borderPercent > kMaxPercent) return kStatusBadParameter;
  BWView view{};
  if (funcOpenImageFile(nullptr, from.c_str(), &view, 1) != 0 || view.compression > BWCompMHAligned)
    return kStatusBadFileName;
  PrepareFullSize(&view);
  const int p = borderPercent;
  int left = 0, top = 0, right = 0, bottom = 0;
  // With -1 the scan is skipped and the box stays all 0; funcWriteBorderedTIFF then puts the whole
  // page in its place.
  if (p >= 0 && funcFindBlackBox(from.c_str(), &view, &left, &top, &right, &bottom) != 0)
    return kStatusBadFileName;
  return funcWriteBorderedTIFF(0, from.c_str(), to.c_str(), left, top, right, bottom, p) == 0 ? 1
                                                                                             : kStatusBadFileName;
}
