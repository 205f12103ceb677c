// The parameter calls of the library's C interface.
#include "api/include/quorapi.h"

#include "core/param_calls.h"

extern "C" int QUORSetParam(int id, int value) { return funcQUORSetParam(id, value); }

extern "C" int QUORGetParam(int id) { return funcQUORGetParam(id); }

extern "C" int QUORSetParamString(int id, const char* text) { return funcQUORSetParamString(id, text); }

extern "C" const char* QUORGetParamString(int id) { return funcQUORGetParamString(id); }
