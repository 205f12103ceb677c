/* IQAResults: the record of the image-quality tests (IQAStatusFile,
   IQAStatusMem, IQAStatusGray and the best-image scan ZRNScan), 32 signed
   32-bit slots that the caller owns, and the names of its slots. Plain C.
   The library's own code uses this very definition. */
#ifndef QUOR_IQA_H
#define QUOR_IQA_H

#include <stdint.h>

/* The slots. Pixel measures are in pixels of the graded bitmap after its
   crop; a test not asked for leaves its slot 0 unless said otherwise. */
enum QUORIQASlot {
  QUOR_IQA_CROPPED = 0,             /* pixels removed by the auto-crop */
  QUOR_IQA_SPECKLES = 1,            /* black pixels of the specks erased */
  QUOR_IQA_STANDARD_SIZE = 2,       /* index of the matching standard check size, -1 none */
  QUOR_IQA_SKEW = 3,                /* skew in pixels, 0 when the printed lines are level */
  QUOR_IQA_CORNER_TOP_LEFT = 4,     /* bent or torn corner measures, one a corner */
  QUOR_IQA_CORNER_TOP_RIGHT = 5,
  QUOR_IQA_CORNER_BOTTOM_LEFT = 6,
  QUOR_IQA_CORNER_BOTTOM_RIGHT = 7,
  QUOR_IQA_SOLID_LINE = 8,          /* row of a solid black line, 0 none */
  QUOR_IQA_CODE_LINE_GRADE = 9,     /* code-line quality, 1 (unusable) to 10; 0 when no front was graded */
  QUOR_IQA_BLACK_PERCENT = 10,      /* black pixels in percent, -1 for an empty bitmap */
  QUOR_IQA_COMPRESSED_SIZE = 11,    /* compressed size in bytes (ZRNScan: of the kept front) */
  QUOR_IQA_AMOUNT_BOX = 12,         /* amount box: 0 empty, 1 box lines, 2 writing, -1 not found */
  QUOR_IQA_LEGAL_AMOUNT = 13,       /* the printed fields, as the amount box */
  QUOR_IQA_PAYEE = 14,
  QUOR_IQA_DATE = 15,
  QUOR_IQA_SIGNATURE = 16,
  QUOR_IQA_MEMO = 17,
  QUOR_IQA_DARK_AREAS = 18,         /* dark areas counted */
  QUOR_IQA_DARK_BANDS = 19,         /* dark bands counted */
  QUOR_IQA_STREAKS = 20,            /* streak flags, 0 none */
  QUOR_IQA_CONTRAST = 21,           /* gray contrast (IQAStatusGray only) */
  QUOR_IQA_FOCUS = 22,              /* gray focus (IQAStatusGray only) */
  QUOR_IQA_DOCUMENT_SIZE = 23,      /* width in tenths of an inch x 256 + height in tenths */
  QUOR_IQA_RESOLUTION = 24,         /* horizontal resolution in dpi */
  QUOR_IQA_SKEW_ANGLE = 25,         /* skew angle in tenths of a degree */
  QUOR_IQA_TOP_EDGE = 26,           /* double top edge: 0 even, 1 too small, 2 ragged, -1 not tested */
  QUOR_IQA_ENDORSEMENT = 27,        /* endorsement marks (ZRNScan: on the rear) */
  QUOR_IQA_REVERSED = 30,           /* ZRNScan: 1 when the document went through upside down */
  QUOR_IQA_REAR_BLACK = 31,         /* ZRNScan: the rear image's black percentage */
  QUOR_IQA_SLOTS = 32
};

typedef struct IQAResults {
  int32_t slot[QUOR_IQA_SLOTS];
} IQAResults;
#define QUOR_HAVE_IQARESULTS 1

#endif /* QUOR_IQA_H */
