// A block taken with std::malloc or std::calloc, held by a unique_ptr that
// gives it back with std::free.
#pragma once
#include <cstdlib>
#include <memory>

struct FreeBlock {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using MallocBlock = std::unique_ptr<T, FreeBlock>;
