// Whole reads and writes on the platform's low-level descriptors (a short
// transfer is carried on until every byte has moved or the descriptor
// reports an end or an error), and the size of a file by its name.
#pragma once
#include <cstddef>

// True when all n bytes were read into buf.
bool funcReadAll(int fd, void* buf, std::size_t n);
// True when all n bytes of buf were written.
bool funcWriteAll(int fd, const void* buf, std::size_t n);
// The byte size of a file, opened read-only in binary mode and measured by
// seeking to its end; -1 when it cannot be opened (or measured).
long funcGetFileSize(const char* file);
