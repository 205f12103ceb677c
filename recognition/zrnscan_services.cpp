// The services the best-image scan reaches above its layer.
#include "recognition/zrnscan_services.h"

namespace {
const ZRNScanServices* g_services = nullptr;
}

void funcSetZRNScanServices(const ZRNScanServices* services) { g_services = services; }
const ZRNScanServices* funcZRNScanServices() { return g_services; }
