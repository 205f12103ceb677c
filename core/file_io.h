// Whole reads and writes on the platform's low-level descriptors: a short
// transfer is carried on until every byte has moved or the descriptor
// reports an end or an error.
#pragma once
#include <cstddef>

// True when all n bytes were read into buf.
bool funcReadAll(int fd, void* buf, std::size_t n);
// True when all n bytes of buf were written.
bool funcWriteAll(int fd, const void* buf, std::size_t n);
