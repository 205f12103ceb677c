// The own decoder's model detection: which input handling the connected
// scanner needs, found from its product text and serial number once after
// every initialisation.
#include <cstring>

#include "micr/yd_decoder.h"

namespace {

bool g_firstCall = true;
// YDSampleKind: how the device delivers samples (2 = 10-bit values, 3 =
// 16-bit values, 8 = 16-bit values of the ZE30 family at a lower rate).
int g_sampleKind = 3;
// YDModelCode: which model-specific input handling applies.
int g_modelCode = 3;
YDIdentityReader g_readProduct = nullptr;
YDIdentityReader g_readSerial = nullptr;

// Reads the serial number; answers its sixth character or 0.
char SerialSixth() {
  if (!g_readSerial) return 0;
  char serial[256] = {};
  if (g_readSerial(serial, sizeof serial) < 0) return 0;
  serial[sizeof serial - 1] = 0;
  return std::strlen(serial) >= 6 ? serial[5] : 0;
}

void DetectModel() {
  char product[256] = {};
  if (!g_readProduct || g_readProduct(product, sizeof product) < 0) {
    g_sampleKind = 3;
    g_firstCall = false;
    return;
  }
  product[sizeof product - 1] = 0;
  g_sampleKind = 3;
  g_modelCode = 3;
  const size_t n = std::strlen(product);
  auto at = [&](size_t i) { return i < n ? product[i] : '\0'; };
  for (size_t p = 0; p < n; ++p) {
    if (at(p) == 'C' && at(p + 3) == '3') {
      g_sampleKind = 8;
      if (at(p + 4) == '0') g_modelCode = 8;
      break;
    }
    // The ZE30 names itself "Vantor Scanner LQ 30", which the 'C' rule
    // never meets: without this it would be read at the 22x's rate.
    if (at(p) == 'L' && (at(p + 1) == 'Q' || at(p + 1) == 'q') && at(p + 2) == ' ' && at(p + 3) == '3' &&
        at(p + 4) == '0') {
      g_sampleKind = 8;
      g_modelCode = 8;
      break;
    }
    if (at(p) != '2' && at(p) != '4') continue;
    const char c1 = at(p + 1);
    if (at(p) == '2' && c1 == '0') {
      g_sampleKind = 2;
      if (at(p + 2) == '0') g_modelCode = 2;
      else if (at(p + 2) == '5') g_modelCode = 4;
      break;
    }
    if (at(p) == '2' && c1 == '2') {
      g_sampleKind = 3;
      g_modelCode = SerialSixth() == '2' ? 5 : 3;
      break;
    }
    if (at(p) == '2' && (c1 == '3' || c1 == '4')) {
      g_sampleKind = 3;
      SerialSixth();
      g_modelCode = c1 == '3' ? 6 : 9;
      break;
    }
    if (at(p) == '4' && c1 == '4') {
      g_sampleKind = 3;
      SerialSixth();
      g_modelCode = 7;
      break;
    }
  }
  g_firstCall = false;
}

}  // namespace

void funcYDSetIdentityReaders(YDIdentityReader product, YDIdentityReader serial) {
  g_readProduct = product;
  g_readSerial = serial;
  funcYDResetModel();
}

void funcYDResetModel() {
  g_firstCall = true;
  g_sampleKind = 3;
  g_modelCode = 3;
}

void funcYDDetectModel() {
  if (g_firstCall) DetectModel();
}

int funcYDModelCode() { return g_modelCode; }
int funcYDSampleKind() { return g_sampleKind; }
