/*
 * Implements the archive reader and its helpers. Sources over a descriptor or memory feed Reader,
 * which buffers their bytes. Reader splits that buffer into the name and size lines of each
 * member, and then copies or skips the member's data. pos_, end_ and src_pos_ are shared by every
 * method, and tell() is derived from them. After next(), the caller must consume exactly h.size
 * bytes before calling next() again.
 */
#include "archive/pak.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pak {

FdSource::FdSource(int fd) : fd_(fd) {
    struct stat st {};
    // Only regular files get a size; pipes keep -1, so skip cannot detect an overrun before
    // reading.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) size_ = st.st_size;
}

long FdSource::read(unsigned char* p, std::size_t n) {
    for (;;) {
        ssize_t r = ::read(fd_, p, n);
        if (r >= 0) return static_cast<long>(r);
        if (errno != EINTR) return -1;
    }
}

bool FdSource::seek(std::uint64_t offset) {
    // Fails on unseekable descriptors, which sends Reader::skip to reading through instead.
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(-1);
}

bool write_all(int fd, const unsigned char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

long MemSource::read(unsigned char* p, std::size_t n) {
    // at_ never exceeds n_ because seek clamps it, so left cannot underflow; at the end it reads
    // 0.
    std::size_t left = n_ - at_;
    if (n > left) n = left;
    if (n > 0) std::memcpy(p, p_ + at_, n);
    at_ += n;
    return static_cast<long>(n);
}

bool MemSource::seek(std::uint64_t offset) {
    at_ = offset < n_ ? static_cast<std::size_t>(offset) : n_;
    return true;
}

Reader::Reader(Source& src, std::size_t buffer)
    : src_(src),
      buf_(new unsigned char[buffer < 64 ? 64 : buffer]),
      cap_(buffer < 64 ? 64 : buffer) {}

bool Reader::fill(std::uint64_t need) {
    // Unread bytes still in the buffer satisfy the call without touching the source.
    if (pos_ < end_) return true;
    // Right after a seek, read no more than is likely to be wanted: a
    // header, or the data being copied.  Reading on in order, fill it all.
    std::size_t want = cap_;
    if (after_seek_) {
        // With the default 65536-byte buffer, a header read after a seek (need 0) asks for 4096
        // bytes, and copying 10000 bytes asks for 10000.
        std::uint64_t w = need < 4096 ? 4096 : need;
        if (w < cap_) want = static_cast<std::size_t>(w);
    }
    after_seek_ = false;
    long r = src_.read(buf_.get(), want);
    // The buffer is emptied before the result is checked, so after a failure tell() equals
    // src_pos_.
    pos_ = end_ = 0;
    if (r < 0) {
        read_error_ = true;
        return false;
    }
    end_ = static_cast<std::size_t>(r);
    src_pos_ += end_;
    return end_ > 0;
}

Reader::Line Reader::read_line(std::string& out, std::size_t max) {
    out.clear();
    bool any = false;
    for (;;) {
        if (!fill()) {
            if (read_error_) return Line::Error;
            return any ? Line::Partial : Line::Eof;
        }
        any = true;
        const unsigned char* start = buf_.get() + pos_;
        std::size_t avail = end_ - pos_;
        const void* nl = std::memchr(start, '\n', avail);
        std::size_t take =
            nl ? static_cast<std::size_t>(static_cast<const unsigned char*>(nl) - start) : avail;
        // Lengths add up across refills, so a long line split over buffers is still caught; the
        // rejected chunk stays unread.
        if (out.size() + take > max) return Line::TooLong;
        out.append(reinterpret_cast<const char*>(start), take);
        pos_ += take;
        if (nl) {
            ++pos_;  // the newline is not part of the line
            return Line::Ok;
        }
    }
}

Status Reader::next(Header& h) {
    h.size = 0;
    // A final name line without a newline gives Truncated, not End, so a clean end needs the data
    // to stop exactly after a member.
    switch (read_line(h.name, kMaxName)) {
        case Line::Ok:
            break;
        case Line::Eof:
            return Status::End;
        case Line::Partial:
            return Status::Truncated;
        case Line::TooLong:
            return Status::BadName;
        case Line::Error:
            return Status::ReadError;
    }
    std::string line;
    switch (read_line(line, kMaxSizeLine)) {
        case Line::Ok:
            break;
        case Line::Eof:
        case Line::Partial:
            return Status::Truncated;
        case Line::TooLong:
            return Status::BadSize;
        case Line::Error:
            return Status::ReadError;
    }
    // The lines "a.txt" and " 12 " give name a.txt and size 12; data_offset is the position just
    // after the second newline.
    if (!parse_size(line, h.size)) return Status::BadSize;
    h.data_offset = tell();
    return Status::Ok;
}

CopyResult Reader::copy(std::uint64_t n, Sink& out) {
    CopyResult res;
    while (n > 0) {
        // Passes the remaining count so the first fill after a seek asks for about that much, but
        // at least 4096 bytes.
        if (!fill(n)) {
            res.status = read_error_ ? Status::ReadError : Status::Truncated;
            return res;
        }
        std::size_t avail = end_ - pos_;
        std::size_t take = n < avail ? static_cast<std::size_t>(n) : avail;
        if (!out.write(buf_.get() + pos_, take)) {
            res.sink_failed = true;
            pos_ += take;
            n -= take;
            // The failed chunk is consumed but not counted as copied, and the rest is skipped so
            // the reader stands at the next header.
            res.status = skip(n);
            return res;
        }
        pos_ += take;
        n -= take;
        res.copied += take;
    }
    return res;
}

Status Reader::skip(std::uint64_t n) {
    std::size_t avail = end_ - pos_;
    if (n <= avail) {
        pos_ += static_cast<std::size_t>(n);
        return Status::Ok;
    }
    std::uint64_t target = tell() + n;
    std::int64_t total = src_.size();
    // With a known size, a skip past the end returns Truncated immediately, without reading.
    if (total >= 0 && target > static_cast<std::uint64_t>(total)) {
        // Nothing more can follow: stand at the end.
        seek(static_cast<std::uint64_t>(total));
        return Status::Truncated;
    }
    // Seeks only when the distance beyond the buffer is at least one buffer's worth; if the source
    // seek fails, it reads through instead.
    if (n - avail >= cap_ && src_.seek(target)) {
        pos_ = end_ = 0;
        src_pos_ = target;
        after_seek_ = true;
        return Status::Ok;
    }
    // Short distances, or a source that cannot seek: read through.
    n -= avail;
    pos_ = end_;
    while (n > 0) {
        if (!fill()) return read_error_ ? Status::ReadError : Status::Truncated;
        std::size_t a = end_ - pos_;
        std::size_t take = n < a ? static_cast<std::size_t>(n) : a;
        pos_ += take;
        n -= take;
    }
    return Status::Ok;
}

Status Reader::seek(std::uint64_t offset) {
    // Within what is buffered, just move.
    std::uint64_t buf_start = src_pos_ - end_;
    // The buffer holds source offsets src_pos_ - end_ through src_pos_, so any offset in that
    // range, including its end, needs no source call.
    if (offset >= buf_start && offset <= src_pos_) {
        pos_ = static_cast<std::size_t>(offset - buf_start);
        return Status::Ok;
    }
    if (!src_.seek(offset)) return Status::ReadError;
    pos_ = end_ = 0;
    src_pos_ = offset;
    read_error_ = false;
    after_seek_ = true;
    return Status::Ok;
}

bool parse_size(std::string_view line, std::uint64_t& size) {
    std::size_t i = 0, n = line.size();
    auto blank = [&](std::size_t k) { return line[k] == ' ' || line[k] == '\t'; };
    while (i < n && blank(i)) ++i;
    std::uint64_t v = 0;
    std::size_t digits = 0;
    for (; i < n && line[i] >= '0' && line[i] <= '9'; ++i, ++digits) {
        // At most 18 digits keeps v below 10^18, so it cannot overflow 64 bits; a 19th digit
        // rejects the line.
        if (digits == 18) return false;
        v = v * 10 + static_cast<unsigned>(line[i] - '0');
    }
    if (digits == 0) return false;
    while (i < n && blank(i)) ++i;
    // Anything left after the trailing blanks, such as a sign or a letter, rejects the line.
    if (i != n) return false;
    size = v;
    return true;
}

bool safe_name(std::string_view name) {
    if (name.empty() || name[0] == '/') return false;
    if (name.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        std::size_t stop = slash == std::string_view::npos ? name.size() : slash;
        if (name.substr(start, stop - start) == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

std::string printable(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || c == '\\') {
            // Byte 0x0A becomes \012 and a backslash (0x5C) becomes \134, so escapes cannot be
            // confused with literal text.
            char esc[5] = {'\\', static_cast<char>('0' + (c >> 6)),
                           static_cast<char>('0' + ((c >> 3) & 7)),
                           static_cast<char>('0' + (c & 7)), 0};
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Writes the size with no blanks. next() reads these lines back when the name has no newline and
// is within kMaxName.
std::string member_header(std::string_view name, std::uint64_t size) {
    std::string h(name);
    h += '\n';
    h += std::to_string(size);
    h += '\n';
    return h;
}

}  // namespace pak
