/*
 * Tests LZSS streams against a reference decoder that spells out the format one byte at a time.
 * Decoder and Encoder both write to a sink, take input through any number of feed() calls and are
 * closed by finish(). They are checked on hand-written, random and generated input, fed whole or
 * in pieces, and decoded output is compared with the reference. Further tests cover header marker
 * checks and a sink that refuses writes.
 */
#include "decompress/lzss.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Refusal works as in a capped sink: a write that would pass refuse_after returns false and leaves
// data unchanged.
struct VecSink : lzss::Sink {
    Bytes data;
    std::size_t refuse_after = SIZE_MAX;
    bool write(const unsigned char* p, std::size_t n) override {
        if (data.size() + n > refuse_after) return false;
        data.insert(data.end(), p, p + n);
        return true;
    }
};

// The decoding rules written out plainly, one byte at a time, on a real ring.
Bytes reference_decode(const Bytes& in) {
    // The ring holds 4096 bytes. Positions 0 to 4077 start as blanks and 4078 to 4095 as zeros,
    // and writing starts at 4078.
    unsigned char ring[4096];
    for (int i = 0; i < 4078; ++i) ring[i] = ' ';
    for (int i = 4078; i < 4096; ++i) ring[i] = 0;
    unsigned r = 4078, flags = 0;
    std::size_t i = 0;
    Bytes out;
    for (;;) {
        // Each flag byte is ORed with 0xFF00, so bit 8 stays set for eight shifts. For example,
        // 0x01 becomes 0xFF01: its bit 0 marks a literal, and after eight shifts bit 8 is clear,
        // so a new flag byte is read.
        flags >>= 1;
        if ((flags & 0x100) == 0) {
            if (i == in.size()) break;
            flags = in[i++] | 0xFF00;
        }
        if (flags & 1) {
            if (i == in.size()) break;
            unsigned char c = in[i++];
            out.push_back(c);
            ring[r] = c;
            r = (r + 1) & 0xFFF;
        } else {
            // A reference needs two bytes. A single trailing byte ends decoding without output.
            if (i + 1 >= in.size()) break;
            unsigned b1 = in[i++], b2 = in[i++];
            // b1 supplies the low 8 bits of the position and b2's high nibble supplies bits 8 to
            // 11. The count is the low nibble plus 3, so 3 to 18. For b1 0xEE and b2 0xF0, p is
            // 0xFEE (4078) and count is 3.
            unsigned p = b1 | ((b2 & 0xF0) << 4), count = (b2 & 0x0F) + 3;
            // Bytes are read from the ring after earlier ones are written, so a position just
            // behind r repeats the bytes the copy has just produced.
            for (unsigned k = 0; k < count; ++k) {
                unsigned char c = ring[(p + k) & 0xFFF];
                out.push_back(c);
                ring[r] = c;
                r = (r + 1) & 0xFFF;
            }
        }
    }
    return out;
}

// Feeds the stream in pieces of the given size (0: all at once).
Bytes decode(const Bytes& in, std::size_t piece = 0) {
    VecSink sink;
    lzss::Decoder dec(sink);
    // A piece size of in.size() + 1 makes the loop run once, or not at all for empty input.
    if (piece == 0) piece = in.size() + 1;
    for (std::size_t at = 0; at < in.size(); at += piece)
        EXPECT_TRUE(dec.feed(in.data() + at, std::min(piece, in.size() - at)));
    EXPECT_TRUE(dec.finish());
    return sink.data;
}

Bytes encode(const Bytes& in, std::size_t piece = 0) {
    VecSink sink;
    lzss::Encoder enc(sink);
    // Pieces are used as in decode(), so a piece size of 0 feeds everything in one call.
    if (piece == 0) piece = in.size() + 1;
    for (std::size_t at = 0; at < in.size(); at += piece)
        EXPECT_TRUE(enc.feed(in.data() + at, std::min(piece, in.size() - at)));
    EXPECT_TRUE(enc.finish());
    return sink.data;
}

// Drawing from ten short words gives repetitive, compressible data. resize() then cuts it to
// exactly n bytes.
Bytes text_like(std::size_t n, unsigned seed) {
    static const char* words[] = {"install ", "printer ", "the ",    "file ", "\n",
                                  "shared/",  "menu ",    "config ", "0x1F ", "    "};
    std::mt19937 rng(seed);
    Bytes out;
    while (out.size() < n) {
        const char* w = words[rng() % 10];
        out.insert(out.end(), w, w + std::char_traits<char>::length(w));
    }
    out.resize(n);
    return out;
}

