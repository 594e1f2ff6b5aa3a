// The conversion-table loader over a file of any content: at most 1,500
// records, sorted, each found again by its old name.
// Seeds: build/tests/printer_corpus fuzz/corpus
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "packet_fuzz.h"
#include "printer/getptrdestdata.h"

// Input files are made in the scratch directory this creates and enters, so a fixed relative name
// reaches the loader.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    packet_fuzz_scratch("cnv_table");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* fp = std::fopen("prscnv5027.us", "wb");
    if (!fp) return 0;
    std::fwrite(data, 1, size, fp);
    std::fclose(fp);

    CnvTable t;
    if (LoadCnvTable(".", "prscnv5027.us", &t) != ZT_OK) {
        // A failed load must leave the table with no records at all.
        if (!t.records.empty()) __builtin_trap();
        return 0;
    }
    if (t.records.size() > CNV_MAX_RECORDS) __builtin_trap();
    for (std::size_t i = 0; i < t.records.size(); ++i) {
        const CnvRecord& r = t.records[i];
        // Old names must come in non-descending strcmp order, so each record is compared with the
        // one before it.
        if (i && std::strcmp(t.records[i - 1].old_name.c_str(), r.old_name.c_str()) > 0)
            __builtin_trap();
        const CnvRecord* found = FindCnvRecord(t, r.old_name.c_str());
        if (!found || std::strcmp(found->old_name.c_str(), r.old_name.c_str()) != 0)
            __builtin_trap();
        // Each record's new-name count must fit in 16 bits.
        if (r.new_names.size() > 0xFFFF) __builtin_trap();
    }
    return 0;
}
