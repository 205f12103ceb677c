// Endorsement and print texts with a counter. The texts are typed by
// people, so they are never handed to printf as a format.
#pragma once
#include <cstddef>

// Formats a user-typed text: "%%" and at most one integer conversion
// (d, i or u with flags, a width up to 64 and an optional l) take the
// counter; every other '%' is printed as it stands. The result is cut to
// size - 1 characters. Answers its length.
std::size_t funcFormatPrintText(const char* format, long counter, char* out, std::size_t size);
