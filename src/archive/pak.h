// Install archives: members made of a name line, a size line (decimal) and
// that many bytes of data, one after another, with nothing before, between
// or after them.  The reader works through a Source (a file or memory) and
// copies member data in bounded chunks; it never prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace pak {

// Longest name line accepted, newline not counted.
inline constexpr std::size_t kMaxName = 4095;
// Longest size line accepted, newline not counted (blanks included).
inline constexpr std::size_t kMaxSizeLine = 32;

enum class Status {
    Ok,
    End,        // no more members: the archive ended where a name line would start
    BadName,    // a name line longer than kMaxName
    BadSize,    // a size line that is not a decimal number
    Truncated,  // the archive ends inside a member
    ReadError,  // the source failed
};

class Source {
  public:
    virtual ~Source() = default;
    // Bytes read (0 at the end), or -1 on failure.
    virtual long read(unsigned char* p, std::size_t n) = 0;
    // Moves to an absolute offset; false when the source cannot seek.
    virtual bool seek(std::uint64_t offset) = 0;
    // The total size when known, else -1.
    virtual std::int64_t size() const = 0;
};

class Sink {
  public:
    virtual ~Sink() = default;
    virtual bool write(const unsigned char* p, std::size_t n) = 0;
};

// A source over a file descriptor (not owned).
class FdSource : public Source {
  public:
    explicit FdSource(int fd);
    long read(unsigned char* p, std::size_t n) override;
    bool seek(std::uint64_t offset) override;
    std::int64_t size() const override { return size_; }

  private:
    int fd_;
    std::int64_t size_ = -1;
};

// Writes all n bytes to `fd`, resuming after interruptions and short
// writes; false on failure.
bool write_all(int fd, const unsigned char* p, std::size_t n);

// A sink into a file descriptor (not owned).
class FdSink : public Sink {
  public:
    explicit FdSink(int fd) : fd_(fd) {}
    bool write(const unsigned char* p, std::size_t n) override { return write_all(fd_, p, n); }

  private:
    int fd_;
};

// A source over memory (not owned).
class MemSource : public Source {
  public:
    MemSource(const unsigned char* p, std::size_t n) : p_(p), n_(n) {}
    long read(unsigned char* p, std::size_t n) override;
    bool seek(std::uint64_t offset) override;
    std::int64_t size() const override { return static_cast<std::int64_t>(n_); }

  private:
    const unsigned char* p_;
    std::size_t n_;
    std::size_t at_ = 0;
};

struct Header {
    std::string name;
    std::uint64_t size = 0;
    std::uint64_t data_offset = 0;  // where the member's data starts
};

struct CopyResult {
    Status status = Status::Ok;  // Ok, Truncated or ReadError
    bool sink_failed = false;    // the rest of the data was then skipped
    std::uint64_t copied = 0;
};

class Reader {
  public:
    explicit Reader(Source& src, std::size_t buffer = 64 * 1024);
    // Reads the name and size lines at the current position.  On BadSize
    // the name is set.  The data follows; read or skip it before the next call.
    Status next(Header& h);
    // Copies the next n bytes to the sink in chunks of at most the buffer
    // size.  When the sink fails, the remaining bytes are skipped.
    CopyResult copy(std::uint64_t n, Sink& out);
    // Steps over the next n bytes (by seeking where the source allows).
    Status skip(std::uint64_t n);
    // Moves to an absolute offset.
    Status seek(std::uint64_t offset);
    std::uint64_t tell() const { return src_pos_ - (end_ - pos_); }

  private:
    enum class Line { Ok, Eof, Partial, TooLong, Error };
    Line read_line(std::string& out, std::size_t max);
    bool fill(std::uint64_t need = 0);  // false at the end or on failure (see read_error_)

    Source& src_;
    std::unique_ptr<unsigned char[]> buf_;
    std::size_t cap_;
    std::size_t pos_ = 0, end_ = 0;
    std::uint64_t src_pos_ = 0;  // source offset of buf_[end_]
    bool read_error_ = false;
    bool after_seek_ = false;  // a header is probably all that is needed next
};

// A size line: optional blanks, one to 18 decimal digits, optional blanks.
bool parse_size(std::string_view line, std::uint64_t& size);

// A name that may be written as given: not empty, not absolute, no ".."
// component, no zero byte.
bool safe_name(std::string_view name);

// The name with control bytes and backslashes written as \ooo, for messages.
std::string printable(std::string_view name);

// The two lines that start a member.
std::string member_header(std::string_view name, std::uint64_t size);

}  // namespace pak
