// QUORAPI marks what libquorapi.so exports: the calls of the public header
// (api/include/quorapi.h, which defines the macro the same way under the
// same guard) and the device callbacks below it that a device library
// calls. Everything else of the library is built hidden.
#pragma once

#ifndef QUORAPI
#if defined(__GNUC__) || defined(__clang__)
#define QUORAPI __attribute__((visibility("default")))
#else
#define QUORAPI
#endif
#endif
