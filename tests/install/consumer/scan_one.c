/* A program of the library's user, built against the installed tree: it
   initialises the library on the simulated RK200-family scanner (the
   current folder holds Rivuzada.ini and rk4cfg.tmp), scans one cheque into
   Group 4 TIFF files and checks the front image with libtiff. */
#include <quorapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tiffio.h>

static int Fail(const char* what, int status) {
  fprintf(stderr, "scan_one: %s: %d %s\n", what, status, QUORGetStatusText(status));
  return 1;
}

/* The black pixels of a bilevel TIFF, every strip decoded; -1 when the
   file is not a Group 4 page of the expected shape. */
static long BlackPixels(const char* file, uint32_t* width, uint32_t* height) {
  TIFF* tif = TIFFOpen(file, "r");
  if (!tif) return -1;
  uint16_t compression = 0, bits = 0, photometric = 0;
  TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
  TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, height);
  long black = -1;
  tmsize_t stripSize = TIFFStripSize(tif);
  unsigned char* strip = stripSize > 0 ? malloc((size_t)stripSize) : NULL;
  if (compression == COMPRESSION_CCITTFAX4 && bits == 1 && photometric == PHOTOMETRIC_MINISWHITE && strip) {
    black = 0;
    for (tstrip_t s = 0; s < TIFFNumberOfStrips(tif); ++s) {
      tmsize_t n = TIFFReadEncodedStrip(tif, s, strip, stripSize);
      if (n < 0) {
        black = -1;
        break;
      }
      for (tmsize_t i = 0; i < n; ++i)
        for (unsigned char b = strip[i]; b; b &= (unsigned char)(b - 1)) ++black;
    }
  }
  free(strip);
  TIFFClose(tif);
  return black;
}

int main(void) {
  TIFFSetWarningHandler(NULL);   /* the library's private code-line tag is unknown to libtiff */
  int r = QUORInit();
  if (r < 0) return Fail("QUORInit", r);
  char frontSize[QUOR_SIZE_TEXT_BYTES] = "", rearSize[QUOR_SIZE_TEXT_BYTES] = "";
  char codeLine[QUOR_CODE_LINE_CHARS + 1] = "", codeLength[QUOR_SIZE_TEXT_BYTES] = "";
  r = RIVUZada(QUOR_JOB_ALL, "front.tif", frontSize, "rear.tif", rearSize, codeLine, codeLength);
  int exitStatus = QUORExit();
  if (r < 0) return Fail("RIVUZada", r);
  if (exitStatus < 0) return Fail("QUORExit", exitStatus);

  uint32_t width = 0, height = 0;
  long black = BlackPixels("front.tif", &width, &height);
  if (black < 0) {
    fprintf(stderr, "scan_one: front.tif is no readable Group 4 page\n");
    return 1;
  }
  long all = (long)width * (long)height;
  if (width < 1000 || height < 400 || black * 200 < all || black * 2 > all) {
    fprintf(stderr, "scan_one: front.tif %ux%u with %ld black pixels is no cheque\n", width, height, black);
    return 1;
  }
  if (codeLine[0] != 'E' || strlen(codeLine) < 10 || atoi(codeLength) != (int)strlen(codeLine)) {
    fprintf(stderr, "scan_one: code line \"%s\" (length text \"%s\")\n", codeLine, codeLength);
    return 1;
  }
  printf("front.tif %ux%u Group 4, %s bytes; code line %s\n", width, height, frontSize, codeLine);
  return 0;
}
