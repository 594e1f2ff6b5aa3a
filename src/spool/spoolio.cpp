// Line reading and the two configuration files of the readers.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "runtime/wsys.h"
#include "spool/spool.h"

const char* skipwhite(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    return text;
}
char* skipwhite(char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    return text;
}

namespace {

ZtioResult general(ZtioResult r) {
    return ZtioToGeneral(r);
}

// A line ends past 2 GiB: the positions of the file's older interface are
// signed 32-bit, and a configuration file that large ends there.
constexpr std::uint64_t kLastPosition = 0x7FFFFFFF;

// Past the window, look for the newline that ends the line; the position
// of the byte behind it and the byte before the newline come back (the
// position where the search stopped when there is none).
ZtioResult find_line_end(SpoolReader& in, std::uint64_t from, std::uint64_t* after, char* last) {
    std::uint64_t at = from;
    for (;;) {
        const char* data = nullptr;
        std::size_t got = 0;
        *after = at;
        if (ZtioResult r = in.chunk(at, &data, &got)) return r;
        if (got == 0) return ZT_ERR_EOF;
        if (const void* nl = std::memchr(data, '\n', got)) {
            const auto i = static_cast<std::size_t>(static_cast<const char*>(nl) - data);
            if (i > 0) *last = data[i - 1];
            *after = at + i + 1;
            return ZT_OK;
        }
        *last = data[got - 1];
        at += got;
    }
}

}  // namespace

void SpoolReader::start(int fd, std::uint64_t from) {
    fd_ = fd;
    pos_ = from;
    at_ = 0;
    len_ = 0;
    to_end_ = false;
}

ZtioResult SpoolReader::fill(std::uint64_t from) {
    at_ = from;
    len_ = 0;
    to_end_ = false;
    while (len_ < sizeof buf_) {
        const ssize_t n =
            ::pread(fd_, buf_ + len_, sizeof buf_ - len_, static_cast<off_t>(at_ + len_));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // What came before the failure is handed out; the failure
            // answers the next read that needs more.
            if (len_ > 0) break;
            return general(MapUnixError_(errno));
        }
        if (n == 0) {
            to_end_ = true;
            break;
        }
        len_ += static_cast<std::size_t>(n);
    }
    return ZT_OK;
}

ZtioResult SpoolReader::chunk(std::uint64_t from, const char** data, std::size_t* n) {
    *n = 0;
    const bool inside = from >= at_ && from - at_ < len_;
    if (!inside && !(to_end_ && from == at_ + len_)) {
        if (ZtioResult r = fill(from)) return r;
    }
    *data = buf_ + (from - at_);
    *n = len_ - static_cast<std::size_t>(from - at_);
    return ZT_OK;
}

ZtioResult SpoolReader::peek(char* out, std::size_t n, std::size_t* got) {
    *got = 0;
    n = std::min(n, sizeof buf_);
    const bool inside = pos_ >= at_ && pos_ - at_ <= len_;
    if (!inside || (!to_end_ && len_ - (pos_ - at_) < n)) {
        if (ZtioResult r = fill(pos_)) return r;
    }
    *got = std::min(n, len_ - static_cast<std::size_t>(pos_ - at_));
    std::memcpy(out, buf_ + (pos_ - at_), *got);
    return ZT_OK;
}

ZtioResult wreadln(SpoolReader& in, char* buf) {
    buf[0] = '\0';
    const std::uint64_t start = in.tell();
    std::size_t got = 0;
    if (ZtioResult r = in.peek(buf, SPOOL_LINE_SIZE, &got)) {
        buf[0] = '\0';
        return r;
    }
    std::uint64_t after;
    const void* nl = std::memchr(buf, '\n', std::min(got, SPOOL_LINE_SIZE - 1));
    if (nl) {
        const auto len = static_cast<std::size_t>(static_cast<const char*>(nl) - buf) + 1;
        buf[len] = '\0';
        after = start + len;
    } else if (got < SPOOL_LINE_SIZE) {
        buf[0] = '\0';  // the last line has no newline
        in.seek(start + got);
        return ZT_ERR_EOF;
    } else {
        // The line does not fit: keep its beginning and its last character.
        char last = buf[SPOOL_LINE_SIZE - 1];
        if (last == '\n') {
            last = buf[SPOOL_LINE_SIZE - 2];
            after = start + SPOOL_LINE_SIZE;
        } else if (ZtioResult r = find_line_end(in, start + SPOOL_LINE_SIZE, &after, &last)) {
            buf[0] = '\0';
            in.seek(after);
            return r;
        }
        buf[SPOOL_LINE_SIZE - 3] = last;
        buf[SPOOL_LINE_SIZE - 2] = '\n';
        buf[SPOOL_LINE_SIZE - 1] = '\0';
    }
    in.seek(after);
    if (after > kLastPosition) return ZT_ERR_EOF;
    return ZT_OK;
}

ZtioResult wreadln(ZtioFile* file, char* buf) {
    std::uint32_t start = 0;
    if (ZtioResult r = ZtioTell(file, &start)) {
        buf[0] = '\0';
        return general(r);
    }
    SpoolReader in;
    in.start(file->descriptor, start);
    const ZtioResult r = wreadln(in, buf);
    if (in.tell() <= kLastPosition)
        ZtioSeek(file, static_cast<std::int32_t>(in.tell()), SEEK_SET, nullptr);
    return r;
}

namespace {

// Read-only and never waiting on a pipe.  Only an ordinary file is read: a
// directory, pipe or device in place of the file counts as no file.
ZtioResult open_config(const char* path, ZtioFile* file) {
    if (ZtioResult r = ZtioOpen_(path, O_RDONLY | O_NONBLOCK, file, 1)) return general(r);
    struct stat st;
    if (wfstat(file->descriptor, &st) != 0 || !S_ISREG(st.st_mode)) {
        ZtioClose(file);
        return ZT_ERR_FAIL;
    }
    return ZT_OK;
}

void close_config(ZtioFile* file) {
    if (file->descriptor >= 0) ZtioClose(file);
}

}  // namespace

ZtioResult openpcap(SpoolState& st) {
    closepcap(st);
    const ZtioResult r = open_config(st.printcap, &st.pcap_io);
    st.pcap_in.start(st.pcap_io.descriptor);
    return r;
}
void closepcap(SpoolState& st) {
    close_config(&st.pcap_io);
    st.pcap_in.start(-1);
}
ZtioResult openqconfig(SpoolState& st) {
    closeqconfig(st);
    const ZtioResult r = open_config(st.qconfig, &st.qfig_io);
    st.qfig_in.start(st.qfig_io.descriptor);
    return r;
}
void closeqconfig(SpoolState& st) {
    close_config(&st.qfig_io);
    st.qfig_in.start(-1);
}
