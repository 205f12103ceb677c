// TIFF byte order conversion.
#include "imaging/tiff/tiff_byte_order.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "codecs/tiff/tiff_directory.h"
#include "platform/files.h"

namespace {

// Converts a TIFF file to the other byte order by copying it with selected ranges replaced.
// funcSwapTIFFByteOrder first plans the new header, then PlanChain walks the directories and adds
// each of them, and the values stored outside them, to a Plan in converted form. Output starts
// only when the whole chain has been planned, so a file that cannot be converted is refused before
// anything is written. Each replacement is as long as the range it replaces, so offsets keep their
// values and the image data is copied as it is.
constexpr TiffDirectoryRules kSwapRules{kTiffBlockBytes, 48, 4, 128};
constexpr unsigned kCopyBytes = 64 * 1024;

// Bytes of the file to be replaced, each range converted once.
struct Patch {
  std::uint32_t size;
  unsigned itemBytes;   // 0 for the header and the directories
  std::vector<std::uint8_t> bytes;
};

// Holds the ranges by start offset, with no two overlapping. The copy loop relies on both the
// order and the gaps: it lays patches down in one forward pass.
class Plan {
 public:
  // False when the range overlaps one already planned (the same value
  // shared by several entries is planned once).
  bool Add(std::uint32_t at, std::uint32_t size, unsigned itemBytes, std::vector<std::uint8_t> bytes) {
    // Only the neighbours on either side can overlap. With 100 to 110 planned, a range at 105 is
    // refused by the check of the previous one, while a range at 110 is accepted.
    auto next = patches_.lower_bound(at);
    // The header and the directories have itemBytes 0 and are never shared, so a directory reached
    // twice is refused.
    if (next != patches_.end() && next->first == at && next->second.size == size && itemBytes != 0 &&
        next->second.itemBytes == itemBytes)
      return true;
    if (next != patches_.end() && static_cast<std::uint64_t>(at) + size > next->first) return false;
    if (next != patches_.begin()) {
      auto prev = std::prev(next);
      if (static_cast<std::uint64_t>(prev->first) + prev->second.size > at) return false;
    }
    patches_.emplace(at, Patch{size, itemBytes, std::move(bytes)});
    return true;
  }
  // The item size has to match too, since the same bytes read as 2-byte and as 4-byte items are
  // swapped differently.
  bool Planned(std::uint32_t at, std::uint32_t size, unsigned itemBytes) const {
    auto it = patches_.find(at);
    return it != patches_.end() && it->second.size == size && it->second.itemBytes == itemBytes;
  }
  const std::map<std::uint32_t, Patch>& patches() const { return patches_; }

 private:
  std::map<std::uint32_t, Patch> patches_;
};

// Plans the conversion of the whole chain without writing: 0, or 2 or 4.
int PlanChain(int fd, unsigned order, std::uint32_t first, long length, TiffBlock* b, Plan* plan) {
  const TiffSource source = funcTIFFDescriptorSource(fd);
  TiffChain chain;
  for (std::uint32_t d = first; d != 0;) {
    unsigned n = 0;
    std::uint32_t next = 0;
    // A directory below offset 8 would lie in the file header.
    if (d < 8 || !chain.Visit(d) || !funcReadTIFFDirectory(source, order, d, kSwapRules, b, &n) ||
        !funcTIFFNextDirectory(*b, n, order, &next))
      return 4;
    const std::uint32_t dirBytes = 2 + 12 * n + 4;
    // The swaps are made in a copy, because the entries are still read from the block in the old
    // order.
    std::vector<std::uint8_t> dir(b->bytes(), b->bytes() + dirBytes);
    std::swap(dir[0], dir[1]);
    for (unsigned i = 0; i < n; ++i) {
      const TiffEntry x = funcTIFFEntry(b->bytes(), i, order);
      // Without an item size the value cannot be swapped, and a subdirectory would need a walk of
      // its own that this loop does not make.
      const unsigned item = funcTIFFTypeBytes(x.type);
      if (item == 0 || funcIsTIFFSubDirectoryTag(x.tag)) return 4;
      const std::uint64_t size = funcTIFFValueBytes(x.type, x.count);
      const std::uint32_t offset = x.offset;
      if (size > 4 && static_cast<std::uint64_t>(offset) + size > static_cast<std::uint64_t>(length)) return 4;
      if (x.tag == kTagBitsPerSample) {
        // Samples of more than 8 bits keep their byte order in the data.
        std::vector<std::uint8_t> v(std::max<std::uint64_t>(size, 4));
        if (size <= 4) std::memcpy(v.data(), b->bytes() + x.at + 8, 4);
        else if (!funcReadTIFFBytes(fd, offset, v.data(), static_cast<std::size_t>(size))) return 4;
        // Three SHORTs of 8 pass; a 16 among them, or a type whose items are not 2 bytes, ends the
        // conversion with 4. The second condition keeps the reads inside v.
        for (std::uint32_t k = 0; k < x.count && 2 * static_cast<std::uint64_t>(k) + 1 < v.size(); ++k)
          if (item == 2 ? funcReadTIFFShort(v.data(), static_cast<int>(2 * k), order) > 8 : true) return 4;
      }
      std::uint8_t* e = dir.data() + x.at;
      std::swap(e[0], e[1]);
      std::swap(e[2], e[3]);
      std::reverse(e + 4, e + 8);
      // Type and count are needed because the field holds either the values themselves, swapped
      // item by item, or a 4-byte offset.
      funcSwapTIFFValueField(e + 8, x.type, x.count);
      if (size <= 4 || item == 1) continue;
      const auto bytes = static_cast<std::uint32_t>(size);
      if (plan->Planned(offset, bytes, item)) continue;
      std::vector<std::uint8_t> v;
      try {
        v.resize(bytes);
      } catch (const std::bad_alloc&) {
        return 2;
      }
      if (!funcReadTIFFBytes(fd, offset, v.data(), bytes)) return 4;
      funcSwapTIFFItems(v.data(), bytes, x.type);
      // A range that partly overlaps another would need its shared bytes swapped in two ways.
      if (!plan->Add(offset, bytes, item, std::move(v))) return 4;
    }
    std::reverse(dir.end() - 4, dir.end());
    if (static_cast<std::uint64_t>(d) + dirBytes > static_cast<std::uint64_t>(length) ||
        !plan->Add(d, dirBytes, 0, std::move(dir)))
      return 4;
    d = next;
  }
  return 0;
}

}  // namespace

