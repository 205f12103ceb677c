// The bounded text copy every module uses for its fixed text buffers.
#pragma once
#include <cstddef>

// Copies at most size-1 characters of text into out and terminates it.
// NULL text copies as an empty text; text may overlap out (a caller
// handing back a text the buffer holds). Nothing for a NULL out or a size
// of 0.
void funcCopyText(char* out, std::size_t size, const char* text);

// The same into a buffer whose size the compiler knows.
template <std::size_t N>
void funcCopyText(char (&out)[N], const char* text) {
  funcCopyText(out, N, text);
}
