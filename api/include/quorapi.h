/* The library's C interface: every exported call, grouped by subsystem,
   one line on each. Results are ApiStatus codes (0 or more success, a
   negative code a failure) unless the line says otherwise. */
#ifndef QUORAPI_H
#define QUORAPI_H

#include "quor_params.h"
#include "quor_status.h"
#include "quor_types.h"
#include "quor_version.h"

/* --- The numbers of the scan calls --- */

/* ScanJob: what a scan call asks for. The front image is always needed,
   so the jobs are QUOR_JOB_FRONT, QUOR_JOB_FRONT | QUOR_JOB_REAR,
   QUOR_JOB_FRONT | QUOR_JOB_CODE_LINE and QUOR_JOB_ALL; 2, 4 and 6 answer
   -102, values outside 1 to 7 -101. */
#define QUOR_JOB_FRONT 1
#define QUOR_JOB_REAR 2
#define QUOR_JOB_CODE_LINE 4
#define QUOR_JOB_ALL 7

/* The output formats of RIVUZadaGray, RIVUZadaMemoryGray and
   QUORCompressImageGray (see each call for the ones it takes). */
#define QUOR_FORMAT_DEVICE 0            /* RK400 family: the files as the device writes them; RK200: as 1 */
#define QUOR_FORMAT_G4_TIFF 1           /* black and white, CCITT Group 4 TIFF */
#define QUOR_FORMAT_BMP 3               /* BMP (a 24-bit image as colour JPEG) */
#define QUOR_FORMAT_JPEG 4              /* JPEG: gray for 4- and 8-bit images, colour for 24-bit ones */
#define QUOR_FORMAT_GIF 5               /* RK200 family, gray images: GIF */
#define QUOR_FORMAT_PCX 6               /* RK200 family, gray images: PCX */
#define QUOR_FORMAT_JPEG_RGB 7          /* RK200 family, gray images: a three-component JPEG */
#define QUOR_FORMAT_PROGRESSIVE_JPEG_RGB 8 /* RK200 family, gray images: progressive, three components */
#define QUOR_FORMAT_PROGRESSIVE_JPEG 9  /* RK200 family, gray images: progressive gray JPEG */

/* The room each side's RawImage buffer of a memory scan (RIVUZadaMemory,
   RIVUZadaMemoryGray) must have, in bytes: the largest image the family
   delivers into it. The library writes no more than this into a buffer
   and answers -106 for an image that would need more (a document too long
   for the family); it cannot see a smaller buffer, so a smaller one is
   overrun. An RK400-family scanner writes its whole image file into the
   buffer before it becomes a RawImage, at every resolution and depth. On
   the RK200 family a RawImage is 8 + height x row bytes: at 300 dpi a
   document of 4.25 x 11.7 inches fits at 8 bits, of 4.25 x 10 inches in
   24-bit colour; less room suffices for the others, see quorscan(3). */
#define QUOR_MEMORY_IMAGE_BYTES_RK400 4320000
#define QUOR_MEMORY_IMAGE_BYTES_RK200 4500000          /* black and white, 4- and 8-bit gray */
#define QUOR_MEMORY_IMAGE_BYTES_RK200_COLOUR 11500000  /* a side whose colour parameter is on */

/* The code line the scan calls hand out: at most this many characters,
   and a NUL (the buffer needs one more byte). */
#define QUOR_CODE_LINE_CHARS 97
/* The decimal size and length texts of RIVUZada and RIVUZadaGray. */
#define QUOR_SIZE_TEXT_BYTES 12

/* --- Scanner families and models --- */

/* QUORGetScannerType, and the families QUORInit connects. */
#define QUOR_TYPE_Q1000 2
#define QUOR_TYPE_Q1500 3
#define QUOR_TYPE_ZE30 30
#define QUOR_TYPE_RK200 200          /* the RK200 family on USB */
#define QUOR_TYPE_RK230 230          /* identified only: an RK230 answering on SCSI */
#define QUOR_TYPE_RK300 300          /* RK400 family */
#define QUOR_TYPE_RK314 314          /* RK400 family, the 12-dot printer head */
#define QUOR_TYPE_RK400 400          /* RK400 family on SCSI */
#define QUOR_TYPE_RK440 440          /* identified only: an RK440 answering on SCSI */
#define QUOR_TYPE_UNKNOWN_MODEL (-5) /* RK200 identification texts of no known model */

/* The exact model (QUOR_PARAM_SCANNER_MODEL). */
#define QUOR_MODEL_ZE30 30
#define QUOR_MODEL_RK200 200
#define QUOR_MODEL_RK205 205
#define QUOR_MODEL_RK215 215
#define QUOR_MODEL_RK220 220
#define QUOR_MODEL_RK230 230
#define QUOR_MODEL_RK240 240
#define QUOR_MODEL_RK440 440

