#include "decompress/lzss.h"

#include <array>
#include <bit>
#include <cstring>

#include "text/wstr.h"

namespace lzss {

namespace {

constexpr unsigned kMask = kRingSize - 1;

// Decoder window: index i holds what the ring holds at position
// i % kRingSize, so a reference finds its source from its ring position
// and the write index alone.  The output not yet handed to the sink
// follows the history.  Once kOutChunk bytes of it are pending they go to
// the sink in one piece: every write but the last is kOutChunk bytes long
// and starts at a multiple of kOutChunk in the output, which file systems
// take in large pages.  The last ring's worth (holding what is still
// pending) then moves to the front, to the indices of the same ring
// positions within the first two rings.  A group starts with less than
// kOutChunk pending, so below 2 * kRingSize + kOutChunk, and each of its
// items starts at most 18 bytes after the one before; an item writes up to
// kItemWrite bytes where it starts, and a reference one byte kAsideStep
// times its length less one on, past its length (that byte is written
// again before it is ever read).  The slack takes all of that.
constexpr std::size_t kOutChunk = 256 * 1024;
constexpr std::size_t kOutLimit = 2 * kRingSize + kOutChunk;
static_assert(8 * kMaxMatch < kRingSize);  // what is pending after a write fits in the history
constexpr std::size_t kItemWrite = 24;
constexpr std::size_t kAsideStep = 8;
constexpr std::size_t kSlack = 8 * kMaxMatch + kAsideStep * kMaxMatch + 64;
static_assert(kSlack > 7 * kMaxMatch + kItemWrite &&
              kSlack > 7 * kMaxMatch + kAsideStep * (kMaxMatch - 1));
static_assert(kAsideStep * (kMinMatch - 1) >= kMinMatch);

// Encoder input window and output buffer.
constexpr std::size_t kEncCap = kRingSize + 1024 * 1024;
constexpr std::int64_t kLookahead = 2 * kMaxMatch + 3;
constexpr unsigned kHashBits = 15;
constexpr std::size_t kHashSize = std::size_t{1} << kHashBits;
constexpr std::size_t kEncOut = 256 * 1024;

inline unsigned hash3(const unsigned char* p) {
    std::uint32_t v = p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16);
    return (v * 2654435761u) >> (32 - kHashBits);
}

// The bytes that precede the first output byte, oldest first: ring
// position (kRingStart + i) & kMask for i = 0 .. kRingSize - 1.
void fill_history(unsigned char* h) {
    unsigned char ring[kRingSize];
    init_ring(ring);
    for (unsigned i = 0; i < kRingSize; ++i) h[i] = ring[(kRingStart + i) & kMask];
}

}  // namespace

void init_ring(unsigned char* ring) {
    wmemset(ring, ' ', kRingStart);
    wbzero(ring + kRingStart, kRingSize - kRingStart);
}

HeaderCheck check_header(const unsigned char* p, std::size_t n) {
    if (n == 0) return HeaderCheck::Unreadable;
    // A short file cannot hold the header; the bytes it lacks are not
    // compared with anything.
    if (n < kHeaderSize) return HeaderCheck::NotCompressed;
    for (int i : {0, 1, 2, 3, 8, 9})
        if (p[i] != ztprefix[i]) return HeaderCheck::NotCompressed;
    return HeaderCheck::Ok;
}

// ---------------------------------------------------------------------------
// Decoder

Decoder::Decoder(Sink& out)
    : out_(out),
      buf_(new unsigned char[kRingSize + kOutLimit + kSlack]()),
      // The window starts on a multiple of the ring size, so the ring
      // position of a byte is its address modulo the ring size as well.
      win_(buf_.get() + (-reinterpret_cast<std::uintptr_t>(buf_.get()) & kMask)),
      start_(kRingSize + kRingStart),
      pos_(start_) {
    fill_history(win_ + kRingStart);
}

Decoder::~Decoder() = default;

bool Decoder::flush(bool all) {
    std::size_t n = all ? pos_ - start_ : kOutChunk;
    if (n == 0) return true;
    if (!out_.write(win_ + start_, n)) {
        failed_ = true;
        return false;
    }
    produced_ += n;
    if (all) {
        start_ = pos_;
        return true;
    }
    // Keep the last ring's worth, which holds what is still pending.
    std::size_t pending = pos_ - start_ - n;
    std::size_t to = kRingSize + (pos_ & kMask);
    wmemcpy(win_ + to - kRingSize, win_ + pos_ - kRingSize, kRingSize);
    pos_ = to;
    start_ = to - pending;
    return true;
}

