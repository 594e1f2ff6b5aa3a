// What the packet fuzz targets share: a memory-backed scratch directory to
// work in, and a password source that gives a fixed password.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "runtime/ztmm.h"

// Makes a scratch directory named after the target, removed at exit, and
// goes there.
inline void packet_fuzz_scratch(const char* name) {
    std::string tmpl = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    tmpl += std::string("/fuzz_") + name + ".XXXXXX";
    if (!mkdtemp(tmpl.data()) || chdir(tmpl.c_str()) != 0) abort();
    static std::string dir;
    dir = tmpl;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    });
}

// The password source: the fixed password when bit 0 of the user data is
// set, else none.
template <const char* Password>
std::uint8_t* packet_fuzz_password(std::uint32_t user_data) {
    if (!(user_data & 1)) return nullptr;
    const std::size_t n = std::strlen(Password) + 1;
    auto* p = static_cast<std::uint8_t*>(ZtmmAlloc_(static_cast<std::uint32_t>(n)));
    if (p) std::memcpy(p, Password, n);
    return p;
}

// Writes the input after its mode byte to a file.
inline bool packet_fuzz_file(const char* path, const std::uint8_t* data, std::size_t size) {
    std::FILE* fp = std::fopen(path, "wb");
    if (!fp) return false;
    std::fwrite(data + 1, 1, size - 1, fp);
    std::fclose(fp);
    return true;
}
