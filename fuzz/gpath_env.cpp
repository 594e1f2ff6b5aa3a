// The path normaliser and the environment expansion over arbitrary bytes.
// The input is the value of a variable, a newline, and the path; its first
// byte also decides whether the home entry of the path table is set.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/ztpath.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A small tree to resolve relative paths against.
    std::string tmpl = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    tmpl += "/fuzz_gpath_env.XXXXXX";
    if (!mkdtemp(tmpl.data()) || chdir(tmpl.c_str()) != 0) abort();
    std::filesystem::create_directories("d/e");
    if (FILE* f = std::fopen("f", "w")) std::fclose(f);
    static std::string dir = tmpl;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    });
    return 0;
}

namespace {

// No component of a normalised path is "." or "..", and no character is
// below 0x20.
bool normalised(const std::string& r) {
    for (unsigned char c : r)
        if (c < 0x20) return false;
    std::size_t i = 0;
    while (i <= r.size()) {
        std::size_t j = r.find('/', i);
        if (j == std::string::npos) j = r.size();
        std::string part = r.substr(i, j - i);
        if (part == "." || part == "..") return false;
        i = j + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string in(reinterpret_cast<const char*>(data), size);
    std::size_t nl = in.find('\n');
    std::string value = in.substr(0, nl == std::string::npos ? 0 : nl);
    std::string path = nl == std::string::npos ? in : in.substr(nl + 1);
    value = value.c_str();  // an environment value ends at its first zero byte
    setenv("ZT_FUZZ_V", value.c_str(), 1);

    ZtPathGlobal().reset();
    if (size > 0 && (data[0] & 1)) std::strcpy(getztpath(ZT_PATH_HOME), "/tmp/");

    // Every size of destination is terminated within itself, and holds a
    // prefix of the whole expansion.
    std::vector<char> whole(1 << 16);
    expand_env(path.c_str(), whole.data(), whole.size());
    const std::size_t full = std::strlen(whole.data());
    for (std::size_t n : {1u, 2u, 7u, 64u, 161u, 1024u}) {
        std::vector<char> dst(n, '\x7f');
        if (expand_env(path.c_str(), dst.data(), n) != dst.data()) __builtin_trap();
        std::size_t len = strnlen(dst.data(), n);
        if (len == n || len > full) __builtin_trap();
        if (full < (1u << 16) - 1 && std::memcmp(dst.data(), whole.data(), len) != 0)
            __builtin_trap();
    }

    char out[ZT_GPATH_MAX + 1 + 16];
    std::memset(out, '\x7f', sizeof out);
    ZtioResult r = gpath(path.c_str(), out);
    if (r == ZT_OK) {
        std::size_t len = strnlen(out, sizeof out);
        if (len > ZT_GPATH_MAX) __builtin_trap();
        if (out[0] != '/' && !(len == 0)) __builtin_trap();
        if (!normalised(out)) __builtin_trap();
    } else {
        // Failures leave out untouched and answer one of the listed codes.
        if (out[0] != '\x7f') __builtin_trap();
        switch (r) {
            case ZT_ERR_PERM:
            case ZT_ERR_NO_HOME:
            case ZT_ERR_UNUSABLE:
            case ZT_ERR_EMPTY:
            case ZT_ERR_TOO_LONG:
            case ZT_ERR_NO_CWD:
                break;
            default:
                __builtin_trap();
        }
    }
    return 0;
}