namespace {

// Over-copies kMaxMatch bytes (loads before stores, so a source that runs
// into the destination past what matters is harmless).
inline void copy18(unsigned char* dst, const unsigned char* src) {
    unsigned char a[16], b[2];
    std::memcpy(a, src, 16);
    std::memcpy(b, src + 16, 2);
    std::memcpy(dst, a, 16);
    std::memcpy(dst + 16, b, 2);
}

inline void copy8(unsigned char* dst, const unsigned char* src) {
    std::uint64_t v;
    std::memcpy(&v, src, 8);
    std::memcpy(dst, &v, 8);
}

// How a reference whose source starts d bytes back (1 to 17) and overlaps
// the bytes it produces repeats them.  The first eight bytes come from the
// d bytes before dst, repeated by one multiplication (the copies of the
// period lie in separate bytes, so no carry crosses them); from there on
// each byte equals the one `step` back, a multiple of d of at least 8, so
// eight bytes at a time only ever read bytes already written.
struct Period {
    std::uint64_t mask, mul;
    unsigned step;
};

constexpr Period period(unsigned d) {
    if (d >= 8) return {~std::uint64_t{0}, 1, d};
    Period t{(std::uint64_t{1} << (8 * d)) - 1, 0, 0};
    for (unsigned k = 0; k < 8; k += d) t.mul |= std::uint64_t{1} << (8 * k);
    t.step = (8 + d - 1) / d * d;
    return t;
}

constexpr auto kPeriods = [] {
    std::array<Period, kMaxMatch> t{};
    for (unsigned d = 1; d < kMaxMatch; ++d) t[d] = period(d);
    return t;
}();

// Writes kItemWrite bytes at dst repeating the d bytes before it, 1 <= d < 18.
inline void repeat(unsigned char* dst, std::size_t d) {
    if constexpr (std::endian::native == std::endian::little) {
        const Period& t = kPeriods[d];
        std::uint64_t v;
        std::memcpy(&v, dst - d, 8);
        v = (v & t.mask) * t.mul;
        std::memcpy(dst, &v, 8);
        copy8(dst + 8, dst + 8 - t.step);
        copy8(dst + 16, dst + 16 - t.step);
    } else {
        for (std::size_t k = 0; k < kItemWrite; ++k) dst[k] = dst[k - d];
    }
}

// How far back from the write index pos the source of a reference with
// bytes b1, b2 starts, less one: 0 to 4095 (4095 is the byte the ring is
// about to overwrite).
inline std::size_t back(std::size_t pos, std::size_t b1, std::size_t b2) {
    return (pos - 1 - (b1 | ((b2 & 0xF0u) << 4))) & kMask;
}

// The second byte b2 of an item, at 2 * b2 + 1 for a reference and at
// 2 * b2 for a literal: in the low 16 bits the part of the ring position
// it gives, so that back() is (pos - 1 - b1 - entry) & kMask; above them
// the length less one, 0 for a literal.
constexpr auto kSecond = [] {
    std::array<std::uint32_t, 512> t{};
    for (unsigned b2 = 0; b2 < 256; ++b2) {
        t[2 * b2] = (b2 & 0xF0u) << 4;
        t[2 * b2 + 1] = t[2 * b2] | (((b2 & 0x0Fu) + kMinMatch - 1) << 16);
    }
    return t;
}();

// One reference at w[pos].  A source closer than the length overlaps the
// bytes being produced, which then repeat.  Bytes past the length may be
// written; later output replaces them.
inline void reference(unsigned char* w, std::size_t pos, unsigned b1, unsigned b2, unsigned& len) {
    len = (b2 & 0x0Fu) + kMinMatch;
    std::size_t d = back(pos, b1, b2) + 1;
    unsigned char* dst = w + pos;
    if (d >= len)
        copy18(dst, dst - d);
    else
        repeat(dst, d);
}

// Input a whole group may need: the flag byte and two bytes for each item
// (a literal reads two as well).
constexpr std::ptrdiff_t kGroupIn = 1 + 8 * 2;

}  // namespace

