// One cheque per iteration through ZRNScan on the simulated RK200 scanner
// (virtual clock): the 200-dpi 8-bit gray scan, the contrast search over
// three contrasts, the kept front written as Group 4, the rear and the
// gray JPEG copy, the reports; beside it the parts of one candidate alone
// on the same front (the edge conversion, the optical read, the quality
// run) and the capture's optical check of the code line, so that the
// scan's own cost shows against what it calls.
//
// The library's own work apart from the simulated device's: the device's
// pages and waveform are drawn once, before any timing, and handed to it
// as they are; what the device still does for a document (its transport
// and events, the copies of its pages, loading its settings) is measured
// alone by DeviceAlone, which makes the device calls ZRNScan made for a
// document again, at the same device ticks, on a device with nothing
// behind its events. The library's own work is ZRNScanDocument/1 less
// DeviceAlone.
//
// Each iteration puts the document in the feeder once the one before has
// settled, so that its feed and every event the library handles for it
// fall inside the timed call (ZRNScan leaves the device armed for the
// next document); one document goes through first, untimed, so that the
// iterations see the steady state (work buffers allocated, settings
// loaded into the device).
//
// Every candidate is made to cost (the black-percentage limit at 0), so
// the search always runs all three contrasts, and the best one (the
// first) is handed on as it was kept: three candidates a document, from
// one preparation of the front. Each time printed at the
// end is the CPU time of one document (one part), from the benchmark's
// rate: the median over --benchmark_repetitions.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "api/include/quorapi.h"
#include "api/library_reset.h"
#include "bench/ratio_reporter.h"
#include "bench/thread_times.h"
#include "core/state.h"
#include "devices/rk200/rk200_connect.h"
#include "imaging/edge_detect.h"
#include "platform/clock.h"
#include "platform/devices/zo2viv/zo2viv.h"
#include "platform/devices/zo2viv/zo2viv_sim.h"
#include "platform/devices/zo2viv/zo2viv_synth.h"
#include "platform/synth/synth.h"
#include "platform/testing/sandbox.h"
#include "recognition/iqa/iqa_status.h"
#include "recognition/ocr/e13b_read.h"
#include "recognition/ocr_verify.h"
#include "api/zrnscan/zrnscan_buffers.h"

