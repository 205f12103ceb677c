/* The library's version.

   QUOR_VERSION_MAJOR, _MINOR and _PATCH are the version of this package:
   the same number as `pkg-config --modversion quor` and as the CMake
   package (find_package(quor 1)), and the major number is the one of the
   shared library's soname (libquorapi.so.1). A caller built against one
   major version runs with any later release of the same major version.

   QUOR_API_VERSION is another number: the revision of the scanner call
   interface this library implements (its calls, their arguments and
   their answers), 915 for revision 9.15. QUORGetAPIVersion answers it at
   run time; the statistics file and the monitoring library record it, and
   it changes only with the interface itself, not with the package. */
#ifndef QUOR_VERSION_H
#define QUOR_VERSION_H

#define QUOR_VERSION_MAJOR 1
#define QUOR_VERSION_MINOR 0
#define QUOR_VERSION_PATCH 0

/* The three numbers as one, to compare with: QUOR_VERSION_NUMBER >=
   QUOR_VERSION_AT(1, 0, 0). */
#define QUOR_VERSION_AT(major, minor, patch) ((major) * 10000 + (minor) * 100 + (patch))
#define QUOR_VERSION_NUMBER QUOR_VERSION_AT(QUOR_VERSION_MAJOR, QUOR_VERSION_MINOR, QUOR_VERSION_PATCH)

/* What QUORGetAPIVersion and QUORGetAPIDate answer. */
#define QUOR_API_VERSION 915
#define QUOR_API_DATE "2009:07:11"   /* "yyyy:mm:dd", 10 characters */

/* QUORGetScannerSupportedMask: the scanner models this library drives, a
   bit each. */
#define QUOR_SUPPORTS_Q1000 0x1
#define QUOR_SUPPORTS_Q1500 0x2
#define QUOR_SUPPORTS_RK400 0x4
#define QUOR_SUPPORTS_RK200 0x8
#define QUOR_SUPPORTS_RK300 0x10
#define QUOR_SUPPORTS_RK350EBS 0x20
#define QUOR_SUPPORTS_RK220 0x40     /* RK210 and RK220 */
#define QUOR_SUPPORTS_RK230 0x80
#define QUOR_SUPPORTS_RK440 0x100
#define QUOR_SUPPORTS_ZE30 0x200
#define QUOR_SUPPORTS_RK240 0x400

#endif /* QUOR_VERSION_H */
