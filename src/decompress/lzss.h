// The compressed install file: a 16-byte header and an LZSS stream over a
// 4096-byte ring.  Decoder and encoder work on memory and hand what they
// produce to a Sink in large chunks, so the programs decide how to do I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace lzss {

inline constexpr std::size_t kHeaderSize = 16;
// The stored header; only bytes 0-3, 8 and 9 are checked on input.
inline constexpr unsigned char ztprefix[kHeaderSize] = {
    0xFF, 0x5A, 0x54, 0x43, 0x10, 0x00, 0x00, 0x00, 0x12, 0x10, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00};

inline constexpr unsigned kRingSize = 4096;
inline constexpr unsigned kMinMatch = 3;
inline constexpr unsigned kMaxMatch = 18;
// Initial write position: 4096 - 18.  Ring bytes below it start as blanks,
// the rest as zero bytes.
inline constexpr unsigned kRingStart = kRingSize - kMaxMatch;

enum class HeaderCheck {
    Ok = 0,
    Unreadable = 1,     // nothing could be read
    NotCompressed = 2,  // short, or the marker bytes differ
};
// `n` is how many header bytes could be read (at most kHeaderSize are looked at).
HeaderCheck check_header(const unsigned char* p, std::size_t n);

class Sink {
  public:
    virtual ~Sink() = default;
    // Answers false when the bytes could not be taken (a failed write).
    virtual bool write(const unsigned char* p, std::size_t n) = 0;
};

// Streaming decoder: feed() the stream in pieces of any size, then finish().
// A stream may end anywhere, even inside a group or a reference.
class Decoder {
  public:
    explicit Decoder(Sink& out);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // False when the sink refused output; the decoder is then unusable.
    bool feed(const unsigned char* in, std::size_t n);
    bool finish();
    std::uint64_t produced() const { return produced_; }

  private:
    // Hands kOutChunk bytes to out_, or all that is pending.
    bool flush(bool all);
    const unsigned char* groups(const unsigned char* in, const unsigned char* end,
                                std::size_t& pos);

    Sink& out_;
    // History, then pending output; index i holds ring position i % kRingSize.
    std::unique_ptr<unsigned char[]> buf_;
    unsigned char* win_;  // within buf_, on a multiple of kRingSize
    std::size_t start_;   // index of the first byte not yet handed to out_
    std::size_t pos_;     // next write index in win_
    unsigned flags_ = 0;
    int state_ = 0;  // 0: next byte is a flag byte, 1: an item, 2: second byte of a reference
    unsigned b1_ = 0;
    std::uint64_t produced_ = 0;
    bool failed_ = false;
};

// Streaming encoder producing a stream the decoder expands to the same
// bytes (the header is not written).  Greedy matching with one step of
// lazy evaluation over hash chains.
class Encoder {
  public:
    explicit Encoder(Sink& out, unsigned max_chain = 48);
    ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    bool feed(const unsigned char* in, std::size_t n);
    bool finish();
    std::uint64_t produced() const { return produced_; }

  private:
    void compress(bool final);
    void find(std::int64_t at, std::size_t chain, unsigned& len, unsigned& dist);
    void insert(std::int64_t at);
    void literal(unsigned char c);
    void match(unsigned len, unsigned dist);
    void end_group();
    bool flush_out();

    Sink& out_;
    unsigned max_chain_;
    std::unique_ptr<unsigned char[]> buf_;  // window: history then lookahead
    std::int64_t base_ = 0;                 // absolute position of buf_[0]
    std::int64_t pos_ = 0;                  // next absolute position to code
    std::int64_t end_ = 0;                  // absolute end of the data held
    std::unique_ptr<std::int64_t[]> head_;
    std::unique_ptr<std::int64_t[]> prev_;
    std::int64_t inserted_ = 0;     // positions below this are in the chains
    unsigned ring_r_ = kRingStart;  // decoder's ring position for the next item
    // lazy state
    bool have_prev_ = false;
    unsigned prev_len_ = 0, prev_dist_ = 0;
    // output
    unsigned char group_[1 + 2 * 8];
    unsigned group_len_ = 1, group_items_ = 0;
    std::unique_ptr<unsigned char[]> obuf_;
    std::size_t olen_ = 0;
    std::uint64_t produced_ = 0;
    bool failed_ = false;
};

// Fills a 4096-byte ring with its initial contents.
void init_ring(unsigned char* ring);

}  // namespace lzss
