// The administrators file: appending one entry to a list of 1,000 (read,
// decipher, encipher, write), reading that list alone, beside reading and
// rewriting the same 15,000 bytes as a plain file (the floor).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "adminwriter.h"
#include "runtime/ztpath.h"

namespace {

constexpr int kEntries = 1000;

std::string slurp_file(const std::string& path) {
    std::string s;
    int fd = ::open(path.c_str(), O_RDONLY);
    char buf[65536];
    ssize_t n;
    while (fd >= 0 && (n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, n);
    if (fd >= 0) ::close(fd);
    return s;
}

void spit_file(const std::string& path, const std::string& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        std::abort();
    ::close(fd);
}

struct ListFile {
    std::string dir, path, bytes;
    AdminFileState st;
    ListFile() {
        std::string tmpl = std::filesystem::temp_directory_path().string() + "/zt-bench-XXXXXX";
        if (!mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        path = dir + "/" + ADMIN_FILE_NAME;
        std::snprintf(getztpath(ZT_PATH_DEST), ZT_PATH_DIR_SIZE, "%s", dir.c_str());
        std::vector<AdminEntry> list;
        for (int i = 0; i < kEntries; ++i)
            list.push_back(adminwriter::entry(ADMIN_FLAG_USER, 1000 + i,
                                              ("user" + std::to_string(i)).c_str()));
        if (AddAdministratorsToList(list.data(), list.size(), st) != ZT_OK) std::abort();
        bytes = slurp_file(path);
    }
    ~ListFile() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

ListFile& file() {
    static ListFile f;
    return f;
}

void BM_AddAdministratorToThousand(benchmark::State& state) {
    ListFile& f = file();
    const AdminEntry me = adminwriter::entry(ADMIN_FLAG_USER, 4242, "installer");
    for (auto _ : state) {
        state.PauseTiming();
        spit_file(f.path, f.bytes);  // the list of 1,000 again
        state.ResumeTiming();
        if (AddAdministratorsToList(&me, 1, f.st) != ZT_OK)
            state.SkipWithError("AddAdministratorsToList failed");
    }
}

void BM_ReadThousand(benchmark::State& state) {
    ListFile& f = file();
    spit_file(f.path, f.bytes);
    for (auto _ : state) {
        std::uint8_t* data = nullptr;
        std::uint32_t length = 0;
        if (ReadZtpPermsPacket(ADMIN_PACKET_TYPE, &data, &length, f.st) != ZT_OK ||
            length != kEntries * ADMIN_RECORD_SIZE)
            state.SkipWithError("ReadZtpPermsPacket failed");
        std::free(data);
    }
}

void BM_PlainReadAndRewrite(benchmark::State& state) {
    ListFile& f = file();
    const std::string plain = f.dir + "/plain";
    const std::string list(kEntries * ADMIN_RECORD_SIZE, 'u');
    for (auto _ : state) {
        state.PauseTiming();
        spit_file(plain, list);
        state.ResumeTiming();
        std::string s = slurp_file(plain);
        s.append(ADMIN_RECORD_SIZE, 'n');
        spit_file(plain, s);
    }
}

}  // namespace

BENCHMARK(BM_AddAdministratorToThousand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadThousand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadAndRewrite)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