namespace {

constexpr int kCandidates = 3;   // three contrasts; the best is not made again

// The conversions' settings at 200 dpi.
const GrayBWSettings kGray{};

synth::DocumentSpec Spec() {
  synth::DocumentSpec doc = synth::DefaultDeck(11, 1).docs[0];
  doc.front.bitsPerPixel = doc.rear.bitsPerPixel = 8;
  doc.front.dpi = doc.rear.dpi = 200;
  return doc;
}

// The front as the scan holds it, and one candidate of it.
struct Front {
  std::vector<std::uint8_t> gray, bw;
};
const Front& TheFront() {
  static const Front f = [] {
    Front x;
    x.gray = synth::RenderRawImage(Spec(), false);
    const auto* g = reinterpret_cast<const RawImage*>(x.gray.data());
    x.bw.resize(funcEdgeDetectResultBytes(g->width, g->height));
    funcConvGrayImageEdgeDetectBW(g, nullptr, 450, kEdgeStandardOptions, kGray,
                                  reinterpret_cast<RawImage*>(x.bw.data()), x.bw.size());
    return x;
  }();
  return f;
}

// The document as the device hands it out, drawn once: its pages and its
// waveform as the RK230 renders them.
const zo2viv::Document& Drawn() {
  static const zo2viv::Document d = [] {
    zo2viv::Document doc = zo2viv::FromSpec(Spec());
    doc.front = synth::RenderPackedDib(Spec(), false);
    doc.rear = synth::RenderPackedDib(Spec(), true);
    doc.waveform = doc.renderWaveform(zo2viv::WaveRequest{230, 0});
    doc.render = nullptr;
    doc.renderWaveform = nullptr;
    return doc;
  }();
  return d;
}

zo2viv::DeviceSetup Rk230() {
  zo2viv::DeviceSetup setup;
  setup.model = zo2viv::Model::Rk230;
  return setup;
}

// The library initialised on the simulated RK230 in a sandbox of its own.
class Session {
 public:
  Session() {
    funcResetLibraryState();
    zo2viv::Reset(Rk230());
    sb_.writeFile(".\\rk4cfg.tmp", "");
    sb_.writeFile("C:\\WINDOWS\\rivuzada.ini",
                  "[SCANNER]\r\nType=200\r\n[ACQ. SETUP]\r\nDelay RK200=0\r\n[ZRNSCAN]\r\nMaxRawDensity=0\r\n");
    win::CreateDirectoryA(".\\images", nullptr);
    ok_ = QUORInit() == 1;
    if (ok_) QUORSetParam(6, 1);
  }
  ~Session() { End(); }
  bool ok() const { return ok_; }
  // Puts the document in the feeder once the one before has settled.
  static void Feed() {
    plat::AdvanceClock(1000);
    zo2viv::AddDocuments({Drawn()});
  }
  // One document through ZRNScan, writing every output when `whole`.
  static int Scan(bool whole) {
    char front[] = ".\\images\\f.tif", rear[] = ".\\images\\b.tif", gray[] = ".\\images\\g.jpg";
    char line[256];
    int quality = 0, contrast = 0;
    return ZRNScan(whole ? front : nullptr, whole ? rear : nullptr, whole ? gray : nullptr, nullptr, line, &quality,
                   &contrast, nullptr);
  }
  // The library gives the device up (the sandbox stays).
  void End() {
    if (!ended_) {
      QUORExit();
      funcRK200Disconnect();
      zo2viv::Reset();
      ZRNScanReleaseMemory();
      funcResetLibraryState();
      ended_ = true;
    }
  }