// Whole groups while they are at hand and the window has room.  Literals
// and references take the same path, since a jump on the flag bit would be
// mispredicted half the time: every item copies 18 bytes from where its
// two bytes would point back to, then stores its first byte kAsideStep
// times its length less one on: at dst for a literal, where it counts,
// past the end of a reference, where later output replaces it.  The flag
// bit picks the table entry that gives the length.
const unsigned char* Decoder::groups(const unsigned char* in, const unsigned char* end,
                                     std::size_t& pos_io) {
    unsigned char* dst = win_ + pos_io;
    unsigned char* const limit = win_ + start_ + kOutChunk;
    while (end - in >= kGroupIn && dst < limit) {
        unsigned f = *in++;
        if (f == 0xFF) {
            std::memcpy(dst, in, 8);
            in += 8;
            dst += 8;
            continue;
        }
        for (unsigned i = 0, refs = ~f; i < 8; ++i, refs >>= 1) {
            std::size_t ref = refs & 1u;
            std::size_t b1 = in[0];
            std::size_t t = kSecond[std::size_t{in[1]} * 2 + ref];
            unsigned char* last = dst - 1;
            std::size_t k = (reinterpret_cast<std::uintptr_t>(last) - b1 - t) & kMask;
            std::size_t more = t >> 16;  // the length less one; 0 for a literal
            in += 1 + ref;
            // A reference whose source overlaps the bytes it produces
            // repeats them.  (A literal has length 1 and never comes here.)
            if (__builtin_expect(k < more, 0)) {
                repeat(dst, k + 1);
            } else {
                copy18(dst, last - k);
            }
            dst[more * kAsideStep] = static_cast<unsigned char>(b1);
            dst += more + 1;
        }
    }
    pos_io = static_cast<std::size_t>(dst - win_);
    return in;
}

bool Decoder::feed(const unsigned char* in, std::size_t n) {
    if (failed_) return false;
    const unsigned char* end = in + n;
    unsigned char* w = win_;
    std::size_t pos = pos_;
    while (in < end) {
        if (pos - start_ >= kOutChunk) {
            pos_ = pos;
            if (!flush(false)) return false;
            pos = pos_;
        }
        if (state_ == 0) {
            if (end - in >= kGroupIn) {
                in = groups(in, end, pos);
                continue;
            }
            flags_ = *in++ | 0xFF00u;
            state_ = 1;
            continue;
        }
        // Item by item near the end of what was fed; the state carries
        // over to the next feed.
        unsigned c = *in++;
        if (state_ == 1 && (flags_ & 1) == 0) {
            b1_ = c;
            state_ = 2;
            continue;
        }
        unsigned len = 1;
        if (state_ == 1)
            w[pos] = static_cast<unsigned char>(c);
        else
            reference(w, pos, b1_, c, len);
        pos += len;
        // The high byte of the flags counts the items of the group.
        flags_ >>= 1;
        state_ = (flags_ & 0x100u) ? 1 : 0;
    }
    pos_ = pos;
    return true;
}

bool Decoder::finish() {
    if (failed_) return false;
    return flush(true);
}

// ---------------------------------------------------------------------------
// Encoder

Encoder::Encoder(Sink& out, unsigned max_chain)
    : out_(out),
      max_chain_(max_chain == 0 ? 1 : max_chain),
      buf_(new unsigned char[kEncCap]),
      head_(new std::int64_t[kHashSize]),
      prev_(new std::int64_t[kRingSize]),
      obuf_(new unsigned char[kEncOut]) {
    // Absolute positions count from the start of the history, so the first
    // input byte is at kRingSize.  Matches may reach into the initial ring.
    fill_history(buf_.get());
    pos_ = end_ = kRingSize;
    // Empty chains: every entry -1, all bits set.
    std::memset(head_.get(), 0xFF, kHashSize * sizeof head_[0]);
    std::memset(prev_.get(), 0xFF, kRingSize * sizeof prev_[0]);
    group_[0] = 0;
}

Encoder::~Encoder() = default;

void Encoder::insert(std::int64_t at) {
    unsigned h = hash3(buf_.get() + (at - base_));
    prev_[at & kMask] = head_[h];
    head_[h] = at;
}

void Encoder::find(std::int64_t at, std::size_t limit, unsigned& len, unsigned& dist) {
    len = 0;
    dist = 0;
    std::int64_t avail = end_ - at;
    unsigned maxlen = avail < kMaxMatch ? static_cast<unsigned>(avail) : kMaxMatch;
    if (maxlen < kMinMatch) return;
    const unsigned char* s = buf_.get() + (at - base_);
    std::int64_t oldest = at - kRingSize;
    unsigned best = kMinMatch - 1;
    std::size_t chain = limit;
    for (std::int64_t cand = head_[hash3(s)]; cand >= oldest && chain > 0;
         cand = prev_[cand & kMask], --chain) {
        const unsigned char* c = buf_.get() + (cand - base_);
        if (c[best] != s[best] || c[0] != s[0]) continue;
        unsigned l = 0;
        while (l < maxlen && c[l] == s[l]) ++l;
        if (l > best) {
            best = l;
            dist = static_cast<unsigned>(at - cand);
            if (l == maxlen) break;
        }
    }
    if (best >= kMinMatch) len = best;
}

