// The printcap reader over arbitrary bytes.
#include "spool_reader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    spool_fuzz_scratch("printcap");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The shared spool driver runs the input through GetLprPrinters, the reader under test.
    spool_fuzz_one(data, size, false, [](SpoolState& st) { return GetLprPrinters(st); });
    return 0;
}
