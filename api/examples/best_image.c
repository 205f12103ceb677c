/* best_image: one document through the best-image scan (ZRNScan): the
   contrast search for the best black-and-white front, the rear image, a
   gray copy of the front, the verified code line and the quality record.

   Build (with the library installed under PREFIX):
     cc -std=c11 -Wall -Wextra best_image.c -o best_image \
        $(pkg-config --cflags --libs quor) -Wl,-rpath,PREFIX/lib
   Run in a folder that holds rivuzada.ini:
     ./best_image
   It writes front.tif, rear.tif and front.jpg there. Exit status 0 when
   the document was scanned. */
#include <quorapi.h>
#include <stdio.h>

int main(void) {
  int status = QUORInit();
  if (status < 0) {
    fprintf(stderr, "best_image: QUORInit: %d %s\n", status, QUORGetStatusText(status));
    return 1;
  }
  /* Every contrast of the search, and the test for a document fed the
     wrong way round. */
  QUORSetParam(QUOR_PARAM_ZRNSCAN_OPTIONS, QUOR_ZRNSCAN_FULL_SEARCH | QUOR_ZRNSCAN_REVERSED_TEST);

  char front[] = "front.tif", rear[] = "rear.tif", frontGray[] = "front.jpg";
  char codeLine[256];
  int quality = 0, contrast = 0;
  IQAResults record;
  status = ZRNScan(front, rear, frontGray, NULL, codeLine, &quality, &contrast, &record);
  int result = 0;
  if (status < 0) {
    fprintf(stderr, "best_image: ZRNScan: %d %s\n", status, QUORGetStatusText(status));
    result = 1;
  } else {
    char optical[256], confidences[256];
    ZRNScanGetOCRMICR(optical, confidences);
    printf("code line %s (optical %s)\n", codeLine, optical);
    printf("quality %d at contrast %d; code-line grade %d, black %d%%, %d dpi, %s, rear black %d%%\n", quality,
           contrast, record.slot[QUOR_IQA_CODE_LINE_GRADE], record.slot[QUOR_IQA_BLACK_PERCENT],
           record.slot[QUOR_IQA_RESOLUTION], record.slot[QUOR_IQA_REVERSED] ? "turned round" : "upright",
           record.slot[QUOR_IQA_REAR_BLACK]);
  }
  const int exitStatus = QUORExit();
  if (exitStatus < 0) {
    fprintf(stderr, "best_image: QUORExit: %d %s\n", exitStatus, QUORGetStatusText(exitStatus));
    return 1;
  }
  return result;
}