// Returns 0; 1 the file does not open; 2 no memory; 3 no valid TIFF header; 4 a structure that
// cannot be converted; 5 a failure while reading for the copy or writing it.
int funcSwapTIFFByteOrder(const char* file) {
  // The file is changed in place: a link at its name is refused.
  plat::ScopedFd fd(file ? win::_open(file, win::oRdWr | win::oBinary | win::oNoFollow) : -1);
  if (fd.get() < 0) return 1;
  std::unique_ptr<TiffBlock> b(new (std::nothrow) TiffBlock);
  std::unique_ptr<std::uint8_t[]> buf(new (std::nothrow) std::uint8_t[kCopyBytes]);
  if (!b || !buf) return 2;
  funcReadTIFFBlock(funcTIFFDescriptorSource(fd.get()), b.get(), 0);
  unsigned order = 0;
  std::uint32_t first = 0;
  if (!funcReadTIFFHeader(*b, &order, &first)) return 3;
  const long length = win::_filelength(fd.get());
  if (length < 8 || length > static_cast<long>(UINT32_MAX)) return 4;

  Plan plan;
  const unsigned other = order == kTiffII ? kTiffMM : kTiffII;
  std::vector<std::uint8_t> header(8);
  header[0] = header[1] = other == kTiffMM ? 'M' : 'I';
  funcPutTIFFShort(header.data(), 2, funcReadTIFFShort(b->bytes(), 2, order), other);
  funcPutTIFFLong(header.data(), 4, first, other);
  // Planned first, so that a directory or value reaching into the first 8 bytes is refused.
  plan.Add(0, 8, 0, std::move(header));
  if (int r = PlanChain(fd.get(), order, first, length, b.get(), &plan)) return r;

  // The file written anew with every planned range in its new order.
  plat::StagedFile out(file, plat::StagedFile::kOutput);
  if (out.fd() < 0 || win::_lseek(fd.get(), 0, SEEK_SET) != 0) return 5;
  // The first patch not yet fully copied; it moves on only when a patch ends within the current
  // chunk.
  auto patch = plan.patches().begin();
  for (std::uint64_t at = 0; at < static_cast<std::uint64_t>(length);) {
    const int got = win::_read(fd.get(), buf.get(), kCopyBytes);
    if (got <= 0) return 5;
    const std::uint64_t end = at + static_cast<unsigned>(got);
    // Patches that reach into this chunk; one may go on into the next.
    for (auto p = patch; p != plan.patches().end() && p->first < end; ++p) {
      // Only the part of the patch inside this chunk is copied. With a chunk ending at 65536, a
      // 12-byte patch at 65530 gives 6 bytes now and the other 6 in the next chunk.
      const std::uint64_t from = std::max<std::uint64_t>(p->first, at);
      const std::uint64_t to = std::min<std::uint64_t>(p->first + static_cast<std::uint64_t>(p->second.size), end);
      if (from < to)
        std::memcpy(buf.get() + (from - at), p->second.bytes.data() + (from - p->first), static_cast<std::size_t>(to - from));
    }
    while (patch != plan.patches().end() && patch->first + static_cast<std::uint64_t>(patch->second.size) <= end)
      ++patch;
    if (win::_write(out.fd(), buf.get(), static_cast<unsigned>(got)) != got) return 5;
    at = end;
  }
  return out.Commit() ? 0 : 5;
}
