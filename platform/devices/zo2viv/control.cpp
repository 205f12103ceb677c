// The device record, its scheduled steps and event delivery, and the
// control calls of zo2viv_sim.h.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "platform/clock.h"
#include "platform/devices/zo2viv/device.h"

namespace zo2viv {
namespace detail {

namespace {

unsigned g_generation = 0;

Model ModelFromNumber(int n) {
  switch (n) {
    case 200: return Model::Rk200Mrv;
    case 205: return Model::Rk205;
    case 215: return Model::Rk215;
    case 220: return Model::Rk220Zrn;
    case 240: return Model::Rk240;
    case 440: return Model::Rk440;
    case 30: return Model::Ze30;
    default: return Model::Rk230;
  }
}

// Documents into the feeder. Nothing is drawn yet: a document is drawn
// when the device is armed for it, so that filling the feeder (the
// built-in deck goes in at the connection) takes no time.
void Enqueue(std::vector<Document> docs) {
  Device& d = Dev();
  for (Document& doc : docs) {
    QueuedDocument q;
    q.id = d.nextDocumentId++;
    q.doc = std::move(doc);
    d.feeder.push_back(std::move(q));
  }
}

}  // namespace

// The demonstration's device, until a test resets it: the model from the
// environment (QUOR_RK200_MODEL: 200, 205, 215, 220, 230, 240, 440, 30)
// and a built-in deck (QUOR_RK200_DECK documents, 25 unless set).
DeviceSetup EnvironmentSetup() {
  DeviceSetup s;
  if (const char* m = std::getenv("QUOR_RK200_MODEL")) s.model = ModelFromNumber(std::atoi(m));
  s.builtInDeck = 25;
  if (const char* n = std::getenv("QUOR_RK200_DECK")) s.builtInDeck = std::max(0, std::atoi(n));
  return s;
}

Device& Dev() {
  // Never destroyed: events and callers may reach it during exit.
  static Device* device = [] {
    auto* d = new Device;
    d->setup = EnvironmentSetup();
    d->deckPending = d->setup.builtInDeck > 0;
    return d;
  }();
  return *device;
}

plat::EventId Schedule(win::DWORD delay, std::function<void()> fn) {
  auto slot = std::make_shared<plat::EventId>(0);
  unsigned generation = g_generation;
  plat::EventId id = plat::ScheduleEvent(delay, [slot, generation, fn = std::move(fn)] {
    Dev().scheduled.erase(*slot);
    if (generation == g_generation) fn();
  });
  *slot = id;
  Dev().scheduled.insert(id);
  return id;
}

void Cancel(plat::EventId id) {
  if (Dev().scheduled.erase(id)) plat::CancelEvent(id);
}

void Deliver(int event, std::uintptr_t v1, std::uintptr_t v2) {
  Device& d = Dev();
  if (d.openHandle == 0) return;
  RK2EventFunction fn = d.events[event];
  if (!fn) return;
  if (d.eventLog.size() >= 100000) d.eventLog.erase(d.eventLog.begin(), d.eventLog.begin() + 50000);
  d.eventLog.push_back(EventRecord{win::GetTickCount(), event, v1, v2});
  fn(v1, v2);
}

void ScheduleReady(win::DWORD delay) {
  Device& d = Dev();
  if (d.readyEvent) Cancel(d.readyEvent);
  d.readyEvent = 0;
  if (d.setup.ready == ReadyMode::Never) return;
  bool withEvent = d.setup.ready == ReadyMode::Event;
  d.readyEvent = Schedule(delay, [withEvent] {
    Device& dv = Dev();
    dv.readyEvent = 0;
    if (dv.openHandle == 0 || !dv.connected) return;
    dv.ready = true;
    dv.resetting = false;
    if (withEvent) Deliver(kRK2EventDeviceReady, 0, 0);
    ForgetDeliveredStatus();   // a fresh start always reports its words
    DeliverStatus();
    TryFeed();
  });
}

void StatusSoon() {
  Schedule(0, [] { DeliverStatus(); });
}

void LoadBuiltInDeck() {
  Device& d = Dev();
  if (!d.deckPending) return;
  d.deckPending = false;
  Enqueue(DefaultDeck(1, d.setup.builtInDeck));
}

}  // namespace detail

using namespace detail;

void Reset(const DeviceSetup& setup) {
  Device& d = Dev();
  ++g_generation;
  for (plat::EventId id : d.scheduled) plat::CancelEvent(id);
  d.scheduled.clear();
  win::DWORD nextHandle = d.nextHandle;   // handles are never reused
  Device* old = new Device;
  std::swap(d, *old);
  delete old;
  d.nextHandle = nextHandle;
  d.setup = setup;
  d.cartridge = setup.cartridge;
  d.deckPending = setup.builtInDeck > 0;
  ForgetDeliveredStatus();
}

const DeviceSetup& Setup() { return Dev().setup; }

Timing TimingOf(EventOrder order) {
  Timing t;
  switch (order) {
    case EventOrder::Usual: break;
    case EventOrder::ImagesFirst:
      t.front = 240;
      t.rear = 290;
      t.codeline = 380;
      break;
    case EventOrder::RearFirst:
      t.rear = 300;
      t.front = 340;
      break;
    case EventOrder::LateStatus: t.statusDelay = 400; break;
    case EventOrder::CodelineLast: t.codeline = 480; break;
  }
  return t;
}

const char* NameOf(EventOrder order) {
  switch (order) {
    case EventOrder::Usual: return "Usual";
    case EventOrder::ImagesFirst: return "ImagesFirst";
    case EventOrder::RearFirst: return "RearFirst";
    case EventOrder::LateStatus: return "LateStatus";
    case EventOrder::CodelineLast: return "CodelineLast";
  }
  return "?";
}

void LoadDeck(std::vector<Document> deck) {
  Device& d = Dev();
  d.deckPending = false;
  d.feeder.clear();
  Enqueue(std::move(deck));
  FeederChanged();
  StatusSoon();
}

void AddDocuments(std::vector<Document> docs) {
  Device& d = Dev();
  d.deckPending = false;
  Enqueue(std::move(docs));
  FeederChanged();
  StatusSoon();
}

std::size_t FeederCount() { return Dev().feeder.size(); }

void Unplug() {
  Device& d = Dev();
  if (!d.connected) return;
  StopTransport();
  if (d.readyEvent) Cancel(d.readyEvent);
  d.readyEvent = 0;
  d.connected = false;
  d.ready = false;
  Schedule(0, [] { Deliver(kRK2EventDeviceNotReady, 0, 0); });
}

void Replug() {
  Device& d = Dev();
  if (d.connected) return;
  d.connected = true;
  d.powerOn = true;
  d.errors = 0;
  d.halted = false;
  d.photoJam = false;
  d.results = 0;
  d.readyForNext = true;
  if (d.openHandle != 0) ScheduleReady(d.setup.readyDelay);
}

void Silence(win::DWORD ms, bool failing, int error) {
  Device& d = Dev();
  d.silentActive = ms > 0;
  d.silentStart = win::GetTickCount();
  d.silentLength = ms;
  d.silentFailing = failing;
  d.silentError = error;
}

void SetCartridge(bool present) {
  Dev().cartridge = present;
  StatusSoon();
}

void SetIdentityBytes(std::string bytes) { Dev().setup.identityBytes = std::move(bytes); }

void RaiseError(win::DWORD errorBits) {
  Dev().errors |= errorBits;
  StatusSoon();
}

const char* CallName(Call call) {
  static const char* const kNames[] = {
      "RK2GetLastError", "RK2OpenConnection", "RK2CloseConnection", "RK2InitDeviceFromFile",
      "RK2GetStatus", "RK2GetIdentification", "RK2EnableScan", "RK2DisableScan",
      "RK2GetFrontImage", "RK2GetRearImage", "RK2GetCodeline", "RK2DownloadFirmware",
      "RK2EjectDocument", "RK2PrintBitmap", "RK2PrintText", "RK2SetEventFunctions",
      "RK2ClearPowerOnFlag", "RK2ConfigureDriver", "RK2ClearErrors", "RK2EnableEarlyScan",
      "RK2SetPocket", "RK2GetOptions", "RK2SetCleaningMode", "RK2SetMICRGain", "RK2SetMICRAGC",
      "RK2SetScanMode", "RK2FrankDocument",
  };
  auto i = static_cast<std::size_t>(call);
  return i < sizeof kNames / sizeof kNames[0] ? kNames[i] : "?";
}

void FailCall(Call call, int nth, int error) {
  if (nth < 1) return;
  Dev().failures.push_back(Failure{call, nth, error});
}

void FailAlways(Call call, int error) { Dev().failures.push_back(Failure{call, -1, error}); }
void ClearFailures() { Dev().failures.clear(); }

const std::vector<CallRecord>& CallLog() { return Dev().calls; }

int CountCalls(Call call) {
  int n = 0;
  for (const CallRecord& r : Dev().calls) n += r.call == call;
  return n;
}

void ClearCallLog() {
  Dev().calls.clear();
  Dev().eventLog.clear();
}

const std::vector<EventRecord>& EventLog() { return Dev().eventLog; }
const std::vector<LoadedConfig>& ConfigLoads() { return Dev().loads; }
const LoadedConfig& ActiveConfig() { return Dev().active; }
const std::map<std::string, std::string>& DriverFirmware() { return Dev().driverFirmware; }
const std::vector<FedDocument>& FedDocuments() { return Dev().fed; }
const MicrSettings& Micr() { return Dev().micr; }
const std::vector<std::string>& FirmwareDownloads() { return Dev().firmware; }
bool CleaningMode() { return Dev().cleaning; }
std::string PrinterText() { return Dev().printer.text; }
int PrinterBitmapWidth() { return Dev().printer.columns; }
const InkJetData& Printer() { return Dev().printer; }
std::vector<std::string> Violations() { return Dev().violations; }

}  // namespace zo2viv
