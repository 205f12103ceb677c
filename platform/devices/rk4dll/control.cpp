// The device record, the bus and its identities, and the control calls of
// rk4dll_sim.h.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/devices/rk4dll/device.h"

namespace rk4dll {
namespace detail {

namespace {

void Enqueue(std::vector<Document> docs) {
  Device& d = Dev();
  for (Document& doc : docs) {
    QueuedDocument q;
    q.id = d.nextDocumentId++;
    q.misfeedsLeft = doc.faults.misfeeds;
    q.doc = std::move(doc);
    d.feeder.push_back(std::move(q));
  }
}

}  // namespace

Device& Dev() {
  // Never destroyed: callers may reach it during exit.
  static Device* device = new Device;
  return *device;
}

void PrepareUnscripted() {
  Device& d = Dev();
  if (d.scripted) return;
  d.scripted = true;
  d.bus[{0, 2}] = BusEntry{Model::Rk400Pvn, DeviceSetup{}};
  int count = 25;
  if (const char* n = std::getenv("QUOR_RK400_DECK")) count = std::max(0, std::atoi(n));
  Enqueue(DefaultDeck(1, count));
}

void PowerOn() {
  Device& d = Dev();
  d.configRequest = true;
  d.online = false;
  d.errors = 0;
  d.sessionOpen = false;
  d.atPocketGate.reset();
}

void Select(const Address& a) {
  Device& d = Dev();
  if (d.selected && *d.selected == a) return;
  const BusEntry& e = d.bus.at(a);
  d.selected = a;
  d.setup = e.setup;
  d.printHead = e.setup.printHead;
  d.runTime = e.setup.runTime;
  d.documents = e.setup.documents;
  d.transportMs = 0;
  PowerOn();
}

void Spend(win::DWORD ms) {
  if (ms) win::Sleep(ms);
}

std::string VendorText(Model model) {
  switch (model) {
    case Model::Q1000: return "QUOR SpA";
    case Model::Q1500: return "QEV SpA ";
    case Model::Rk400Pvn:
    case Model::Rk410:
    case Model::Rk300:
    case Model::Rk300Es:
    case Model::Rk200Pvn: return "PVN SpA ";
    case Model::Rk400Mrv: return "MRV srl ";
    case Model::Ze30: return "ZRN Corp.";
    case Model::Rk230:
    case Model::Rk440: return "ZRN Corporation";
    case Model::Rk300EsZrn:
    case Model::Rk205: return "ZRN";
    case Model::Unknown: return "ACME Inc";
  }
  return "";
}

std::string ProductText(Model model) {
  switch (model) {
    case Model::Q1000: return "Scanner Q1000";
    case Model::Q1500: return "Scanner Q1500";
    case Model::Rk400Pvn:
    case Model::Rk400Mrv: return "Scanner RK400";
    case Model::Rk410: return "Scanner RK410";
    case Model::Rk300: return "Scanner RK300";
    case Model::Rk300Es:
    case Model::Rk300EsZrn: return "RK300/350/400ES";
    case Model::Ze30: return "Vantor Scanner LQ 30";
    case Model::Rk230: return "Vantor Scanner Rk230";
    case Model::Rk440: return "Vantor Scanner Rk440";
    case Model::Rk200Pvn: return "Scanner RK200";
    case Model::Rk205: return "Vantor Scanner Rk205";
    case Model::Unknown: return "Flatbed 9000";
  }
  return "";
}

int Param0(const BusEntry& e) {
  if (e.setup.param0 >= 0) return e.setup.param0;
  return e.model == Model::Rk300Es || e.model == Model::Rk300EsZrn ? 1 : 0;
}

int Nozzles() {
  const Device& d = Dev();
  if (!d.selected) return 24;
  auto it = d.bus.find(*d.selected);
  return it != d.bus.end() && Param0(it->second) == 1 ? 12 : 24;
}

std::string SerialOf(const BusEntry& e) {
  if (!e.setup.serial.empty()) return e.setup.serial;
  switch (e.model) {
    case Model::Q1000: return "Q1K0004711";
    case Model::Q1500: return "Q1500004712";
    case Model::Rk410: return "RK410009876";
    case Model::Rk300:
    case Model::Rk300Es:
    case Model::Rk300EsZrn: return "RK300005432";
    default: return "RK400012345";
  }
}

}  // namespace detail

using namespace detail;

void Reset() {
  Device& d = Dev();
  Device* old = new Device;
  std::swap(d, *old);
  delete old;
  d.scripted = true;
}

void Attach(int adapter, int target, Model model, const DeviceSetup& setup) {
  Device& d = Dev();
  PrepareUnscripted();
  Address a{adapter, target};
  if (d.selected && *d.selected == a) d.selected.reset();
  d.bus[a] = BusEntry{model, setup};
  d.adapters = std::max(d.adapters, adapter + 1);
}

void Detach(int adapter, int target) {
  Device& d = Dev();
  PrepareUnscripted();
  d.bus.erase({adapter, target});
  if (d.selected && *d.selected == Address{adapter, target}) d.selected.reset();
  if (d.lastAddressed && *d.lastAddressed == Address{adapter, target}) d.lastAddressed.reset();
}

void SetAdapterCount(int count) {
  PrepareUnscripted();
  Dev().adapters = std::max(0, count);
}
int AdapterCount() { return Dev().adapters; }
std::string VendorOf(Model model) { return VendorText(model); }
std::string ProductOf(Model model) { return ProductText(model); }

bool Selected(int* adapter, int* target) {
  const Device& d = Dev();
  if (!d.selected) return false;
  if (adapter) *adapter = d.selected->first;
  if (target) *target = d.selected->second;
  return true;
}

const DeviceSetup& Setup() { return Dev().setup; }

void LoadDeck(std::vector<Document> deck) {
  PrepareUnscripted();
  Dev().feeder.clear();
  Enqueue(std::move(deck));
}

void AddDocuments(std::vector<Document> docs) {
  PrepareUnscripted();
  Enqueue(std::move(docs));
}

std::size_t FeederCount() { return Dev().feeder.size(); }

void PowerCycle() { PowerOn(); }
void GoOffline() { Dev().online = false; }
void SetPrintHead(bool present) { Dev().printHead = present; }
void RaiseError(win::WORD errorBits) { Dev().errors = static_cast<win::WORD>(Dev().errors | errorBits); }

const char* CallName(Call call) {
  int i = static_cast<int>(call);
  return i >= 0 && i < 36 ? kRK4ExportNames[i] : "?";
}

void FailCall(Call call, int nth, int result) {
  if (nth < 1) return;
  Dev().failures.push_back(Failure{call, nth, result});
}
void FailAlways(Call call, int result) { Dev().failures.push_back(Failure{call, -1, result}); }
void ClearFailures() { Dev().failures.clear(); }

const std::vector<CallRecord>& CallLog() { return Dev().calls; }
int CountCalls(Call call) {
  return static_cast<int>(std::count_if(Dev().calls.begin(), Dev().calls.end(),
                                        [call](const CallRecord& r) { return r.call == call; }));
}
void ClearCallLog() { Dev().calls.clear(); }

const std::vector<LoadedConfig>& ConfigLoads() { return Dev().loads; }
const LoadedConfig& ActiveConfig() { return Dev().active; }

bool SessionOpen() { return Dev().sessionOpen; }
const SessionSettings& Session() { return Dev().session; }
int OpenCount() { return Dev().openCount; }
int CloseCount() { return Dev().closeCount; }

const std::vector<FedDocument>& FedDocuments() { return Dev().fed; }

std::string PrinterText() { return Dev().printText; }
int PrinterTextPosition() { return Dev().printTextPosition; }
int PendingBitmapWidth() { return Dev().pendingLogo.width; }
int ActiveBitmapWidth() { return Dev().activeLogo.width; }
bool FontLoaded() { return Dev().fontLoaded; }
std::string FontText() { return Dev().fontText; }
int ClearPrintAreaCount() { return Dev().clearPrintArea; }
int DestinationPocket() { return Dev().pocket; }
const std::vector<std::string>& FirmwareUpdates() { return Dev().firmware; }

std::vector<std::string> Violations() { return Dev().violations; }

}  // namespace rk4dll
