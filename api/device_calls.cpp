// The device controls of both families: pocket, firmware and the run
// counters, answered by the connected back end; and the RK200 family's own
// calls (its code line, callbacks, cleaning, pocket and franking), answered
// by that family's back end.
#include "api/include/quorapi.h"
#include "core/apilog.h"
#include "core/backend.h"
#include "devices/rk200/rk200_callbacks.h"
#include "devices/rk200/rk200_capture.h"
#include "devices/rk200/rk200_controls.h"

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

extern "C" int funcRK200GetMICR(char* buffer, int size) {
  return funcRK200CopyMICR(buffer, size);
}

extern "C" int funcSetUpCallBack(win::DWORD mask, QUORCallBack function) {
  return funcRK200SetUpCallBack(mask, function);
}

extern "C" int ZRNCleanMode(int on) {
  return funcZRNCleanMode(on);
}

extern "C" int ZRNSetPocket(int pocket) {
  return funcZRNSetPocket(pocket);
}

extern "C" int ZRNFrankDocument(int a, int b, int c) {
  return funcZRNFrankDocument(a, b, c);
}
