// The simulated device's state, shared by the files of this module only.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/devices/zo2viv/zo2viv.h"
#include "platform/devices/zo2viv/zo2viv_sim.h"
#include "platform/events.h"

namespace zo2viv::detail {

// A document's images and waveform as the synthesiser drew them, with
// the settings they were drawn for. Drawing takes what time it takes; it
// is done before the document is due, never in the steps of its transport.
struct Drawing {
  bool hasFront = false, hasRear = false, hasSamples = false;
  ImageRequest frontFor{}, rearFor{};
  WaveRequest samplesFor{};
  std::vector<std::uint8_t> front, rear;
  std::vector<std::uint16_t> samples;   // from the document's left end
};

struct QueuedDocument {
  int id;
  Document doc;
  win::DWORD interlockUntil = 0;   // tick; meaningful while interlockSet
  bool interlockSet = false;
  Drawing drawn;
};

// The document moving through the track and what it handed over.
struct TrackDocument {
  int id = 0;
  Document doc;
  std::size_t fedIndex = 0;        // into Device::fed
  bool stopped = false;            // jammed in the track
  Drawing drawn;
  InkJetData printed;              // what the printer put on it when it was picked
  bool frontDone = false, rearDone = false, imagesDone = false;
  std::vector<std::uint8_t> front, rear;
  std::string codeline;
  std::vector<std::uint16_t> samples;
  MICRWaveform waveform{};
};

struct Failure {
  Call call;
  int countdown;   // uses left before the failing one; -1 = always
  int error;
};

struct Device {
  DeviceSetup setup;
  int lastError = 0;
  bool deckPending = false;        // the built-in deck goes in at the next open

  // Connection.
  win::DWORD openHandle = 0;       // 0 while closed
  win::DWORD nextHandle = 0x2A01;
  std::set<win::DWORD> closedHandles;
  bool connected = true;           // false while unplugged
  bool ready = false;              // status bit 0x80000000
  bool resetting = false;          // firmware reset in progress
  plat::EventId readyEvent = 0;
  win::DWORD silentStart = 0, silentLength = 0;
  bool silentActive = false, silentFailing = false;
  int silentError = kRK2ErrNoConnection;
  RK2EventFunction events[kRK2EventCount] = {};

  // Words.
  bool powerOn = false;
  bool halted = false;             // 0x8
  win::DWORD results = 0;          // 0x100000 | 0x200000 | 0x400000 group
  bool readyForNext = true;
  win::DWORD errors = 0;           // latched error bits
  bool photoJam = false;
  bool cartridge = true;

  // Arming and transport.
  bool armed = false;
  bool earlyArmed = false;
  bool cleaning = false;
  plat::EventId pendingFeed = 0;
  win::DWORD feedDue = 0;                    // tick the pending pick is due at
  std::unique_ptr<TrackDocument> track;      // the document in (or last through) the track
  bool trackBusy = false;                    // a document between feed and pocket
  bool inTransport = false;                  // 0x4
  bool inTrack = false;                      // 0x20
  std::vector<plat::EventId> trackEvents;    // the moving document's steps
  std::deque<QueuedDocument> feeder;
  int nextDocumentId = 1;
  int docsFed = 0;
  int jams = 0;

  // Settings and records.
  std::vector<LoadedConfig> loads;
  LoadedConfig active;
  std::map<std::string, std::string> driverFirmware;
  InkJetData printer;
  int pendingPocket = -1;
  std::vector<int> pendingFranks;
  MicrSettings micr;
  std::vector<std::string> firmware;
  std::vector<FedDocument> fed;
  std::vector<CallRecord> calls;
  std::vector<EventRecord> eventLog;
  std::vector<Failure> failures;
  std::vector<std::string> violations;
  std::set<int> fedIds;
  std::set<plat::EventId> scheduled;
};

Device& Dev();

// Schedules a step of the device; Reset cancels what is still pending.
plat::EventId Schedule(win::DWORD delay, std::function<void()> fn);
void Cancel(plat::EventId id);

// Calls the registered event function, when the connection is open.
// Ready (bit 0x80000000, and event 0 when the setup says so) after delay.
void ScheduleReady(win::DWORD delay);
// A status-change event at the next chance, for changes made by controls.
void StatusSoon();
// Puts the built-in deck in the feeder, once, unless a deck was scripted.
void LoadBuiltInDeck();

void Deliver(int event, std::uintptr_t v1, std::uintptr_t v2);
void DeliverStatus();

win::DWORD StatusWord();
win::DWORD ErrorWord();

// Starts a feed when the device can take a document (armed, ready for the
// next, no error, a document at the input that is not held): the pick is
// due a pick delay after `from` (a tick of device time; now by default).
void TryFeed();
void TryFeedFrom(win::DWORD from);
// Removes the document from the track (eject), or drops everything at close.
void EjectTrack();
// Cancels a pick not yet made, runs out the document in the track, disarms.
void StopTransport();
void CancelPendingFeed();
void FeederChanged();
bool TrackJammed();
void ForgetDeliveredStatus();

// Identification texts of the model; the model family's traits.
std::string IdentityText(const DeviceSetup& setup, long documents, long jams);
win::DWORD OptionWord(Model model);
bool HasPhotoJam(Model model);      // ZE30, 440
bool IsCleaningModel(Model model);  // 230, 215, 240, 440

// Settings files.
bool LoadConfig(const char* file, const char* section, LoadedConfig* out, int* error);
bool ReadDriverFirmware(const char* file, const char* section,
                        std::map<std::string, std::string>* out);

// What the printer puts on a document it feeds now.
InkJetData PrintedNow();
// The settings a side's image and the waveform are drawn with now, the
// rear's for a document that was printed on as given.
ImageRequest ImageRequestOf(bool rear, const InkJetData& printed);
WaveRequest WaveRequestOf();
// Draws what the document hands over with the device's settings, unless
// it was drawn with them already.
void DrawAhead(QueuedDocument& q);

// Images and waveforms.
std::vector<std::uint8_t> MakeDib(int width, int height, int bits, int dpi, unsigned seed,
                                  bool rear);
std::vector<std::uint8_t> RenderImage(const Document& doc, const ImageRequest& req);
std::vector<std::uint16_t> RenderSamples(const Document& doc, const WaveRequest& req);

}  // namespace zo2viv::detail
