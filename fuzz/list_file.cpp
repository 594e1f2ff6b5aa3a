// The list file reader over arbitrary bytes.  The first byte picks the kind
// of list (plain, printer, terminal) and the front end; the rest is the file.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "charui/builders.h"
#include "menu/engine.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Memory-backed when there is one: the result files are rewritten on
    // every run, and truncating files on disk makes the file system flush.
    std::string tmpl = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    tmpl += "/fuzz_list_file.XXXXXX";
    if (!mkdtemp(tmpl.data()) || chdir(tmpl.c_str()) != 0) abort();
    static std::string dir = tmpl;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const unsigned kind = data[0] % 3;
    const bool chr = (data[0] & 4) == 0;
    std::FILE* fp = std::fopen("l_fuzz", "wb");
    if (!fp) return 0;
    std::fwrite(data + 1, 1, size - 1, fp);
    std::fclose(fp);

    MessageLog log;
    MenuEngine eng(log);
    ztc::CharFrontEnd fe(eng);
    eng.front_end = &fe;
    eng.chr_ver = chr ? 1 : 0;
    eng.prsflag = kind == 1;
    eng.trsflag = kind == 2;
    eng.line_info = "l_fuzz";
    // Read it twice: the second list is appended to the first.
    if (eng.read_file() || eng.read_file()) __builtin_trap();

    int n = 0;
    for (const MenuItem* p = eng.info_beg; p; p = p->next) {
        ++n;
        // Every field stays within its capacity.
        if (p->text.size() > kItemTextMax + kLetterPrefix.size()) __builtin_trap();
        if (p->category && p->category->size() > kItemTextMax) __builtin_trap();
        for (const auto* f : {&p->list_name, &p->variable, &p->template_, &p->detail, &p->graphics})
            if (*f && (*f)->size() > kFieldMax) __builtin_trap();
    }
    if (n != eng.item_cnt) __builtin_trap();
    eng.do_all(1);
    eng.out_put();
    return 0;
}
