// Arbitrary bytes as rivuzada.ini, read (as QUORReadConfig reads it) into
// the parameter store with its exception-document table and the RK200
// configuration written from it by the RK200 back end (the RK200 family:
// the store itself writes no file per setting; no device is connected, so
// the reload finds none). The
// files live in a private folder named by full paths, and each input runs
// with that folder as the current directory, so that the places an ini
// file may name relative to it (the RK200 configuration's ".\rk4cfg.tmp")
// are inside it too; the fuzzer's own relative corpus and artifact paths
// are used outside the input and stay as they are.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "api/ini.h"
#include "api/library_reset.h"
#include "core/apilog.h"
#include "core/backend.h"
#include "core/state.h"
#include "devices/rk200/rk200_backend.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/private_cwd.h"
#include "platform/devices/zo2viv/zo2viv_sim.h"
#include "platform/paths.h"

namespace {

// The private folder with the ini file's and the configuration
// directory's names as the library takes them.
struct Folder {
  fuzzsupport::PrivateFolder folder{"quor_fuzz_ini"};
  std::string host = folder.dir;
  std::string ini = plat::HostToWinPath(host + "/fuzz.ini"), cfgDir = plat::HostToWinPath(host);
};

}  // namespace

// Nothing on USB: a "MICR Method" switch restarts the back end, which
// then finds no device (the demonstration's device, with its deck of
// synthetic cheques, is not made).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zo2viv::DeviceSetup none;
  none.present = false;
  zo2viv::Reset(none);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Folder folder;
  {
    std::ofstream out(folder.host + "/fuzz.ini", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::ofstream(folder.host + "/rk4cfg.tmp", std::ios::binary | std::ios::trunc).close();
  InFolder here(folder.host);

  funcResetLibraryState();
  funcSelectBackEnd(&kRK200BackEnd);
  funcSetLogLevel(0);
  g_iScannerModel = 205;
  int type = 0, adapter = 0, target = 0;
  g_iScannerType = 200;
  funcGetSCSISettings(folder.ini.c_str(), folder.cfgDir.c_str(), &type, &adapter, &target);
  g_iScannerType = 200;
  // As QUORReadConfig reads a file: the library initialised, so that the
  // texts read go to the RK200 configuration written at the end rather
  // than key by key into the configuration file.
  g_bInitialised = true;
  funcRK400GetIniFile(folder.ini.c_str(), folder.cfgDir.c_str(), &adapter, &target);
  // What the read built (the exception-document table, the device's call
  // record) goes with it, so that each input frees what it allocated and
  // the leak check runs only when something really stays.
  funcResetLibraryState();
  zo2viv::ClearCallLog();
  return 0;
}
