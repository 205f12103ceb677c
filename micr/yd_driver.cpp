// The own decoder's driver: input preparation for the model the detection
// found (micr/yd_model.cpp), the two reads of every character, the line
// assembly and the merge of the reads.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "micr/mag_signal.h"
#include "micr/yd_decoder.h"
#include "micr/yd_internal.h"
#include "platform/files.h"

namespace {

// Much larger than the prepared samples need, because the scans read past a character's start into
// the zeros behind the waveform.
constexpr size_t kPreparedWords = 65536;
constexpr int kMaxChars = 100;
constexpr int kBaseline = 127;
// These symbols are consecutive in ASCII, so subtracting '0' gives the values 0 to 13.
constexpr const char kWaveSymbols[] = "0123456789:;<=";

// Both counters advance only in a decode that gets past the input checks and the allocation of the
// work buffer.
unsigned g_documentCounter = 0;
unsigned g_rawDumpCounter = 0;
// Set by the first doubtful character and cleared only by funcYDResetDriver, not at the start of a
// document.
bool g_doubtful = false;
int g_rateNum = 1, g_rateDen = 1;

// The reads of the last decode.
char g_peakText[kMaxChars + 1];
char g_peakConf[kMaxChars + 1];
char g_waveText[kMaxChars + 1];
char g_waveConf[kMaxChars + 1];
int g_offsets[kMaxChars];

// The defaults mean the work rate, reversed order and no rate fix; PreparationFor changes just
// what a model needs.
struct Preparation {
  int rate = micr::kWorkRate;
  int order = 0;  // 0 reversed, 2 kept
  int num = 1, den = 1;
};

// There are two ways to correct speed: models 8 and 9 hand another input rate to the conversion,
// while the others change the sample count afterwards through num/den.
Preparation PreparationFor(int model, int kind, const YDDecodeSettings& settings) {
  const int front = std::max(0, settings.frontColor), rear = std::max(0, settings.rearColor);
  const bool colour = front != 0 || rear != 0;
  const bool fullColour = front == 2 || rear == 2;
  Preparation p;
  switch (model) {
    case 2:
    case 4:
      p.num = 5, p.den = 4;
      break;
    case 6:
      // Three samples become two when either side is scanned in setting 2; other colour settings
      // leave the count alone.
      if (fullColour) p.num = 2, p.den = 3;
      break;
    case 7:
      p.order = 2;
      if (fullColour) p.num = 2, p.den = 3;
      break;
    case 8:
      p.rate = colour ? 54000 : 55800;
      break;
    case 9:
      p.rate = 56065;
      break;
    default:  // 3, 5 and the 'C' products without the '0'
      // Any colour on either side stretches three samples to four, except for sample kind 8.
      if (kind != 8 && colour) p.num = 4, p.den = 3;
      break;
  }
  return p;
}

// Copies n samples into out, stretched or shrunk by num/den; answers the
// count written.
int ApplyRateFix(uint16_t* out, size_t cap, const uint16_t* in, int n, int num, int den) {
  size_t w = 0;
  // With 5/4, the samples 10 20 30 40 50 become 10 20 30 40 45 50. If the insertion falls after
  // the last sample, that sample is repeated, as there is no next one to average with.
  if (num > den) {  // one mean inserted after every den samples
    for (int i = 0; i < n && w < cap; ++i) {
      out[w++] = in[i];
      if ((i + 1) % den == 0 && w < cap) {
        const int next = i + 1 < n ? in[i + 1] : in[i];
        out[w++] = static_cast<uint16_t>((in[i] + next) / 2);
      }
    }
  } else if (num < den) {  // every third sample dropped
    // The step is fixed at three and does not follow den, so this branch fits only 2/3, the one
    // shrinking ratio PreparationFor gives. Samples 1 to 6 become 1 2 4 5.
    for (int i = 0; i < n && w < cap; ++i)
      if ((i + 1) % 3 != 0) out[w++] = in[i];
  } else {
    for (int i = 0; i < n && w < cap; ++i) out[w++] = in[i];
  }
  return static_cast<int>(w);
}

// Writes the prepared samples, after conversion and rate fix, as bare 16-bit words with no header.
void DumpRaw(const uint16_t* s, int n) {
  char name[32];
  std::snprintf(name, sizeof name, "micr%04u.raw", g_rawDumpCounter % 10000u);
  const int fd = win::_open(name, win::oWrOnly | win::oCreat | win::oBinary);
  if (fd < 0) return;
  win::_write(fd, s, static_cast<unsigned>(n) * 2u);
  win::_close(fd);
}

char Digit(int v) { return static_cast<char>('0' + std::clamp(v, 0, 9)); }

// The waveform read of one record: the best symbol and its score.
int WaveformRead(YDCharRecord& r, const uint16_t* s, char* symbol) {
  int score = 0;
  *symbol = r.character;
  // A peak read of full confidence is first checked against its own symbol alone; a score of 90 or
  // more accepts it and skips the search below.
  if (r.confidence == 9) score = IsItAMICR(&r, s, kBaseline);
  if (r.confidence < 9 || score < 90) {
    int best = -1, second = -1;
    char bestSym = '@';
    for (const char* c = kWaveSymbols; *c; ++c) {
      // The symbol under test is passed through the record itself, which overwrites the peak read.
      // The caller has to save and restore it.
      r.character = *c;
      r.symbolValue = static_cast<uint8_t>(*c - '0');
      const int v = IsItAMICR(&r, s, kBaseline);
      // The old best moves to second before it is replaced, and a tie with the best also counts as
      // second. Scores 40, 72, 65 leave best 72 and second 65; the gap of 7 then halves the score
      // to 36.
      if (v > best) second = best, best = v, bestSym = *c;
      else if (v >= second) second = v;
    }
    score = funcYDWaveformScore(best, second);
    *symbol = score == 0 && best < 50 ? '@' : bestSym;
  }
  return score;
}

void LogDoubtful(int index, const YDCharRecord& r, const uint16_t* s, char wave, int score) {
  // Checked once here so that the sample loops are skipped when the result log is off.
  if (yd::TestLogOn()) {
    for (int k = 0; k < r.width; ++k)
      yd::ResultLogf("pbInputBuffer[%5d] = %7d, %7d", k, s[r.offset + k], s[r.offset + k] - kBaseline);
    yd::ResultLogf("---------------------");
    // Goes on past the character's end up to 210 samples from its start, relying on the zero
    // padding for the last character.
    for (int k = r.width; k < 210; ++k)
      yd::ResultLogf("pbInputBuffer[%5d] = %7d, %7d", k, s[r.offset + k], s[r.offset + k] - kBaseline);
    yd::ResultLogf("cChar = %c, bChar = %5d, iCharWidth = %5d, iCharOffset = %5d", r.character,
                   r.symbolValue, r.width, r.offset);
    for (int k = 0; k < 8; ++k)
      yd::ResultLogf("iPeak = %5d, iHeight = %5d, iWidth = %5d", r.peakPosition[k], r.peakHeight[k],
                     r.peakWidth[k]);
  }
  yd::TempLogf("%04d:  %c  %2d %10d", index, wave, r.symbolValue, score);
  yd::TestLogf("%04d:  %c  %2d %10d", index, wave, r.symbolValue, score);
  yd::ResultLogf("%04d:  %c  %2d %10d", index, wave, r.symbolValue, score);
}

}  // namespace