 private:
  plat::testing::Sandbox sb_;
  bool ok_ = false, ended_ = false;
};

// The timing loop of a document benchmark: the document put in the
// feeder untimed, then `document` (false: it failed, the run stops),
// with the user and system split of the CPU time.
template <typename Document>
void TimeDocuments(benchmark::State& state, Document document) {
  bench::ThreadTimes sum;
  for (auto _ : state) {
    state.PauseTiming();
    Session::Feed();
    state.ResumeTiming();
    const bench::ThreadTimes from = bench::ThreadTimes::Now();
    const bool ok = document();
    sum.AddSince(from);
    if (!ok) return;
  }
  sum.Report(state);
}

void ZRNScanDocument(benchmark::State& state) {
  Session session;
  const bool whole = state.range(0) != 0;
  Session::Feed();
  if (!session.ok() || Session::Scan(whole) != 0) {
    state.SkipWithError("no device");
    return;
  }
  TimeDocuments(state, [&] {
    if (Session::Scan(whole) == 0) return true;
    state.SkipWithError("scan failed");
    return false;
  });
}
BENCHMARK(ZRNScanDocument)->Unit(benchmark::kMillisecond)->Arg(1);
// The gray scan alone (options 0, no names): what the device and the
// capture cost before the front search.
BENCHMARK(ZRNScanDocument)->Unit(benchmark::kMillisecond)->Arg(0);

// A device call ZRNScan made, its tick counted from the feed.
struct DeviceStep {
  win::DWORD at;
  zo2viv::Call call;
  std::string args;
};

// "\"a\", \"b\"" -> {a, b}
std::vector<std::string> Quoted(const std::string& args) {
  std::vector<std::string> v;
  for (std::size_t at = args.find('"'); at != std::string::npos; at = args.find('"', at + 1)) {
    const std::size_t end = args.find('"', at + 1);
    if (end == std::string::npos) break;
    v.push_back(args.substr(at + 1, end - at - 1));
    at = end;
  }
  return v;
}

void NoEvent(std::uintptr_t, std::uintptr_t) {}

void DeviceAlone(benchmark::State& state) {
  // The device calls of one steady-state document of ZRNScanDocument/1.
  std::vector<DeviceStep> steps;
  Session session;
  for (int n = 0; n < 3 && session.ok(); ++n) {
    Session::Feed();
    zo2viv::ClearCallLog();
    const win::DWORD fed = win::GetTickCount();
    if (Session::Scan(true) != 0) break;
    steps.clear();
    for (const zo2viv::CallRecord& c : zo2viv::CallLog()) steps.push_back({c.tick - fed, c.call, c.args});
  }
  if (steps.empty()) {
    state.SkipWithError("no device");
    return;
  }
  // A device of its own, armed as ZRNScan leaves it.
  session.End();
  zo2viv::Reset(Rk230());
  const win::DWORD h = RK2OpenConnection(1, 0, 0);
  for (int e = 0; e < kRK2EventCount; ++e) RK2SetEventFunctions(h, e, NoEvent);
  plat::AdvanceClock(1000);
  RK2InitDeviceFromFile(h, ".\\rk4cfg.tmp", "RK200 CONFIG");
  RK2EnableScan(h);
  char buffer[256];
  win::DWORD status = 0, error = 0, options = 0;
  TimeDocuments(state, [&] {
    const win::DWORD fed = win::GetTickCount();
    for (const DeviceStep& s : steps) {
      const auto due = static_cast<std::int32_t>(fed + s.at - win::GetTickCount());
      if (due > 0) plat::AdvanceClock(static_cast<win::DWORD>(due));
      switch (s.call) {
        case zo2viv::Call::GetStatus: RK2GetStatus(h, &status, &error); break;
        case zo2viv::Call::GetIdentification: RK2GetIdentification(h, buffer, sizeof buffer); break;
        case zo2viv::Call::GetFrontImage: benchmark::DoNotOptimize(RK2GetFrontImage(h)); break;
        case zo2viv::Call::GetRearImage: benchmark::DoNotOptimize(RK2GetRearImage(h)); break;
        case zo2viv::Call::GetCodeline: benchmark::DoNotOptimize(RK2GetCodeline(h)); break;
        case zo2viv::Call::GetOptions: RK2GetOptions(h, &options); break;
        case zo2viv::Call::EnableScan: RK2EnableScan(h); break;
        case zo2viv::Call::DisableScan: RK2DisableScan(h); break;
        case zo2viv::Call::ClearPowerOnFlag: RK2ClearPowerOnFlag(h); break;
        case zo2viv::Call::SetMICRGain: RK2SetMICRGain(h, std::atoi(s.args.c_str()), 0); break;
        case zo2viv::Call::InitDeviceFromFile: {
          const std::vector<std::string> q = Quoted(s.args);
          if (q.size() == 2) RK2InitDeviceFromFile(h, q[0].c_str(), q[1].c_str());
          break;
        }
        default:
          state.SkipWithError((std::string("a device call not made again: ") + zo2viv::CallName(s.call)).c_str());
          return false;
      }
    }
    return true;
  });
  RK2CloseConnection(h);
  zo2viv::Reset();
}
BENCHMARK(DeviceAlone)->Unit(benchmark::kMillisecond);

void EdgeConversion(benchmark::State& state) {
  const Front& f = TheFront();
  std::vector<std::uint8_t> out(f.bw.size());
  for (auto _ : state)
    funcConvGrayImageEdgeDetectBW(reinterpret_cast<const RawImage*>(f.gray.data()), nullptr, 450, kEdgeStandardOptions,
                                  kGray, reinterpret_cast<RawImage*>(out.data()), out.size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EdgeConversion)->Unit(benchmark::kMillisecond);

// The front prepared for the search, and one contrast of it decided.
void EdgePrepare(benchmark::State& state) {
  const Front& f = TheFront();
  EdgeDetectPlan plan;
  for (auto _ : state)
    funcPrepareEdgeDetect(reinterpret_cast<const RawImage*>(f.gray.data()), kEdgeStandardOptions, kGray, &plan);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EdgePrepare)->Unit(benchmark::kMillisecond);

void EdgePrepared(benchmark::State& state) {
  const Front& f = TheFront();
  EdgeDetectPlan plan;
  funcPrepareEdgeDetect(reinterpret_cast<const RawImage*>(f.gray.data()), kEdgeStandardOptions, kGray, &plan);
  std::vector<std::uint8_t> out(f.bw.size());
  for (auto _ : state)
    funcConvPreparedEdgeDetectBW(plan, nullptr, 450, reinterpret_cast<RawImage*>(out.data()), out.size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EdgePrepared)->Unit(benchmark::kMillisecond);

void OpticalRead(benchmark::State& state) {
  const Front& f = TheFront();
  char text[256], confidences[256];
  for (auto _ : state) funcOCRE13BImage(reinterpret_cast<const RawImage*>(f.bw.data()), text, confidences, 0);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(OpticalRead)->Unit(benchmark::kMillisecond);

// The capture's optical check of the code line: the strip of the gray
// front's bottom rows read and combined with the magnetic line.
void StripCheck(benchmark::State& state) {
  const Front& f = TheFront();
  static const std::string magnetic = Spec().codeLine;
  char line[256];
  for (auto _ : state) {
    std::snprintf(line, sizeof line, "%s", magnetic.c_str());
    funcOCRMICRVerifyGray(reinterpret_cast<const RawImage*>(f.gray.data()), line, CodeLineCheckSettings{96, 0},
                          MICRVerifySettings{});
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(StripCheck)->Unit(benchmark::kMillisecond);

void QualityRun(benchmark::State& state) {
  const Front& f = TheFront();
  std::vector<std::uint8_t> work = f.bw;
  IQAResults results{};
  for (auto _ : state)
    funcIQAStatusMem(reinterpret_cast<RawImage*>(work.data()), 0, 0x801AE5, 1200, 5, 60, "E:021000021:", "", "", 0, 0,
                 0, 0, &results, IQAEntrySettings{0, 96});
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(QualityRun)->Unit(benchmark::kMillisecond);

// Prints the scan beside its candidates' parts, each as milliseconds of
// CPU time from its rate.
class PartsReporter : public bench::RatioReporter {
 public:
  // The user and system split of the document's time (the medians under
  // --benchmark_repetitions, else the last run).
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred || r.run_name.function_name != "ZRNScanDocument" || r.run_name.args != "1") continue;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      for (const char* k : {"user_us", "sys_us"})
        if (const auto c = r.counters.find(k); c != r.counters.end()) split_[k] = c->second.value / 1000;
    }
    bench::RatioReporter::ReportRuns(runs);
  }
  void Finalize() override {
    bench::RatioReporter::Finalize();
    auto ms = [this](const char* name) {
      const double rate = Rate(name);
      return rate > 0 ? 1000.0 / rate : 0.0;
    };
    const double one = ms("EdgePrepared") + ms("OpticalRead") + ms("QualityRun");
    const double parts = ms("EdgePrepare") + kCandidates * one;
    const double whole = ms("ZRNScanDocument/1"), scan = ms("ZRNScanDocument/0"), device = ms("DeviceAlone");
    std::printf("ZRNScan %.2f ms CPU a document with the simulated device (its pages drawn before the timing; user "
                "%.2f, system %.2f), of which the device alone %.2f: the library's own work %.2f ms\n",
                whole, split_["user_us"], split_["sys_us"], device, whole - device);
    std::printf("  the scan %.2f (with the device; its optical check of the code line %.2f), the front's preparation "
                "%.2f and %d candidates %.2f (one: contrast %.2f, read %.2f, quality %.2f), the rest (rear, gray copy, "
                "writes, reports) %.2f; one conversion alone %.2f\n",
                scan, ms("StripCheck"), ms("EdgePrepare"), kCandidates, kCandidates * one, ms("EdgePrepared"),
                ms("OpticalRead"), ms("QualityRun"), whole - scan - parts, ms("EdgeConversion"));
  }

 private:
  std::map<std::string, double> split_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  PartsReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
