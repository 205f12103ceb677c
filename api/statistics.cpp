// The statistics file: opening or creating it, counting a session in
// memory, and storing the session at exit.
#include "api/statistics.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "api/include/quorapi.h"
#include "api/statistics_record.h"
#include "core/backend.h"
#include "core/file_io.h"
#include "core/scanner_models.h"
#include "core/state.h"
#include "core/status_codes.h"
#include "core/version.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace {

constexpr int kNoSerial = kStatusNoZrnScanner;
constexpr int kOpenFailed = kStatusStatisticsOpen;
constexpr int kShortRead = kStatusStatisticsShortRead;
constexpr int kShortWrite = kStatusStatisticsShortWrite;
constexpr int kNoMemory = kStatusMemoryAllocation;
// Room for the identification's texts: 255 characters and a NUL.
constexpr unsigned kIdentityText = 256;

constexpr std::size_t kSerialField = sizeof(StatisticsHeader::SerialNumber);   // 68
constexpr unsigned kPathRoom = 512;
constexpr int kEverybody = win::sIRead | win::sIWrite;

StatisticsHeader g_header;
StatisticsBlock g_total;
StatisticsBlock g_session;
bool g_active = false;          // a session was opened and not yet stored
char g_path[kPathRoom] = "";    // the file the session was opened on

struct Identity {
  char serial[kSerialField];
  int documents;
  int runTime;
};

std::int32_t Add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

template <std::size_t N>
void CopyField(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  if (text) std::memcpy(field, text, strnlen(text, N - 1));
}

// "%4d:%02d:%02d %02d:%02d:%02d" in local time.
template <std::size_t N>
void StampNow(char (&field)[N]) {
  const std::tm t = plat::LocalTimeNow();
  char text[96];
  std::snprintf(text, sizeof text, "%4d:%02d:%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  CopyField(field, text);
}

// The serial number and counters of the connected back end's
// identification (an RK200 of no known model still has its serial).
int GetIdentity(Identity& id) {
  char serial[kIdentityText] = {};
  int a = 0, b = 0;
  const int r = funcBackEnd().readIdentity(serial, &a, &b);
  const bool ok = r >= 0 || r == kTypeUnknownModel;
  serial[sizeof serial - 1] = '\0';
  if (!ok || serial[0] == '\0') return kNoSerial;
  CopyField(id.serial, serial);
  id.documents = a;
  id.runTime = b;
  return 0;
}

struct ScannerTexts {
  char vendor[kIdentityText], product[kIdentityText], release[kIdentityText];
};

int GetScannerTexts(ScannerTexts& t) {
  unsigned char adapter = 0, target = 0;
  std::memset(&t, 0, sizeof t);
  const int r = QUORGetScannerInfo(&adapter, &target, t.vendor, t.product, t.release, 0);
  t.vendor[kIdentityText - 1] = t.product[kIdentityText - 1] = t.release[kIdentityText - 1] = '\0';
  return r < 0 ? r : 0;
}

bool Seek(int fd, std::size_t offset) {
  return win::_lseek(fd, static_cast<long>(offset), SEEK_SET) == static_cast<long>(offset);
}

// A fresh record from the file's current position: the header, the
// cumulative block started now and four empty slots.
int WriteFreshRecord(int fd, int scannerType, const Identity& id, const ScannerTexts& texts) {
  std::memset(&g_header, 0, sizeof g_header);
  std::memset(&g_total, 0, sizeof g_total);
  g_header.StatisticsLength = static_cast<std::int32_t>(kStatRecordSize);
  g_header.CurrentStatistics = kStatSlots;
  CopyField(g_header.SerialNumber, id.serial);
  g_header.ScannerType = scannerType;
  g_header.DocumentNumber = id.documents;
  g_header.RunTime = id.runTime;
  CopyField(g_header.Vendor, texts.vendor);
  CopyField(g_header.Product, texts.product);
  CopyField(g_header.Release, texts.release);
  StampNow(g_header.InitDate);
  g_header.ZRNAPIVersion = kApiVersion;
  CopyField(g_header.APIDate, kApiDate);
  StampNow(g_total.InitTime);

  unsigned char record[kStatRecordSize] = {};
  funcEncodeStatHeader(g_header, record);
  funcEncodeStatBlock(g_total, record + kStatHeaderSize);
  return funcWriteAll(fd, record, sizeof record) ? 0 : kShortWrite;
}

// The "Statistics File" directory of the ini file, "" when none is set.
void ConfiguredDirectory(char* out, unsigned size) {
  out[0] = '\0';
  const char* ini = funcGetIniPath();
  if (!ini || !*ini) return;
  win::GetPrivateProfileStringA("ACQ. SETUP", "Statistics File", "", out, size, ini);
}

void SystemDirectory(char* out, unsigned size) {
  const win::UINT n = win::GetSystemDirectoryA(out, size);
  if (n == 0 || n >= size) out[0] = '\0';
}

// Opens the statistics file of the serial: an existing one in the
// configured directory, else an existing one in the system directory,
// else (when create is set) a new one in the configured directory, else
// in the system directory. A file is only ever made where none was, so
// no file already there is harmed. Sets *created and g_path; -1 when
// nothing opens.
int OpenStatisticsFile(const char* serial, bool create, bool* created) {
  *created = false;
  char dir[kPathRoom];
  char paths[2][kPathRoom] = {"", ""};
  ConfiguredDirectory(dir, sizeof dir);
  if (dir[0] && !funcStatisticsFileName(dir, serial, paths[0], kPathRoom)) paths[0][0] = '\0';
  SystemDirectory(dir, sizeof dir);
  if (!funcStatisticsFileName(dir, serial, paths[1], kPathRoom)) paths[1][0] = '\0';

  for (int pass = 0; pass < (create ? 2 : 1); ++pass) {
    for (const char* path : paths) {
      if (!path[0]) continue;
      const int fd = pass == 0 ? win::_open(path, win::oRdWr | win::oBinary)
                               : win::_open(path, win::oRdWr | win::oBinary | win::oCreat | win::oExcl, kEverybody);
      if (fd >= 0) {
        *created = pass == 1;
        const std::size_t n = strnlen(path, sizeof g_path - 1);
        std::memcpy(g_path, path, n);
        g_path[n] = '\0';
        return fd;
      }
    }
  }
  return -1;
}

struct Closer {
  int fd;
  ~Closer() {
    if (fd >= 0) win::_close(fd);
  }
};

}  // namespace

