// Writes the reference administrators file DIR/.ztc.admin holding the list
// of adminwriter::reference_list(), through the system's own functions.
// It was run once to make tests/printer/data/admin.ref:
//     build/tests/write_admin_ref /tmp/x && cp /tmp/x/.ztc.admin tests/printer/data/admin.ref
// Do not run it again to "refresh" the reference: the point of the
// reference is that it was written by an earlier build.
#include <cstdio>
#include <cstring>

#include "adminwriter.h"
#include "runtime/ztpath.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_admin_ref DIR\n");
        return 2;
    }
    std::snprintf(getztpath(ZT_PATH_DEST), ZT_PATH_DIR_SIZE, "%s", argv[1]);
    const auto list = adminwriter::reference_list();
    const ZtioResult r = AddAdministratorsToList(list.data(), list.size());
    if (r) std::fprintf(stderr, "write_admin_ref: 0x%08X\n", r);
    return r ? 1 : 0;
}
