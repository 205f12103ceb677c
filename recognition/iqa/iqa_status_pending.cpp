// Stand-ins for the quality analysis's graded entry points until they are
// built: every load fails, so no test runs.
#include "recognition/iqa/iqa_content.h"
#include "recognition/iqa/iqa_status.h"

extern "C" int IQAStatusFile(const char*, int, int, const char*, uint32_t, int, int, int, const char*, const char*,
                             const char*, int, int, int, int, IQAResults*) {
  return kIQANotLoaded;
}
extern "C" int IQAStatusMem(RawImage*, int, uint32_t, int, int, int, const char*, const char*, const char*, int, int,
                            int, int, IQAResults*) {
  return kIQANotLoaded;
}
int VerifyMICRQuality(const char*, const char*, const char*) { return 1; }