#ifdef __cplusplus
extern "C" {
#endif

/* --- Initialisation, exit and status --- */
QUORAPI int QUORInit(void);                                       /* 1, -114 initialised already, -557 no ini file */
QUORAPI int QUORInitPath(const char* dllPath, const char* iniPath, const char* cfgPath); /* paths as 137, 135, 136, then QUORInit */
QUORAPI int QUORExit(void);                                       /* 1, -100 not initialised */
QUORAPI int QuorStatus(void);                                     /* 1 a document is ready, 0 none */
QUORAPI int QUOREjectDocument(void);                              /* ejects the document in the track */
QUORAPI int QUOREjectDocumentEx(int mode, int kind);              /* the same with the eject's own arguments */
QUORAPI int QUORClearDocument(void);                              /* runs a document out of the track (models 230, 440, 240) */
QUORAPI int QUORShowScannerInfo(void);                            /* the scanner information box; 1 */
QUORAPI int QUORDisplayAbout(void);                               /* 1 */
QUORAPI int QUORModuleEntry(void);                                /* the module's entry; 1 */

/* --- Version --- */
QUORAPI int QUORGetAPIVersion(void);                              /* 915 */
QUORAPI int QUORGetAPIDate(char* out);                            /* "2009:07:11" into 11 bytes; 10 */
QUORAPI int QUORGetScannerSupportedMask(void);                    /* the supported scanner models as bits */

/* --- Parameters and rivuzada.ini --- */
QUORAPI int QUORSetParam(int id, int value);                      /* 0, the value when unchanged, -102, -125 */
QUORAPI int QUORGetParam(int id);                                 /* the value in the caller's terms, -102, -125 */
QUORAPI int QUORSetParamString(int id, const char* text);         /* 0, -102; at most 255 characters kept */
QUORAPI const char* QUORGetParamString(int id);                   /* the text in the table, NULL for an unknown id */
QUORAPI int QUORReadConfig(const char* file);                     /* a rivuzada.ini file into the parameters; 1 or 2,
                                                                     -105 no such file */
QUORAPI int QUORWriteConfig(const char* file);                    /* the parameters into a rivuzada.ini file; 1, or
                                                                     -233 when it could not be written */

/* --- Status texts --- */
QUORAPI const char* QUORGetStatusText(int status);                /* a text for every code the library returns */
QUORAPI int QUORGetStatusSeverity(int status);                    /* 1, 3, 5 or 10 */
QUORAPI int QUORIsKnownStatus(int status);                        /* 1 when the code has a text of its own */
QUORAPI int QUORIsReportedStatus(int status);                     /* 0 for the empty feeder (-212), else 1 */

/* --- Scanner identification --- */
QUORAPI int QUORGetScannerType(void);                             /* the family found by the last identification */
QUORAPI int QUORGetScannerInfo(unsigned char* adapter, unsigned char* target, char* vendor, char* product, char* release,
                               int showBox);                      /* the family; texts of 31 characters at most */
QUORAPI int QUORGetScannerSerialNumber(char* serial, int* counterA, int* counterB); /* serial into 256 bytes */

/* --- Scanning and image compression --- */
/* The file calls check their names before a document is fed (-103 a name
   missing, longer than 255 characters, or both naming one file; -552 an
   "MD:" name; -105 a folder, or a folder missing or not writable) and put
   their files in place only when they succeed. */
QUORAPI int RIVUZada(int job, const char* frontFile, char* frontSizeText, const char* rearFile, char* rearSizeText,
                     char* codeLine, char* codeLineLengthText);   /* one document into black-and-white files */
QUORAPI int RIVUZadaGray(int job, const char* frontFile, char* frontSizeText, const char* rearFile, char* rearSizeText,
                         char* codeLine, char* codeLineLengthText, int format); /* the same, format 3 BMP, 4 JPEG;
                                                             -104 a format the scanner's family does not write */
QUORAPI int RIVUZadaMemory(int job, RawImage* front, int* frontSize, RawImage* rear, int* rearSize, char* codeLine,
                           int* codeLineLength);                  /* one document into black-and-white images */
QUORAPI int RIVUZadaMemoryGray(int job, RawImage* front, int* frontSize, RawImage* rear, int* rearSize, char* codeLine,
                               int* codeLineLength, int format);  /* one document into gray or colour images */
QUORAPI int QUORCompressImage(const char* file, const RawImage* image);              /* Group 4 TIFF file or "MD:" memory */
QUORAPI int QUORCompressImageGray(const char* file, const RawImage* image, int format); /* BMP or JPEG file or "MD:" memory */

/* --- Statistics --- */
QUORAPI int QUORStatisticsText(const char* statisticsFile, int recordOffset, const char* textFile); /* the next offset */
QUORAPI int QUORStatisticsXML(const char* statisticsFile, const char* xmlFile);       /* the record length */

/* --- RK200-family calls --- */
QUORAPI int funcSetUpCallBack(uint32_t mask, QUORCallBack function);   /* 1, -608 all ten slots in use */
QUORAPI int funcRK200GetMICR(char* buffer, int size);                 /* the device's code line; 0 */
QUORAPI int ZRNCleanMode(int on);                                      /* cleaning mode on or off; 1 */
QUORAPI int ZRNSetPocket(int pocket);                                  /* the current document's pocket; 1 */
QUORAPI int ZRNFrankDocument(int a, int b, int c);                     /* franks the document; 1 */
QUORAPI int ZRNBatchPrint(const char* format, int position, int flags, int counterStart, int step); /* batch text */
QUORAPI int ZRNBatchPrintBMP(const char* format, int position, int flags, int counterStart, int step, int textHeight,
                             int xOffset, int yOffset, int bold, int italic, const char* fontName); /* batch bitmap */
QUORAPI int ZRNBatchPrintWrap(int limit, int reset);                   /* the counter's wrap */
QUORAPI int ZRNBatchPrintCounter(void);                                /* the counter of the last text */

/* --- Printer, sorter and device calls of both families --- */
QUORAPI int funcRK400SetPrint(int kind, int position, const char* text);  /* 34 print string, 35 logo, 60 font text */
QUORAPI int funcRK400ClearPrint(int a, int b);                            /* clears the print area */
QUORAPI int funcRK400SetLoadFont(int a, int b, const char* file);         /* the printer font */
QUORAPI int funcRK400SetSorter(int algorithm, const char* string1, const char* string2); /* the sorter's rule */
QUORAPI int RK400SetPocket(int pocket);                                   /* the destination pocket; 1 */
QUORAPI int funcDownLoadFirmWare(const char* file);                       /* 1 done, 0 another family */
QUORAPI int funcRK400GetScannerRunInfo(int* runTime, int* documents);     /* the run counters; 0 */

/* --- Image windows and image files --- */
QUORAPI short QUORStartImageWindow(QUORWindow parent, short number);   /* window 1 or 2 in the parent; 0 */
QUORAPI short QUORlose(short number);                                  /* closes image window 1 or 2 */
QUORAPI short QUORSizeImageWindow(short number);                       /* fits the window to its parent */
QUORAPI short QUORSetImageMultPage(const char* name, short page, short number); /* shows a page of an image file; 0 */
QUORAPI int QUORGetPageCount(const char* name);                        /* the pages of an image file */

/* --- TIFF files and gray levels --- */
QUORAPI short QUORCombineTIFFS(const char* target, const char* source); /* page 1 of source appended to target; 0 */
QUORAPI short QUORGetMicrTag(const char* file, short page, char* buffer, short length); /* the code-line tag; 0, -315 */
QUORAPI short QUORSetMicrTag(const char* file, short page, const char* text, short length,
                             const char* output);                      /* a copy with the code-line tag set; 1 */
QUORAPI short QUORPatchMicrTag(const char* file, const char* text, short length); /* the tag patched in place; 0 */
QUORAPI short QUORAddTIFFBorder(const char* source, const char* output, short borderPercent); /* cut and framed; 1 */
QUORAPI int QUORGraySaturate(RawImage* image, int iMin, int iMax, int iSpread, int iHist); /* 4- or 8-bit levels; 1 */

/* --- Image quality --- */
QUORAPI int SetStandardCheckSizeTable(int count, const int* widths, const int* heights, int tolerance); /* 0, -552 */
QUORAPI int SetStandardCheckSizes(int count, int index, int width, int height, int tolerance); /* one entry; 0, -552 */
QUORAPI int IQACompareImageSizes(const RawImage* first, const char* firstFile, const RawImage* second,
                                 const char* secondFile, int toleranceTenths); /* 0 same, 1 width, 2 height, -552 */
/* The graded calls: a mask of tests, the limits of the speckle, code-line and corner failures, the code
   line with its optical read and confidences, the endorsement band (first row, last row, character height,
   least marks), the results; they answer the failed tests as bits, or -103 when the image did not load. */
QUORAPI int IQAStatusFile(const char* file, int page, int writeBack, const char* outputFile, uint32_t mask, int maxSpeckles,
                          int minQuality, int maxCorner, const char* codeLine, const char* opticalLine,
                          const char* confidences, int endorseFirstRow, int endorseLastRow, int endorseCharHeight,
                          int endorseMinMarks, IQAResults* results); /* a Group 4 TIFF file or "MD:" memory TIFF */
QUORAPI int IQAStatusMem(RawImage* image, int writeBack, uint32_t mask, int maxSpeckles, int minQuality, int maxCorner,
                         const char* codeLine, const char* opticalLine, const char* confidences, int endorseFirstRow,
                         int endorseLastRow, int endorseCharHeight, int endorseMinMarks,
                         IQAResults* results);                     /* a 1-, 4- or 8-bit image, cleaned in place on request */
QUORAPI int IQAStatusFileStored(const char* file, int page, int writeBack, const char* outputFile, uint32_t mask,
                                int maxSpeckles, int minQuality, int maxCorner, const char* codeLine,
                                const char* opticalLine, const char* confidences, int endorseFirstRow, int endorseLastRow,
                                int endorseCharHeight, int endorseMinMarks); /* IQAStatusFile into the library's record */
QUORAPI int IQAGetStoredResult(int slot);                          /* a slot of the library's record; -1 outside 0 to 31 */
QUORAPI int IQAStatusGray(const char* file, RawImage* image, uint32_t mask, int maxSpeckles, int minQuality, int maxCorner,
                          const char* codeLine, const char* opticalLine, const char* confidences, int endorseFirstRow,
                          int endorseLastRow, int endorseCharHeight, int endorseMinMarks,
                          IQAResults* results);                    /* contrast and focus first; -1, 3, -2, -103 */
QUORAPI int IQAStatusGrayStored(const char* file, int page, int writeBack, const char* outputFile, uint32_t mask,
                                int maxSpeckles, int minQuality, int maxCorner, const char* codeLine,
                                const char* opticalLine, const char* confidences, int endorseFirstRow, int endorseLastRow,
                                int endorseCharHeight, int endorseMinMarks); /* IQAStatusGray on a file into the record */
QUORAPI int LoadIQAMemoryFromDIB(const void* dib);                 /* a packed bitmap into the analysis; 0, -105, 4 */
QUORAPI int IQAStatusCombTopEdge(const void* frontDib, char* codeLine); /* a double feed: 1 confirmed, 0 accepted, 2, 3, 5, -103 */

/* --- Endorsement bitmaps --- */
QUORAPI int CheckEndorsementStart(int scannerType, int width);         /* starts the bitmap; 1 */
QUORAPI int CheckEndorsementText(int scannerType, int fontHeight, int x, int y, int bold, int italic, const char* fontFace,
                                 const char* text);                    /* draws a text into it; 1 */
QUORAPI int CheckEndorsementDoubleWidth(int reserved);                 /* doubles the left half; 0 */
QUORAPI int CheckEndorsementInvert(int textOnly);                      /* inverts it; 0 */
QUORAPI int CheckEndorsementEnd(int scannerType, const char* file);    /* finishes it as a BMP file; 1 */
QUORAPI QUORMemory CheckEndorsementEndhDIB(int scannerType);           /* finishes it as a packed bitmap, or NULL */
QUORAPI int RawToBMP(const char* file, const unsigned char* pixels, int width, int rows, int bitsPerPixel, int xDpi,
                     int yDpi);                                        /* top-down rows as a BMP file */
QUORAPI int ZRNVirtualEndorsement(RawImage* image, const char* text, int fontHeight, int x, int y, int bold, int italic,
                                  int rotation, int fillMode, int red, int green, int blue,
                                  const char* fontFace);               /* a text stamped into the image; 0, -102, -702 */

/* --- The best-image scan --- */
QUORAPI int ZRNScan(char* frontBlackWhiteFile, char* rearBlackWhiteFile, char* frontGrayFile, char* rearGrayFile,
                    char* codeLine, int* qualityStatus, int* contrast, int* documentStatus); /* one document, best contrast */
QUORAPI void ZRNScanReleaseMemory(void);                               /* frees the best-image scan's buffers */
QUORAPI int ZRNScanExpectSet(int count, int row, const char* routing, const char* account, int method, int min,
                             int contrast, int options);       /* a row of the expected documents; 0, -102, -106 */
QUORAPI int ZRNScanSetEndorsement(const char* text, int unused, int side, int counter, int increment, int fontHeight,
                                  int x, int y, int bold, int italic, int rotation, int fillMode, int red, int green,
                                  int blue, const char* fontFace);     /* a side's virtual endorsement; 1 */
QUORAPI int ZRNScanGetOCRMICR(char* text, char* confidences);          /* the last optical line into 256 bytes; its length */

#ifdef __cplusplus
}
#endif

#endif /* QUORAPI_H */
