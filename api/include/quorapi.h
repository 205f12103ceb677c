/* The library's C interface: every exported call, grouped by subsystem,
   one line on each. Results are ApiStatus codes (0 or more success, a
   negative code a failure) unless the line says otherwise. */
#ifndef QUORAPI_H
#define QUORAPI_H

#include "quor_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* --- Initialisation, exit and status --- */
int QUORInit(void);                                       /* 1, -114 initialised already, -557 no ini file */
int QUORInitPath(const char* dllPath, const char* iniPath, const char* cfgPath); /* paths as 137, 135, 136, then QUORInit */
int QUORExit(void);                                       /* 1, -100 not initialised */
int QuorStatus(void);                                     /* 1 a document is ready, 0 none */
int QUOREjectDocument(void);                              /* ejects the document in the track */
int QUOREjectDocumentEx(int mode, int kind);              /* the same with the eject's own arguments */
int QUORClearDocument(void);                              /* runs a document out of the track (models 230, 440, 240) */
int QUORShowScannerInfo(void);                            /* the scanner information box; 1 */
int QUORDisplayAbout(void);                               /* 1 */
int QUORModuleEntry(void);                                /* the module's entry; 1 */

/* --- Version --- */
int QUORGetAPIVersion(void);                              /* 915 */
int QUORGetAPIDate(char* out);                            /* "2009:07:11" into 11 bytes; 10 */
int QUORGetScannerSupportedMask(void);                    /* the supported scanner models as bits */

/* --- Parameters and rivuzada.ini --- */
int QUORSetParam(int id, int value);                      /* 0, the value when unchanged, -102, -125 */
int QUORGetParam(int id);                                 /* the value in the caller's terms, -102, -125 */
int QUORSetParamString(int id, const char* text);         /* 0, -102; at most 255 characters kept */
const char* QUORGetParamString(int id);                   /* the text in the table, NULL for an unknown id */
int QUORReadConfig(const char* file);                     /* a rivuzada.ini file into the parameters; 1 or 2,
                                                             -105 no such file */
int QUORWriteConfig(const char* file);                    /* the parameters into a rivuzada.ini file; 1, or -233
                                                             when it could not be written */

/* --- Status texts --- */
const char* QUORGetStatusText(int status);                /* "Unknown Error" for a code without a text */
int QUORGetStatusSeverity(int status);                    /* 1, 3, 5 or 10 */
int QUORIsKnownStatus(int status);                        /* 1 when the code has a text of its own */
int QUORIsReportedStatus(int status);                     /* 0 for the empty feeder (-212), else 1 */

/* --- Scanner identification --- */
int QUORGetScannerType(void);                             /* the family found by the last identification */
int QUORGetScannerInfo(unsigned char* adapter, unsigned char* target, char* vendor, char* product, char* release,
                       int showBox);                      /* the family; texts of 31 characters at most */
int QUORGetScannerSerialNumber(char* serial, int* counterA, int* counterB); /* serial into 256 bytes */

/* --- Scanning and image compression --- */
/* The file calls check their names before a document is fed (-103 a name
   missing, longer than 255 characters, or both naming one file; -552 an
   "MD:" name; -105 a folder, or a folder missing or not writable) and put
   their files in place only when they succeed. */
int RIVUZada(int job, const char* frontFile, char* frontSizeText, const char* rearFile, char* rearSizeText,
             char* codeLine, char* codeLineLengthText);   /* one document into black-and-white files */
int RIVUZadaGray(int job, const char* frontFile, char* frontSizeText, const char* rearFile, char* rearSizeText,
                 char* codeLine, char* codeLineLengthText, int format); /* the same, format 3 BMP, 4 JPEG;
                                                             -104 a format the scanner's family does not write */
int RIVUZadaMemory(int job, RawImage* front, int* frontSize, RawImage* rear, int* rearSize, char* codeLine,
                   int* codeLineLength);                  /* one document into black-and-white images */
int RIVUZadaMemoryGray(int job, RawImage* front, int* frontSize, RawImage* rear, int* rearSize, char* codeLine,
                       int* codeLineLength, int format);  /* one document into gray or colour images */
int QUORCompressImage(const char* file, const RawImage* image);              /* Group 4 TIFF file or "MD:" memory */
int QUORCompressImageGray(const char* file, const RawImage* image, int format); /* BMP or JPEG file or "MD:" memory */

/* --- Statistics --- */
int QUORStatisticsText(const char* statisticsFile, int recordOffset, const char* textFile); /* the next offset */
int QUORStatisticsXML(const char* statisticsFile, const char* xmlFile);       /* the record length */

