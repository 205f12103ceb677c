// Run-time loaded modules over dlopen.
//
// A bare name ("RK4DLL.DLL") is looked for in the module directory (the
// folder of the platform library, where the device stand-ins are built and
// installed, or QUOR_MODULE_DIR), never in the current directory; a name with a directory part is taken as it is. The
// file name is matched case-insensitively on disk and exactly that file is
// loaded; a name without an extension gets ".dll". Loading a file already
// loaded answers the same handle and counts one more FreeLibrary. A handle
// compares at least 32 as an integer. GetProcAddress takes names only
// (ordinals answer NULL).
#pragma once
#include <string>

#include "platform/wintypes.h"

namespace win {

HMODULE LoadLibraryA(const char* name);
FARPROC GetProcAddress(HMODULE module, const char* procName);
BOOL FreeLibrary(HMODULE module);

}  // namespace win

namespace plat {

std::string ModuleDir();
void SetModuleDir(std::string hostDir);   // tests; "" restores the default

}  // namespace plat
