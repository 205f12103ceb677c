// The exported calls of Zo2Viv.dll: each checks its handle, applies an
// injected failure, acts on the simulated device and is recorded.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/devices/zo2viv/device.h"
#include "platform/devices/zo2viv/zo2viv.h"
#include "platform/paths.h"

using namespace zo2viv;
using namespace zo2viv::detail;

namespace {

std::string Text(const char* s) {
  if (!s) return "NULL";
  std::string r(1, '"');
  r.append(s);
  r.push_back('"');
  return r;
}

std::string Pair(const char* a, const char* b) {
  std::string r = Text(a);
  r.append(", ");
  r.append(Text(b));
  return r;
}

std::string Args(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Args(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

constexpr std::size_t kCallLogLimit = 200000;
constexpr win::DWORD kRunOutTime = 150;   // ZE30 eject scan mode: track to exit

// One exported call from entry to return.
class CallScope {
 public:
  CallScope(Call call, win::DWORD handle, bool takesHandle, std::string args)
      : d_(Dev()) {
    rec_.tick = win::GetTickCount();
    rec_.call = call;
    rec_.handle = handle;
    rec_.args = std::move(args);
    rec_.handleOpen = !takesHandle || (handle != 0 && handle == d_.openHandle);
    if (takesHandle && !rec_.handleOpen) {
      if (handle != 0 && d_.closedHandles.count(handle))
        d_.violations.push_back(std::string("call ") + CallName(call) + " on closed handle " +
                                std::to_string(handle));
      refused_ = Fail(handle == 0 ? kRK2ErrDeviceNotValid : kRK2ErrNoOpenDevice);
      return;
    }
    if (takesHandle && !d_.connected && call != Call::CloseConnection) {
      refused_ = Fail(kRK2ErrNoConnection);
      return;
    }
    for (auto it = d_.failures.begin(); it != d_.failures.end(); ++it) {
      if (it->call != call) continue;
      if (it->countdown < 0) {
        refused_ = Fail(it->error);
        return;
      }
      if (--it->countdown == 0) {
        int error = it->error;
        d_.failures.erase(it);
        refused_ = Fail(error);
        return;
      }
    }
  }
  ~CallScope() {
    rec_.ok = ok_;
    rec_.error = d_.lastError;
    // A long demonstration polls the status without end: keep the recent half.
    if (d_.calls.size() >= kCallLogLimit)
      d_.calls.erase(d_.calls.begin(), d_.calls.begin() + kCallLogLimit / 2);
    d_.calls.push_back(std::move(rec_));
  }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

  // True when the handle check or an injected failure already answered.
  bool Refused() const { return refused_; }
  bool Fail(int error) {
    d_.lastError = error;
    ok_ = false;
    return true;
  }
  win::BOOL Bad(int error) {
    Fail(error);
    return win::FALSE;
  }
  win::BOOL Good() {
    d_.lastError = 0;
    ok_ = true;
    return win::TRUE;
  }

 private:
  Device& d_;
  CallRecord rec_{};
  bool ok_ = false;
  bool refused_ = false;
};

bool FileExists(const char* file) {
  if (!file || !*file) return false;
  win::DWORD a = win::GetFileAttributesA(file);
  return a != win::INVALID_FILE_ATTRIBUTES && !(a & win::FILE_ATTRIBUTE_DIRECTORY);
}

bool TrackBusy() { return Dev().track && Dev().trackBusy; }

// The device's state after power-up or a reset.
void PowerUp() {
  Device& d = Dev();
  StopTransport();
  if (d.readyEvent) Cancel(d.readyEvent);
  d.readyEvent = 0;
  d.powerOn = true;
  d.ready = false;
  d.errors = 0;
  d.halted = false;
  d.photoJam = false;
  d.results = 0;
  d.readyForNext = true;
  d.cleaning = false;
}

}  // namespace

extern "C" {

int RK2GetLastError() { return Dev().lastError; }

win::DWORD RK2OpenConnection(win::DWORD mode, win::DWORD r1, win::DWORD r2) {
  CallScope c(Call::OpenConnection, 0, false, Args("%u, %u, %u", mode, r1, r2));
  if (c.Refused()) return 0;
  Device& d = Dev();
  if (!d.setup.present || !d.connected) return c.Bad(kRK2ErrNoUsbPort), 0;
  if (d.openHandle != 0) return c.Bad(kRK2ErrAlreadyOpen), 0;
  LoadBuiltInDeck();
  d.openHandle = d.nextHandle++;
  PowerUp();
  ForgetDeliveredStatus();
  ScheduleReady(d.setup.readyDelay);
  c.Good();
  return d.openHandle;
}

win::BOOL RK2CloseConnection(win::DWORD device) {
  CallScope c(Call::CloseConnection, device, true, "");
  if (c.Refused()) return win::FALSE;
  Device& d = Dev();
  StopTransport();
  if (d.readyEvent) Cancel(d.readyEvent);
  d.readyEvent = 0;
  d.closedHandles.insert(d.openHandle);
  d.openHandle = 0;
  d.ready = false;
  std::fill(std::begin(d.events), std::end(d.events), nullptr);
  return c.Good();
}

win::BOOL RK2InitDeviceFromFile(win::DWORD device, const char* file, const char* section) {
  CallScope c(Call::InitDeviceFromFile, device, true, Pair(file, section));
  if (c.Refused()) return win::FALSE;
  if (!file || !section) return c.Bad(kRK2ErrInvalidParameter);
  if (!FileExists(file)) return c.Bad(kRK2ErrFileNotFound);
  if (TrackBusy()) return c.Bad(kRK2ErrNotReady);
  Device& d = Dev();
  LoadedConfig cfg = d.active;
  int error = 0;
  if (!LoadConfig(file, section, &cfg, &error)) return c.Bad(error);
  d.active = cfg;
  d.loads.push_back(std::move(cfg));
  return c.Good();
}

win::BOOL RK2GetStatus(win::DWORD device, win::DWORD* statusFlag, win::DWORD* errorFlag) {
  CallScope c(Call::GetStatus, device, true, "");
  if (c.Refused()) return win::FALSE;
  if (!statusFlag || !errorFlag) return c.Bad(kRK2ErrInvalidParameter);
  Device& d = Dev();
  if (d.silentActive) {
    if (static_cast<win::DWORD>(win::GetTickCount() - d.silentStart) < d.silentLength) {
      if (d.silentFailing) return c.Bad(d.silentError);
      *statusFlag = 0;
      *errorFlag = 0;
      return c.Good();
    }
    d.silentActive = false;
  }
  *statusFlag = StatusWord();
  *errorFlag = ErrorWord();
  return c.Good();
}

win::BOOL RK2GetIdentification(win::DWORD device, char* buffer, win::DWORD size) {
  CallScope c(Call::GetIdentification, device, true, Args("%u", size));
  if (c.Refused()) return win::FALSE;
  if (!buffer || size == 0) return c.Bad(kRK2ErrInvalidParameter);
  Device& d = Dev();
  if (!d.setup.identityBytes.empty()) {
    const std::size_t n = std::min<std::size_t>(size, d.setup.identityBytes.size());
    std::memcpy(buffer, d.setup.identityBytes.data(), n);
    return c.Good();
  }
  if (d.setup.identityWithoutNul) {
    std::string t = IdentityText(d.setup, d.setup.documentsCounter + d.docsFed,
                                 d.setup.jamsCounter + d.jams);
    for (win::DWORD i = 0; i < size; ++i) buffer[i] = t[i % t.size()] ? t[i % t.size()] : '#';
    return c.Good();
  }
  std::string t = IdentityText(d.setup, d.setup.documentsCounter + d.docsFed,
                               d.setup.jamsCounter + d.jams);
  if (t.size() > size) return c.Bad(kRK2ErrBadLength);
  std::memcpy(buffer, t.data(), t.size());
  return c.Good();
}

win::BOOL RK2EnableScan(win::DWORD device) {
  CallScope c(Call::EnableScan, device, true, "");
  if (c.Refused()) return win::FALSE;
  Device& d = Dev();
  if (!d.ready || d.resetting) return c.Bad(kRK2ErrNotReady);
  if (d.setup.model == Model::Ze30 && d.micr.scanMode == 3 && TrackBusy()) {
    // Eject scan mode: the document held in the track is run out.
    int id = d.track->id;
    Schedule(kRunOutTime, [id] {
      Device& dv = Dev();
      if (!dv.track || dv.track->id != id || !dv.trackBusy) return;
      EjectTrack();
      dv.halted = (dv.errors & (kRK2ErJam | kRK2ErMisfeed)) != 0;
      DeliverStatus();
    });
    return c.Good();
  }
  d.armed = true;
  if (!d.feeder.empty()) DrawAhead(d.feeder.front());
  TryFeed();
  return c.Good();
}

win::BOOL RK2DisableScan(win::DWORD device) {
  CallScope c(Call::DisableScan, device, true, "");
  if (c.Refused()) return win::FALSE;
  Device& d = Dev();
  d.armed = false;
  d.earlyArmed = false;
  CancelPendingFeed();   // a document already in the track goes on
  return c.Good();
}

static win::BYTE* Image(Call call, win::DWORD device, bool rear) {
  CallScope c(call, device, true, "");
  if (c.Refused()) return nullptr;
  Device& d = Dev();
  if (!d.track) return c.Bad(kRK2ErrInvalidData), nullptr;
  const DocumentFaults& f = d.track->doc.faults;
  if (rear ? f.nullRear : f.nullFront) return c.Bad(f.nullError), nullptr;
  std::vector<std::uint8_t>& img = rear ? d.track->rear : d.track->front;
  if (img.empty()) return c.Bad(kRK2ErrInvalidData), nullptr;
  c.Good();
  return img.data();
}

win::BYTE* RK2GetFrontImage(win::DWORD device) { return Image(Call::GetFrontImage, device, false); }
win::BYTE* RK2GetRearImage(win::DWORD device) { return Image(Call::GetRearImage, device, true); }

const char* RK2GetCodeline(win::DWORD device) {
  CallScope c(Call::GetCodeline, device, true, "");
  if (c.Refused()) return nullptr;
  Device& d = Dev();
  if (!d.track || !(d.fed[d.track->fedIndex].codelineDelivered))
    return c.Bad(kRK2ErrInvalidData), nullptr;
  if (d.track->doc.faults.nullCodeline) return c.Bad(d.track->doc.faults.nullError), nullptr;
  c.Good();
  return d.track->codeline.c_str();
}

win::BOOL RK2DownloadFirmware(win::DWORD device, const char* file) {
  CallScope c(Call::DownloadFirmware, device, true, Text(file));
  if (c.Refused()) return win::FALSE;
  if (!FileExists(file)) return c.Bad(kRK2ErrFileNotFound);
  if (TrackBusy()) return c.Bad(kRK2ErrNotReady);
  Device& d = Dev();
  d.firmware.push_back(file);
  bool wasReady = d.ready;
  PowerUp();
  d.resetting = true;
  if (wasReady)
    Schedule(10, [] { Deliver(kRK2EventDeviceNotReady, 0, 0); });
  ScheduleReady(d.setup.resetTime);
  return c.Good();
}

win::BOOL RK2EjectDocument(win::DWORD device, int mode) {
  CallScope c(Call::EjectDocument, device, true, Args("%d", mode));
  if (c.Refused()) return win::FALSE;
  if (mode < 0 || mode > 2) return c.Bad(kRK2ErrInvalidParameter);
  Device& d = Dev();
  bool had = TrackBusy();
  EjectTrack();
  if (had) {
    d.halted = (d.errors & (kRK2ErJam | kRK2ErMisfeed)) != 0;
    Schedule(30, [] {
      DeliverStatus();
      TryFeed();
    });
  }
  return c.Good();
}

win::BOOL RK2PrintBitmap(win::DWORD device, const win::BYTE* bits, int width, int height,
                         int position, int flags) {
  CallScope c(Call::PrintBitmap, device, true,
              Args("%s, %d, %d, %d, %d", bits ? "bits" : "NULL", width, height, position, flags));
  if (c.Refused()) return win::FALSE;
  InkJetData& p = Dev().printer;
  if (!bits) {
    if (width != 0 || height != 0) return c.Bad(kRK2ErrInvalidParameter);
    p.dots.clear();
    p.columns = p.rows = p.bitmapPosition = 0;
    return c.Good();
  }
  if (width <= 0 || height <= 0 || width > 4096 || height > 1024)
    return c.Bad(kRK2ErrInvalidParameter);
  // The rows of a 1-bit packed bitmap, bottom row first, a clear bit
  // black: the head's rows top first, a set bit a dot.
  const std::size_t stride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
  const std::size_t row = (static_cast<std::size_t>(width) + 7) / 8;
  p.dots.assign(row * static_cast<std::size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    const win::BYTE* src = bits + stride * static_cast<std::size_t>(height - 1 - y);
    win::BYTE* dst = p.dots.data() + row * static_cast<std::size_t>(y);
    for (std::size_t i = 0; i < row; ++i) dst[i] = static_cast<win::BYTE>(~src[i]);
    if (width % 8) dst[row - 1] = static_cast<win::BYTE>(dst[row - 1] & (0xFF00 >> (width % 8)));
  }
  p.columns = width;
  p.rows = height;
  p.bitmapPosition = position;
  return c.Good();
}

win::BOOL RK2PrintText(win::DWORD device, const char* text, int length, int position, int flags) {
  std::string args = Args("%s, %d, %d, %d", text ? "text" : "NULL", length, position, flags);
  if (text && length > 0 && length <= 255) {
    args.push_back(' ');
    args.append(text, static_cast<std::size_t>(length));
  }
  CallScope c(Call::PrintText, device, true, std::move(args));
  if (c.Refused()) return win::FALSE;
  if (length < 0 || (length > 0 && !text)) return c.Bad(kRK2ErrInvalidParameter);
  if (length > 255) return c.Bad(kRK2ErrBadLength);
  InkJetData& p = Dev().printer;
  p.text.assign(text ? text : "", static_cast<std::size_t>(length));
  std::size_t nul = p.text.find('\0');
  if (nul != std::string::npos) p.text.resize(nul);
  p.textPosition = position;
  return c.Good();
}

int RK2SetEventFunctions(win::DWORD device, int event, RK2EventFunction function) {
  CallScope c(Call::SetEventFunctions, device, true,
              Args("%d, %s", event, function ? "function" : "NULL"));
  if (c.Refused()) return 0;
  if (event < 0 || event >= kRK2EventCount) return c.Bad(kRK2ErrInvalidParameter);
  Dev().events[event] = function;
  return c.Good();
}

win::BOOL RK2ClearPowerOnFlag(win::DWORD device) {
  CallScope c(Call::ClearPowerOnFlag, device, true, "");
  if (c.Refused()) return win::FALSE;
  Dev().powerOn = false;
  return c.Good();
}

win::BOOL RK2ConfigureDriver(const char* file, const char* section) {
  CallScope c(Call::ConfigureDriver, 0, false, Pair(file, section));
  if (c.Refused()) return win::FALSE;
  if (!file || !section) return c.Bad(kRK2ErrInvalidParameter);
  if (!FileExists(file)) return c.Bad(kRK2ErrFileNotFound);
  if (!ReadDriverFirmware(file, section, &Dev().driverFirmware)) return c.Bad(kRK2ErrInvalidData);
  return c.Good();
}

win::BOOL RK2ClearErrors(win::DWORD device, int reserved) {
  CallScope c(Call::ClearErrors, device, true, Args("%d", reserved));
  if (c.Refused()) return win::FALSE;
  Device& d = Dev();
  // A document still stuck in the track keeps its jam.
  bool jammed = TrackJammed();
  d.errors = jammed ? kRK2ErJam : 0;
  d.halted = jammed;
  TryFeed();
  return c.Good();
}

win::BOOL RK2EnableEarlyScan(win::DWORD device) {
  CallScope c(Call::EnableEarlyScan, device, true, "");
  if (c.Refused()) return win::FALSE;
  Device& d = Dev();
  if (!d.ready || d.resetting || d.earlyArmed) return c.Bad(kRK2ErrNotReady);
  // Armed early, the device draws the document when it picks it, on its
  // own time: this call comes while the caller waits for the document in
  // the track, and must not keep it from that one's events.
  d.earlyArmed = true;
  TryFeed();
  return c.Good();
}

win::BOOL RK2SetPocket(win::DWORD device, int pocket) {
  CallScope c(Call::SetPocket, device, true, Args("%d", pocket));
  if (c.Refused()) return win::FALSE;
  Device& d = Dev();
  if (!d.active.sorter) return c.Bad(kRK2ErrInvalidFunction);
  if (pocket < 0 || pocket > 2) return c.Bad(kRK2ErrInvalidParameter);
  // The document on its way takes it, or re-routes while it is still in
  // the pocket area; otherwise the next document takes it.
  if (TrackBusy()) {
    FedDocument& f = d.fed[d.track->fedIndex];
    if (f.pocket < 0) d.pendingPocket = pocket;
    else f.pocket = pocket;
  } else {
    d.pendingPocket = pocket;
  }
  return c.Good();
}

win::BOOL RK2GetOptions(win::DWORD device, win::DWORD* options) {
  CallScope c(Call::GetOptions, device, true, "");
  if (c.Refused()) return win::FALSE;
  if (!options) return c.Bad(kRK2ErrInvalidParameter);
  *options = OptionWord(Dev().setup.model);
  return c.Good();
}

win::BOOL RK2SetCleaningMode(win::DWORD device, int on) {
  CallScope c(Call::SetCleaningMode, device, true, Args("%d", on));
  if (c.Refused()) return win::FALSE;
  if (on != 0 && on != 1) return c.Bad(kRK2ErrInvalidParameter);
  Device& d = Dev();
  if (!IsCleaningModel(d.setup.model)) return c.Bad(kRK2ErrInvalidFunction);
  if (TrackBusy()) return c.Bad(kRK2ErrNotReady);
  d.cleaning = on == 1;
  return c.Good();
}

win::BOOL RK2SetMICRGain(win::DWORD device, int value, int reserved) {
  CallScope c(Call::SetMICRGain, device, true, Args("%d, %d", value, reserved));
  if (c.Refused()) return win::FALSE;
  Dev().micr.gain = value;
  ++Dev().micr.gainCalls;
  return c.Good();
}

win::BOOL RK2SetMICRAGC(win::DWORD device, int value, int reserved) {
  CallScope c(Call::SetMICRAGC, device, true, Args("%d, %d", value, reserved));
  if (c.Refused()) return win::FALSE;
  Dev().micr.agc = value;
  ++Dev().micr.agcCalls;
  return c.Good();
}

win::BOOL RK2SetScanMode(win::DWORD device, int mode) {
  CallScope c(Call::SetScanMode, device, true, Args("%d", mode));
  if (c.Refused()) return win::FALSE;
  Dev().micr.scanMode = mode;
  ++Dev().micr.scanModeCalls;
  return c.Good();
}

win::BOOL RK2FrankDocument(win::DWORD device, win::WORD a, win::WORD b, win::WORD cc) {
  CallScope c(Call::FrankDocument, device, true, Args("%u, %u, %u", a, b, cc));
  if (c.Refused()) return win::FALSE;
  Device& d = Dev();
  if (d.active.frankerMode == 0) return c.Bad(kRK2ErrInvalidFunction);
  std::vector<int> v{a, b, cc};
  if (TrackBusy()) {
    auto& f = d.fed[d.track->fedIndex].franks;
    f.insert(f.end(), v.begin(), v.end());
  } else {
    d.pendingFranks.insert(d.pendingFranks.end(), v.begin(), v.end());
  }
  return c.Good();
}

}  // extern "C"
