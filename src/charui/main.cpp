// ztinstc: shows one install menu on a character terminal and leaves the
// answer in ".zttemp" and ".ztlist" and in the exit status.
#include <curses.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "charui/builders.h"
#include "charui/cells.h"
#include "charui/screen.h"
#include "charui/signals.h"
#include "charui/termchk.h"
#include "menu/engine.h"
#include "menu/replay.h"
#include "runtime/outfile.h"

namespace {

// The engine's messages.  While curses owns the terminal they are held and
// printed once the terminal is back in its normal state.
class ProgramSink : public MessageSink {
  public:
    void out(std::string_view text) override { put(false, text); }
    void err(std::string_view text) override { put(true, text); }

    void hold(bool on) {
        holding_ = on;
        if (on) return;
        for (auto& [to_err, text] : held_) write_now(to_err, text);
        held_.clear();
    }

  private:
    void put(bool to_err, std::string_view text) {
        if (holding_)
            held_.emplace_back(to_err, std::string(text));
        else
            write_now(to_err, text);
    }
    static void write_now(bool to_err, std::string_view text) {
        std::FILE* f = to_err ? stderr : stdout;
        std::fwrite(text.data(), 1, text.size(), f);
        std::fflush(f);
    }

    bool holding_ = false;
    std::vector<std::pair<bool, std::string>> held_;
};

ProgramSink sink;

// Leave curses: the screen cleared, the terminal in its normal state, and
// the held messages printed.
void leave_curses() {
    static bool left = false;
    if (left) return;
    left = true;
    ztc::block_ending_signals();
    clear();
    refresh();
    endwin();
    ztc::set_curses_active(false);
    sink.hold(false);
}

// One menu, from the terminal check to the result files; the exit status.
int run_menu(MenuEngine& eng, int argc, char** argv) {
    eng.retcd = 0;
    ztc::chk_env();
    ztc::set_curses_active(true);
    ztc::install_signal_handlers();
    sink.hold(true);
    ztc::init_cells();
    refresh();

    eng.chr_ver = 1;
    ztc::chr_default_labels(eng);

    const char* seed = menu_seed(argc, argv);
    if (auto stop = eng.process(seed)) {
        leave_curses();
        if (stop->pause_seconds) sleep(stop->pause_seconds);
        return stop->status;
    }
    eng.update1(seed);

    ztc::CharScreen screen(eng);
    if (eng.menu_name().is_license()) screen.helpme();
    screen.response();

    leave_curses();
    if (eng.retcd == 1) return 51;
    // An answer given with OK goes into the response file first: a recording
    // that cannot be written stops the run before the results are written.
    if (const char* record = response_file_of(kRecordVariable);
        record != nullptr && eng.retcd == 0 && record_answer(eng, record) != 0)
        return kExitAnswerNotWritten;
    // An answer that could not be written is no answer (the message is out).
    if (eng.out_put() != 0) return kExitAnswerNotWritten;
    return eng.retcd == 2 ? 52 : 0;
}

constexpr const char kHelp[] =
    "Usage: ztinstc <menu> [<seed>]\n"
    "Shows the install menu described by shared/m_<menu> (in the current\n"
    "directory) on this terminal and leaves the answer in .zttemp and .ztlist.\n"
    "The seed is the first answer: on a list its n-th character 1 selects the\n"
    "n-th item, on an input screen it is the value.\n"
    "\n"
    "Exit status:\n"
    "  0    answered with OK; also when the menu file or a list file cannot\n"
    "       be opened\n"
    "  1    no menu name given\n"
    "  51   cancelled (Cancel confirmed, or c at the terminal-type prompt)\n"
    "  52   Prev\n"
    "  53   the answer could not be written (a result file, a printer\n"
    "       configuration file, or the response file of ZTRECORD; the message\n"
    "       says which and why)\n"
    "  54   ZTREPLAY: the response file does not answer the menu (no answer,\n"
    "       an answer the menu refuses, an item, printer or destination this\n"
    "       machine lacks, an unanswered warning, a malformed file); nothing\n"
    "       is written\n"
    "  255  out of memory\n"
    "\n"
    "Environment:\n"
    "  ZTRECORD=FILE  each menu answered with OK also writes its answer into\n"
    "                 FILE (its section replaced, the rest of FILE kept)\n"
    "  ZTREPLAY=FILE  no screen: the answer comes from FILE and is checked and\n"
    "                 written as OK does (no terminal, TERM or input needed)\n"
    "  The format of FILE is in ztresponse(5).\n"
    "\n"
    "  --help     this text\n"
    "  --version  the version, then this text\n"
    "See ztinstc(1) for the screens, keys and files.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("Usage: ztinstc <menu>\n", stdout);
        return 1;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        // The version line, then the same usage text as --help, as the
        // file tools do.
        std::fputs("ztinstc " ZT_VERSION "\n", stdout);
        std::fputs(kHelp, stdout);
        return 0;
    }
    // A file half made when a signal ends the run is removed (the result
    // files are written with the ending signals held back, see leave_curses).
    OutputFile::remove_temps_on_fatal_signals();

    MenuEngine eng(sink);
    ztc::CharFrontEnd front_end(eng);
    eng.front_end = &front_end;
    eng.set_menu_name(argv[1]);
    if (const char* replay = response_file_of(kReplayVariable)) {
        // No terminal at all: the answer comes from the response file.
        try {
            EngineStop stop;
            const int status = replay_menu(eng, Installer::Character, replay,
                                           response_file_of(kRecordVariable), &stop);
            if (stop.pause_seconds) sleep(stop.pause_seconds);
            return status;
        } catch (const std::bad_alloc&) {
            return 255;
        }
    }
    // The terminal's character set (the replayed run has none).
    std::setlocale(LC_CTYPE, "");
    try {
        return run_menu(eng, argc, argv);
    } catch (const std::bad_alloc&) {
        // Out of memory anywhere: the terminal back to normal, no results.
        leave_curses();
        return 255;
    }
}