bool funcStatisticsFileName(const char* directory, const char* serial, char* out, unsigned outSize) {
  if (!out || outSize == 0) return false;
  out[0] = '\0';
  if (!serial || !*serial) return false;
  char name[kSerialField];
  const std::size_t n = strnlen(serial, kSerialField - 1);
  std::memcpy(name, serial, n);
  name[n] = '\0';
  // The serial comes from the device: it names a file, never a path.
  for (std::size_t i = 0; i < n; ++i) {
    const char c = serial[i];
    const bool dotRun = c == '.' && ((i > 0 && serial[i - 1] == '.') || (i + 1 < n && serial[i + 1] == '.'));
    if (c == '\\' || c == '/' || c == ':' || dotRun) name[i] = '_';
  }
  const char* dir = directory ? directory : "";
  const std::size_t dl = std::strlen(dir);
  const char* sep = (dl > 0 && dir[dl - 1] == '\\') ? "" : "\\";
  const int w = std::snprintf(out, outSize, "%s%s%s.ZRN", dir, sep, name);
  if (w < 0 || static_cast<unsigned>(w) >= outSize) {
    out[0] = '\0';
    return false;
  }
  return true;
}

const char* funcStatisticsPath() { return g_active ? g_path : ""; }

int funcStatisticsInit(int scannerType) {
  std::memset(&g_header, 0, sizeof g_header);
  std::memset(&g_total, 0, sizeof g_total);
  std::memset(&g_session, 0, sizeof g_session);
  g_active = false;
  g_path[0] = '\0';

  Identity id{};
  if (const int r = GetIdentity(id); r != 0) return r;

  bool created = false;
  Closer file{OpenStatisticsFile(id.serial, true, &created)};
  if (file.fd < 0) return kOpenFailed;

  if (created) {
    // The scanner's texts are asked before anything is written, so that a
    // failure leaves no empty file behind.
    ScannerTexts texts;
    if (const int r = GetScannerTexts(texts); r != 0) {
      win::_close(file.fd);
      file.fd = -1;
      win::DeleteFileA(g_path);
      return r;
    }
    if (const int r = WriteFreshRecord(file.fd, scannerType, id, texts); r != 0) return r;
  } else {
    unsigned char head[kStatHeaderSize + kStatBlockSize];
    if (!funcReadAll(file.fd, head, sizeof head)) return kShortRead;
    funcDecodeStatHeader(head, g_header);
    funcDecodeStatBlock(head + kStatHeaderSize, g_total);
    if (g_header.ZRNAPIVersion != kApiVersion || g_header.StatisticsLength != static_cast<std::int32_t>(kStatRecordSize)) {
      // Another version wrote it, or a record of another length stands
      // there that no export could read: the whole file moves behind a
      // fresh record (nothing of it is lost), and the totals start again.
      ScannerTexts texts;
      if (const int r = GetScannerTexts(texts); r != 0) return r;
      const long len = win::_filelength(file.fd);
      if (len < 0) return kShortRead;
      std::unique_ptr<unsigned char[]> old(new (std::nothrow) unsigned char[static_cast<std::size_t>(len) + 1]);
      if (!old) return kNoMemory;
      if (!Seek(file.fd, 0) || !funcReadAll(file.fd, old.get(), static_cast<std::size_t>(len))) return kShortRead;
      if (!Seek(file.fd, kStatRecordSize) || !funcWriteAll(file.fd, old.get(), static_cast<std::size_t>(len)))
        return kShortWrite;
      std::memset(&g_session, 0, sizeof g_session);
      if (!Seek(file.fd, 0)) return kShortWrite;
      if (const int r = WriteFreshRecord(file.fd, scannerType, id, texts); r != 0) return r;
    }
  }
  StampNow(g_session.InitTime);
  g_active = true;
  return 0;
}

