/* scan_memory: one document scanned into memory in black and white
   (RIVUZadaMemory), the next in gray (RIVUZadaMemoryGray), each side into
   a buffer with the room the header gives for the connected family; the
   images are then written by the program itself as a Group 4 TIFF
   (QUORCompressImage) and a JPEG file (QUORCompressImageGray).

   Build (with the library installed under PREFIX):
     cc -std=c11 -Wall -Wextra scan_memory.c -o scan_memory \
        $(pkg-config --cflags --libs quor) -Wl,-rpath,PREFIX/lib
   Run in a folder that holds rivuzada.ini:
     ./scan_memory
   It writes front_bw.tif and front_gray.jpg there. Exit status 0 when both
   documents were scanned and written. */
#include <quorapi.h>
#include <stdio.h>
#include <stdlib.h>

static int Fail(const char* what, int status) {
  fprintf(stderr, "scan_memory: %s: %d %s\n", what, status, QUORGetStatusText(status));
  return 1;
}

/* The room of one side's buffer: the largest image the family delivers
   (a colour side of the RK200 family needs QUOR_MEMORY_IMAGE_BYTES_RK200_
   COLOUR; this program scans gray). */
static size_t SideRoom(void) {
  const int type = QUORGetScannerType();
  if (type == QUOR_TYPE_RK400 || type == QUOR_TYPE_RK300 || type == QUOR_TYPE_RK314) return QUOR_MEMORY_IMAGE_BYTES_RK400;
  return QUOR_MEMORY_IMAGE_BYTES_RK200;
}

/* One document into the two buffers; prints what came. */
static int Scan(int gray, RawImage* front, RawImage* rear) {
  int frontSize = 0, rearSize = 0, length = 0;
  char codeLine[QUOR_CODE_LINE_CHARS + 1];
  const int status = gray ? RIVUZadaMemoryGray(QUOR_JOB_ALL, front, &frontSize, rear, &rearSize, codeLine, &length,
                                               QUOR_FORMAT_JPEG)
                          : RIVUZadaMemory(QUOR_JOB_ALL, front, &frontSize, rear, &rearSize, codeLine, &length);
  if (status < 0) return status;
  printf("%s: front %dx%d, %d bits, %d dpi, %d bytes; rear %d bytes; code line %s (%d)\n",
         gray ? "gray" : "black and white", front->width, front->height, front->bitsPerPixel, front->dpi, frontSize,
         rearSize, codeLine, length);
  return status;
}

int main(void) {
  int status = QUORInit();
  if (status < 0) return Fail("QUORInit", status);
  const size_t room = SideRoom();
  RawImage* front = malloc(room);
  RawImage* rear = malloc(room);
  int result = 1;
  if (front == NULL || rear == NULL) {
    fprintf(stderr, "scan_memory: no memory for two buffers of %zu bytes\n", room);
  } else if ((status = Scan(0, front, rear)) < 0) {
    Fail("RIVUZadaMemory", status);
  } else if ((status = QUORCompressImage("front_bw.tif", front)) < 0) {
    Fail("QUORCompressImage", status);
  } else if ((status = Scan(1, front, rear)) < 0) {
    Fail("RIVUZadaMemoryGray", status);
  } else if ((status = QUORCompressImageGray("front_gray.jpg", front, QUOR_FORMAT_JPEG)) < 0) {
    Fail("QUORCompressImageGray", status);
  } else {
    result = 0;
  }
  free(front);
  free(rear);
  const int exitStatus = QUORExit();
  if (exitStatus < 0) return Fail("QUORExit", exitStatus);
  return result;
}
