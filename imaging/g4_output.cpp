// Group 4 TIFF outputs of the 1-bit results.
#include "imaging/g4_output.h"

#include <cstring>

#include "api/apilog.h"
#include "imaging/tiff_g4.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace {

// Start points one encoder at either a memory block or a duplicate descriptor of the staged file,
// leaving room for the header ahead of the strip, and Finish ends the strip before it writes that
// header. Between the two calls enc_.fd tells the targets apart, -1 meaning memory.
constexpr int kStatusInvalid = -552;
constexpr int kStatusFileOpen = -105;
constexpr int kStatusDiskWrite = -233;
constexpr int kT6 = 1;
constexpr int kKFactor = 4;

}  // namespace

int G4Output::Start(const char* target, int width, int dpi) {
  Abandon();
  if (!target || !*target) return kStatusInvalid;
  enc_ = BWEncoder{};
  enc_.compression = kT6;
  enc_.width = width;
  enc_.xResolution = enc_.yResolution = dpi;
  enc_.kFactor = kKFactor;
  if (plat::IsMemoryName(target)) {
    std::uint8_t* base = nullptr;
    std::size_t avail = 0;
    // The size test also protects the subtraction below: avail is unsigned and would wrap to a
    // huge memory limit if the block were smaller than the header.
    if (plat::ResolveMemoryName(target, &base, &avail) != 0 || avail < static_cast<std::size_t>(kG4HeaderBytes))
      return kStatusInvalid;
    std::strcpy(enc_.name, kBWMemoryDirect);
    memory_ = reinterpret_cast<std::uintptr_t>(base);
    enc_.offset = memory_ + kG4HeaderBytes;
    enc_.memoryLimit = avail - kG4HeaderBytes;
    enc_.fd = -1;
    if (BWCompStart(&enc_) != 0) return kStatusFileOpen;
  } else {
    const int fd = file_.Open(target);
    if (fd < 0) return kStatusFileOpen;
    // The encoder closes its descriptor when it cannot start: it gets a
    // copy of the staged file's own.
    std::strcpy(enc_.name, "G4OUTPUT");
    enc_.offset = kG4HeaderBytes;
    enc_.fd = win::_dup(fd);
    if (enc_.fd < 0 || BWCompStartFd(&enc_) != 0) {
      if (enc_.fd >= 0) win::_close(enc_.fd);
      file_.Abandon();
      return kStatusFileOpen;
    }
  }
  started_ = true;
  return 0;
}

int G4Output::Finish(int crc, const char* writer) {
  if (!started_) return kStatusDiskWrite;
  // Cleared before anything can fail, so a later Abandon or the destructor does not free the
  // encoder or close its descriptor again.
  started_ = false;
  const bool memory = enc_.fd == -1;
  if (BWCompEnd(&enc_) != 0) {
    if (funcLogLevel() != 0) funcApiLogf("Disk Write Error in %s", writer);
    if (!memory) win::_close(enc_.fd);
    file_.Abandon();
    return kStatusDiskWrite;
  }
  if (memory) {
    // The offset stood just past the header space while rows were coded; it returns to the block's
    // start for the header.
    enc_.offset = memory_;
    return funcWriteTIFFHeader(&enc_, crc);
  }
  const int header = funcWriteTIFFHeader(&enc_, crc);
  win::_close(enc_.fd);
  if (header != 1) {
    file_.Abandon();
    return header;
  }
  return file_.Commit() ? 1 : kStatusFileOpen;
}

void G4Output::Abandon() {
  if (!started_) return;
  started_ = false;
  BWCompFree(&enc_);
  if (enc_.fd != -1) win::_close(enc_.fd);
  file_.Abandon();
}
