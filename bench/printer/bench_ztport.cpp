// ReadZtport on a definition file of 3,000 records, with every field loaded
// and with names only, beside reading the same file whole (the floor).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "defwriter.h"
#include "printer/ztport.h"
#include "runtime/ztpath.h"

namespace {

// Any other count than 3,000 makes read_defs report a failure.
constexpr int kRecords = 3000;

struct DefFile {
    std::string dir, path;
    DefFile() {
        // mkdtemp replaces XXXXXX in place with a unique suffix and creates the directory; a
        // failure aborts.
        std::string tmpl = std::filesystem::temp_directory_path().string() + "/zt-bench-XXXXXX";
        if (!mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        path = dir + "/ztdest.def";
        // The port path is set to the new directory before any read.
        std::strcpy(getztpath(ZT_PATH_PORT), dir.c_str());
        std::vector<defwriter::Rec> recs;
        for (int i = 0; i < kRecords; ++i) {
            // Record i is named "Destination i" and gets /dev/lp0 to /dev/lp7 in turn, so record
            // 10 gets /dev/lp2.
            defwriter::Rec r = defwriter::named("Destination " + std::to_string(i),
                                                "/dev/lp" + std::to_string(i % 8), 3);
            r.id = static_cast<std::uint32_t>(i);
            // Ten string fields are filled so the all-fields read has work beyond the names.
            for (int f : {3, 4, 6, 7, 8, 9, 10, 12, 13, 14})
                r.strings[f] = "value of field " + std::to_string(f);
            r.entries = {"entry a", "entry b", "entry c"};
            r.job_types = {{0x2B, "[ALL TYPES]"}, {3, "letters"}};
            recs.push_back(r);
        }
        // The whole file is built in memory in the Current form and written with one fwrite.
        std::string bytes = defwriter::file(defwriter::Form::Current, recs);
        std::FILE* fp = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), fp);
        std::fclose(fp);
    }
    // The directory, with the file in it, is removed when the function-local static is destroyed
    // at exit.
    ~DefFile() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

DefFile& file() {
    // Built on the first call, outside any timed loop.
    static DefFile f;
    return f;
}

void read_defs(benchmark::State& state, std::uint32_t flags) {
    const std::string& path = file().path;
    for (auto _ : state) {
        std::uint16_t count = 0;
        PortDefinition* defs = nullptr;
        if (ReadZtport(&count, &defs, flags, path.c_str()) != ZT_OK || count != kRecords)
            state.SkipWithError("ReadZtport failed");
        // freeztport runs on every pass, also after a failed read.
        freeztport(&defs, count);
    }
}

void BM_ReadZtportAllFields(benchmark::State& state) {
    read_defs(state, PORT_READ_ALL);
}
void BM_ReadZtportNames(benchmark::State& state) {
    read_defs(state, PORT_READ_NAMES);
}
void BM_ReadWholeFile(benchmark::State& state) {
    const std::string& path = file().path;
    std::vector<char> buf(1 << 20);
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_RDONLY);
        // Reads 1 MiB at a time until read returns 0 or an error; the data is thrown away, since
        // this floor does no parsing.
        while (::read(fd, buf.data(), buf.size()) > 0) {
        }
        ::close(fd);
        benchmark::DoNotOptimize(buf.data());
    }
}

}  // namespace

BENCHMARK(BM_ReadZtportAllFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadZtportNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWholeFile)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
