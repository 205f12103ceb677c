// One read of rivuzada.ini into the parameter store (every setting, its
// look-up chains and the exception-document table) for files of growing
// length: the file is parsed once per read, so the time grows with the
// file's length, not with its length times the number of keys.
#include <benchmark/benchmark.h>

#include <string>

#include "api/ini.h"
#include "api/library_reset.h"
#include "core/apilog.h"
#include "core/state.h"
#include "platform/testing/sandbox.h"

namespace {

// state.range(0): lines of unrelated keys in front of the settings.
void ReadIni(benchmark::State& state) {
  plat::testing::Sandbox sb;
  std::string text = "[OTHER]\r\n";
  for (long i = 0; i < state.range(0); ++i) text += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
  text += "[ACQ. SETUP]\r\nMICR: Font=1\r\nAcq: Resolution=2\r\nJPEG Quality=60\r\n";
  text += "[ZRNSCAN EXCEPTION]\r\nCount=3\r\n1Routing=021000021\r\n2Routing=011000015\r\n3Routing==========\r\n";
  sb.writeFile(".\\rivuzada.ini", text);
  sb.writeFile(".\\rk4cfg.tmp", "");
  funcResetLibraryState();
  funcSetLogLevel(0);
  g_iScannerType = 400;   // no back end selected: the read alone
  for (auto _ : state) {
    int adapter = 0, target = 0;
    benchmark::DoNotOptimize(funcRK400GetIniFile(".\\rivuzada.ini", nullptr, &adapter, &target));
  }
  state.SetItemsProcessed(state.iterations() * (state.range(0) + 10));
  funcResetLibraryState();
}
BENCHMARK(ReadIni)->Arg(0)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
