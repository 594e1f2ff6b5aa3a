// The administrators file: appending one entry to a list of 1,000 (read,
// decipher, encipher, write), reading that list alone, beside reading and
// rewriting the same 15,000 bytes as a plain file (the floor).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "adminwriter.h"
#include "runtime/rt_tmp.h"
#include "runtime/ztpath.h"

namespace {

// The list is kEntries times ADMIN_RECORD_SIZE bytes, the exact length BM_ReadThousand expects.
constexpr int kEntries = 1000;

struct ListFile {
    TempTree tree;
    std::string bytes;
    AdminFileState st;
    ListFile() {
        // The destination path is pointed at the tree's root before any write, so the list file is
        // written inside the tree; snprintf cuts the path to ZT_PATH_DIR_SIZE.
        std::snprintf(getztpath(ZT_PATH_DEST), ZT_PATH_DIR_SIZE, "%s", tree.root().c_str());
        std::vector<AdminEntry> list;
        for (int i = 0; i < kEntries; ++i)
            list.push_back(adminwriter::entry(ADMIN_FLAG_USER, 1000 + i,
                                              ("user" + std::to_string(i)).c_str()));
        if (AddAdministratorsToList(list.data(), list.size(), st) != ZT_OK) std::abort();
        // The bytes of the written file are kept so restore can put the 1,000-entry list back.
        bytes = slurp(tree.path(ADMIN_FILE_NAME));
    }
    void restore() { tree.file(ADMIN_FILE_NAME, bytes); }  // the list of 1,000 again
};

ListFile& file() {
    // One ListFile per process, built on first use; all three benchmarks share its tree and its
    // state.
    static ListFile f;
    return f;
}

void BM_AddAdministratorToThousand(benchmark::State& state) {
    ListFile& f = file();
    const AdminEntry me = adminwriter::entry(ADMIN_FLAG_USER, 4242, "installer");
    for (auto _ : state) {
        // Restoring is left out of the timing, so each timed call appends to the same 1,000
        // entries rather than to a list grown by earlier passes.
        state.PauseTiming();
        f.restore();
        state.ResumeTiming();
        if (AddAdministratorsToList(&me, 1, f.st) != ZT_OK)
            state.SkipWithError("AddAdministratorsToList failed");
    }
}

void BM_ReadThousand(benchmark::State& state) {
    ListFile& f = file();
    // The list is restored once before the loop, since BM_AddAdministratorToThousand may have left
    // a longer one.
    f.restore();
    for (auto _ : state) {
        std::uint8_t* data = nullptr;
        std::uint32_t length = 0;
        if (ReadZtpPermsPacket(ADMIN_PACKET_TYPE, &data, &length, f.st) != ZT_OK ||
            length != kEntries * ADMIN_RECORD_SIZE)
            state.SkipWithError("ReadZtpPermsPacket failed");
        // data is freed on every pass, also after a failure, when it may still be null;
        // free(nullptr) does nothing.
        std::free(data);
    }
}

void BM_PlainReadAndRewrite(benchmark::State& state) {
    ListFile& f = file();
    // The same length as the enciphered list, filled with plain bytes.
    const std::string list(kEntries * ADMIN_RECORD_SIZE, 'u');
    for (auto _ : state) {
        state.PauseTiming();
        // Writing the fresh file is not timed; the timed part reads it, appends one record's worth
        // and writes it back.
        const std::string plain = f.tree.file("plain", list);
        state.ResumeTiming();
        std::string s = slurp(plain);
        s.append(ADMIN_RECORD_SIZE, 'n');
        f.tree.file("plain", s);
    }
}

}  // namespace

BENCHMARK(BM_AddAdministratorToThousand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadThousand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadAndRewrite)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
