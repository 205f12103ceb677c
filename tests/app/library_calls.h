// What Tarnwell asks of the library, as it asks it: the program's calls
// of the settings, printing, sorting, franking, display and scan entry
// points, each recorded as a line ("QUORSetParam(119,0)") and handed on
// to the library. The test program is linked with the linker's --wrap of
// exactly these calls (tests/app/CMakeLists.txt).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace calls {

// The lines since the last Clear, in order.
const std::vector<std::string>& Lines();
void Clear();
// The lines that begin with `prefix` ("QUORSetParam(", "RK400SetPocket(").
std::vector<std::string> Starting(const std::string& prefix);
// The deepest nesting of the scan calls seen since the last Clear (1 when
// no scan ran inside another).
int DeepestScan();
// How far apart on the stack the scan calls ran since the last Clear, in
// bytes: the same few frames for a loop that posts itself its next scan,
// growing for one whose handlers run inside each other.
std::size_t ScanStackSpread();

}  // namespace calls
