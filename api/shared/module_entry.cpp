// The shared library's module entry: it keeps nothing and answers 1, as
// the library's windows take their instance from the platform layer.
#include "api/include/quorapi.h"

extern "C" int QUORModuleEntry() { return 1; }
