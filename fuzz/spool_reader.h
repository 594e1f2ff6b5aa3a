// Shared by the printcap and qconfig fuzz targets: the input becomes the
// configuration file in a memory-backed scratch directory and one reader
// runs over it; the list must stay consistent.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "spool/spool.h"

inline void spool_fuzz_scratch(const char* name) {
    std::string tmpl = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    tmpl += std::string("/fuzz_") + name + ".XXXXXX";
    if (!mkdtemp(tmpl.data()) || chdir(tmpl.c_str()) != 0) abort();
    static std::string dir = tmpl;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    });
}

template <class Reader>
void spool_fuzz_one(const uint8_t* data, size_t size, bool aix, Reader read) {
    std::FILE* fp = std::fopen("conf", "wb");
    if (!fp) return;
    std::fwrite(data, 1, size, fp);
    std::fclose(fp);

    SpoolState st;
    (aix ? st.qconfig : st.printcap) = "conf";
    if (NewSpoolList(st) != ZT_OK) return;
    ZtioResult r = read(st);
    if (r != ZT_OK && r != ZT_ERR_BAD_STANZA) __builtin_trap();
    if (st.pcap_io.descriptor != -1 || st.qfig_io.descriptor != -1) __builtin_trap();
    // Every queue comes from its own line.
    size_t lines = 0;
    for (size_t i = 0; i < size; ++i) lines += data[i] == '\n';
    if (st.splcnt > lines) __builtin_trap();
    for (int i = 1; i <= st.splcnt; ++i) {
        const SpoolEntry& e = st.splptr[i];
        if (!e.name || std::strlen(e.name) > SPOOL_LINE_SIZE + 1) __builtin_trap();
        if (e.kind != (aix ? SPOOL_KIND_AIX : SPOOL_KIND_LPR) || e.is_class) __builtin_trap();
    }
}
