// Line reading and the two configuration files of the readers.
#include <fcntl.h>
#include <sys/stat.h>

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

// Past the buffer, look for the newline that ends the line; the position
// of the byte behind it and the line's last character come back.
ZtioResult find_line_end(ZtioFile* file, std::uint32_t from, std::uint32_t* after, char* last) {
    char chunk[4096];
    std::uint32_t at = from;
    for (;;) {
        std::uint16_t got = 0;
        ZtioResult r = ZtioRead(file, at, sizeof chunk, chunk, &got);
        if (r && r != ZTIO_ERR_EOF) return general(r);
        if (const void* nl = std::memchr(chunk, '\n', got)) {
            auto i = static_cast<std::uint32_t>(static_cast<const char*>(nl) - chunk);
            if (i > 0) *last = chunk[i - 1];
            *after = at + i + 1;
            return ZT_OK;
        }
        if (got > 0) *last = chunk[got - 1];
        if (got < sizeof chunk) return ZT_ERR_EOF;
        at += got;
    }
}

}  // namespace

ZtioResult wreadln(ZtioFile* file, char* buf) {
    buf[0] = '\0';
    std::uint32_t start = 0;
    if (ZtioResult r = ZtioTell(file, &start)) return general(r);
    std::uint16_t got = 0;
    ZtioResult r = ZtioRead(file, ZTIO_CURRENT, SPOOL_LINE_SIZE, buf, &got);
    if (r && r != ZTIO_ERR_EOF) {
        buf[0] = '\0';
        return general(r);
    }
    std::uint32_t after;
    const void* nl = std::memchr(buf, '\n', got < SPOOL_LINE_SIZE - 1 ? got : SPOOL_LINE_SIZE - 1);
    if (nl) {
        auto len = static_cast<std::size_t>(static_cast<const char*>(nl) - buf) + 1;
        buf[len] = '\0';
        after = start + static_cast<std::uint32_t>(len);
    } else if (got < SPOOL_LINE_SIZE) {
        buf[0] = '\0';  // the last line has no newline
        ZtioSeek(file, 0, SEEK_END, nullptr);
        return ZT_ERR_EOF;
    } else {
        // The line does not fit: keep its beginning and its last character.
        char last = buf[SPOOL_LINE_SIZE - 1];
        if (last == '\n') {
            last = buf[SPOOL_LINE_SIZE - 2];
            after = start + SPOOL_LINE_SIZE;
        } else if ((r = find_line_end(file, start + SPOOL_LINE_SIZE, &after, &last)) != ZT_OK) {
            buf[0] = '\0';
            ZtioSeek(file, 0, SEEK_END, nullptr);
            return r;
        }
        buf[SPOOL_LINE_SIZE - 3] = last;
        buf[SPOOL_LINE_SIZE - 2] = '\n';
        buf[SPOOL_LINE_SIZE - 1] = '\0';
    }
    // Positions are signed 32-bit for the seek; a configuration file that
    // large ends here.
    if (after > 0x7FFFFFFFu) return ZT_ERR_EOF;
    if (ZtioResult s = ZtioSeek(file, static_cast<std::int32_t>(after), SEEK_SET, nullptr))
        return general(s);
    return ZT_OK;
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
    close_config(&st.pcap_io);
    return open_config(st.printcap, &st.pcap_io);
}
void closepcap(SpoolState& st) {
    close_config(&st.pcap_io);
}
ZtioResult openqconfig(SpoolState& st) {
    close_config(&st.qfig_io);
    return open_config(st.qconfig, &st.qfig_io);
}
void closeqconfig(SpoolState& st) {
    close_config(&st.qfig_io);
}
