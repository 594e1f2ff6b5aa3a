// The definition-file reader over arbitrary files.  Seeds:
// build/tests/write_def_files fuzz/corpus/ztport
#include "printer/ztport.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "runtime/ztpath.h"
#include "text/zts6.h"

namespace {
// Kept at namespace scope so the captureless exit handler can reach the directory it removes.
std::string scratch;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string tmpl = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    tmpl += "/fuzz_ztport.XXXXXX";
    if (!mkdtemp(tmpl.data()) || chdir(tmpl.c_str()) != 0) abort();
    scratch = tmpl;
    std::strcpy(getztpath(ZT_PATH_PORT), scratch.c_str());  // lock files here
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* fp = std::fopen("ztdest.def", "wb");
    if (!fp) return 0;
    std::fwrite(data, 1, size, fp);
    std::fclose(fp);

    // Starts nonzero, so a failed read passes only if the reader reset the count to zero.
    std::uint16_t count = 1;
    PortDefinition* defs = nullptr;
    ZtioResult r = ReadZtport(&count, &defs, PORT_READ_ALL, "ztdest.def");
    if (access("ztdest.def.LCKr", F_OK) == 0) __builtin_trap();  // no lock left
    if (r != ZT_OK && (count != 0 || defs)) __builtin_trap();
    for (std::uint16_t i = 0; i < count; ++i) {
        const PortDefinition& d = defs[i];
        // Every string ends within its copy; lists hold what they count.
        for (const std::uint8_t* s : {d.name, d.field3, d.device, d.field10, d.field14})
            if (s && s[ZtS6StrLen(s)] != 0) __builtin_trap();
        if (d.job_types) {
            // Touches the byte at offset 1 + count × entry size, so the sanitizer reports a list
            // block too short for what it counts; volatile keeps the load.
            volatile std::uint8_t last =
                d.job_types[1 + PortListCount(d.job_types) * PORT_JOB_TYPE_SIZE];
            (void)last;
        }
    }
    // Searches the definitions just read with an all-ones first argument and the name "lp2"; the
    // result is ignored.
    if (count) find_portdef(0xFFFFFFFFu, "lp2", defs, count);
    // Frees with the count the reader returned, after every check that used defs.
    freeztport(&defs, count);
    return 0;
}
