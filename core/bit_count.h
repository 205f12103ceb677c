// The bit count lives with the platform layer, where the codecs and the
// synthetic documents reach it as well; this header stays for the callers
// that still include it from here.
#pragma once
#include "platform/bit_count.h"
