// The image windows' calls, over imaging/windows.
#include "api/include/quorapi.h"
#include "imaging/windows/image_window.h"

extern "C" short QUORStartImageWindow(win::HWND parent, short number) {
  return funcQUORStartImageWindow(parent, number);
}

extern "C" short QUORlose(short number) {
  return funcQUORlose(number);
}

extern "C" short QUORSizeImageWindow(short number) {
  return funcQUORSizeImageWindow(number);
}

extern "C" short QUORSetImageMultPage(const char* name, short page, short number) {
  return funcQUORSetImageMultPage(name, page, number);
}
