/* scan_files: the feeder scanned into files, one document after another:
   the front and rear images as Group 4 TIFF files (RIVUZada), then, for
   the next document, as JPEG files (RIVUZadaGray), each with its code
   line, until the feeder is empty or `count` documents are done.

   Build (with the library installed under PREFIX):
     cc -std=c11 -Wall -Wextra scan_files.c -o scan_files \
        $(pkg-config --cflags --libs quor) -Wl,-rpath,PREFIX/lib
   Run in a folder that holds rivuzada.ini (PREFIX/share/quor/rivuzada.ini
   drives the simulated RK200-family scanner):
     ./scan_files [count]
   The images go to the folder Images, the code lines to standard output
   as "front file => code line". Exit status 0 when at least one document
   was scanned. */
#include <quorapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

static int Fail(const char* what, int status) {
  fprintf(stderr, "scan_files: %s: %d %s\n", what, status, QUORGetStatusText(status));
  return 1;
}

int main(int argc, char** argv) {
  const int count = argc > 1 ? atoi(argv[1]) : 2;
  mkdir("Images", 0700);
  int status = QUORInit();
  if (status < 0) return Fail("QUORInit", status);

  int scanned = 0;
  for (int i = 0; i < count; ++i) {
    /* Even documents as Group 4 TIFF, odd ones as JPEG. */
    const int jpeg = i % 2;
    char front[64], rear[64];
    snprintf(front, sizeof front, "Images/f%07d.%s", i, jpeg ? "jpg" : "tif");
    snprintf(rear, sizeof rear, "Images/b%07d.%s", i, jpeg ? "jpg" : "tif");
    char frontSize[QUOR_SIZE_TEXT_BYTES], rearSize[QUOR_SIZE_TEXT_BYTES];
    char codeLine[QUOR_CODE_LINE_CHARS + 1], length[QUOR_SIZE_TEXT_BYTES];
    status = jpeg ? RIVUZadaGray(QUOR_JOB_ALL, front, frontSize, rear, rearSize, codeLine, length, QUOR_FORMAT_JPEG)
                  : RIVUZada(QUOR_JOB_ALL, front, frontSize, rear, rearSize, codeLine, length);
    if (status == QUOR_STATUS_FEEDER_EMPTY) break;
    if (status < 0) {
      Fail(front, status);
      break;
    }
    printf("%s => %s (%s and %s bytes)\n", front, codeLine, frontSize, rearSize);
    ++scanned;
  }

  const int exitStatus = QUORExit();
  if (exitStatus < 0) return Fail("QUORExit", exitStatus);
  return scanned > 0 ? 0 : 1;
}
