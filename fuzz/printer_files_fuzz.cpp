// Arbitrary bytes as the files the ink-jet printing reads: the RK200
// family's logo bitmap (its BMP header read by the library, the pixels
// handed to the device) and its ASCII font file (copied into the Windows
// directory), the RK400 family's logo bitmap (its first 64000 bytes sent
// to the device) and its printer font (read whole and downloaded). The
// simulated devices of both families are connected once, on the virtual
// clock; the files live in a private folder that is also the Windows
// directory, where the RK400 device library is found.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "api/include/quorapi.h"
#include "core/apilog.h"
#include "core/backend.h"
#include "core/state.h"
#include "devices/rk200/rk200_backend.h"
#include "devices/rk200/rk200_connect.h"
#include "devices/rk200/rk200_print.h"
#include "devices/rk400/rk400_backend.h"
#include "devices/rk400/rk400_print.h"
#include "devices/rk400/rk4dll.h"
#include "fuzz/fuzz_support.h"
#include "platform/clock.h"
#include "platform/devices/rk4dll/rk4dll_sim.h"
#include "platform/devices/zo2viv/zo2viv_sim.h"
#include "platform/modules.h"
#include "platform/paths.h"

using fuzzsupport::Check;
using fuzzsupport::SetParam;
using fuzzsupport::Terminated;

namespace {

struct World {
  fuzzsupport::PrivateFolder folder{"quor_printer_files"};
  std::string dir = folder.dir, logo = folder.Path("logo.bmp"), font = folder.Path("font.bin");
};

World& TheWorld() {
  static World world;
  return world;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  World& w = TheWorld();
  plat::UseVirtualClock(0);
  plat::SetWindowsDir(w.dir);
  plat::SetSystemDir(w.dir);
  funcResetCoreState();
  funcResetRK200BackEnd();
  funcResetRK400BackEnd();
  funcSetLogLevel(0);
  // The RK200 family's device, connected.
  zo2viv::Reset(zo2viv::DeviceSetup{});
  g_iScannerType = 200;
  funcRK200Init("rivuzada.ini", nullptr);
  // The RK400 family's device library, the very one this program links,
  // found in the Windows directory, with a scanner at adapter 0, target 2.
  std::error_code ec;
  for (const char* name : {"RK4DLL.DLL", "WNASPI32.DLL"})
    std::filesystem::create_symlink(plat::ModuleDir() + "/" + name, w.dir + "/" + name, ec);
  rk4dll::Reset();
  rk4dll::Attach(0, 2, rk4dll::Model::Rk400Pvn);
  std::ofstream(w.dir + "/rk4cfg.tmp").close();
  funcLoadRK4DLL(nullptr);
  const std::string cfg = w.dir + "/rk4cfg.tmp", companion = w.dir + "/rk4cfg.cfg";
  RKInit(cfg.c_str(), companion.c_str(), 2, 0);
  g_iScannerType = g_iIdentifiedScannerType = 400;
  g_iScannerModel = 400;
  g_bInitialised = true;
  funcSelectBackEnd(&kRK400BackEnd);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& w = TheWorld();
  for (const std::string* file : {&w.logo, &w.font}) {
    std::ofstream out(*file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // RK200 family: the logo's header is the library's to read.
  const int logo200 = funcRK200PrintLogo(w.logo.c_str(), 0, 0);
  Check(logo200 == 1 || logo200 < 0);
  std::error_code ec;
  std::filesystem::remove(w.dir + "/RK200_IJAsciiFont.bin", ec);
  Check(funcRK200InstallAsciiFont(w.font.c_str()) <= 0);
  // RK400 family: the logo bitmap and the printer font.
  funcRK400SetPrintData(35, static_cast<int>(size % 300), w.logo.c_str(), false);
  funcRK400LoadPrinterFont(w.font.c_str());
  funcRK400StringIJ(0, "FUZZ", 0);
  zo2viv::ClearCallLog();
  rk4dll::ClearCallLog();
  return 0;
}
