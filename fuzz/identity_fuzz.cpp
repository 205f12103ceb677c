// Arbitrary bytes as what a scanner tells of itself: the identification
// buffer of an RK200-family device (up to 256 bytes of NUL-separated
// texts: vendor, product, release, serial number and counters) read by
// the model, serial and information calls; the same bytes as the texts of
// an RK400-family SCSI inquiry record; and as the RK200 device library's
// file, whose version text the version scan looks for. Every text handed
// out must be terminated within its buffer. The simulated device runs on
// the virtual clock in the fuzzer's current folder.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "api/report.h"
#include "core/apilog.h"
#include "core/backend.h"
#include "core/param_store.h"
#include "core/scanner_texts.h"
#include "core/state.h"
#include "devices/rk200/rk200_backend.h"
#include "devices/rk200/rk200_connect.h"
#include "devices/rk200/rk200_identify.h"
#include "devices/rk400/rk400_identify.h"
#include "fuzz/fuzz_support.h"
#include "platform/clock.h"
#include "platform/devices/zo2viv/zo2viv_sim.h"

using fuzzsupport::Check;
using fuzzsupport::SetParam;
using fuzzsupport::Terminated;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  plat::UseVirtualClock(0);
  funcResetCoreState();
  funcResetRK200BackEnd();
  funcSetLogLevel(0);
  zo2viv::Reset(zo2viv::DeviceSetup{});
  g_iScannerType = 200;
  funcRK200Init("rivuzada.ini", nullptr);
  funcSelectBackEnd(&kRK200BackEnd);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // An empty buffer would mean "the model's own texts": one NUL stands in.
  zo2viv::SetIdentityBytes(bytes.empty() ? std::string(1, '\0') : bytes.substr(0, 300));
  g_iScannerModel = 230;
  g_iSpeedSetting = 100;
  g_iFullSpeed = 0;

  int model = 0, family = 0;
  RK200GetScannerType(&model, &family);
  char serial[kSerialBuffer];
  std::memset(serial, 'x', sizeof serial);
  int documents = 0, runTime = 0;
  if (RK200GetScannerSerialNumber(serial, &documents, &runTime) >= -5) Check(Terminated(serial, sizeof serial));
  unsigned char adapter = 0, target = 0;
  char vendor[kScannerTextBuffer], product[kScannerTextBuffer], release[kScannerTextBuffer];
  std::memset(vendor, 'x', sizeof vendor);
  std::memset(product, 'x', sizeof product);
  std::memset(release, 'x', sizeof release);
  if (RK200GetScannerInfo(&adapter, &target, vendor, product, release, 0) >= 0)
    Check(Terminated(vendor, sizeof vendor) && Terminated(product, sizeof product) &&
          Terminated(release, sizeof release));

  ScsiInquiryRecord record{};
  std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
  const int type = funcGetScannerType(&record);
  Check(type == -125 || type > 0);

  {
    std::ofstream out("zo2viv.dll", std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const int version = funcGetZO2VivVersion();
  Check(version == 0 || (version >= 100 && version <= 999999));
  zo2viv::ClearCallLog();
  return 0;
}
