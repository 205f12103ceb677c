// The device controls of both families: pocket, firmware and the run
// counters, answered by the connected back end.
#include "api/include/quorapi.h"
#include "core/apilog.h"
#include "core/backend.h"

extern "C" int RK400SetPocket(int pocket) {
  funcTrace("RK400SetPocket(%d)", pocket);
  return funcBackEnd().setPocket(pocket);
}

extern "C" int funcDownLoadFirmWare(const char* file) {
  funcTrace("funcDownLoadFirmWare(%s)", file ? file : "(null)");
  return funcBackEnd().downloadFirmware(file);
}

extern "C" int funcRK400GetScannerRunInfo(int* runTime, int* documents) {
  funcTrace("funcRK400GetScannerRunInfo");
  return funcBackEnd().runInfo(runTime, documents);
}
