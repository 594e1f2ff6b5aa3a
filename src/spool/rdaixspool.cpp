// AIX queues from the qconfig file: each queue stanza names its devices,
// whose stanzas follow it.  The queues that the suite's own installation
// added, between its marker comments, are left out.
#include <cstring>

#include "spool/spool.h"

namespace {

constexpr char startztq[] = "* Ztdest Start Entry For: ";
constexpr char endztq[] = "* Ztdest End Entry For: ";
constexpr char startztqold[] = "* Ztport Start Entry For: ";
constexpr char endztqold[] = "* Ztport End Entry For: ";
constexpr std::size_t kStartLen = 25;  // characters that recognise a marker
constexpr std::size_t kEndLen = 23;
constexpr char symdevice[] = "device =";
constexpr std::size_t kSymDeviceLen = sizeof symdevice - 1;

bool is_start_marker(const char* line) {
    const char* p = skipwhite(line);
    return std::strncmp(p, startztq, kStartLen) == 0 ||
           std::strncmp(p, startztqold, kStartLen) == 0;
}

bool is_end_marker(const char* line) {
    const char* p = skipwhite(line);
    return std::strncmp(p, endztq, kEndLen) == 0 || std::strncmp(p, endztqold, kEndLen) == 0;
}

// A stanza header: more than the newline, not a comment, a ':' right
// before the newline.
bool is_header(const char* line) {
    std::size_t len = std::strlen(line);
    return len > 1 && line[0] != '*' && line[len - 1] == '\n' && line[len - 2] == ':';
}

bool begins_with(const char* line, std::string_view prefix) {
    return std::strncmp(skipwhite(line), prefix.data(), prefix.size()) == 0;
}

// One device, plus one for each comma followed by two characters that are
// not the end of the line.
int count_devices(const char* list) {
    int n = 1;
    for (const char* p = list; *p; ++p) {
        if (*p != ',') continue;
        if (p[1] && p[1] != '\n' && p[2] && p[2] != '\n') ++n;
    }
    return n;
}

// The last device of a "device =" line: after the last comma (or the key)
// and one blank, up to the end of the line.
void last_device(const char* key, BoundedString<SPOOL_DEVICE_SIZE>& out) {
    const char* list = key + kSymDeviceLen;
    const char* comma = std::strrchr(list, ',');
    const char* p = comma ? comma + 1 : list;
    if (*p == ' ' || *p == '\t') ++p;
    out.assign(std::string_view(p, std::strcspn(p, "\n")));
}

// Goes back to a line read before; 0.
ZtioResult seek(SpoolReader& f, std::uint64_t pos) {
    f.seek(pos);
    return ZT_OK;
}

// The stanza whose header line is in qfigbuf.  0 when it ended before the
// next stanza header (the file is positioned on that header), ZT_ERR_EOF at
// the end of the file, ZT_ERR_BAD_STANZA for a stanza without its device
// line.
ZtioResult read_stanza(SpoolState& st) {
    SpoolReader& f = st.qfig_in;
    char* line = st.qfigbuf;
    st.qent.assign(line);
    int devices = 0;
    for (;;) {
        if (ZtioResult r = wreadln(f, line)) return r;
        st.qent.append(line);
        const char c0 = line[0];
        if (c0 == '*' || c0 == '\n' || c0 == '\0') continue;
        const char* dev = c0 != ':' ? std::strstr(line, symdevice) : nullptr;
        const char* colon = std::strchr(line, ':');
        if (colon && (!dev || colon < dev)) return ZT_ERR_BAD_STANZA;
        if (dev) {
            devices = count_devices(dev);
            break;
        }
    }
    // The device stanzas follow; the header after the last of them is the
    // next queue's.
    for (;;) {
        const std::uint64_t pos = f.tell();
        if (ZtioResult r = wreadln(f, line)) return r;
        if (is_header(line) || is_start_marker(line)) {
            if (devices == 0) return seek(f, pos);
            --devices;
        }
        st.qent.append(line);
    }
}

// The start marker of a suite block has just been read.  Either the block
// is stepped over (the file is positioned after it) or the file goes back
// to the line after the marker, so that its queue is listed like any other.
ZtioResult skip_suite_block(SpoolState& st) {
    SpoolReader& f = st.qfig_in;
    char* line = st.qfigbuf;
    const std::uint64_t p0 = f.tell();
    if (ZtioResult r = wreadln(f, line)) return r;
    const char* q = skipwhite(line);
    const bool own = std::strncmp(q, "ztq", 3) == 0 && q[3] >= '1' && q[3] <= '9';

    // The queue stanza, up to the header of its device's stanza.
    BoundedString<SPOOL_DEVICE_SIZE> device;
    bool have_device = false;
    for (;;) {
        ZtioResult r = wreadln(f, line);
        if (r == ZT_ERR_EOF) return seek(f, p0);  // a block without its end
        if (r) return r;
        if (is_end_marker(line)) return ZT_OK;
        if (is_start_marker(line)) return seek(f, p0);
        if (!have_device) {
            if (const char* key = std::strstr(line, symdevice)) {
                last_device(key, device);
                have_device = true;
            }
        } else if (is_header(line) && begins_with(line, device.view())) {
            break;
        }
    }
    // The device's stanza, up to the end marker.
    for (;;) {
        const std::uint64_t pos = f.tell();
        ZtioResult r = wreadln(f, line);
        if (r == ZT_ERR_EOF) return own ? r : seek(f, p0);
        if (r) return r;
        if (is_end_marker(line)) return ZT_OK;
        if (is_start_marker(line)) return seek(f, p0);
        if (is_header(line)) return seek(f, own ? pos : p0);
    }
}

}  // namespace

ZtioResult GetAIXPrinters(SpoolState& st) {
    if (openqconfig(st) != ZT_OK) return ZT_OK;  // no AIX spooler
    char* line = st.qfigbuf;
    ZtioResult r = ZT_OK;
    for (;;) {
        if ((r = wreadln(st.qfig_in, line)) != ZT_OK) break;
        const char* p = skipwhite(line);
        if (*p == '\n' || *p == '\0') continue;
        if (*p == '*') {
            if (is_start_marker(line) && (r = skip_suite_block(st)) != ZT_OK) break;
            continue;
        }
        SpoolName name;
        name.assign(std::string_view(p, std::strcspn(p, ":\n")));
        r = read_stanza(st);
        if (r != ZT_OK && r != ZT_ERR_EOF) break;
        if (name.empty()) {
            // A stanza without a name ends the file; what came before stays.
            r = ZT_OK;
            break;
        }
        if (ZtioResult a = AddSpoolEntry(st, name.c_str(), SPOOL_KIND_AIX, 0)) {
            r = a;
            break;
        }
        if (r) break;
    }
    closeqconfig(st);
    return r == ZT_ERR_EOF ? ZT_OK : r;
}
