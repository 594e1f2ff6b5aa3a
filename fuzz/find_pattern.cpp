// Wildcard patterns translated and matched by the directory search.  The
// input is a pattern, a zero byte and a name; the name is made in a scratch
// directory beside a few fixed ones and the pattern searched for there.  For
// patterns without brackets or backslashes the answers must be exactly the
// names a plain wildcard match ("*" any run, "?" any one byte) accepts.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "runtime/ztfind.h"

namespace {

std::string g_dir;
const char* const kFixed[] = {"a.c", "abc", "x*y", "q?", "\xe9t\xe9", "$^.", "[ab]"};

// The wildcard match, backtracking only to the last "*".
bool glob(const char* p, const char* n) {
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*n) {
        if (*p == '*') {
            star = p++;
            resume = n;
        } else if (*p && (*p == '?' || *p == *n)) {
            ++p;
            ++n;
        } else if (star) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    return !*p;
}

std::string clean(std::string s) {
    s = s.c_str();
    std::string out;
    for (char c : s)
        if (c != '/') out += c;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string tmpl = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    tmpl += "/fuzz_find_pattern.XXXXXX";
    if (!mkdtemp(tmpl.data())) abort();
    g_dir = tmpl;
    for (const char* n : kFixed) {
        int fd = open((g_dir + "/" + n).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0) abort();
        close(fd);
    }
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_dir, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string in(reinterpret_cast<const char*>(data), size);
    std::size_t zero = in.find('\0');
    std::string pattern = clean(in.substr(0, zero));
    std::string name = zero == std::string::npos ? "" : clean(in.substr(zero + 1));
    if (pattern.size() > 300) return 0;

    // The translation stays within 2n + 3 bytes and is anchored.
    std::vector<char> expr(2 * pattern.size() + 3);
    if (shell_to_expr(pattern.c_str(), expr.data()) != pattern.c_str()) __builtin_trap();
    std::size_t len = std::strlen(expr.data());
    if (expr[0] != '^' || expr[len - 1] != '$') __builtin_trap();

    std::set<std::string> present(std::begin(kFixed), std::end(kFixed));
    bool made = false;
    if (!name.empty() && name.size() <= 255 && name != "." && name != ".." &&
        !present.count(name)) {
        int fd = open((g_dir + "/" + name).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) {
            close(fd);
            present.insert(name);
            made = true;
        }
    }

    std::set<std::string> got;
    ZtioFind find;
    char out[ZTIO_PATH_MAX + 1];
    std::uint8_t attr;
    ZtioResult r = ZtioFileFindFirstPattern(g_dir.c_str(), pattern.c_str(), 1, &find, out, &attr);
    for (int guard = 0; r == ZTIO_OK && guard < 100; ++guard) {
        std::string p = out;
        if (p.compare(0, g_dir.size() + 1, g_dir + "/") != 0) __builtin_trap();
        got.insert(p.substr(g_dir.size() + 1));
        r = ZtioFileFindNext(&find, out, &attr);
    }
    if (r != ZTIO_ERR_NO_MORE && r != ZTIO_ERR_FAIL) __builtin_trap();
    for (const std::string& g : got)
        if (!present.count(g)) __builtin_trap();
    if (r == ZTIO_ERR_NO_MORE && pattern.find_first_of("[]\\") == std::string::npos) {
        // An empty pattern means every name.
        const std::string p = pattern.empty() ? "*" : pattern;
        for (const std::string& n : present)
            if (glob(p.c_str(), n.c_str()) != (got.count(n) == 1)) __builtin_trap();
    }
    if (made) unlink((g_dir + "/" + name).c_str());
    return 0;
}