void Encoder::end_group() {
    if (group_items_ == 0) return;
    // A full buffer is flushed first; after a refused write flush_out()
    // has dropped what it held, so the group always fits.
    if (kEncOut - olen_ < group_len_) flush_out();
    std::memcpy(obuf_.get() + olen_, group_, group_len_);
    olen_ += group_len_;
    group_[0] = 0;
    group_len_ = 1;
    group_items_ = 0;
}

void Encoder::literal(unsigned char c) {
    group_[0] |= static_cast<unsigned char>(1u << group_items_);
    group_[group_len_++] = c;
    ring_r_ = (ring_r_ + 1) & kMask;
    if (++group_items_ == 8) end_group();
}

void Encoder::match(unsigned len, unsigned dist) {
    unsigned p = (ring_r_ - dist) & kMask;
    group_[group_len_++] = static_cast<unsigned char>(p & 0xFF);
    group_[group_len_++] = static_cast<unsigned char>(((p >> 4) & 0xF0) | (len - kMinMatch));
    ring_r_ = (ring_r_ + len) & kMask;
    if (++group_items_ == 8) end_group();
}

bool Encoder::flush_out() {
    // Once the sink has refused a write the stream is lost: what is
    // buffered is dropped, and every later call answers false.
    if (!failed_ && olen_ > 0) {
        if (out_.write(obuf_.get(), olen_))
            produced_ += olen_;
        else
            failed_ = true;
    }
    olen_ = 0;
    return !failed_;
}

void Encoder::compress(bool final) {
    std::int64_t limit = final ? end_ : end_ - kLookahead;
    const unsigned char* b = buf_.get();
    while (pos_ < limit && !failed_) {
        // Every position before pos_ that has three bytes goes into the chains.
        for (std::int64_t stop = pos_ < end_ - 2 ? pos_ : end_ - 2; inserted_ < stop; ++inserted_)
            insert(inserted_);
        unsigned len = 0, dist = 0;
        if (!(have_prev_ && prev_len_ >= kMaxMatch)) {
            // A good match just behind calls for a shorter search here.
            std::size_t chain = have_prev_ && prev_len_ >= 8 ? max_chain_ / 4 + 1 : max_chain_;
            find(pos_, chain, len, dist);
        }
        if (have_prev_ && prev_len_ >= kMinMatch && len <= prev_len_) {
            match(prev_len_, prev_dist_);
            pos_ += prev_len_ - 1;
            have_prev_ = false;
            continue;
        }
        if (have_prev_) literal(b[pos_ - 1 - base_]);
        prev_len_ = len;
        prev_dist_ = dist;
        have_prev_ = true;
        ++pos_;
    }
    if (final && have_prev_) {
        if (prev_len_ >= kMinMatch) {
            match(prev_len_, prev_dist_);
            pos_ += prev_len_ - 1;
        } else {
            literal(b[pos_ - 1 - base_]);
        }
        have_prev_ = false;
    }
}

bool Encoder::feed(const unsigned char* in, std::size_t n) {
    while (n > 0 && !failed_) {
        std::size_t held = static_cast<std::size_t>(end_ - base_);
        if (held == kEncCap) {
            compress(false);
            // Keep one ring of history behind the byte a pending literal
            // may still need.
            std::int64_t keep = pos_ - 1 - kRingSize;
            if (keep > base_) {
                std::memmove(buf_.get(), buf_.get() + (keep - base_),
                             static_cast<std::size_t>(end_ - keep));
                base_ = keep;
            }
            held = static_cast<std::size_t>(end_ - base_);
        }
        std::size_t take = kEncCap - held < n ? kEncCap - held : n;
        std::memcpy(buf_.get() + held, in, take);
        end_ += static_cast<std::int64_t>(take);
        in += take;
        n -= take;
    }
    return !failed_;
}

bool Encoder::finish() {
    if (failed_) return false;
    compress(true);
    end_group();
    return flush_out();
}

}  // namespace lzss
