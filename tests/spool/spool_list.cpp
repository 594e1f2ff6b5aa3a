// Lists the machine's print queues as the installers see them: the result
// code, then one line per queue: kind, class flag and name.
#include <cstdio>

#include "spool/spool.h"

int main() {
    SpoolState st;
    ZtioResult r = GetSystemPrinters(nullptr, st);
    std::printf("result 0x%08X\n", static_cast<unsigned>(r));
    for (int i = 1; i <= st.splcnt; ++i)
        std::printf("%u %u %s\n", st.splptr[i].kind, st.splptr[i].is_class, st.splptr[i].name);
    return r == ZT_OK ? 0 : 1;
}
