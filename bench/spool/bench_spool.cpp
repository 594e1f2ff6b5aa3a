// Times GetSystemPrinters in-process, the spool_list program, and a peer
// command, each run ITER times in the same (private) view of the machine.
// usage: bench_spool ITER SPOOL_LIST [PEER ARGS...]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "spool/spool.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One run of a program with its output thrown away; its wall time.
double run_once(char** argv) {
    auto t0 = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        execv(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_spool: %s failed\n", argv[0]);
        std::exit(1);
    }
    return ms_since(t0);
}

double time_program(int iter, char** argv) {
    std::vector<double> v;
    for (int i = 0; i < iter; ++i) v.push_back(run_once(argv));
    return median(v);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_spool ITER SPOOL_LIST [PEER ARGS...]\n");
        return 2;
    }
    int iter = std::max(1, std::atoi(argv[1]));
    std::vector<double> v;
    unsigned entries = 0;
    for (int i = 0; i < iter; ++i) {
        SpoolState st;
        auto t0 = Clock::now();
        if (GetSystemPrinters(nullptr, st) != ZT_OK) {
            std::fprintf(stderr, "bench_spool: GetSystemPrinters failed\n");
            return 1;
        }
        v.push_back(ms_since(t0));
        entries = st.splcnt;
    }
    std::printf("entries %u\n", entries);
    std::printf("call %.3f\n", median(v));
    char* list[] = {argv[2], nullptr};
    std::printf("program %.3f\n", time_program(iter, list));
    if (argc > 3) std::printf("peer %.3f\n", time_program(iter, argv + 3));
    return 0;
}
