// Memory blocks of the file layer.  A block of n bytes (1 to 0xFFFB) is a
// malloc of n + 4 bytes whose first four bytes hold n; the caller gets the
// address behind that header.  Blocks are freed only with ZtmmFree_.
//
// The primitive forms carry a trailing underscore where the system's own
// names begin with an underscore (a spelling C++ keeps for itself).
#pragma once

#include <cstdint>

#include "runtime/ztresult.h"

inline constexpr std::uint32_t ZTMM_MAX_BLOCK = 0xFFFB;

void* ZtmmAlloc_(std::uint32_t size);
// Same as ZtmmAlloc_, and the block's address is also left in *handle
// (none on failure).
void* ZtmmAllocLocked_(std::uint32_t size, void** handle);
// No block: allocates.  On failure the old block stays valid.
void* ZtmmRealloc_(void* block, std::uint32_t size);
// Frees a block (none: nothing); always answers 0.
ZtioResult ZtmmFree_(void* block);
// The size a block was made with.
std::uint32_t ZtmmSize_(const void* block);
