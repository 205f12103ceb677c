// The image calls: gray levels and the TIFF tools (page count, code-line
// tag, combining, white border), each over its imaging module.
#include "api/include/quorapi.h"
#include "imaging/gray_saturate.h"
#include "imaging/tiff/tiff_border.h"
#include "imaging/tiff/tiff_combine.h"
#include "imaging/tiff/tiff_micr_tag.h"
#include "imaging/tiff/tiff_page.h"

extern "C" int QUORGraySaturate(RawImage* image, int iMin, int iMax, int iSpread, int iHist) {
  return funcQUORGraySaturate(image, iMin, iMax, iSpread, iHist);
}

extern "C" int QUORGetPageCount(const char* name) {
  return funcQUORGetPageCount(name);
}

extern "C" short QUORGetMicrTag(const char* file, short page, char* buffer, short length) {
  return funcQUORGetMicrTag(file, page, buffer, length);
}

extern "C" short QUORSetMicrTag(const char* file, short page, const char* text, short length, const char* output) {
  return funcQUORSetMicrTag(file, page, text, length, output);
}

extern "C" short QUORPatchMicrTag(const char* file, const char* text, short length) {
  return funcQUORPatchMicrTag(file, text, length);
}

extern "C" short QUORCombineTIFFS(const char* target, const char* source) {
  return funcQUORCombineTIFFS(target, source);
}

extern "C" short QUORAddTIFFBorder(const char* source, const char* output, short borderPercent) {
  return funcQUORAddTIFFBorder(source, output, borderPercent);
}
