// The file layer side by side with the system's own tools:
//
//   copy    ZtioCopy of a 1 GiB file      against  cp SRC DST
//   search  a wildcard directory search   against  find DIR -maxdepth 1 -name PATTERN
//           over 20,000 entries
//
// Both sides run as a process of their own (this program re-run with
// --copy or --search), so each pays for starting up alike; the search
// prints every path it finds to /dev/null, as find does.  Rounds alternate
// between the two sides.  Printed: the medians of the elapsed times and of
// the processor times (user + system, which a busy machine disturbs far
// less), and their ratios.
//
//   bench_runtime WORKDIR [ROUNDS [copy|search]]
//   bench_runtime --copy SRC DST           (the copy side, one run)
//   bench_runtime --search DIR PATTERN     (the search side, one run)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/ztfind.h"
#include "runtime/ztio.h"

extern char** environ;

namespace {

constexpr std::uint64_t kCopyBytes = 1ull << 30;
constexpr int kEntries = 20000;

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct Times {
    double wall, cpu;
};

// Runs argv with its output thrown away; answers the time it took.
Times run(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    double t0 = now();
    pid_t pid;
    if (posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ) != 0) {
        std::perror(args[0]);
        std::exit(2);
    }
    int status = 0;
    struct rusage ru {};
    wait4(pid, &status, 0, &ru);
    Times t{now() - t0, ru.ru_utime.tv_sec + ru.ru_stime.tv_sec +
                            (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6};
    posix_spawn_file_actions_destroy(&fa);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", args[0]);
        std::exit(2);
    }
    return t;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void report(const char* what, const char* ours, const std::vector<Times>& a, const char* theirs,
            const std::vector<Times>& b) {
    auto med = [](const std::vector<Times>& v, double Times::*f) {
        std::vector<double> x;
        for (const Times& t : v) x.push_back(t.*f);
        return median(x);
    };
    double wa = med(a, &Times::wall), wb = med(b, &Times::wall);
    double ca = med(a, &Times::cpu), cb = med(b, &Times::cpu);
    std::printf(
        "  %-30s elapsed %s %.3f s, %s %.3f s: ratio %.2f   processor %.3f s, %.3f s: "
        "ratio %.2f\n",
        what, ours, wa, theirs, wb, wa / wb, ca, cb, ca / cb);
}

// A file of length bytes of varied data, written once.
void make_file(const std::string& path, std::uint64_t length) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) std::exit(2);
    std::vector<std::uint32_t> buf(1 << 18);
    std::uint32_t x = 2463534242u;
    for (std::uint64_t done = 0; done < length;) {
        for (auto& w : buf) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            w = x;
        }
        std::size_t n = std::min<std::uint64_t>(buf.size() * 4, length - done);
        if (write(fd, buf.data(), n) != static_cast<ssize_t>(n)) std::exit(2);
        done += n;
    }
    fsync(fd);
    close(fd);
}

void bench_copy(const std::string& self, const std::string& dir, int rounds) {
    std::string src = dir + "/copy.src", ours = dir + "/copy.ztio", theirs = dir + "/copy.cp";
    make_file(src, kCopyBytes);
    std::vector<Times> a, b;
    for (int i = 0; i < rounds; ++i) {
        // Each side starts from a settled file system: no writeback of the
        // other side's copy runs during its time.
        unlink(ours.c_str());
        sync();
        a.push_back(run({self, "--copy", src, ours}));
        unlink(theirs.c_str());
        sync();
        b.push_back(run({"cp", src, theirs}));
    }
    run({"cmp", "-s", src, ours});  // a copy that differs ends the run
    report("copy of 1 GiB", "ZtioCopy", a, "cp", b);
    for (auto* p : {&src, &ours, &theirs}) unlink(p->c_str());
}

void bench_search(const std::string& self, const std::string& dir, int rounds) {
    std::string d = dir + "/entries";
    std::filesystem::create_directories(d);
    char name[32];
    for (int i = 0; i < kEntries; ++i) {
        std::snprintf(name, sizeof name, "/e%05d.%s", i, i % 10 == 0 ? "dat" : "txt");
        int fd = open((d + name).c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0) std::exit(2);
        close(fd);
    }
    for (const char* pattern : {"*", "*.dat", "e1???7.txt"}) {
        std::vector<Times> a, b;
        run({self, "--search", d, pattern});  // both sides read a warm directory
        for (int i = 0; i < rounds; ++i) {
            a.push_back(run({self, "--search", d, pattern}));
            b.push_back(run({"find", d, "-maxdepth", "1", "-name", pattern}));
        }
        std::string what = std::string("search of 20,000, \"") + pattern + "\"";
        report(what.c_str(), "search", a, "find", b);
    }
    std::filesystem::remove_all(d);
}

int search(const char* dir, const char* pattern) {
    ZtioFind f;
    char out[ZTIO_PATH_MAX + 1];
    std::uint8_t attr;
    long n = 0;
    for (ZtioResult r = ZtioFileFindFirstPattern(dir, pattern, 1, &f, out, &attr); r == ZTIO_OK;
         r = ZtioFileFindNext(&f, out, &attr)) {
        std::puts(out);
        ++n;
    }
    return n > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--search") == 0) return search(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "--copy") == 0)
        return ZtioCopy(argv[2], O_RDONLY, argv[3], O_RDWR) == ZTIO_OK ? 0 : 1;
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_runtime WORKDIR [ROUNDS [copy|search]]\n");
        return 2;
    }
    int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::string tmpl = std::string(argv[1]) + "/bench_runtime.XXXXXX";
    if (!mkdtemp(tmpl.data())) {
        std::perror(argv[1]);
        return 2;
    }
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 2;
    self[n] = '\0';
    std::printf("runtime benchmarks in %s, medians of %d rounds:\n", argv[1], rounds);
    const char* only = argc > 3 ? argv[3] : "";
    if (std::strcmp(only, "search") != 0) bench_copy(self, tmpl, rounds);
    if (std::strcmp(only, "copy") != 0) bench_search(self, tmpl, rounds);
    std::filesystem::remove_all(tmpl);
    return 0;
}