int funcStatisticsExit(int) {
  // Nothing was opened: there is no session to store, and the file keeps
  // what it holds.
  if (!g_active) return 0;
  Identity id{};
  if (const int r = GetIdentity(id); r != 0) return r;
  Closer file{win::_open(g_path, win::oRdWr | win::oBinary)};
  if (file.fd < 0) return kOpenFailed;
  g_active = false;

  g_header.DocumentNumber = id.documents;
  g_header.RunTime = id.runTime;
  unsigned char head[kStatHeaderSize];
  funcEncodeStatHeader(g_header, head);
  if (!funcWriteAll(file.fd, head, sizeof head)) return kShortWrite;

  StampNow(g_total.ExitTime);
  StampNow(g_session.ExitTime);
  StatisticsBlock& t = g_total;
  const StatisticsBlock& s = g_session;
  t.ColorImages = Add(t.ColorImages, s.ColorImages);
  t.Gray8Images = Add(t.Gray8Images, s.Gray8Images);
  t.Gray4Images = Add(t.Gray4Images, s.Gray4Images);
  t.Gray1Images = Add(t.Gray1Images, s.Gray1Images);
  t.TotalImages = Add(Add(t.ColorImages, t.Gray8Images), Add(t.Gray4Images, t.Gray1Images));
  t.EndorsePrints = Add(t.EndorsePrints, s.EndorsePrints);
  t.NoFeedErrors = Add(t.NoFeedErrors, s.NoFeedErrors);
  t.DoubleFeedErrors = Add(t.DoubleFeedErrors, s.DoubleFeedErrors);
  t.PaperJamErrors = Add(t.PaperJamErrors, s.PaperJamErrors);
  t.ImageTooLongErrors = Add(t.ImageTooLongErrors, s.ImageTooLongErrors);
  t.OtherErrors = Add(t.OtherErrors, s.OtherErrors);
  t.MICR3 = Add(t.MICR3, s.MICR3);
  t.MICR2 = Add(t.MICR2, s.MICR2);
  t.MICR1 = Add(t.MICR1, s.MICR1);
  t.MICR0 = Add(t.MICR0, s.MICR0);
  for (int i = 0; i < kStatDensityCount; ++i) t.Density[i] = Add(t.Density[i], s.Density[i]);

  unsigned char block[kStatBlockSize];
  funcEncodeStatBlock(t, block);
  if (!funcWriteAll(file.fd, block, sizeof block)) return kShortWrite;

  // The slot: the first unused one, else the oldest start among those
  // older than this session, else slot 0.
  unsigned char slots[kStatSlots * kStatBlockSize];
  if (!funcReadAll(file.fd, slots, sizeof slots)) return kShortRead;
  int chosen = -1;
  for (int i = 0; i < kStatSlots && chosen < 0; ++i)
    if (slots[i * kStatBlockSize] == 0) chosen = i;
  if (chosen < 0) {
    const std::size_t n = sizeof g_session.InitTime;
    for (int i = 0; i < kStatSlots; ++i) {
      const void* start = slots + i * kStatBlockSize;
      if (std::memcmp(start, g_session.InitTime, n) >= 0) continue;
      if (chosen < 0 || std::memcmp(start, slots + chosen * kStatBlockSize, n) < 0) chosen = i;
    }
    if (chosen < 0) chosen = 0;
  }
  funcEncodeStatBlock(g_session, block);
  if (!Seek(file.fd, kStatSlotOffset + static_cast<std::size_t>(chosen) * kStatBlockSize) ||
      !funcWriteAll(file.fd, block, sizeof block))
    return kShortWrite;
  return 0;
}