/* --- RK200-family calls --- */
int funcSetUpCallBack(uint32_t mask, QUORCallBack function);   /* 1, -608 all ten slots in use */
int funcRK200GetMICR(char* buffer, int size);                 /* the device's code line; 0 */
int ZRNCleanMode(int on);                                      /* cleaning mode on or off; 1 */
int ZRNSetPocket(int pocket);                                  /* the current document's pocket; 1 */
int ZRNFrankDocument(int a, int b, int c);                     /* franks the document; 1 */
int ZRNBatchPrint(const char* format, int position, int flags, int counterStart, int step); /* batch text */
int ZRNBatchPrintBMP(const char* format, int position, int flags, int counterStart, int step, int textHeight,
                     int xOffset, int yOffset, int bold, int italic, const char* fontName); /* batch bitmap */
int ZRNBatchPrintWrap(int limit, int reset);                   /* the counter's wrap */
int ZRNBatchPrintCounter(void);                                /* the counter of the last text */

/* --- Printer, sorter and device calls of both families --- */
int funcRK400SetPrint(int kind, int position, const char* text);  /* 34 print string, 35 logo, 60 font text */
int funcRK400ClearPrint(int a, int b);                            /* clears the print area */
int funcRK400SetLoadFont(int a, int b, const char* file);         /* the printer font */
int funcRK400SetSorter(int algorithm, const char* string1, const char* string2); /* the sorter's rule */
int RK400SetPocket(int pocket);                                   /* the destination pocket; 1 */
int funcDownLoadFirmWare(const char* file);                       /* 1 done, 0 another family */
int funcRK400GetScannerRunInfo(int* runTime, int* documents);     /* the run counters; 0 */

/* --- Image windows and image files --- */
short QUORStartImageWindow(QUORWindow parent, short number);   /* window 1 or 2 in the parent; 0 */
short QUORlose(short number);                                  /* closes image window 1 or 2 */
short QUORSizeImageWindow(short number);                       /* fits the window to its parent */
short QUORSetImageMultPage(const char* name, short page, short number); /* shows a page of an image file; 0 */
int QUORGetPageCount(const char* name);                        /* the pages of an image file */

/* --- TIFF files and gray levels --- */
short QUORCombineTIFFS(const char* target, const char* source); /* page 1 of source appended to target; 0 */
short QUORGetMicrTag(const char* file, short page, char* buffer, short length); /* the code-line tag; 0, -315 */
short QUORSetMicrTag(const char* file, short page, const char* text, short length,
                     const char* output);                      /* a copy with the code-line tag set; 1 */
short QUORPatchMicrTag(const char* file, const char* text, short length); /* the tag patched in place; 0 */
short QUORAddTIFFBorder(const char* source, const char* output, short borderPercent); /* cut and framed; 1 */
int QUORGraySaturate(RawImage* image, int iMin, int iMax, int iSpread, int iHist); /* 4- or 8-bit levels; 1 */

/* --- Image quality --- */
int SetStandardCheckSizeTable(int count, const int* widths, const int* heights, int tolerance); /* 0, -552 */
int SetStandardCheckSizes(int count, int index, int width, int height, int tolerance); /* one entry; 0, -552 */
int IQACompareImageSizes(const RawImage* first, const char* firstFile, const RawImage* second,
                         const char* secondFile, int toleranceTenths); /* 0 same, 1 width, 2 height, -552 */

/* --- Endorsement bitmaps --- */
int CheckEndorsementStart(int scannerType, int width);         /* starts the bitmap; 1 */
int CheckEndorsementText(int scannerType, int fontHeight, int x, int y, int bold, int italic, const char* fontFace,
                         const char* text);                    /* draws a text into it; 1 */
int CheckEndorsementDoubleWidth(int reserved);                 /* doubles the left half; 0 */
int CheckEndorsementInvert(int textOnly);                      /* inverts it; 0 */
int CheckEndorsementEnd(int scannerType, const char* file);    /* finishes it as a BMP file; 1 */
QUORMemory CheckEndorsementEndhDIB(int scannerType);           /* finishes it as a packed bitmap, or NULL */
int RawToBMP(const char* file, const unsigned char* pixels, int width, int rows, int bitsPerPixel, int xDpi,
             int yDpi);                                        /* top-down rows as a BMP file */

/* --- The best-image scan --- */
int ZRNScan(char* frontBlackWhiteFile, char* rearBlackWhiteFile, char* frontGrayFile, char* rearGrayFile,
            char* codeLine, int* qualityStatus, int* contrast, int* documentStatus); /* one document, best contrast */
void ZRNScanReleaseMemory(void);                               /* frees the best-image scan's buffers */

#ifdef __cplusplus
}
#endif

#endif /* QUORAPI_H */
