// The RK400-family scan: the open scan session, the status and ready
// check, the configuration reload and the three read routes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "imaging/raw_image.h"

struct RK400ScanSession {
  int open = 0;          // an RKOpenScan session is open
  int resolution = 0;    // parameters 6, 1 and 45 when the session was opened
  int micrEnable = 0;
  int grayLevel = 0;
  int failedRead = 0;    // the last read failed with a status other than -212
};

RK400ScanSession& funcRK400Session();
void funcResetRK400Scan();
// Closes an open scan session (marked closed first): 0, or the converted
// error of RKCloseScan. Nothing to do answers 0.
int funcRK400CloseScanSession();
// 1 a document is ready, 0 none, or a negative ApiStatus.
int funcRK400StatusCheck();

int funcRK400ScanReadInit();
// The reads. With memory set the device writes each side's file image into
// front and rear, which hold memoryRoom bytes each (0: the device's
// largest image, kDeviceMemoryImageBytes).
int funcRK400ScanRead(int job, int* frontSize, int* rearSize, char* codeLine, int* codeLineLength,
                      const char* frontFile, const char* rearFile, RawImage* front, RawImage* rear, int memory,
                      int format, std::size_t memoryRoom = 0);
int funcRK400ScanOne(int job, int* frontSize, int* rearSize, char* codeLine, int* codeLineLength,
                     const char* frontFile, const char* rearFile, RawImage* front, RawImage* rear, int memory,
                     int format, std::size_t memoryRoom = 0);
int funcRK400WaitAndScanOne(int job, int* frontSize, int* rearSize, char* codeLine, int* codeLineLength,
                            const char* frontFile, const char* rearFile, RawImage* front, RawImage* rear, int memory,
                            int format, std::size_t memoryRoom = 0);
int funcRK400CloseAndEject();
// Both status words: 0 or a converted error; the words are zero after a
// failed read.
int funcRK400GetStatus(std::uint32_t* status, std::uint32_t* errors);
// -525 when the line is at most 1 character long or holds '@' among its
// first length characters, else 0.
int funcCheckCodeLine(const char* text, std::int16_t length);
// Appends "%s => %s\n" to "MAGNMICR.mcr" in the current directory.
int funcWriteMagneticLine(const char* first, const char* second);
