// The menu description parser over arbitrary bytes: the input is written as
// a menu file and run through parsing, completion, the checks and the
// result files, in both front ends' forms.  Printer menus load a printer
// model of their own whose spooler files, lock files and administrators
// file are in the scratch directory.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "charui/builders.h"
#include "menu/engine.h"
#include "printer/addadmin.h"
#include "printer/ztinsta.h"
#include "printer/ztport.h"
#include "runtime/ztpath.h"
#include "spool/spool.h"

namespace {

// Stands in for the graphical front end: plain items, no letters.
class PlainFrontEnd : public ztc::CharFrontEnd {
  public:
    using ztc::CharFrontEnd::CharFrontEnd;
    void multi_select() override { engine_.addrec(); }
    void single_select() override { engine_.addrec(); }
    void mnemonic() override {}
};

void put(const char* path, const std::string& bytes) {
    std::FILE* fp = std::fopen(path, "wb");
    if (!fp) return;
    std::fwrite(bytes.data(), 1, bytes.size(), fp);
    std::fclose(fp);
}

void run(const uint8_t* data, size_t size, bool gui) {
    put("shared/m_f", std::string(reinterpret_cast<const char*>(data), size));
    MessageLog log;
    MenuEngine eng(log);
    static SpoolState spool;
    spool.printcap = "printcap";
    spool.qconfig = "qconfig";
    static PortDefState defs;
    static AdminFileState admin;
    PrinterModel model(
        PrinterModel::Services{.spool = &spool, .definitions = &defs, .admin = &admin, .user = [] {
                                   return PtrUser{1000, "fuzz"};
                               }});
    eng.printer_model = &model;
    ztc::CharFrontEnd chr(eng);
    PlainFrontEnd plain(eng);
    eng.front_end = gui ? static_cast<FrontEnd*>(&plain) : &chr;
    eng.chr_ver = gui ? 0 : 1;
    if (!gui) ztc::chr_default_labels(eng);
    eng.set_menu_name(gui ? "prnt" : "f");
    if (gui) std::rename("shared/m_f", "shared/m_prnt");
    const char* seed = "10110";
    if (eng.process(seed)) return;
    eng.update1(seed);
    eng.infostr = eng.newtrms.view();
    eng.check_err();
    eng.check_warn();
    for (const MenuItem* p = eng.info_beg; p; p = p->next) eng.ck_prs(p);
    eng.do_all(1);
    eng.out_put();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Memory-backed when there is one: the result files are rewritten on
    // every run, and truncating files on disk makes the file system flush.
    std::string tmpl = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    tmpl += "/fuzz_menu_file.XXXXXX";
    if (!mkdtemp(tmpl.data()) || chdir(tmpl.c_str()) != 0) abort();
    static std::string dir = tmpl;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    });
    mkdir("shared", 0777);
    // Lock files and the administrators file in here too.
    std::strcpy(getztpath(ZT_PATH_PORT), dir.c_str());
    std::strcpy(getztpath(ZT_PATH_DEST), dir.c_str());
    put("printcap", "lpq:\\\n\t:sd=/var/spool/lpq:\nother:\n");
    // List files the seeds name.
    put("l_plain", "Alpha\x12\n-Other\x12\n");
    put("l_prs", "header\x05\nLaser\x12\nshort category\x12\n\x05\nInk\x12\nc\x12\n");
    put("l_trs", "hdr\x05\nVT 100\x12\n1\x12\nvt100\x12\nvt100\x12\nt\x12\nA\rB\x12\ng\x12\n");
    mkdir("trs", 0777);
    put("trs/vt100.trs", "x");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    run(data, size, false);
    run(data, size, true);
    return 0;
}