Bytes random_bytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out) b = static_cast<unsigned char>(rng());
    return out;
}

}  // namespace

TEST(LzssHeader, ChecksOnlyTheMarkerBytes) {
    // Bytes 0 to 3 and 8 and 9 are compared with ztprefix, and the others are ignored. A length of
    // 0 is Unreadable, and any length from 1 to 15 is NotCompressed.
    Bytes h(lzss::ztprefix, lzss::ztprefix + 16);
    EXPECT_EQ(lzss::check_header(h.data(), 16), lzss::HeaderCheck::Ok);
    Bytes other = h;
    for (int i : {4, 5, 6, 7, 10, 11, 12, 13, 14, 15}) other[i] = 0xA5;
    EXPECT_EQ(lzss::check_header(other.data(), 16), lzss::HeaderCheck::Ok);
    for (int i : {0, 1, 2, 3, 8, 9}) {
        Bytes bad = h;
        bad[i] ^= 0x01;
        EXPECT_EQ(lzss::check_header(bad.data(), 16), lzss::HeaderCheck::NotCompressed) << i;
    }
    EXPECT_EQ(lzss::check_header(h.data(), 0), lzss::HeaderCheck::Unreadable);
    for (std::size_t n = 1; n < 16; ++n)
        EXPECT_EQ(lzss::check_header(h.data(), n), lzss::HeaderCheck::NotCompressed) << n;
}

TEST(LzssDecoder, HandWrittenStreams) {
    struct Case {
        const char* what;
        Bytes in;
        Bytes out;
    };
    const Case cases[] = {
        {"empty stream", {}, {}},
        {"eight literals",
         {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'},
         {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}},
        {"zeros at 4078", {0x00, 0xEE, 0xF0}, Bytes(3, 0)},
        {"blanks at 0", {0x00, 0x00, 0x0F}, Bytes(18, ' ')},
        {"run over the write position", {0x01, 'a', 0xEE, 0xF2}, Bytes(6, 'a')},
        {"ends after a flag byte", {0x00}, {}},
        {"ends inside a reference", {0x01, 'x', 0x00}, {'x'}},
        {"ends inside a group", {0x07, 'x', 'y'}, {'x', 'y'}},
        {"second group",
         {0xFF, '1', '2', '3', '4', '5', '6', '7', '8', 0x01, '9'},
         {'1', '2', '3', '4', '5', '6', '7', '8', '9'}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode(c.in), c.out) << c.what;
        // Feeding one byte at a time checks that the decoder keeps its flag and half-read
        // reference state across feed() calls.
        EXPECT_EQ(decode(c.in, 1), c.out) << c.what << " (byte by byte)";
    }
}

TEST(LzssDecoder, AgreesWithPlainRingOnArbitraryStreams) {
    // Any byte string is a stream; long ones wrap the ring many times and
    // cross the decoder's internal flushes.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        // Input sizes reach up to 300000. Seed 9 gives 333000 % 300000 + 1 = 33001 bytes, and seed
        // 1 feeds in pieces of 998.
        Bytes in = random_bytes(seed * 37'000 % 300'000 + 1, seed);
        Bytes want = reference_decode(in);
        ASSERT_EQ(decode(in), want) << seed;
        ASSERT_EQ(decode(in, 1 + seed * 997 % 4099), want) << seed;
    }
}

