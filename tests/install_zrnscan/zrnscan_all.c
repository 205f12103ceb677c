/* A program of the library's user, built from the installed header alone:
   it scans cheques through ZRNScan with every output given (both
   black-and-white files, both gray copies, the code line, the quality
   status, the contrast and the quality record), then with the gray images
   copied into blocks of the library's memory (option 0x80), and checks
   that a buffer of its own is refused while the cheque stays in the
   feeder. Built with AddressSanitizer: a write past any of its outputs
   fails the run. */
#include <quorapi.h>
#include <stdio.h>
#include <string.h>

static int Fail(const char* what, int status) {
  fprintf(stderr, "zrnscan_all: %s: %d %s\n", what, status, QUORGetStatusText(status));
  return 1;
}

/* One call with every output; the answers checked as the header gives
   them. */
static int ScanEverything(char* frontGray, char* rearGray, const char* what) {
  char frontBW[] = "front.tif", rearBW[] = "rear.tif";
  char codeLine[256];
  int quality = -7, contrast = -7;
  IQAResults status;
  int r;
  memset(codeLine, 'x', sizeof codeLine);
  memset(&status, 0x55, sizeof status);
  r = ZRNScan(frontBW, rearBW, frontGray, rearGray, codeLine, &quality, &contrast, &status);
  if (r != 0) return Fail(what, r);
  if (memchr(codeLine, '\0', sizeof codeLine) == NULL || codeLine[0] != 'E' || strlen(codeLine) < 10) {
    fprintf(stderr, "zrnscan_all: %s: code line \"%.40s\"\n", what, codeLine);
    return 1;
  }
  if (quality < 0 || contrast < 200 || contrast > 1000) {
    fprintf(stderr, "zrnscan_all: %s: quality %d, contrast %d\n", what, quality, contrast);
    return 1;
  }
  if (status.slot[QUOR_IQA_RESOLUTION] != 200 || status.slot[QUOR_IQA_REVERSED] != 0 ||
      status.slot[QUOR_IQA_CODE_LINE_GRADE] < 1 || status.slot[QUOR_IQA_CODE_LINE_GRADE] > 10) {
    fprintf(stderr, "zrnscan_all: %s: quality record resolution %d, reversed %d, grade %d\n", what,
            (int)status.slot[QUOR_IQA_RESOLUTION], (int)status.slot[QUOR_IQA_REVERSED],
            (int)status.slot[QUOR_IQA_CODE_LINE_GRADE]);
    return 1;
  }
  printf("%s: %s, quality %d, contrast %d\n", what, codeLine, quality, contrast);
  return 0;
}

int main(void) {
  enum { kBlock = QUOR_MEMORY_IMAGE_BYTES_RK200 };
  char frontJpeg[] = "front.jpg", rearJpeg[] = "rear.jpg";
  char own[64];
  char line[256];
  int quality, contrast, r, failed = 0;
  const RawImage* image;
  char* frontBlock;
  char* rearBlock;

  r = QUORInit();
  if (r < 0) return Fail("QUORInit", r);
  failed |= ScanEverything(frontJpeg, rearJpeg, "files");

  /* Option 0x80 (and the full search, 0x1): the gray images into library
     blocks. */
  QUORSetParam(156, 0x81);
  frontBlock = (char*)ZRNScanAllocBuffer(kBlock);
  rearBlock = (char*)ZRNScanAllocBuffer(kBlock);
  if (frontBlock == NULL || rearBlock == NULL) return Fail("ZRNScanAllocBuffer", 0);
  failed |= ScanEverything(frontBlock, rearBlock, "blocks");
  image = (const RawImage*)frontBlock;
  if (image->bitsPerPixel != 8 || image->dpi != 200 || image->width < 1000 ||
      8L + (long)image->width * image->height > kBlock) {
    fprintf(stderr, "zrnscan_all: the front gray image %dx%d, %d bits, %d dpi\n", image->width, image->height,
            image->bitsPerPixel, image->dpi);
    failed = 1;
  }

  /* A buffer of its own is refused before the feed. */
  r = ZRNScan(NULL, NULL, own, NULL, line, &quality, &contrast, NULL);
  if (r != -552 || quality != -1 || line[0] != '\0') {
    fprintf(stderr, "zrnscan_all: a buffer of the caller's own: %d, quality %d\n", r, quality);
    failed = 1;
  }
  failed |= ScanEverything(frontBlock, rearBlock, "the cheque kept in the feeder");

  ZRNScanFreeBuffer(frontBlock);
  ZRNScanFreeBuffer(rearBlock);
  r = QUORExit();
  if (r < 0) return Fail("QUORExit", r);
  return failed;
}