int funcStatisticsError(int status) {
  StatisticsBlock& s = g_session;
  switch (status) {
    case kStatusMisfeed: s.NoFeedErrors = Add(s.NoFeedErrors, 1); break;
    case kStatusDoubleFeed: s.DoubleFeedErrors = Add(s.DoubleFeedErrors, 1); break;
    case kStatusJam: s.PaperJamErrors = Add(s.PaperJamErrors, 1); break;
    case kStatusDocumentTooLong: s.ImageTooLongErrors = Add(s.ImageTooLongErrors, 1); break;
    case kStatusFeederEmpty: break;   // an empty feeder is no failure
    default:
      if (status < 0) {
        s.Errors[static_cast<std::uint32_t>(s.OtherErrors) % kStatErrorRing] = status;
        s.OtherErrors = Add(s.OtherErrors, 1);
      }
      break;
  }
  return 0;
}

int funcStatisticsImage(int bitsPerPixel) {
  StatisticsBlock& s = g_session;
  switch (bitsPerPixel) {
    case 24: s.ColorImages = Add(s.ColorImages, 1); break;
    case 8: s.Gray8Images = Add(s.Gray8Images, 1); break;
    case 4: s.Gray4Images = Add(s.Gray4Images, 1); break;
    case 1: s.Gray1Images = Add(s.Gray1Images, 1); break;
    default: break;
  }
  s.TotalImages = Add(s.TotalImages, 1);
  return 0;
}

int funcStatisticsMICR(int status) {
  StatisticsBlock& s = g_session;
  switch (status) {
    case 3: s.MICR3 = Add(s.MICR3, 1); break;
    case 2: s.MICR2 = Add(s.MICR2, 1); break;
    case 1: s.MICR1 = Add(s.MICR1, 1); break;
    case 0: s.MICR0 = Add(s.MICR0, 1); break;
    default: break;
  }
  return 0;
}

int funcStatisticsEndorse() {
  g_session.EndorsePrints = Add(g_session.EndorsePrints, 1);
  return 0;
}

int funcStatisticsDensity(int index) {
  if (index < 0 || index >= kStatDensityCount) return kStatusBadParameter;
  g_session.Density[index] = Add(g_session.Density[index], 1);
  return 0;
}
