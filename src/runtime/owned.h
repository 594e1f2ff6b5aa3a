// The one way code owns what it opened or allocated: an `Owned` guard gives
// it back when the scope ends, on every path out (returns, exceptions).
//
//   OwnedBlock<T>   a block from malloc (or from a function that hands one
//                   out for the caller to free); T may be U[] for an array
//   OwnedStream     a stream from fopen
//   OwnedZtioFile   a ZtioFile the caller keeps (usually on the stack):
//                   closed at the end when it is open
//   Owned<T, f>     anything else that is given back by calling f(T*)
//
// A guard closes without looking at the result.  Where a failed close
// matters (data written), close explicitly and report it; files a program
// writes go through OutputFile (outfile.h), which also takes care that a
// failure leaves nothing half-written behind.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "runtime/ztio.h"

template <auto Release>
struct ReleaseWith {
    template <class T>
    void operator()(T* p) const noexcept {
        Release(p);
    }
};

template <class T, auto Release>
using Owned = std::unique_ptr<T, ReleaseWith<Release>>;

namespace owned_detail {
inline void free_block(void* p) noexcept {
    std::free(p);
}
inline void close_stream(std::FILE* f) noexcept {
    std::fclose(f);
}
inline void close_ztio_file(ZtioFile* f) noexcept {
    if (f->descriptor >= 0) ZtioClose(f);
}
}  // namespace owned_detail

template <class T>
using OwnedBlock = Owned<T, owned_detail::free_block>;
using OwnedStream = Owned<std::FILE, owned_detail::close_stream>;
using OwnedZtioFile = Owned<ZtioFile, owned_detail::close_ztio_file>;
