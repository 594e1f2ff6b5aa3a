// lp printers and classes: the names in the spooler's printer and class
// directories, in whichever of its three layouts the machine has.
#include <unistd.h>

#include <cstring>

#include "runtime/ztfind.h"
#include "spool/spool.h"

namespace {

struct LpLayout {
    const char* interfaces;  // the layout is in use when this exists
    const char* printers;
    const char* classes;
    std::uint16_t printer_attr;  // directories (printers are subdirectories) or files
};

const LpLayout kLayouts[] = {
    {"/etc/lp/interfaces", "/etc/lp/printers/", "/etc/lp/classes/", ZTIO_ATTR_DIR},
    {"/usr/spool/lp/admins/lp/interfaces", "/usr/spool/lp/admins/lp/printers/",
     "/usr/spool/lp/admins/lp/classes/", ZTIO_ATTR_DIR},
    {"/usr/spool/lp/interface", "/usr/spool/lp/member/", "/usr/spool/lp/class/", ZTIO_ATTR_RW},
};

bool fatal(ZtioResult r) {
    return r == ZTIO_ERR_PATH_LONG || r == ZTIO_ERR_NOMEM;
}

// Every name of dir not beginning with '.' becomes an entry.  A directory
// that is missing or cannot be read holds no queues; an entry whose status
// cannot be had (one removed while the list is read, say) is passed over,
// the first one as well: the search stays open after it.
ZtioResult add_names(SpoolState& st, const char* dir, std::uint16_t attr, std::uint8_t is_class) {
    ZtioFind find;
    char path[ZTIO_PATH_MAX + 1];
    std::uint8_t at = 0;
    ZtioResult r = ZtioFileFindFirstPattern(dir, "*", attr, &find, path, &at);
    for (;;) {
        if (fatal(r)) return ZtioToGeneral(r);
        if (r == ZTIO_OK) {
            const char* slash = std::strrchr(path, '/');
            const char* name = slash ? slash + 1 : path;
            if (name[0] != '.') {
                if (ZtioResult a = AddSpoolEntry(st, name, SPOOL_KIND_LP, is_class)) return a;
            }
        } else if (!find.dir) {
            return ZT_OK;  // the search has ended (or never began)
        }
        r = ZtioFileFindNext(&find, path, &at);
    }
}

}  // namespace

ZtioResult GetLpPrinters(SpoolState& st) {
    for (const LpLayout& l : kLayouts) {
        if (::access(l.interfaces, F_OK) != 0) continue;
        if (ZtioResult r = add_names(st, l.printers, l.printer_attr, 0)) return r;
        return add_names(st, l.classes, ZTIO_ATTR_RW, SPOOL_LP_CLASS);
    }
    return ZT_OK;  // no lp spooler
}
