// The qconfig reader over arbitrary bytes.
#include "spool_reader.h"

// The settings name a scratch directory in /dev/shm or /tmp, which is removed at exit.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    spool_fuzz_scratch("qconfig");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The true flag makes the written file the qconfig file and requires AIX-kind entries.
    spool_fuzz_one(data, size, true, [](SpoolState& st) { return GetAIXPrinters(st); });
    return 0;
}
