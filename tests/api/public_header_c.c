/* The public header compiled as C: every declaration must be valid C, the
   records must have the layout the interface documents, and every call it
   declares must link against the shared library. */
#include <stddef.h>
#include <string.h>

#include "api/include/quorapi.h"

_Static_assert(sizeof(RawImage) == 8, "RawImage is four 16-bit fields");
_Static_assert(offsetof(RawImage, width) == 0, "width first");
_Static_assert(offsetof(RawImage, height) == 2, "then height");
_Static_assert(offsetof(RawImage, bitsPerPixel) == 4, "then the depth");
_Static_assert(offsetof(RawImage, dpi) == 6, "then the resolution");
_Static_assert(sizeof(IQAResults) == 32 * sizeof(int32_t), "IQAResults is 32 signed 32-bit slots");
_Static_assert(QUOR_IQA_SLOTS == 32 && QUOR_IQA_CROPPED == 0 && QUOR_IQA_CODE_LINE_GRADE == 9 &&
                   QUOR_IQA_ENDORSEMENT == 27 && QUOR_IQA_REVERSED == 30 && QUOR_IQA_REAR_BLACK == 31,
               "the IQAResults slots by name");
_Static_assert(STAT_MICRRDY == 0x100000 && VBMICR == 0x40000000, "the code-line callback masks");

/* The status texts as a program builds its own table from them. */
#define TEXT_ROW(code, severity, text) {code, severity, text},
#define OTHER_TEXT_ROW(code, text) {code, 0, text},
static const struct {
  int code;
  int severity;
  const char* text;
} kTexts[] = {QUOR_STATUS_TEXTS(TEXT_ROW, OTHER_TEXT_ROW)};

typedef void (*AnyCall)(void);
#define CALL(f) (AnyCall)(f)

/* Every call of the header, by address. */
static const AnyCall kCalls[] = {
    CALL(QUORInit), CALL(QUORInitPath), CALL(QUORExit), CALL(QuorStatus), CALL(QUOREjectDocument),
    CALL(QUOREjectDocumentEx), CALL(QUORClearDocument), CALL(QUORShowScannerInfo), CALL(QUORDisplayAbout),
    CALL(QUORModuleEntry), CALL(QUORGetAPIVersion), CALL(QUORGetAPIDate), CALL(QUORGetScannerSupportedMask),
    CALL(QUORSetParam), CALL(QUORGetParam), CALL(QUORSetParamString), CALL(QUORGetParamString),
    CALL(QUORReadConfig), CALL(QUORWriteConfig), CALL(QUORGetStatusText), CALL(QUORGetStatusSeverity),
    CALL(QUORIsKnownStatus), CALL(QUORIsReportedStatus), CALL(QUORGetScannerType), CALL(QUORGetScannerInfo),
    CALL(QUORGetScannerSerialNumber), CALL(RIVUZada), CALL(RIVUZadaGray), CALL(RIVUZadaMemory),
    CALL(RIVUZadaMemoryGray), CALL(QUORCompressImage), CALL(QUORCompressImageGray), CALL(QUORStatisticsText),
    CALL(QUORStatisticsXML), CALL(funcSetUpCallBack), CALL(funcRK200GetMICR), CALL(ZRNCleanMode),
    CALL(ZRNSetPocket), CALL(ZRNFrankDocument), CALL(ZRNBatchPrint), CALL(ZRNBatchPrintBMP),
    CALL(ZRNBatchPrintWrap), CALL(ZRNBatchPrintCounter), CALL(funcRK400SetPrint), CALL(funcRK400ClearPrint),
    CALL(funcRK400SetLoadFont), CALL(funcRK400SetSorter), CALL(RK400SetPocket), CALL(funcDownLoadFirmWare),
    CALL(funcRK400GetScannerRunInfo), CALL(QUORStartImageWindow), CALL(QUORlose), CALL(QUORSizeImageWindow),
    CALL(QUORSetImageMultPage), CALL(QUORGetPageCount), CALL(CheckEndorsementStart), CALL(CheckEndorsementText),
    CALL(CheckEndorsementDoubleWidth), CALL(CheckEndorsementInvert), CALL(CheckEndorsementEnd),
    CALL(CheckEndorsementEndhDIB), CALL(RawToBMP), CALL(ZRNScan), CALL(ZRNScanAllocBuffer), CALL(ZRNScanFreeBuffer), CALL(ZRNScanReleaseMemory),
    CALL(QUORCombineTIFFS), CALL(QUORGetMicrTag), CALL(QUORSetMicrTag), CALL(QUORPatchMicrTag),
    CALL(QUORAddTIFFBorder), CALL(QUORGraySaturate), CALL(SetStandardCheckSizeTable), CALL(SetStandardCheckSizes),
    CALL(IQACompareImageSizes), CALL(ZRNVirtualEndorsement), CALL(ZRNScanExpectSet), CALL(ZRNScanSetEndorsement),
    CALL(ZRNScanGetOCRMICR), CALL(IQAStatusFile), CALL(IQAStatusMem), CALL(IQAStatusFileStored),
    CALL(IQAGetStoredResult), CALL(IQAStatusGray), CALL(IQAStatusGrayStored), CALL(LoadIQAMemoryFromDIB),
    CALL(IQAStatusCombTopEdge),
};

int main(void) {
  size_t i;
  char date[11];
  /* ZRNScan writes a whole quality record through its last argument. */
  int (*zrnScan)(char*, char*, char*, char*, char*, int*, int*, IQAResults*) = ZRNScan;
  if (zrnScan == NULL) return 3;
  for (i = 0; i < sizeof kCalls / sizeof kCalls[0]; ++i)
    if (kCalls[i] == NULL) return 1;
  /* A call that needs no scanner answers through the C declaration. */
  if (QUORGetAPIVersion() != 915 || QUORGetAPIDate(date) != 10) return 2;
  /* The list the program expanded is the library's. */
  for (i = 0; i < sizeof kTexts / sizeof kTexts[0]; ++i)
    if (strcmp(QUORGetStatusText(kTexts[i].code), kTexts[i].text) != 0 ||
        QUORIsKnownStatus(kTexts[i].code) != (kTexts[i].severity != 0))
      return 4;
  return 0;
}
