// Arbitrary bytes as the statistics file of the connected scanner (its
// serial number's ".ZRN" file in the system directory): the session is
// opened on it and stored again as initialisation and exit do, and the
// text dump and the XML export read it before and after. A file the
// session stored must read back whole; a dump stops at a short read. The
// system directory is a private folder, and the scanner a table of our
// own that answers the identity and the scanner texts.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "api/include/quorapi.h"
#include "api/statistics.h"
#include "core/apilog.h"
#include "core/backend.h"
#include "core/state.h"
#include "platform/clock.h"
#include "platform/paths.h"

using fuzzsupport::Check;
using fuzzsupport::SetParam;
using fuzzsupport::Terminated;

namespace {

constexpr char kSerial[] = "FZ-0042";

int Identity(char* serial, int* documents, int* runTime) {
  std::snprintf(serial, 256, "%s", kSerial);
  *documents = 1234;
  *runTime = 56;
  return 200;
}

int Info(unsigned char* adapter, unsigned char* target, char* vendor, char* product, char* release, int) {
  *adapter = *target = 0;
  std::snprintf(vendor, 32, "PVN SpA");
  std::snprintf(product, 32, "RK230");
  std::snprintf(release, 32, "1.07");
  return 200;
}

const ScannerBackEnd kFuzzScanner = {.name = "fuzz", .readIdentity = Identity, .scannerInfo = Info};

struct World {
  fuzzsupport::PrivateFolder folder{"quor_statistics"};
  std::string file, xml = folder.Path("export.xml");
  World() {
    plat::SetSystemDir(folder.dir);
    // The session names its file: opened once (created), then stored.
    funcStatisticsInit(200);
    file = plat::TranslatePath(funcStatisticsPath());
    funcStatisticsExit(200);
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The stamps written into the file are always the same, so that two runs
  // of one commit see the same bytes.
  plat::SetLocalTime(1766138400);
  funcSetLogLevel(0);
  funcSelectBackEnd(&kFuzzScanner);
  g_iScannerType = 200;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  {
    std::ofstream out(world.file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // The dumps read and format everything; the text lines go nowhere (a
  // line writer without a file writes nothing), one XML export to a file.
  const int offset = size >= 4 ? (data[size - 1] | data[size - 2] << 8) : 0;
  QUORStatisticsText(world.file.c_str(), offset, "");
  QUORStatisticsXML(world.file.c_str(), world.xml.c_str());

  if (funcStatisticsInit(200) == 0) {
    funcStatisticsImage(8);
    funcStatisticsError(-217);
    funcStatisticsMICR(0);
    funcStatisticsDensity(size % 300);
    if (funcStatisticsExit(200) == 0) {
      // What the session stored reads back whole.
      Check(QUORStatisticsText(world.file.c_str(), 0, "") > 0);
      Check(QUORStatisticsXML(world.file.c_str(), nullptr) > 0);
    }
  }
  return 0;
}