TEST(LzssDecoder, RunsOfEveryPeriodAndLength) {
    // Seventeen distinct literals, then a reference reaching d bytes back
    // with a length above d, so that it repeats what it produces; literals
    // after it replace whatever the copy wrote beyond its length.
    for (unsigned d = 1; d < 18; ++d) {
        for (unsigned len = d + 1; len <= 18; ++len) {
            // The count is at least 3, so the lengths 1 and 2 cannot be encoded.
            if (len < 3) continue;
            // Sixteen literals come in two full groups. Flag 0xFD then gives the literal 'q', a
            // reference and six literals, which places the 17 letters at 4078 to 4094.
            Bytes in = {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h',  0xFF,
                        'i',  'j', 'k', 'l', 'm', 'n', 'o', 'p', 0xFD, 'q'};
            // The write position after the letters is 4095, so this position is d bytes behind it.
            unsigned p = (4078 + 17 - d) & 0xFFF;
            in.push_back(static_cast<unsigned char>(p & 0xFF));
            // The position's high nibble goes in b2's top four bits and len - 3 in its low four,
            // as the reference decoder reads them.
            in.push_back(static_cast<unsigned char>(((p >> 4) & 0xF0) | (len - 3)));
            for (int k = 0; k < 6; ++k) in.push_back(static_cast<unsigned char>('0' + k));
            for (int g = 0; g < 6; ++g) {
                in.push_back(0xFF);
                for (int k = 0; k < 8; ++k) in.push_back(static_cast<unsigned char>('A' + g + k));
            }
            Bytes want = reference_decode(in);
            // The output is 17 letters, len copied bytes, 6 digits and six groups of 8 literals.
            ASSERT_EQ(want.size(), 17 + len + 6 + 48u);
            ASSERT_EQ(decode(in), want) << d << " " << len;
            ASSERT_EQ(decode(in, 1), want) << d << " " << len << " (byte by byte)";
        }
    }
}

TEST(LzssDecoder, RefusedWriteIsAFailure) {
    Bytes in = random_bytes(200'000, 7);
    VecSink sink;
    sink.refuse_after = 1000;
    lzss::Decoder dec(sink);
    // Random input of 200000 bytes yields far more than 1000 output bytes, so feed() or finish()
    // must fail. Afterwards feed() keeps answering false.
    bool ok = dec.feed(in.data(), in.size()) && dec.finish();
    EXPECT_FALSE(ok);
    EXPECT_FALSE(dec.feed(in.data(), 1));
}

TEST(LzssEncoder, RoundTripsManySizes) {
    // The sizes lie near 16, 18 and 4096 and go up past a megabyte. Blank and zero data match the
    // ring's initial fill.
    const std::size_t sizes[] = {0,    1,    2,    3,     15,      16,           17,
                                 18,   19,   35,   36,    37,      4095,         4096,
                                 4097, 4113, 8192, 65536, 100'003, 1'048'576 + 7};
    for (std::size_t n : sizes) {
        for (const Bytes& data :
             {text_like(n, 3), random_bytes(n, 5), Bytes(n, ' '), Bytes(n, 0)}) {
            Bytes z = encode(data);
            ASSERT_EQ(decode(z), data) << n;
            // The reference decode checks the stream format itself, not only that Encoder and
            // Decoder agree.
            if (n <= 100'003) {
                ASSERT_EQ(reference_decode(z), data) << n;
            }
        }
    }
}

TEST(LzssEncoder, PiecesDoNotChangeTheResult) {
    Bytes data = text_like(3'000'000, 11);
    Bytes whole = encode(data);
    EXPECT_EQ(encode(data, 4097), whole);
    EXPECT_EQ(decode(whole), data);
    // Text of this kind compresses well.
    EXPECT_LT(whole.size(), data.size() / 3);
    // Random data grows by at most one flag byte per eight.
    Bytes rnd = random_bytes(100'000, 2);
    // For 100000 random bytes, the bound is 100000 + 12500 + 1, one flag byte per group of eight
    // literals plus one for a partial group.
    EXPECT_LE(encode(rnd).size(), rnd.size() + rnd.size() / 8 + 1);
}

TEST(LzssEncoder, RefusedWriteIsAFailure) {
    // Refused on the first flush of a long input, at the very end of a
    // short one, and in the middle.
    const std::pair<std::size_t, std::size_t> cases[] = {
        {2'000'000, 10}, {100, 0}, {3'000'000, 1'000'000}};
    for (auto [size, refuse_after] : cases) {
        Bytes data = random_bytes(size, 9);
        VecSink sink;
        sink.refuse_after = refuse_after;
        lzss::Encoder enc(sink);
        bool ok = enc.feed(data.data(), data.size()) && enc.finish();
        EXPECT_FALSE(ok) << size;
        // After a refusal, finish() keeps answering false. Because a refused write appends
        // nothing, the sink never holds more than refuse_after bytes.
        EXPECT_FALSE(enc.finish()) << size;
        EXPECT_LE(sink.data.size(), refuse_after);
    }
}
