// The recorder behind tests/app/library_calls.h: each wrapped call writes
// its line, then calls the library's own.
#include "tests/app/library_calls.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "api/include/quorapi.h"
#include "app/tarnwell.h"

namespace calls {
namespace {

// Shared by the wrappers and the accessors below. A wrapper appends its line before it enters the
// library, so calls made while a scan runs stand after that scan's own line, and a call that fails
// is listed like one that succeeds.
std::vector<std::string> g_lines;
int g_scanDepth = 0, g_deepestScan = 0;
// Stack addresses held as integers; 0 means no scan has run since the last Clear().
std::uintptr_t g_lowestScan = 0, g_highestScan = 0;

// A std::string must not be built from a null pointer, and the marker keeps a null name distinct
// from an empty one.
std::string Text(const char* s) { return s ? s : "(null)"; }

// The fold runs left to right and puts a comma before a value once out holds text: "147" and "700"
// give "147,700". Values must already be strings, hence N and Text.
template <typename... T>
std::string Args(const T&... values) {
  std::string out;
  ((out += (out.empty() ? "" : ",") + values), ...);
  return out;
}
// long long holds an int, a short and a uint32_t unchanged, so a mask with its top bit set is not
// written as a negative number.
std::string N(long long v) { return std::to_string(v); }

void Record(const char* call, const std::string& args) { g_lines.push_back(std::string(call) + "(" + args + ")"); }

// Counts a scan call's nesting while it runs, and where on the stack the
// wrapper (frame) runs.
class InScan {
 public:
  // The depth is raised before it is compared: an outermost scan counts 1, one started while it
  // runs counts 2.
  explicit InScan(const void* frame) {
    g_deepestScan = std::max(g_deepestScan, ++g_scanDepth);
    const auto at = reinterpret_cast<std::uintptr_t>(frame);
    // Without the test for 0 the minimum would stay at 0 for good; the maximum below needs no such
    // test.
    g_lowestScan = g_lowestScan ? std::min(g_lowestScan, at) : at;
    g_highestScan = std::max(g_highestScan, at);
  }
  // Lowers only the running depth; the deepest value stays for the test to read afterwards.
  ~InScan() { --g_scanDepth; }
};

// Names instead of addresses keep the recorded lines the same from run to run.
const char* CallbackName(QUORCallBack f) {
  if (f == nullptr) return "null";
  if (f == &SortCallBack) return "SortCallBack";
  if (f == &RK200_MICRCallBack) return "RK200_MICRCallBack";
  return "other";
}

}  // namespace

// Refers to the live list: later wrapped calls extend it and Clear() empties it, so copy it to
// keep a snapshot.
const std::vector<std::string>& Lines() { return g_lines; }

// g_scanDepth is left alone, since a scan still running lowers it on return; zeroed here, it would
// then reach -1.
void Clear() {
  g_lines.clear();
  g_deepestScan = 0;
  g_lowestScan = g_highestScan = 0;
}

std::vector<std::string> Starting(const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : g_lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

int DeepestScan() { return g_deepestScan; }

// Zero after no scan or a single one. Scans started from the same stack depth keep it small, while
// scans nested in one another widen it.
std::size_t ScanStackSpread() { return g_highestScan - g_lowestScan; }

}  // namespace calls

using calls::Args;
using calls::N;
using calls::Record;
using calls::Text;

extern "C" {

// These names follow the linker's --wrap option: calls to a wrapped symbol go to __wrap_, and
// __real_ reaches the library's own function. Each symbol needs its own option at link time.
int __real_QUORSetParam(int id, int value);
int __real_QUORSetParamString(int id, const char* text);
int __real_ZRNBatchPrint(const char* format, int position, int flags, int counterStart, int step);
int __real_ZRNBatchPrintBMP(const char* format, int position, int flags, int counterStart, int step, int textHeight,
                            int xOffset, int yOffset, int bold, int italic, const char* fontName);
int __real_funcSetUpCallBack(uint32_t mask, QUORCallBack function);
int __real_funcRK400SetPrint(int kind, int position, const char* text);
int __real_RK400SetPocket(int pocket);
int __real_ZRNFrankDocument(int a, int b, int c);
short __real_QUORSetImageMultPage(const char* name, short page, short number);
int __real_RIVUZada(int job, const char* frontFile, char* frontSizeText, const char* rearFile, char* rearSizeText,
                    char* codeLine, char* codeLineLengthText);
int __real_RIVUZadaGray(int job, const char* frontFile, char* frontSizeText, const char* rearFile, char* rearSizeText,
                        char* codeLine, char* codeLineLengthText, int format);

int __wrap_QUORSetParam(int id, int value) {
  Record("QUORSetParam", Args(N(id), N(value)));
  return __real_QUORSetParam(id, value);
}

int __wrap_QUORSetParamString(int id, const char* text) {
  Record("QUORSetParamString", Args(N(id), Text(text)));
  return __real_QUORSetParamString(id, text);
}

int __wrap_ZRNBatchPrint(const char* format, int position, int flags, int counterStart, int step) {
  Record("ZRNBatchPrint", Args(Text(format), N(position), N(flags), N(counterStart), N(step)));
  return __real_ZRNBatchPrint(format, position, flags, counterStart, step);
}

int __wrap_ZRNBatchPrintBMP(const char* format, int position, int flags, int counterStart, int step, int textHeight,
                            int xOffset, int yOffset, int bold, int italic, const char* fontName) {
  Record("ZRNBatchPrintBMP", Args(Text(format), N(position), N(flags), N(counterStart), N(step), N(textHeight),
                                  N(xOffset), N(yOffset), N(bold), N(italic), Text(fontName)));
  return __real_ZRNBatchPrintBMP(format, position, flags, counterStart, step, textHeight, xOffset, yOffset, bold,
                                 italic, fontName);
}

int __wrap_funcSetUpCallBack(uint32_t mask, QUORCallBack function) {
  // The mask is compared whole, so a combination of bits is written as its number.
  Record("funcSetUpCallBack",
         Args(std::string(mask == VBMICR ? "VBMICR" : mask == STAT_MICRRDY ? "STAT_MICRRDY" : N(mask)),
              std::string(calls::CallbackName(function))));
  return __real_funcSetUpCallBack(mask, function);
}

int __wrap_funcRK400SetPrint(int kind, int position, const char* text) {
  Record("funcRK400SetPrint", Args(N(kind), N(position), Text(text)));
  return __real_funcRK400SetPrint(kind, position, text);
}

int __wrap_RK400SetPocket(int pocket) {
  Record("RK400SetPocket", N(pocket));
  return __real_RK400SetPocket(pocket);
}

int __wrap_ZRNFrankDocument(int a, int b, int c) {
  Record("ZRNFrankDocument", Args(N(a), N(b), N(c)));
  return __real_ZRNFrankDocument(a, b, c);
}

short __wrap_QUORSetImageMultPage(const char* name, short page, short number) {
  Record("QUORSetImageMultPage", Args(Text(name), N(page), N(number)));
  return __real_QUORSetImageMultPage(name, page, number);
}

int __wrap_RIVUZada(int job, const char* frontFile, char* frontSizeText, const char* rearFile, char* rearSizeText,
                    char* codeLine, char* codeLineLengthText) {
  // Only the inputs are recorded; the size and code-line buffers are for the library to fill and
  // may hold nothing readable yet.
  Record("RIVUZada", Args(N(job), Text(frontFile), Text(rearFile)));
  // Must be a named local, so that it lives until the library's scan has returned. Level 0 is this
  // wrapper's own frame.
  calls::InScan scan(__builtin_frame_address(0));
  return __real_RIVUZada(job, frontFile, frontSizeText, rearFile, rearSizeText, codeLine, codeLineLengthText);
}

int __wrap_RIVUZadaGray(int job, const char* frontFile, char* frontSizeText, const char* rearFile, char* rearSizeText,
                        char* codeLine, char* codeLineLengthText, int format) {
  Record("RIVUZadaGray", Args(N(job), Text(frontFile), Text(rearFile), N(format)));
  calls::InScan scan(__builtin_frame_address(0));
  return __real_RIVUZadaGray(job, frontFile, frontSizeText, rearFile, rearSizeText, codeLine, codeLineLengthText,
                             format);
}

}  // extern "C"
