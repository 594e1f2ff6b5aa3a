// The LZSS decoder against a plain ring decoder on any stream, fed in
// pieces; then the encoder's output of the same bytes must decode back.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "decompress/lzss.h"

namespace {

// Its write always succeeds, so any false from feed or finish comes from the coder itself.
struct VecSink : lzss::Sink {
    std::vector<unsigned char> data;
    bool write(const unsigned char* p, std::size_t n) override {
        data.insert(data.end(), p, p + n);
        return true;
    }
};

// A flag byte's bits are taken low bit first: a set bit copies one literal byte, a clear bit reads
// a two-byte reference into the ring.
std::vector<unsigned char> plain_decode(const unsigned char* in, std::size_t n) {
    unsigned char ring[lzss::kRingSize];
    lzss::init_ring(ring);
    unsigned r = lzss::kRingStart, flags = 0;
    std::size_t i = 0;
    std::vector<unsigned char> out;
    for (;;) {
        flags >>= 1;
        // Flags are loaded as byte | 0xFF00, so bit 8 stays set for the next seven shifts and
        // clears on the eighth, which fetches a new flag byte.
        if ((flags & 0x100) == 0) {
            if (i == n) break;
            flags = in[i++] | 0xFF00;
        }
        if (flags & 1) {
            if (i == n) break;
            out.push_back(in[i]);
            ring[r] = in[i++];
            r = (r + 1) & 0xFFF;
        } else {
            // A stream ending inside a literal or a reference just stops, and the streaming
            // decoder must give the same output.
            if (i + 1 >= n) break;
            unsigned b1 = in[i++], b2 = in[i++];
            // The position is 12 bits, from b1 and the high nibble of b2, and the length is the
            // low nibble plus 3: b1 0x34, b2 0x52 gives position 0x534, 5 bytes.
            unsigned p = b1 | ((b2 & 0xF0) << 4);
            for (unsigned k = 0; k < (b2 & 0x0F) + 3u; ++k) {
                unsigned char c = ring[(p + k) & 0xFFF];
                out.push_back(c);
                ring[r] = c;
                r = (r + 1) & 0xFFF;
            }
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Only the header check's bounds are exercised; its answer is ignored.
    lzss::check_header(data, size < lzss::kHeaderSize ? size : lzss::kHeaderSize);
    // The feed size runs from 1 to 1786: a first byte of 2 gives pieces of 15 bytes.
    std::size_t piece = size > 0 ? data[0] * 7u + 1 : 1;

    VecSink sink;
    {
        lzss::Decoder dec(sink);
        for (std::size_t at = 0; at < size; at += piece) {
            std::size_t n = size - at < piece ? size - at : piece;
            if (!dec.feed(data + at, n)) std::abort();
        }
        if (!dec.finish()) std::abort();
    }
    if (sink.data != plain_decode(data, size)) std::abort();

    VecSink packed;
    {
        // The second argument runs from 1 to 64, taken from the second byte.
        lzss::Encoder enc(packed, 1 + (size > 1 ? data[1] % 64 : 0));
        for (std::size_t at = 0; at < size; at += piece) {
            std::size_t n = size - at < piece ? size - at : piece;
            if (!enc.feed(data + at, n)) std::abort();
        }
        if (!enc.finish()) std::abort();
    }
    VecSink back;
    {
        lzss::Decoder dec(back);
        if (!dec.feed(packed.data.data(), packed.data.size()) || !dec.finish()) std::abort();
    }
    if (back.data != std::vector<unsigned char>(data, data + size)) std::abort();
    return 0;
}
