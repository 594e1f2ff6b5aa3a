// lpr queues from the printcap file: one entry per queue, its names before
// the first ':', continued over lines that end with a backslash.
#include <cstring>

#include "spool/spool.h"

void GetFirstName(SpoolName& out, std::string_view names) {
    std::size_t bar = names.find('|');
    std::string_view first = names.substr(0, bar);
    out.clear();
    if (first.find(' ') != std::string_view::npos) {
        out.push_back('"');
        out.append(first);
        out.push_back('"');
    } else {
        out.assign(first);
    }
}

namespace {

bool is_blank_or_comment(const char* line) {
    const char* p = skipwhite(line);
    return *p == '#' || *p == '\n' || *p == '\0';
}

// The entry goes on after this line: it ends with a backslash, or it is a
// comment inside the entry.  Only a '#' in the first column makes a comment
// there: an indented '#' is text of the entry.
bool entry_continues(const char* line) {
    std::size_t len = std::strlen(line);
    if (len >= 2 && line[len - 1] == '\n' && line[len - 2] == '\\') return true;
    return line[0] == '#';
}

}  // namespace

ZtioResult GetLprPrinters(SpoolState& st) {
    if (openpcap(st) != ZT_OK) return ZT_OK;  // no lpr spooler
    ZtioResult r = ZT_OK;
    for (;;) {
        // The next entry's first line.
        do r = wreadln(st.pcap_in, st.pcapbuf);
        while (r == ZT_OK && is_blank_or_comment(st.pcapbuf));
        if (r) break;

        const char* p = skipwhite(st.pcapbuf);
        std::string_view names;
        if (*p != ':') names = std::string_view(p, std::strcspn(p, ":\n"));
        SpoolName first;
        GetFirstName(first, names);
        const bool named = !names.empty();  // names points into the line buffer

        st.pcapent.assign(st.pcapbuf);
        while (entry_continues(st.pcapbuf)) {
            if ((r = wreadln(st.pcap_in, st.pcapbuf)) != ZT_OK) break;
            st.pcapent.append(st.pcapbuf);
        }
        if (!named) {
            // An entry without a name ends the file; what came before stays.
            if (r == ZT_OK) r = ZT_ERR_EOF;
            break;
        }
        // An entry whose last continuation line ran into the end of the file
        // is still listed.
        if (r != ZT_OK && r != ZT_ERR_EOF) break;
        if (ZtioResult a = AddSpoolEntry(st, first.c_str(), SPOOL_KIND_LPR, 0)) {
            r = a;
            break;
        }
        if (r) break;
    }
    closepcap(st);
    return r == ZT_ERR_EOF ? ZT_OK : r;
}