namespace yd {
unsigned DocumentNumber() { return g_documentCounter; }
bool Doubtful() { return g_doubtful; }
// Opens the temp log for this and later documents, provided their own setting has bit 8.
void SetDoubtful() { g_doubtful = true; }
}  // namespace yd

int funcYDWaveformScore(int best, int second) {
  if (best < 50) return 0;
  // 80 against 70 gives 40, while 80 against 64 keeps 80, as a gap of exactly 16 is enough.
  return best - second < 16 ? best / 2 : best;
}

void funcYDResetDriver() {
  // Installing null readers also makes the next decode detect the model again.
  funcYDSetIdentityReaders(nullptr, nullptr);
  g_documentCounter = g_rawDumpCounter = 0;
  g_doubtful = false;
  g_rateNum = g_rateDen = 1;
  g_peakText[0] = g_peakConf[0] = g_waveText[0] = g_waveConf[0] = '\0';
  std::memset(g_offsets, 0, sizeof g_offsets);
}

void funcYDRateFix(int* numerator, int* denominator) {
  if (numerator) *numerator = g_rateNum;
  if (denominator) *denominator = g_rateDen;
}

// Each pointer may be null to skip that part. Otherwise a text buffer must hold 100 characters and
// offsets 100 ints, since whole arrays are copied whatever the line's length.
int funcYDGetMICRReads(char* peakText, char* peakConfidence, int* offsets, char* waveText,
                       char* waveConfidence) {
  if (peakText) std::memcpy(peakText, g_peakText, kMaxChars);
  if (peakConfidence) std::memcpy(peakConfidence, g_peakConf, kMaxChars);
  if (offsets) std::memcpy(offsets, g_offsets, sizeof g_offsets);
  if (waveText) std::memcpy(waveText, g_waveText, kMaxChars);
  if (waveConfidence) std::memcpy(waveConfidence, g_waveConf, kMaxChars);
  return static_cast<int>(std::strlen(g_peakText));
}

