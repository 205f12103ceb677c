// QUORAPI marks what libquorapi.so exports: the calls of the public header
// (api/include/quorapi.h) and the device callbacks that a device library
// calls. Everything else of the library is built hidden. The macro is the
// public interface's own (core/include/quor_types.h).
#pragma once

#include "core/include/quor_types.h"
