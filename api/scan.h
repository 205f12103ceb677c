// The scan set-up the scan entry points share.
#pragma once

// Brings the job's parameters (1, 42, 43; 23, 45 and 92 on the RK400
// family) to the job: 0 or the last change's result, -102 for a job of 2,
// 4 or 6 or black and white at 100 dpi on the RK400 family, or the RK400
// configuration reload's error.
int funcRK400ScanSetup(int blackAndWhite, int job, int format, int memory, int grayLevels);

struct ScanImageBuffer;

// The best-image scan's capture: RIVUZadaMemoryGray with job 7 and format
// 3 into buffers of a known room, which grow (keeping what they hold) when
// a side or its padding rows need more. codeLine gets the magnetic line
// (256 bytes). Without count the statistics are left as they are: a second
// pass over a document already counted.
int funcScanMemoryGray(ScanImageBuffer* front, ScanImageBuffer* rear, char* codeLine, bool count);