int funcYDDecodeMICR(uint16_t* samples, int byteCount, char* text, char* confidence, const YDDecodeSettings& settings) {
  // Outputs and kept reads are cleared before the input is checked, so a refused decode leaves
  // empty results and not those of the previous document.
  if (text) std::memset(text, 0, kMaxChars);
  if (confidence) std::memset(confidence, 0, kMaxChars);
  std::memset(g_peakText, 0, sizeof g_peakText);
  std::memset(g_peakConf, 0, sizeof g_peakConf);
  std::memset(g_waveText, 0, sizeof g_waveText);
  std::memset(g_waveConf, 0, sizeof g_waveConf);
  std::memset(g_offsets, 0, sizeof g_offsets);
  // Zeroed offsets matter here: the record loop below stops at the first offset of 0.
  std::memset(funcYDRecords(), 0, sizeof(YDCharRecord) * 400);
  g_rateNum = g_rateDen = 1;
  if (!samples || !text || !confidence || byteCount < 2) return 0;

  funcYDDetectModel();
  yd::BeginDocumentLogs(settings.verifyLog);
  // Its destructor switches the logs off on each way out, including the early return when the
  // allocation fails.
  struct LogsEnd {
    ~LogsEnd() { yd::EndDocumentLogs(); }
  } logsEnd;
  // The decoder reads no more than the first 32758 samples.
  const int count = static_cast<int>(std::min<int64_t>(byteCount / 2, micr::kMaxSamples));
  const int sampleKind = funcYDSampleKind();
  const Preparation prep = PreparationFor(funcYDModelCode(), sampleKind, settings);
  // The format must be set before the conversion and is released straight after it; the conversion
  // rewrites the caller's samples.
  funcYDSetFormat(sampleKind, 2, 0, 0, prep.rate, prep.order);
  const int converted = funcYDConvertSamples(samples, count);
  funcYDFreeFormat();
  // If the conversion reports nothing written, the original count is used.
  const int n = converted > 0 ? converted : count;

  // The trailing parentheses zero the buffer, which supplies the padding the scans rely on.
  std::unique_ptr<uint16_t[]> work(new (std::nothrow) uint16_t[kPreparedWords]());
  if (!work) return 0;
  g_rateNum = prep.num, g_rateDen = prep.den;
  // The cap keeps at least 1024 zero words behind the waveform, however many samples are inserted.
  const int prepared = ApplyRateFix(work.get(), kPreparedWords - 1024, samples, n, prep.num, prep.den);
  const uint16_t* s = work.get();

  // The dump needs bit 8 only, unlike the temp log, which also waits for a doubtful character.
  if (std::max(0, settings.verifyLog) & 8) DumpRaw(s, prepared);
  ++g_rawDumpCounter;

  funcYDSegment(s, prepared * 2);
  YDCharRecord* recs = funcYDRecords();

  char peakChar[kMaxChars], waveChar[kMaxChars], peakDigit[kMaxChars], waveDigit[kMaxChars];
  int records = 0;
  for (; records < kMaxChars && recs[records].offset != 0; ++records) {
    YDCharRecord& r = recs[records];
    funcYDMatchTemplates(&r, s, kBaseline);
    // WaveformRead tries other symbols in the same record, so the peak read is kept aside and put
    // back afterwards for the logs and the line assembly.
    const char pc = r.character;
    const uint8_t pv = r.symbolValue;
    const int pconf = r.confidence;
    char wc;
    const int score = WaveformRead(r, s, &wc);
    r.character = pc, r.symbolValue = pv, r.confidence = pconf;
    peakChar[records] = pc;
    peakDigit[records] = pc == '@' ? '0' : Digit(pconf);
    waveChar[records] = wc;
    // The score is cut to tens: 72 gives '7', and 90 or more gives '9'. An unread character gets
    // '0' in either read.
    waveDigit[records] = wc == '@' ? '0' : Digit(std::min(9, score / 10));
    yd::TestLogf("%04d:  %c  %2d %10d szConf= %c sz2Conf = %c, iCharOffset = %d", records, wc,
                 r.symbolValue, score / 10, peakDigit[records], waveDigit[records], r.offset);
    yd::ResultLogf("%04d:  %c  %2d %10d szConf= %c sz2Conf = %c, iCharOffset = %d", records, wc,
                   r.symbolValue, score / 10, peakDigit[records], waveDigit[records], r.offset);
    // Anything short of '9' in both reads marks the character doubtful. The mark comes first so
    // that the temp log is already open for this character.
    if (peakDigit[records] != '9' || waveDigit[records] != '9') {
      yd::SetDoubtful();
      LogDoubtful(records, r, s, wc, score);
    }
  }

  YDCharRead reads[kMaxChars];
  for (int k = 0; k < records; ++k)
    reads[k] = {recs[k].offset, recs[k].confidence, peakChar[k], peakDigit[k], waveChar[k],
                waveDigit[k]};
  YDLine line;
  // Assembly may drop stray marks and insert blanks, so from here on positions in the line no
  // longer match record numbers.
  funcYDAssembleLine(reads, records, &line);
  std::memcpy(g_peakText, line.peakText, sizeof g_peakText);
  std::memcpy(g_peakConf, line.peakConf, sizeof g_peakConf);
  std::memcpy(g_waveText, line.waveText, sizeof g_waveText);
  std::memcpy(g_waveConf, line.waveConf, sizeof g_waveConf);
  std::memcpy(g_offsets, line.offsets, sizeof g_offsets);
  const int placed = line.length;
  yd::ResultLogf("iCodes = %d", placed);
  yd::ResultLogf("\nszMICR = %s\n", g_peakText);
  yd::ResultLogf("szConf = %s\n", g_peakConf);
  yd::ResultLogf("\nsz2MICR = %s\n", g_waveText);
  yd::ResultLogf("sz2Conf = %s\n", g_waveConf);
  // The caller receives the merged line, while the two separate reads stay in the globals for
  // funcYDGetMICRReads.
  funcYDMergeReads(line, text, confidence);
  yd::ResultLogf("\nTRY2: PEAKS  szMICR  = %s\n", g_peakText);
  yd::ResultLogf("TRY2: PEAKS  szConf  = %s\n", g_peakConf);
  yd::ResultLogf("\nTRY2: SIGNAL sz2MICR = %s\n", g_waveText);
  yd::ResultLogf("TRY2: SIGNAL sz2Conf = %s\n", g_waveConf);
  if (yd::TestLogOn())
    for (int k = 0; k < records; ++k)
      if (recs[k].width != 0)
        yd::ResultLogf("cC = %c, bC = %2d, iCW = %4d, iCOffset = %5d, Dist = %5d", recs[k].character,
                       recs[k].symbolValue, recs[k].width, recs[k].offset,
                       k + 1 < records ? recs[k + 1].offset - recs[k].offset : 0);
  // Raised last, so that the log lines of one document go to files with the same number.
  ++g_documentCounter;
  return placed;
}
