// The library's own E13B magnetic decoder ("MICR Method" YD): the driver,
// its segmentation and template scoring, and the waveform verifier.
#pragma once
#include <cstddef>
#include <cstdint>

// One character found in the prepared waveform.
struct YDCharRecord {
  char character;          // the symbol read, or '@'
  uint8_t symbolValue;     // character - '0' (':' 10 .. '=' 13, '@' 16)
  int width;               // length in samples
  int offset;              // first sample; 0 ends the used records
  int confidence;          // 0..9 from the peak read
  int peakPosition[12];    // from the offset; 0 ends the list
  int peakWidth[12];       // lobe length in samples
  int peakHeight[12];      // signed extreme above or below the baseline
};

// The reads of the last document while "MICR Method" is "YD".
struct MICRDecodeResult {
  char secondLine[256];    // the "Internal MRV" line
  char peakText[100];
  char peakConfidence[100];
  char waveText[100];
  char waveConfidence[100];
  int offsets[100];
};

// Device identity for the model detection: the product text and the
// serial number of the connected scanner. Each reader fills a buffer of
// cap bytes and answers a negative value when the identity cannot be read.
using YDIdentityReader = int (*)(char* text, size_t cap);

// --- Driver and reads -----------------------------------------------------
// Decodes one document. samples: the device's 16-bit values, rewritten in
// place; byteCount: twice the sample count. text and confidence hold at
// least 100 characters. Answers the length of the text.
// The settings a decode follows, read by the back end that reads the
// code line: the colour of each side ("Front Color", parameter 119, and
// "Rear Color", 126), which sets the rate of the scanner's samples, and
// "OCR MICR Verify Log" (117), the debug files written. Values below 0
// count as 0.
struct YDDecodeSettings {
  int frontColor = 0;
  int rearColor = 0;
  int verifyLog = 0;
};
int funcYDDecodeMICR(uint16_t* samples, int byteCount, char* text, char* confidence, const YDDecodeSettings& settings);
// Copies the reads of the last decode; answers the peak text's length.
int funcYDGetMICRReads(char* peakText, char* peakConfidence, int* offsets,
                       char* waveText, char* waveConfidence);
// Installs the identity readers (either may be null) and runs the model
// detection again on the next decode. The back end calls it at every
// initialisation.
void funcYDSetIdentityReaders(YDIdentityReader product, YDIdentityReader serial);
// Forgets the model found so far: the next decode detects it again.
void funcYDResetModel();
// Everything the driver keeps from one document to the next back to its
// state at load: the model and the identity readers, the document and
// dump counters, the mark that a doubtful character was met, the rate
// fix and the reads of the last document.
void funcYDResetDriver();
// The model detection (micr/yd_model.cpp): it runs at the first decode
// after the readers were installed or the model forgotten, and its
// findings (YDModelCode, YDSampleKind) hold until then.
void funcYDDetectModel();
int funcYDModelCode();
int funcYDSampleKind();
// The rate fix of the last decode as a fraction (5/4, 4/3, 2/3 or 1/1):
// samples per second the waveform was stretched by, so that the second
// decoder's rate can be scaled alike.
void funcYDRateFix(int* numerator, int* denominator);

// One character's two reads, as the line assembly takes them.
struct YDCharRead {
  int offset;
  int confidence;   // of the peak read
  char peakChar, peakDigit, waveChar, waveDigit;
};
// The two reads placed into a line, with the character offsets.
struct YDLine {
  char peakText[101], peakConf[101], waveText[101], waveConf[101];
  int offsets[100];
  int length;
};
// Places the reads (in record order) from the last to the first: stray
// marks dropped, field blanks inserted, at most 80 characters.
void funcYDAssembleLine(const YDCharRead* reads, int count, YDLine* line);
// Merges the two reads position by position into text (peak digits into
// confidence); answers the length.
int funcYDMergeReads(const YDLine& line, char* text, char* confidence);

// The waveform read's score from the best and second-best symbol scores:
// 0 below 50, halved when the two lie less than 16 apart.
int funcYDWaveformScore(int best, int second);

// --- Input format ---------------------------------------------------------
int funcYDSetFormat(int kind, int sampleWidth, int rangeMin, int rangeMax, int rate, int order);
int funcYDFreeFormat();
int funcYDConvertSamples(uint16_t* samples, int count);
int funcYDNormalise(uint16_t* output, const uint16_t* input, int count);
int funcYDResample(uint16_t* output, const uint16_t* input, int count, int inRate, int outRate);
void funcYDCubicTables();

// --- Debug output ---------------------------------------------------------
void funcYDTestLog(const char* text);
void funcYDTempLog(const char* text);
void funcYDResultLog(const char* text);
int funcYDPlotWaveform(const uint16_t* samples, int count, const char* fileName, int mode);
int funcYDWriteBMP(int width, int height, int bitsPerPixel, int dpi,
                   const uint8_t* rows, const char* fileName);
void funcYDInvertSamples(uint16_t* samples, int count);

// --- Segmentation, peaks and templates -------------------------------------
// Working waveforms handed to these are zero-padded well past their end
// (the driver keeps 65536 words): the scans read up to ~200 samples past
// a character's start.
int funcYDSegment(const uint16_t* samples, int byteCount);
int funcYDFindPeaks(int recordIndex, int start, const uint16_t* samples, int end, int baseline);
int funcYDMatchTemplates(YDCharRecord* record, const uint16_t* samples, int baseline);
// The percentage of one template (0..16) against a record, and its shape
// percentage (0 when the shape check does not run).
int funcYDScoreTemplate(const YDCharRecord* record, const uint16_t* samples, int baseline,
                        int templateIndex, int* shapePercent);
// The character records of the last segmentation (400, the first 100 used).
YDCharRecord* funcYDRecords();
void funcYDSetLobeThresholds(int lower, int upper);
void funcYDLobeThresholds(int* lower, int* upper);

// --- Waveform verifier -----------------------------------------------------
int IsItAMICR(YDCharRecord* record, const uint16_t* samples, int baseline);
