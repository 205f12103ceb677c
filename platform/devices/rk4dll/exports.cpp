// The exported calls of RK4DLL.DLL: each applies an injected failure,
// acts on the scanner in use and is recorded.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/devices/rk4dll/device.h"
#include "platform/devices/rk4dll/rk4dll.h"
#include "platform/files.h"

using namespace rk4dll;
using namespace rk4dll::detail;

namespace {

// Simulates a cheque scanner behind a C interface, with all state in the one Device that Dev()
// returns. Each exported call opens a CallScope, which picks any injected failure, charges command
// time and logs the call on return. RKInit selects a scanner and loads its settings, RKOpenScan
// freezes some of them for the session, and both scan calls run Scan. Scan moves one document from
// the feeder to a pocket and keeps its images and code line for the RKRead calls. Error bits latch
// and block further scans until RKClearErrors, while a jammed document also needs RKEject.
std::string Text(const char* s) {
  if (!s) return "NULL";
  std::string r(1, '"');
  r.append(s, strnlen(s, 300));
  r.push_back('"');
  return r;
}

std::string Args(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Args(const char* fmt, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  // Output longer than 1023 characters is cut here, so callers append file names and other strings
  // from Text outside this buffer.
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

constexpr std::size_t kCallLogLimit = 200000;

// One exported call from entry to return.
class CallScope {
 public:
  CallScope(Call call, std::string args) : d_(Dev()) {
    PrepareUnscripted();
    rec_.tick = win::GetTickCount();
    rec_.call = call;
    rec_.args = std::move(args);
    // An entry that is not yet due is counted down and the search goes on, so several entries for
    // one call can run side by side. With a countdown of 2, the first matching call lowers it to 1
    // and the second reaches 0, fails and removes the entry. A negative countdown stays and fails
    // every time.
    for (auto it = d_.failures.begin(); it != d_.failures.end(); ++it) {
      if (it->call != call) continue;
      if (it->countdown < 0) {
        injected = it->result;
        break;
      }
      if (--it->countdown == 0) {
        injected = it->result;
        d_.failures.erase(it);
        break;
      }
    }
    // Command time is charged even when a failure was injected, and after the tick was taken, so
    // the record shows the time of entry.
    if (call != Call::WaitCmdComplete) Spend(d_.setup.timing.command);
  }
  // The record is added when the call returns, not when it starts. At the limit the oldest 100000
  // records go at once, which shifts the index of the remaining ones.
  ~CallScope() {
    rec_.result = result_;
    if (d_.calls.size() >= kCallLogLimit)
      d_.calls.erase(d_.calls.begin(), d_.calls.begin() + kCallLogLimit / 2);
    d_.calls.push_back(std::move(rec_));
  }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

  // Stores the result for the destructor to log. A return that bypasses Done would be recorded as
  // 0.
  int Done(int result) { return result_ = result; }

  // Set when this call must fail. The exported function has to check it and return it, as the
  // scope itself cannot end the call.
  std::optional<int> injected;

 private:
  Device& d_;
  CallRecord rec_{};
  int result_ = 0;
};

// Null when no scanner is selected or the selected address is no longer on the bus, so callers
// test it before they touch scanner state.
BusEntry* Current() {
  Device& d = Dev();
  if (!d.selected) return nullptr;
  auto it = d.bus.find(*d.selected);
  return it == d.bus.end() ? nullptr : &it->second;
}

// Both conditions are set by RKInit, and the setup's configSticks or offlineSticks can keep a
// scanner unready even after RKInit succeeds.
bool Ready() {
  const Device& d = Dev();
  return !d.configRequest && d.online;
}

void Violation(std::string what) { Dev().violations.push_back(std::move(what)); }

// Cuts the text to size - 1 characters and always terminates it, so a 32-byte field holds at most
// 31. A null buffer or a size of zero or less is left alone, which Scan relies on for an optional
// code line.
void CopyBounded(char* out, int size, const std::string& s) {
  if (!out || size <= 0) return;
  std::size_t n = std::min(s.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(out, s.data(), n);
  out[n] = 0;
}

bool WriteFile(const char* name, const std::vector<std::uint8_t>& bytes) {
  int fd = win::_open(name, win::oWrOnly | win::oCreat | win::oTrunc | win::oBinary,
                      win::sIRead | win::sIWrite);
  if (fd < 0) return false;
  // A short write counts as a failure. The close comes first in the return expression so that the
  // descriptor is released even then.
  bool ok = win::_write(fd, bytes.data(), static_cast<unsigned>(bytes.size())) ==
            static_cast<int>(bytes.size());
  return win::_close(fd) == 0 && ok;
}

// The code of the first latched error bit, in the device's order.
int LatchedCode(win::WORD errors) {
  // The table order is the priority: with both the double-feed and the MICR bit latched, the
  // double-feed code is answered. A bit outside the table is reported as a device fault.
  static const struct {
    win::WORD bit;
    int code;
  } kOrder[] = {{kRK4ErDoubleFeed, kRK4DoubleFeed}, {kRK4ErFeeding, kRK4Feeding},
                {kRK4ErInTrack, kRK4InTrack},       {kRK4ErMicr, kRK4MicrRead},
                {kRK4ErDevice, kRK4DeviceFault},    {kRK4ErPocketTimeout, kRK4PocketTimeout}};
  for (const auto& o : kOrder)
    if (errors & o.bit) return o.code;
  return errors ? kRK4DeviceFault : 0;
}

win::WORD StatusWord() {
  const Device& d = Dev();
  win::WORD s = 0;
  if (!d.feeder.empty()) s |= kRK4StDocumentReady;
  if (d.inTrack) s |= kRK4StInTrack;
  if (d.sessionOpen) s |= kRK4StSessionOpen;
  if (d.configRequest) s |= kRK4StConfigRequest;
  if (!d.printHead) s |= kRK4StNoPrintHead;
  if (d.online) s |= kRK4StOnline;
  return s;
}

win::WORD ErrorWord() {
  const Device& d = Dev();
  // The in-track bit also follows the jammed document itself, so it stays visible after
  // RKClearErrors until RKEject removes the document.
  return static_cast<win::WORD>(d.errors | (d.inTrack ? kRK4ErInTrack : 0));
}

win::DWORD TransportMs(const Document& doc) {
  const Device& d = Dev();
  // Speed and width are both raised to at least 1, which prevents a division by zero and a travel
  // time based on no width. A 150 mm document at 500 mm per second takes 300 ms.
  win::DWORD speed = std::max<win::DWORD>(1, d.setup.timing.mmPerSecond);
  return static_cast<win::DWORD>(std::max(1, doc.widthMm)) * 1000u / speed;
}

void Travel(win::DWORD ms) {
  Device& d = Dev();
  // Only time spent here counts towards the run time in RKReadCounters; waits for picking and for
  // the pocket go straight to Spend.
  d.transportMs += ms;
  Spend(ms);
}

// The memory flag decides which pair is used, buffers or file names. The size applies to each
// buffer separately, not to both together.
struct ScanTargets {
  bool memory;
  void* frontBuf;
  void* rearBuf;
  win::DWORD size;
  const char* frontFile;
  const char* rearFile;
};

// One document through the track. Answers the device code.
int Scan(const ScanTargets& t, char* codeLine, int codeLineSize, const char* callName) {
  // The checks run from the most basic to the most specific, and nothing is fed or timed until all
  // have passed. From the pick onwards, the outcome depends on the document's faults.
  Device& d = Dev();
  if (!Current()) return kRK4NoScanner;
  if (!Ready()) return kRK4NeedsInit;
  if (!d.sessionOpen) {
    Violation(std::string(callName) + " without an open scan session");
    return kRK4NeedsInit;
  }
  // Cleared before the remaining checks, so a feeder or track error leaves an empty string instead
  // of the previous document's code line.
  if (codeLine && codeLineSize > 0) codeLine[0] = 0;
  if (d.inTrack) {
    // Latching the bit here means RKEject alone is not enough: the next scan would still answer
    // kRK4InTrack until RKClearErrors is called as well.
    d.errors |= kRK4ErInTrack;
    return kRK4InTrack;
  }
  if (int latched = LatchedCode(d.errors)) return latched;
  // Starting a new pick closes the previous document's pocket choice, even if the feeder turns out
  // to be empty or the pick misfeeds.
  d.atPocketGate.reset();
  const Timing& tm = d.setup.timing;
  Spend(tm.pick);
  if (d.feeder.empty()) return kRK4FeederEmpty;
  // A misfed document stays at the front of the feeder and gets no feed record. With one misfeed
  // left, the first scan fails, and after RKClearErrors the next one takes the same document.
  if (d.feeder.front().misfeedsLeft > 0) {
    --d.feeder.front().misfeedsLeft;
    d.errors |= kRK4ErFeeding;
    return kRK4Feeding;
  }
  QueuedDocument q = std::move(d.feeder.front());
  d.feeder.pop_front();
  ++d.documents;
  // These are the live settings, which RKSetConfig can replace during a session. Resolution, MICR
  // and grey depth come from d.session instead and stay fixed until the next RKOpenScan.
  const LoadedConfig& cfg = d.active;
  const DocumentFaults& f = q.doc.faults;

  FedDocument rec{};
  rec.id = q.id;
  rec.feedTick = win::GetTickCount();
  rec.pocket = -1;
  rec.dpi = d.session.dpi;
  // The record is addressed by index because a growing vector can move its elements. The jam and
  // pocket-gate state refer to it in the same way.
  const std::size_t index = d.fed.size();
  d.fed.push_back(rec);
  auto finish = [&](int result) {
    d.fed[index].result = result;
    return result;
  };
  // Without a sorter every document ends in pocket 0. Setting atPocketGate lets a later
  // RKSetDestinationPocket still redirect this document.
  auto toPocket = [&] {
    Spend(tm.pocket);
    d.fed[index].pocket = cfg.sorter ? d.pocket : 0;
    d.atPocketGate = index;
  };
  const win::DWORD travel = TransportMs(q.doc);

  // A scripted code replaces the whole read: the document travels and is pocketed, but no image is
  // made, no error bit is latched and d.last keeps the earlier document.
  if (f.code != 0) {
    Travel(travel);
    toPocket();
    return finish(f.code);
  }
  // The document stops halfway, so only half the travel time passes. It moves into d.inTrack with
  // its pocket still -1, and inTrackFed lets RKEject find its record later.
  if (f.jam) {
    Travel(travel / 2);
    d.errors |= kRK4ErInTrack;
    d.fed[index].jammed = true;
    d.inTrackFed = index;
    d.inTrack = std::move(q);
    return finish(kRK4InTrack);
  }
  // Twice the travel time passes, but no bit is latched, so the next scan can go ahead without
  // RKClearErrors.
  if (f.tooLong) {
    Travel(travel * 2);
    toPocket();
    return finish(kRK4TooLong);
  }

  // The printer works on the document before it reaches the rear camera.
  InkJetData print;
  if (cfg.printer && d.printHead) {
    print.nozzles = Nozzles();
    // The logo and the plain text exclude each other, while the font text is added in both cases.
    // The logo is the one taken at RKOpenScan; both texts are read live.
    if (cfg.printBitmap) {
      print.dots = d.activeLogo.dots;
      print.columns = d.activeLogo.columns;
      print.rows = d.activeLogo.rows;
      print.bitmapPosition = cfg.printPosition;
    } else {
      print.text = d.printText;
      print.textPosition = d.printTextPosition;
    }
    print.fontText = d.fontText;
    print.fontTextPosition = d.fontTextPosition;
  }

  // Images, at the settings the session took and the live image format.
  const int bits = cfg.blackWhite ? 1 : d.session.gray256 ? 8 : 4;
  // Format 1 is an upright BMP, 2 a rotated BMP and 4 a rotated image in the other file type.
  const bool bmp = cfg.format == 1 || cfg.format == 2;
  const bool rotate = cfg.format == 2 || cfg.format == 4;
  // Converts millimetres to pixels in whole numbers, multiplying first to keep precision: 10 mm at
  // 200 dpi is 20000 / 254, which gives 78 columns.
  const int trailing = d.setup.trailingTrackMm * d.session.dpi * 10 / 254;
  std::vector<std::uint8_t> front, rear;
  // A side that is switched off leaves its vector empty, which the hand-over and the later RKRead
  // calls take as no image.
  if (cfg.front)
    front = FileImage(RenderSide(q.doc, {false, bits, d.session.dpi, cfg.frontThreshold, {}}), bmp,
                      rotate, trailing, d.setup.bigEndianTiff);
  if (cfg.rear)
    rear = FileImage(RenderSide(q.doc, {true, bits, d.session.dpi, cfg.rearThreshold, print}), bmp,
                     rotate, trailing, d.setup.bigEndianTiff);
  std::string line = d.session.micr && !f.micrError ? q.doc.codeline : std::string();

  Travel(travel);
  int result = 0;
  // From here on several faults can combine, and the images are still handed over. Each fault
  // latches its own bit, but one code is answered: a double feed replaces a MICR error, and a
  // pocket timeout counts only if nothing else went wrong. A MICR error with a pocket timeout
  // therefore answers kRK4MicrRead with both bits latched.
  if (f.micrError && d.session.micr) {
    d.errors |= kRK4ErMicr;
    result = kRK4MicrRead;
  }
  if (f.doubleFeed && cfg.doubleFeed) {
    d.errors |= kRK4ErDoubleFeed;
    result = kRK4DoubleFeed;
  }
  if (f.pocketTimeout) {
    d.errors |= kRK4ErPocketTimeout;
    if (!result) result = kRK4PocketTimeout;
  }

  // Hand the images over.
  FedDocument& fr = d.fed[index];
  // Answers 1 when the image was delivered, 0 when there was no image or no destination, and
  // otherwise a device code. An image larger than the buffer is refused whole, never cut.
  auto deliver = [&](const std::vector<std::uint8_t>& img, void* buf, const char* file) -> int {
    if (img.empty()) return 0;
    if (t.memory) {
      if (!buf) return 0;
      if (img.size() > t.size) return kRK4NoMemory;
      std::memcpy(buf, img.data(), img.size());
      return 1;
    }
    if (!file) return 0;
    return WriteFile(file, img) ? 1 : kRK4FileError;
  };
  int fs = deliver(front, t.frontBuf, t.frontFile);
  // The rear side is not attempted once the front has failed.
  int rs = fs < 0 || fs > 1 ? 0 : deliver(rear, t.rearBuf, t.rearFile);
  if (fs > 1 || rs > 1) {
    // A fault of the document outranks a failed hand-over, so the delivery error shows only when
    // the result would otherwise be 0.
    if (!result) result = fs > 1 ? fs : rs;
  }
  fr.frontDelivered = fs == 1;
  fr.rearDelivered = rs == 1;
  // The depth tells whether a side was captured, not whether it was delivered; 0 means no image
  // was made.
  fr.frontBits = front.empty() ? 0 : bits;
  fr.rearBits = rear.empty() ? 0 : bits;
  fr.codeline = line;
  CopyBounded(codeLine, codeLineSize, line);

  if (cfg.printer && d.printHead) {
    if (cfg.printBitmap) fr.printedBitmapWidth = d.activeLogo.width;
    fr.printedText = print.text;
    fr.fontText = print.fontText;
  }
  toPocket();
  // Kept even when the hand-over failed. After kRK4NoMemory the caller can fetch the same image
  // through RKReadImageToMem with a larger buffer, without feeding again.
  d.last.valid = true;
  d.last.codeline = line;
  d.last.front = std::move(front);
  d.last.rear = std::move(rear);
  return finish(result);
}

}  // namespace

extern "C" {

int scsi_tx_cmd(const win::BYTE* cdb, const void* data, win::DWORD length) {
  CallScope c(Call::ScsiTxCmd, Args("%s, %u", cdb ? "cdb" : "NULL", length));
  if (c.injected) return c.Done(*c.injected);
  (void)data;
  // The command and its data are not interpreted; only a missing command block or a missing
  // scanner makes the call fail.
  if (!cdb) return c.Done(kRK4BadParameter);
  if (!Current()) return c.Done(kRK4NoScanner);
  return c.Done(0);
}

int scsi_rx_cmd(const win::BYTE* cdb, void* data, win::DWORD length) {
  CallScope c(Call::ScsiRxCmd, Args("%s, %u", cdb ? "cdb" : "NULL", length));
  if (c.injected) return c.Done(*c.injected);
  if (!cdb) return c.Done(kRK4BadParameter);
  if (!Current()) return c.Done(kRK4NoScanner);
  // No command produces real data here, so the caller gets a buffer of zeros instead of leftover
  // contents.
  if (data && length) std::memset(data, 0, length);
  return c.Done(0);
}

int wait_cmd_complete() {
  // Other calls spend their time before they return, so nothing is left to wait for and CallScope
  // charges no command time.
  CallScope c(Call::WaitCmdComplete, "");
  if (c.injected) return c.Done(*c.injected);
  return c.Done(0);
}

int RKScsiIdGetInfo(RKScsiInquiry* record) {
  CallScope c(Call::ScsiIdGetInfo,
              record ? Args("%u, %u", record->adapter, record->target) : std::string("NULL"));
  if (c.injected) return c.Done(*c.injected);
  if (!record) return c.Done(kRK4NoDevice);
  Device& d = Dev();
  // The texts are emptied before the lookup, so a failed inquiry cannot leave those of the
  // previous address behind.
  record->vendor[0] = record->product[0] = record->release[0] = 0;
  if (record->adapter >= d.adapters) return c.Done(kRK4NoAdapter);
  Address a{record->adapter, record->target};
  auto it = d.bus.find(a);
  if (it == d.bus.end()) return c.Done(kRK4NoDevice);
  auto fill = [](char* field, std::string text, std::size_t pad) {
    // Short texts are padded with spaces to the given width; longer ones are kept, up to 31
    // characters.
    if (text.size() < pad) text.append(pad - text.size(), ' ');
    CopyBounded(field, 32, text);
  };
  fill(record->vendor, VendorText(it->second.model), 8);
  fill(record->product, ProductText(it->second.model), 16);
  fill(record->release, it->second.setup.release, 4);
  d.lastAddressed = a;
  // The first device found becomes the one in use if none is selected yet. Later inquiries change
  // only lastAddressed, which RKGetParam uses.
  if (!d.selected) Select(a);
  return c.Done(0);
}

int RKInit(const char* tmpFile, const char* deviceFile, win::WORD target, win::WORD adapter) {
  CallScope c(Call::Init, Text(tmpFile) + ", " + Text(deviceFile) + Args(", %u, %u", target, adapter));
  if (c.injected) return c.Done(*c.injected);
  Device& d = Dev();
  // The parameters arrive as target then adapter, but an Address is adapter first.
  Address a{adapter, target};
  if (!d.bus.count(a)) return c.Done(kRK4NoScanner);
  // Selection comes before the file is read, so a configuration that cannot be loaded still leaves
  // this scanner as the one in use.
  Select(a);
  d.lastAddressed = a;
  Spend(d.setup.timing.init);
  LoadedConfig cfg;
  if (!LoadConfigFile(tmpFile, deviceFile, target, adapter, &cfg)) return c.Done(kRK4FileError);
  // Copied first because the next line moves cfg into the load history.
  d.active = cfg;
  d.loads.push_back(std::move(cfg));
  d.configLoaded = true;
  d.configRequest = d.setup.configSticks;
  d.online = !d.setup.offlineSticks;
  return c.Done(0);
}

int RKScannerInfo() {
  CallScope c(Call::ScannerInfo, "");
  if (c.injected) return c.Done(*c.injected);
  return c.Done(Current() ? 0 : kRK4NoScanner);
}

int RKSetConfig(win::WORD mode) {
  CallScope c(Call::SetConfig, Args("%u", mode));
  if (c.injected) return c.Done(*c.injected);
  Device& d = Dev();
  if (!Current()) return c.Done(kRK4NoScanner);
  if (mode != 1) return c.Done(kRK4BadParameter);
  if (!d.configLoaded) return c.Done(kRK4ConfigError);
  Spend(d.setup.timing.init);
  LoadedConfig cfg;
  // Reads the file named at the last load again, into a separate object. The names passed in
  // belong to d.active and must stay valid during the read, and a failure leaves the old settings
  // in force.
  if (!LoadConfigFile(d.active.tmpFile.c_str(), d.active.deviceFile.c_str(), d.active.target,
                      d.active.adapter, &cfg))
    return c.Done(kRK4FileError);
  d.active = cfg;
  d.loads.push_back(std::move(cfg));
  return c.Done(0);
}

int RKCalib(win::WORD kind, win::WORD side) {
  CallScope c(Call::Calib, Args("%u, %u", kind, side));
  if (c.injected) return c.Done(*c.injected);
  if (!Current()) return c.Done(kRK4NoScanner);
  if (!Ready()) return c.Done(kRK4NeedsInit);
  if (kind > 3 || side > 2) return c.Done(kRK4BadParameter);
  Spend(500);
  return c.Done(0);
}

int RKReadConfig(char* buffer, int size) {
  CallScope c(Call::ReadConfig, Args("%d", size));
  if (c.injected) return c.Done(*c.injected);
  if (!buffer || size <= 0) return c.Done(kRK4BadParameter);
  if (!Current()) return c.Done(kRK4NoScanner);
  if (!Dev().configLoaded) return c.Done(kRK4ConfigError);
  // Hands back the name of the temporary configuration file, not its contents.
  CopyBounded(buffer, size, Dev().active.tmpFile);
  return c.Done(0);
}

int RKUpdateFirmw(const char* file) {
  CallScope c(Call::UpdateFirmw, Text(file));
  if (c.injected) return c.Done(*c.injected);
  Device& d = Dev();
  // The result is reversed compared with most calls: 1 means updated, and 0 covers every failure,
  // from a missing scanner to an empty file.
  if (!Current() || !file || !*file) return c.Done(0);
  int fd = win::_open(file, win::oRdOnly | win::oBinary);
  if (fd < 0) return c.Done(0);
  // Only the length is checked; the contents are never read.
  long length = win::_filelength(fd);
  win::_close(fd);
  if (length <= 0) return c.Done(0);
  Spend(d.setup.timing.firmware);
  d.firmware.push_back(file);
  // The scanner restarts with the new firmware and asks for its settings.
  PowerOn();
  return c.Done(1);
}

int RKReadCounters(int* runTime, int* documents) {
  CallScope c(Call::ReadCounters, "");
  if (c.injected) return c.Done(*c.injected);
  if (!runTime || !documents) return c.Done(kRK4BadParameter);
  if (!Current()) return c.Done(kRK4NoScanner);
  const Device& d = Dev();
  *runTime = d.runTime + static_cast<int>(d.transportMs / 60000);
  *documents = d.documents;
  return c.Done(0);
}

int RKReadSN(char* buffer) {
  CallScope c(Call::ReadSN, "");
  if (c.injected) return c.Done(*c.injected);
  if (!buffer) return c.Done(kRK4BadParameter);
  BusEntry* e = Current();
  if (!e) return c.Done(kRK4NoScanner);
  // The call carries no size, so the caller's buffer must hold 32 bytes.
  CopyBounded(buffer, 32, SerialOf(*e));
  return c.Done(0);
}

int RKOpenScan() {
  CallScope c(Call::OpenScan, "");
  if (c.injected) return c.Done(*c.injected);
  Device& d = Dev();
  if (!Current()) return c.Done(kRK4NoScanner);
  if (!Ready()) return c.Done(kRK4NeedsInit);
  Spend(d.setup.timing.openScan);
  // A second open is answered with success but noted as a violation, and the running session keeps
  // its settings and logo.
  if (d.sessionOpen) {
    Violation("RKOpenScan while a scan session is open");
    return c.Done(0);
  }
  d.sessionOpen = true;
  // Resolution, MICR and grey depth are frozen here together with the logo. A bitmap sent later
  // through RKUpdPrtBitmap prints only after the session is closed and opened again.
  d.session = SessionSettings{d.active.dpi, d.active.micr, d.active.gray256};
  d.activeLogo = d.pendingLogo;
  ++d.openCount;
  return c.Done(0);
}

int RKCloseScan() {
  CallScope c(Call::CloseScan, "");
  if (c.injected) return c.Done(*c.injected);
  Device& d = Dev();
  if (!Current()) return c.Done(kRK4NoScanner);
  Spend(d.setup.timing.openScan);
  if (!d.sessionOpen) {
    Violation("RKCloseScan without an open scan session");
    return c.Done(0);
  }
  d.sessionOpen = false;
  // Closing the session also ends the chance to redirect the last document.
  d.atPocketGate.reset();
  ++d.closeCount;
  return c.Done(0);
}

int RKScanDoc(const char* frontFile, const char* rearFile, char* codeLine, int codeLineSize,
              int flags) {
  CallScope c(Call::ScanDoc,
              Text(frontFile) + ", " + Text(rearFile) + Args(", %d, %d", codeLineSize, flags));
  if (c.injected) return c.Done(*c.injected);
  // The flags are only logged and do not affect the scan.
  ScanTargets t{false, nullptr, nullptr, 0, frontFile, rearFile};
  return c.Done(Scan(t, codeLine, codeLineSize, "RKScanDoc"));
}

int RKScanDocToMem(void* front, void* rear, win::DWORD bufferSize, char* codeLine,
                   int codeLineSize, int flags) {
  CallScope c(Call::ScanDocToMem, Args("%s, %s, %u, %d, %d", front ? "front" : "NULL",
                                       rear ? "rear" : "NULL", bufferSize, codeLineSize, flags));
  if (c.injected) return c.Done(*c.injected);
  ScanTargets t{true, front, rear, bufferSize, nullptr, nullptr};
  return c.Done(Scan(t, codeLine, codeLineSize, "RKScanDocToMem"));
}

int RKGetStatus(win::WORD* status, win::WORD* error) {
  CallScope c(Call::GetStatus, "");
  // Unlike in other calls, an injected failure does not stop the status words from being filled
  // when both pointers are given, so a caller can see a failing result beside valid bits.
  if (!status || !error) return c.Done(c.injected ? *c.injected : kRK4BadParameter);
  if (!Current()) {
    *status = *error = 0;
    return c.Done(c.injected ? *c.injected : kRK4NoScanner);
  }
  *status = StatusWord();
  *error = ErrorWord();
  if (c.injected) return c.Done(*c.injected);
  // Some setups report failure while the scanner still waits for its configuration, although both
  // words have been written.
  if (Dev().configRequest && Dev().setup.statusFailsUnconfigured) return c.Done(kRK4NeedsInit);
  return c.Done(0);
}

int RKClearErrors() {
  CallScope c(Call::ClearErrors, "");
  if (c.injected) return c.Done(*c.injected);
  if (!Current()) return c.Done(kRK4NoScanner);
  Dev().errors = 0;
  return c.Done(0);
}

int RKEject(win::WORD pocket, win::WORD mode) {
  CallScope c(Call::Eject, Args("%u, %u", pocket, mode));
  if (c.injected) return c.Done(*c.injected);
  Device& d = Dev();
  if (!Current()) return c.Done(kRK4NoScanner);
  if (!Ready()) return c.Done(kRK4NeedsInit);
  Spend(d.setup.timing.eject);
  // Ejecting from an empty track succeeds. A stuck document stays where it is, so later scans keep
  // answering kRK4InTrack.
  if (!d.inTrack) return c.Done(0);
  if (d.inTrack->doc.faults.stuck) return c.Done(kRK4EjectFailed);
  FedDocument& f = d.fed[d.inTrackFed];
  f.ejected = true;
  // Only mode 1 sends the document to the given pocket; any other mode records -1.
  f.pocket = mode == 1 ? pocket : -1;
  d.inTrack.reset();
  return c.Done(0);
}

int RKUpdPrtString(win::WORD position, const win::WORD* text) {
  CallScope c(Call::UpdPrtString, Args("%u", position));
  if (c.injected) return c.Done(*c.injected);
  Device& d = Dev();
  if (!Current()) return c.Done(kRK4NoScanner);
  if (!d.printHead) return c.Done(kRK4NoPrintHead);
  if (!text) return c.Done(kRK4BadParameter);
  std::string s;
  // Takes at most 255 characters of 16-bit text and replaces those above 255 with a question mark.
  // The text applies from the next document, without reopening the session.
  for (int i = 0; i < 255 && text[i]; ++i) s.push_back(text[i] < 256 ? static_cast<char>(text[i]) : '?');
  d.printText = s;
  d.printTextPosition = position;
  return c.Done(0);
}

int RKStringIJ(win::WORD position, const char* text, win::WORD length, win::BYTE flag) {
  CallScope c(Call::StringIJ, Args("%u, ", position) + Text(text) + Args(", %u, %u", length, flag));
  if (c.injected) return c.Done(*c.injected);
  Device& d = Dev();
  if (!Current()) return c.Done(kRK4NoScanner);
  if (!d.printHead) return c.Done(kRK4NoPrintHead);
  // RKDwlPrinterFont must have succeeded first.
  if (!d.fontLoaded) return c.Done(kRK4NoFont);
  if (!text) return c.Done(kRK4BadParameter);
  d.fontText.assign(text, strnlen(text, length));
  d.fontTextPosition = position;
  return c.Done(0);
}

int RKUpdPrtBitmap(win::WORD reserved, const win::BYTE* bitmapFile) {
  CallScope c(Call::UpdPrtBitmap, Args("%u", reserved));
  if (c.injected) return c.Done(*c.injected);
  Device& d = Dev();
  if (!Current()) return c.Done(kRK4NoScanner);
  if (!d.printHead) return c.Done(kRK4NoPrintHead);
  if (!bitmapFile) return c.Done(kRK4BadParameter);
  // The pointer must lead to a complete BMP file in memory, as its length is known only from the
  // size field in its own header.
  const win::BYTE* p = bitmapFile;
  auto le32 = [p](int at) {
    return static_cast<std::int32_t>(p[at] | p[at + 1] << 8 | p[at + 2] << 16 |
                                     static_cast<std::uint32_t>(p[at + 3]) << 24);
  };
  if (p[0] != 'B' || p[1] != 'M') return c.Done(kRK4BadFormat);
  const std::int32_t fileSize = le32(2), offset = le32(10), width = le32(18), height = le32(22);
  const int bits = p[28] | p[29] << 8;
  if (fileSize < 62 || fileSize > 64000 || bits != 1 || width <= 0 || height == 0 || offset < 54)
    return c.Done(kRK4BadFormat);
  // The rows stored bottom-up (a negative height: top-down) must lie in
  // the file.
  const std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
  // BMP rows are padded to four bytes: 100 pixels need (100 + 31) / 32 * 4 = 16 bytes. The 64-bit
  // arithmetic keeps the size check below from overflowing with extreme dimensions.
  const std::int64_t stride = (static_cast<std::int64_t>(width) + 31) / 32 * 4;
  if (offset + stride * rows > fileSize) return c.Done(kRK4BadFormat);
  // Each stored row is a column of the print, its pixels down the nozzles.
  Device::Logo logo;
  logo.width = width;
  logo.columns = static_cast<int>(rows);
  // Pixels beyond the last nozzle are dropped, while logo.width keeps the full width of the file.
  logo.rows = std::min(width, Nozzles());
  const std::size_t line = (static_cast<std::size_t>(logo.columns) + 7) / 8;
  logo.dots.assign(line * static_cast<std::size_t>(logo.rows), 0);
  // Turns the image by swapping its axes, with the leftmost pixel in the highest bit on both
  // sides. Pixel 3 of stored row 9 lands in dot row 3, byte 1, under mask 0x40. Rows are taken in
  // file order whatever the sign of the height.
  for (int col = 0; col < logo.columns; ++col) {
    const win::BYTE* row = p + offset + stride * col;
    for (int k = 0; k < logo.rows; ++k)
      if ((row[k / 8] >> (7 - k % 8)) & 1)
        logo.dots[line * static_cast<std::size_t>(k) + static_cast<std::size_t>(col / 8)] |=
            static_cast<win::BYTE>(0x80 >> (col % 8));
  }
  // Replaced only after every check has passed, so a rejected file leaves the earlier logo
  // pending.
  d.pendingLogo = std::move(logo);
  return c.Done(0);
}

int RKGetRIDO(int* a, int* b, int* c3, int* d4, int* e, int* f, int* g, int* h, int* i, int* j) {
  CallScope c(Call::GetRIDO, "");
  if (c.injected) return c.Done(*c.injected);
  if (!Current()) return c.Done(kRK4NoScanner);
  int* out[10] = {a, b, c3, d4, e, f, g, h, i, j};
  // Callers may pass null for values they do not want. RKGetExtraRIDO reads the same array and
  // returns two more entries.
  for (int k = 0; k < 10; ++k)
    if (out[k]) *out[k] = Dev().active.rido[k];
  return c.Done(0);
}

int RKGetExtraRIDO(int* a, int* b, int* c3, int* d4, int* e, int* f, int* g, int* h, int* i,
                   int* j, int* k, int* l) {
  CallScope c(Call::GetExtraRIDO, "");
  if (c.injected) return c.Done(*c.injected);
  if (!Current()) return c.Done(kRK4NoScanner);
  int* out[12] = {a, b, c3, d4, e, f, g, h, i, j, k, l};
  for (int n = 0; n < 12; ++n)
    if (out[n]) *out[n] = Dev().active.rido[n];
  return c.Done(0);
}

int RKSetDestinationPocket(int pocket) {
  CallScope c(Call::SetDestinationPocket, Args("%d", pocket));
  if (c.injected) return c.Done(*c.injected);
  Device& d = Dev();
  if (!Current()) return c.Done(kRK4NoScanner);
  if (pocket < 0 || pocket > 2) return c.Done(kRK4BadParameter);
  d.pocket = pocket;
  // The last document still stands at the pocket gate: it follows.
  if (d.atPocketGate && d.active.sorter) d.fed[*d.atPocketGate].pocket = pocket;
  return c.Done(0);
}

int RKSetImageMemoryAcq(int on) {
  CallScope c(Call::SetImageMemoryAcq, Args("%d", on));
  if (c.injected) return c.Done(*c.injected);
  if (!Current()) return c.Done(kRK4NoScanner);
  Dev().imageMemoryAcq = on != 0;
  return c.Done(0);
}

int RKReadFromMemory(int document) {
  CallScope c(Call::ReadFromMemory, Args("%d", document));
  if (c.injected) return c.Done(*c.injected);
  if (!Current()) return c.Done(kRK4NoScanner);
  // Only one document is held, so the number passed in is logged but selects nothing.
  return c.Done(Dev().last.valid ? 0 : kRK4NoData);
}

int RKReadCodeline(char* codeLine, int size, int flags) {
  CallScope c(Call::ReadCodeline, Args("%d, %d", size, flags));
  if (c.injected) return c.Done(*c.injected);
  if (!codeLine || size <= 0) return c.Done(kRK4BadParameter);
  if (!Current()) return c.Done(kRK4NoScanner);
  if (!Dev().last.valid) return c.Done(kRK4NoData);
  CopyBounded(codeLine, size, Dev().last.codeline);
  return c.Done(0);
}

int RKReadImageToFile(const char* file, int side, int flags) {
  CallScope c(Call::ReadImageToFile, Text(file) + Args(", %d, %d", side, flags));
  if (c.injected) return c.Done(*c.injected);
  if (!file || (side != 0 && side != 1)) return c.Done(kRK4BadParameter);
  if (!Current()) return c.Done(kRK4NoScanner);
  // Side 0 is the front and 1 the rear. An empty image means that side was not captured or nothing
  // has been read yet.
  const std::vector<std::uint8_t>& img = side == 0 ? Dev().last.front : Dev().last.rear;
  if (img.empty()) return c.Done(kRK4NoData);
  return c.Done(WriteFile(file, img) ? 0 : kRK4FileError);
}

int RKReadImageToMem(void* buffer, win::DWORD size, int side, win::DWORD* written) {
  CallScope c(Call::ReadImageToMem, Args("%u, %d", size, side));
  if (c.injected) return c.Done(*c.injected);
  if (!buffer || (side != 0 && side != 1)) return c.Done(kRK4BadParameter);
  if (!Current()) return c.Done(kRK4NoScanner);
  const std::vector<std::uint8_t>& img = side == 0 ? Dev().last.front : Dev().last.rear;
  if (img.empty()) return c.Done(kRK4NoData);
  // Nothing is copied and written stays untouched when the buffer is too small.
  if (img.size() > size) return c.Done(kRK4NoMemory);
  std::memcpy(buffer, img.data(), img.size());
  if (written) *written = static_cast<win::DWORD>(img.size());
  return c.Done(0);
}

int RKDwlPrinterFont(const win::BYTE* fontFile) {
  CallScope c(Call::DwlPrinterFont, "");
  if (c.injected) return c.Done(*c.injected);
  Device& d = Dev();
  if (!Current()) return c.Done(kRK4NoScanner);
  if (!d.printHead) return c.Done(kRK4NoPrintHead);
  if (!fontFile) return c.Done(kRK4BadParameter);
  Spend(200);
  d.fontLoaded = true;
  return c.Done(0);
}

int RKClearPrintArea(int what, int position) {
  CallScope c(Call::ClearPrintArea, Args("%d, %d", what, position));
  if (c.injected) return c.Done(*c.injected);
  Device& d = Dev();
  if (!Current()) return c.Done(kRK4NoScanner);
  if (!d.printHead) return c.Done(kRK4NoPrintHead);
  d.printText.clear();
  d.fontText.clear();
  // Clearing the active logo as well makes the change reach an open session at once. The font
  // stays loaded.
  d.pendingLogo = d.activeLogo = Device::Logo{};
  ++d.clearPrintArea;
  return c.Done(0);
}

int RKGetParam(int index) {
  CallScope c(Call::GetParam, Args("%d", index));
  if (c.injected) return c.Done(*c.injected);
  Device& d = Dev();
  // Answers for the device last inquired or initialised, which need not be the one in use. An
  // unknown index and a missing device both give 0.
  if (index != 0 || !d.lastAddressed) return c.Done(0);
  auto it = d.bus.find(*d.lastAddressed);
  return c.Done(it == d.bus.end() ? 0 : Param0(it->second));
}

int RKINITHandshake(int mode, int timeout) {
  CallScope c(Call::INITHandshake, Args("%d, %d", mode, timeout));
  if (c.injected) return c.Done(*c.injected);
  return c.Done(Current() ? 0 : kRK4NoScanner);
}

int RKInquiryStatus(void* buffer, win::DWORD size, win::BYTE adapter, win::BYTE target) {
  CallScope c(Call::InquiryStatus, Args("%u, %u, %u", size, adapter, target));
  if (c.injected) return c.Done(*c.injected);
  Device& d = Dev();
  if (adapter >= d.adapters) return c.Done(kRK4NoAdapter);
  auto it = d.bus.find({adapter, target});
  if (it == d.bus.end()) return c.Done(kRK4NoDevice);
  // Standard inquiry data: a scanner device, vendor, product, release.
  std::uint8_t inq[36] = {};
  inq[0] = 0x06;
  // Counts the bytes that follow this one: 36 in total less the first 5.
  inq[4] = 31;
  auto put = [&](int at, std::string text, std::size_t n) {
    // Resizing both pads and cuts, so each text fills exactly its fixed field.
    text.resize(n, ' ');
    std::memcpy(inq + at, text.data(), n);
  };
  put(8, VendorText(it->second.model), 8);
  put(16, ProductText(it->second.model), 16);
  put(32, it->second.setup.release, 4);
  if (buffer) std::memcpy(buffer, inq, std::min<win::DWORD>(size, sizeof inq));
  return c.Done(0);
}

int RKTracer(const char* file, win::BYTE on) {
  CallScope c(Call::Tracer, Text(file) + Args(", %u", on));
  if (c.injected) return c.Done(*c.injected);
  Dev().tracerFile = file ? file : "";
  Dev().tracerOn = on != 0;
  return c.Done(0);
}

}  // extern "C"
