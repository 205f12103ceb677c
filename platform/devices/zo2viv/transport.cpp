// The device's document transport: the feeder, arming, the steps of a
// document through the track on the platform clock, and the status and
// error words they leave behind. What a document hands over is drawn
// before it is due (when it enters the feeder, and again when the device
// is armed for it after its settings changed), so that its steps fall on
// device time however long the drawing takes.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/devices/zo2viv/device.h"

namespace zo2viv::detail {

namespace {

bool g_statusDelivered = false;
win::DWORD g_lastStatus = 0, g_lastError = 0;

bool HeadHeld(const Device& d) {
  if (d.feeder.empty()) return false;
  const QueuedDocument& q = d.feeder.front();
  return q.interlockSet;
}

FedDocument& FedOf(const TrackDocument& t) { return Dev().fed[t.fedIndex]; }

// True while `id` is still the document in the track and moving.
bool Moving(int id) {
  Device& d = Dev();
  return d.track && d.track->id == id && d.trackBusy && !d.track->stopped;
}

bool Same(const ImageRequest& a, const ImageRequest& b) {
  return a.rear == b.rear && a.bits == b.bits && a.dpi == b.dpi && a.model == b.model && a.print == b.print;
}
bool Same(const WaveRequest& a, const WaveRequest& b) {
  return a.model == b.model && a.colourMode == b.colourMode;
}

// A side's image as drawn for the settings and the print, drawn now when
// it was not.
const std::vector<std::uint8_t>& ImageOf(const Document& doc, Drawing& drawn, bool rear, const InkJetData& printed) {
  const ImageRequest req = ImageRequestOf(rear, printed);
  bool& has = rear ? drawn.hasRear : drawn.hasFront;
  ImageRequest& drawnFor = rear ? drawn.rearFor : drawn.frontFor;
  std::vector<std::uint8_t>& image = rear ? drawn.rear : drawn.front;
  if (!has || !Same(drawnFor, req)) {
    image = RenderImage(doc, req);
    drawnFor = req;
    has = true;
  }
  return image;
}

const std::vector<std::uint16_t>& SamplesOf(const Document& doc, Drawing& drawn) {
  const WaveRequest req = WaveRequestOf();
  if (!drawn.hasSamples || !Same(drawn.samplesFor, req)) {
    drawn.samples = RenderSamples(doc, req);
    drawn.samplesFor = req;
    drawn.hasSamples = true;
  }
  return drawn.samples;
}

// A step due `offset` after the feed that was due at `feedTick`: as device
// time has it, however late the steps before it ran.
plat::EventId ScheduleStep(win::DWORD feedTick, win::DWORD offset, std::function<void()> fn) {
  const std::int32_t left = static_cast<std::int32_t>(feedTick + offset - win::GetTickCount());
  return Schedule(left > 0 ? static_cast<win::DWORD>(left) : 0, std::move(fn));
}

void CancelTrackSteps() {
  Device& d = Dev();
  for (plat::EventId e : d.trackEvents) Cancel(e);
  d.trackEvents.clear();
}

void Jam() {
  Device& d = Dev();
  CancelTrackSteps();
  d.track->stopped = true;
  d.errors |= kRK2ErJam;
  d.halted = true;
  d.photoJam = HasPhotoJam(d.setup.model);
  ++d.jams;
  FedOf(*d.track).jammed = true;
  DeliverStatus();
}

void StepTransport(int id) {
  Device& d = Dev();
  if (!Moving(id)) return;
  d.inTransport = true;
  TrackDocument& t = *d.track;
  if (t.doc.faults.doubleFeed && d.active.doubleFeed) {
    d.errors |= kRK2ErDoubleFeed;
    FedOf(t).doubleFeedReported = true;
  }
  if (t.doc.faults.jam == JamAt::BeforeCodeline) {
    Jam();
    return;
  }
  DeliverStatus();
}

void StepCodeline(int id) {
  Device& d = Dev();
  if (!Moving(id)) return;
  if (!d.cleaning && d.active.micrEnable) {
    TrackDocument& t = *d.track;
    t.codeline = t.doc.codeline;
    if (d.events[kRK2EventMICRRaw]) {   // the raw signal is kept only when it is asked for
      t.samples = SamplesOf(t.doc, t.drawn);
      if (d.setup.model == Model::Rk440) std::reverse(t.samples.begin(), t.samples.end());
    }
    t.waveform.samples = t.samples.empty() ? nullptr : t.samples.data();
    t.waveform.size = static_cast<std::uint32_t>(t.samples.size() * 2);
    d.results |= kRK2StCodelineReady;
    FedOf(t).codelineDelivered = true;
    Deliver(kRK2EventCodeline, static_cast<std::uintptr_t>(id), 0);
    if (!Moving(id)) return;
    Deliver(kRK2EventMICRRaw, static_cast<std::uintptr_t>(id),
            reinterpret_cast<std::uintptr_t>(&d.track->waveform));
    if (!Moving(id)) return;
  }
  TrackDocument& t = *d.track;
  if (t.doc.faults.tooLong) d.errors |= kRK2ErTooLong;
  if (t.doc.faults.jam == JamAt::BeforeImages) {
    Jam();
    return;
  }
  DeliverStatus();
}

bool ImagesSkipped(const Device& d) { return d.cleaning || d.track->doc.faults.tooLong; }

// One image step; the images are done once each side the settings ask
// for has come, in whichever order.
void StepImage(int id, bool rear) {
  Device& d = Dev();
  if (!Moving(id) || ImagesSkipped(d)) return;
  TrackDocument& t = *d.track;
  if (rear ? d.active.rearEnable : d.active.frontEnable) {
    (rear ? t.rear : t.front) = ImageOf(t.doc, t.drawn, rear, t.printed);
    d.results |= kRK2StImagesReady;
    if (rear) FedOf(t).rearDelivered = true;
    else FedOf(t).frontDelivered = true;
    Deliver(rear ? kRK2EventRearImage : kRK2EventFrontImage, static_cast<std::uintptr_t>(id), 0);
    if (!Moving(id)) return;
  }
  TrackDocument& now = *d.track;
  (rear ? now.rearDone : now.frontDone) = true;
  const bool done = (now.frontDone || !d.active.frontEnable) && (now.rearDone || !d.active.rearEnable);
  if (!done || now.imagesDone) return;
  now.imagesDone = true;
  if (now.doc.faults.jam == JamAt::AfterImages) {
    Jam();
    return;
  }
  DeliverStatus();
}

void StepPocket(int id) {
  Device& d = Dev();
  if (!Moving(id)) return;
  d.inTransport = false;
  d.inTrack = false;
  d.results |= kRK2StInPocket;
  if (d.track->doc.faults.jam == JamAt::InPocket) {
    d.inTransport = true;   // still across the exit sensor
    Jam();
    return;
  }
  FedOf(*d.track).pocket = d.pendingPocket >= 0 ? d.pendingPocket : 0;
  d.pendingPocket = -1;
  DeliverStatus();
}

void StepNext(int id, win::DWORD at) {
  Device& d = Dev();
  if (!Moving(id)) return;
  d.trackBusy = false;
  d.trackEvents.clear();
  d.readyForNext = true;
  d.results = 0;
  DeliverStatus();
  TryFeedFrom(at);
}

// The document at the head of the feeder starts its hold, if it has one.
void HeadChanged() {
  Device& d = Dev();
  if (d.feeder.empty()) return;
  QueuedDocument& q = d.feeder.front();
  if (q.interlockSet || q.doc.faults.interlock == 0) return;
  q.interlockSet = true;
  if (q.doc.faults.interlock == kForever) return;
  int id = q.id;
  Schedule(q.doc.faults.interlock, [id] {
    Device& dv = Dev();
    if (dv.feeder.empty() || dv.feeder.front().id != id) return;
    dv.feeder.front().interlockSet = false;
    dv.feeder.front().doc.faults.interlock = 0;
    DeliverStatus();
    TryFeed();
  });
}

void StartFeed() {
  Device& d = Dev();
  d.pendingFeed = 0;
  const win::DWORD at = d.feedDue;
  if (d.openHandle == 0 || !d.connected || !d.ready || d.resetting || !(d.armed || d.earlyArmed) ||
      !d.readyForNext || d.errors != 0 || d.halted || d.feeder.empty() || HeadHeld(d))
    return;
  d.armed = false;
  d.earlyArmed = false;
  if (d.feeder.front().doc.faults.misfeed) {
    // The pick fails once; the document stays at the input.
    d.feeder.front().doc.faults.misfeed = false;
    d.errors |= kRK2ErMisfeed;
    d.halted = true;
    DeliverStatus();
    return;
  }
  QueuedDocument q = std::move(d.feeder.front());
  d.feeder.pop_front();
  // Drawn already, unless the settings or the print changed since it was
  // armed for.
  DrawAhead(q);

  // The previous document's images, code line and waveform go now.
  d.track = std::make_unique<TrackDocument>();
  TrackDocument& t = *d.track;
  t.id = q.id;
  t.doc = std::move(q.doc);
  t.drawn = std::move(q.drawn);
  // The head prints on the document as it leaves the feeder, with what it
  // holds then: a print sent later is for the next one.
  t.printed = PrintedNow();

  if (!d.fedIds.insert(t.id).second)
    d.violations.push_back("document " + std::to_string(t.id) + " fed twice");
  FedDocument f{};
  f.id = t.id;
  f.codeline = t.doc.codeline;
  f.feedTick = win::GetTickCount();
  f.cleaning = d.cleaning;
  f.pocket = -1;
  f.printedText = t.printed.text;
  f.printedBitmapWidth = t.printed.columns;
  f.franks = std::move(d.pendingFranks);
  d.pendingFranks.clear();
  t.fedIndex = d.fed.size();
  d.fed.push_back(std::move(f));
  ++d.docsFed;

  d.readyForNext = false;
  d.results = 0;
  d.inTrack = true;
  d.trackBusy = true;
  HeadChanged();
  DeliverStatus();
  if (!Moving(t.id)) return;

  int id = t.id;
  const Timing& tm = d.setup.timing;
  d.trackEvents.push_back(ScheduleStep(at, tm.transport, [id] { StepTransport(id); }));
  d.trackEvents.push_back(ScheduleStep(at, tm.codeline, [id] { StepCodeline(id); }));
  d.trackEvents.push_back(ScheduleStep(at, tm.front, [id] { StepImage(id, false); }));
  d.trackEvents.push_back(ScheduleStep(at, tm.rear, [id] { StepImage(id, true); }));
  d.trackEvents.push_back(ScheduleStep(at, tm.pocket, [id] { StepPocket(id); }));
  const win::DWORD ready = at + tm.next;
  d.trackEvents.push_back(ScheduleStep(at, tm.next, [id, ready] { StepNext(id, ready); }));
}

}  // namespace

win::DWORD StatusWord() {
  const Device& d = Dev();
  win::DWORD s = 0;
  if (d.ready) s |= kRK2StDeviceReady;
  if (d.powerOn) s |= kRK2StPowerOn;
  if (d.inTransport) s |= kRK2StInTransport;
  if (d.halted) s |= kRK2StHalted;
  if (!d.feeder.empty()) s |= kRK2StDocAtInput;
  if (d.inTrack) s |= kRK2StInTrack;
  if (d.cartridge) s |= kRK2StCartridge;
  if (d.armed) s |= kRK2StArmed;
  if (d.earlyArmed) s |= kRK2StEarlyArmed;
  if (d.photoJam) s |= kRK2StPhotoJam;
  if (HeadHeld(d)) s |= kRK2StInterlock;
  if (d.setup.model == Model::Ze30 && d.setup.scanModeCapable) s |= kRK2StScanModeCapable;
  s |= d.results;
  if (d.ready && d.readyForNext) s |= kRK2StReadyForNext;
  return s;
}

win::DWORD ErrorWord() { return Dev().errors; }

void DeliverStatus() {
  win::DWORD s = StatusWord(), e = ErrorWord();
  if (g_statusDelivered && s == g_lastStatus && e == g_lastError) return;
  g_statusDelivered = true;
  g_lastStatus = s;
  g_lastError = e;
  const win::DWORD delay = Dev().setup.timing.statusDelay;
  if (delay == 0) {
    Deliver(kRK2EventStatusChange, s, e);
    return;
  }
  // A late event announces the change; its values are the words by then.
  Schedule(delay, [] { Deliver(kRK2EventStatusChange, StatusWord(), ErrorWord()); });
}

void ForgetDeliveredStatus() { g_statusDelivered = false; }

void TryFeed() { TryFeedFrom(win::GetTickCount()); }

void TryFeedFrom(win::DWORD from) {
  Device& d = Dev();
  if (d.pendingFeed != 0) return;
  if (d.openHandle == 0 || !d.connected || !d.ready || d.resetting || !(d.armed || d.earlyArmed) ||
      !d.readyForNext || d.errors != 0 || d.halted || d.feeder.empty() || HeadHeld(d))
    return;
  d.feedDue = from + d.setup.timing.pick;
  d.pendingFeed = ScheduleStep(from, d.setup.timing.pick, [] { StartFeed(); });
}

InkJetData PrintedNow() {
  const Device& d = Dev();
  return d.active.printer && d.cartridge && !d.cleaning ? d.printer : InkJetData{};
}

ImageRequest ImageRequestOf(bool rear, const InkJetData& printed) {
  const Device& d = Dev();
  return ImageRequest{rear, rear ? d.active.rearBits : d.active.frontBits,
                      rear ? d.active.rearDpi : d.active.frontDpi, ModelNumber(d.setup.model),
                      rear ? printed : InkJetData{}};
}

// The head is sampled faster only for full colour (a side's "… Color"
// setting 2); colour 1 and gray leave it at the gray rate.
WaveRequest WaveRequestOf() {
  const Device& d = Dev();
  const int front = d.active.frontColor, rear = d.active.rearColor;
  const int mode = front == 2 || rear == 2 ? 2 : front != 0 || rear != 0 ? 1 : 0;
  return WaveRequest{ModelNumber(d.setup.model), mode};
}

void DrawAhead(QueuedDocument& q) {
  const Device& d = Dev();
  if (d.active.frontEnable) ImageOf(q.doc, q.drawn, false, {});
  if (d.active.rearEnable) ImageOf(q.doc, q.drawn, true, PrintedNow());
  if (d.active.micrEnable) SamplesOf(q.doc, q.drawn);
}

void CancelPendingFeed() {
  Device& d = Dev();
  if (d.pendingFeed != 0) Cancel(d.pendingFeed);
  d.pendingFeed = 0;
}

void FeederChanged() {
  HeadChanged();
  TryFeed();
}

void EjectTrack() {
  Device& d = Dev();
  if (!d.track || !d.trackBusy) return;
  CancelTrackSteps();
  FedDocument& f = FedOf(*d.track);
  f.ejected = true;
  if (f.pocket < 0) f.pocket = d.pendingPocket >= 0 ? d.pendingPocket : 0;
  d.pendingPocket = -1;
  d.trackBusy = false;
  d.inTransport = false;
  d.inTrack = false;
  d.photoJam = false;
  d.results = 0;
  d.readyForNext = true;
}

void StopTransport() {
  Device& d = Dev();
  CancelPendingFeed();
  EjectTrack();
  d.armed = false;
  d.earlyArmed = false;
}

bool TrackJammed() {
  const Device& d = Dev();
  return d.track && d.trackBusy && d.track->stopped;
}

}  // namespace zo2viv::detail
