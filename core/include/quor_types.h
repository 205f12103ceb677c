/* The records and handles of the library's C interface. Plain C; a C++
   caller sees the same types the library itself uses. */
#ifndef QUOR_TYPES_H
#define QUOR_TYPES_H

#include <stdint.h>

/* QUORAPI marks the calls of the library's interface. The library is built
   with every other symbol hidden, so these calls (and the device callbacks
   of its RK200 back end) are all that libquorapi.so exports. The library's
   own code takes the macro from here too (core/export.h). */
#ifndef QUORAPI
#if defined(__GNUC__) || defined(__clang__)
#define QUORAPI __attribute__((visibility("default")))
#else
#define QUORAPI
#endif
#endif

/* RawImage: four 16-bit fields (width, height, bits per pixel 1, 4, 8 or
   24, resolution in dpi), then the rows top first without padding: 1-bit
   rows (width + 7) / 8 bytes, leftmost pixel in the high bit, 1 = black;
   4-bit rows high nibble first; 8-bit rows 0 = black; 24-bit rows R, G, B.
   The library's own code takes it from here too (imaging/raw_image.h). */
struct RawImage { int16_t width; int16_t height; int16_t bitsPerPixel; int16_t dpi; };
typedef struct RawImage RawImage;

/* The application callbacks (funcSetUpCallBack): a STAT_MICRRDY callback
   fires on every code-line event, a VBMICR callback once per scan; both
   receive STAT_MICRRDY as the status flags. The RK200 back end defines the
   same masks, token for token, under the same guard. */
#ifndef QUOR_CALLBACK_MASKS
#define QUOR_CALLBACK_MASKS
enum { STAT_MICRRDY = 0x100000, VBMICR = 0x40000000 };
#endif
typedef int (*QUORCallBack)(uint32_t statusFlags);

/* A window and a movable memory block of the platform layer (HWND and
   HGLOBAL on the original platform). */
#ifdef __cplusplus
namespace win {
struct WindowRec;
struct GlobalRec;
}
typedef win::WindowRec* QUORWindow;
typedef win::GlobalRec* QUORMemory;
#else
typedef struct WindowRec* QUORWindow;
typedef struct GlobalRec* QUORMemory;
#endif

#endif /* QUOR_TYPES_H */
