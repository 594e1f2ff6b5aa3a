// The response file reader over arbitrary bytes.  A file that reads must
// read back the same after a section is recorded into it, every entry
// written again must read back as it was, and its answers are applied to
// three small menus (a list, an input screen, an information screen).
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "menu/replay.h"
#include "menu/response.h"

namespace {

void put(const char* path, std::string_view bytes) {
    std::FILE* fp = std::fopen(path, "wb");
    if (!fp) abort();
    std::fwrite(bytes.data(), 1, bytes.size(), fp);
    std::fclose(fp);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string tmpl = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    tmpl += "/fuzz_response_file.XXXXXX";
    if (!mkdtemp(tmpl.data()) || chdir(tmpl.c_str()) != 0) abort();
    static std::string dir = tmpl;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    });
    std::filesystem::create_directories("shared");
    put("shared/m_l", "MUST_SELECT=yes\nMultiSelect=Alpha\nMultiSelect=-Beta\nInputFile=l\n");
    put("l", "Gamma\x12\n-Delta\x12\n");
    put("shared/m_i", "VERIFY_NUM=yes\nCHECK_DIR=warn_miss\nInput=Count:\n");
    put("shared/m_c", "Comment=Hello.\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    response::ResponseFile file;
    response::ParseError error;
    if (!file.parse(text, error)) {
        if (error.line == 0 || error.what.empty()) __builtin_trap();
        return 0;
    }

    // Every entry written again reads back the same.
    for (const response::Section& s : file.sections()) {
        std::string again = response::header_line(s.name) + "\n";
        for (const response::Entry& e : s.entries)
            again += response::entry_line(e.key, e.fields) + "\n";
        response::ResponseFile back;
        if (!back.parse(again, error)) __builtin_trap();
        const response::Section* b = back.find(s.name);
        if (b == nullptr || b->entries.size() != s.entries.size()) __builtin_trap();
        for (std::size_t i = 0; i < s.entries.size(); ++i)
            if (b->entries[i].key != s.entries[i].key ||
                b->entries[i].fields != s.entries[i].fields)
                __builtin_trap();
    }

    // A section recorded into it keeps the file a response file, and the
    // other sections as they were.
    const std::string recorded = file.replaced("l", {"item = Alpha"});
    response::ResponseFile after;
    if (!after.parse(recorded, error)) __builtin_trap();
    if (after.sections().size() != file.sections().size() + (file.find("l") ? 0 : 1))
        __builtin_trap();
    for (const response::Section& s : file.sections()) {
        const response::Section* a = after.find(s.name);
        if (a == nullptr) __builtin_trap();
        if (s.name != "l" && a->entries.size() != s.entries.size()) __builtin_trap();
    }

    put("resp", text);
    for (const char* menu : {"l", "i", "c"}) {
        std::filesystem::remove(".zttemp");
        MessageLog log;
        MenuEngine eng(log);
        eng.set_menu_name(menu);
        EngineStop stop;
        const int status = replay_menu(eng, Installer::Character, "resp", nullptr, &stop);
        if (status != 0 && status != kExitReplayFailed) __builtin_trap();
        // A failure says so in one line, and writes nothing.
        if (status == kExitReplayFailed && (!log.err_text.starts_with("Error:  Menu ") ||
                                            log.err_text.find('\n') != log.err_text.size() - 1 ||
                                            std::filesystem::exists(".zttemp")))
            __builtin_trap();
    }
    return 0;
}
