// ztinstg: shows one install menu in an X window and leaves the answer in
// ".zttemp" and ".ztlist" and in the exit status.
#include <cstdio>
#include <cstring>

#include "gui/app.h"
#include "gui/replay.h"
#include "menu/replay.h"
#include "runtime/outfile.h"

namespace {

constexpr const char kHelp[] =
    "Usage: ztinstg <menu> [<toolkit options>] [<seed>]\n"
    "       ztinstg color <colour>\n"
    "Shows the install menu described by shared/m_<menu> (in the current\n"
    "directory) in an X window and leaves the answer in .zttemp and .ztlist.\n"
    "The seed is the first answer: on a list its n-th character 1 selects the\n"
    "n-th item, on an input screen it is the value.  X toolkit options\n"
    "(-display, -xrm, ...) may follow the menu name.\n"
    "The menu stat is the progress screen: the pictures listed in\n"
    "shared/l_xpm2 and a bar as long as shared/l_pcnt has bytes, until it has\n"
    "more than 100.  color tells whether the display has the named colour.\n"
    "\n"
    "Exit status:\n"
    "  0    answered with OK; the progress screen reached its end; the colour\n"
    "       was found; also when the menu file, a list file or a picture\n"
    "       cannot be opened\n"
    "  1    no menu name given, the display cannot be opened, or the colour\n"
    "       was not found\n"
    "  51   cancelled (Cancel or the window's close button, confirmed)\n"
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
    "  ZTREPLAY=FILE  no window: the answer comes from FILE and is checked and\n"
    "                 written as OK does (no display needed); stat prints its\n"
    "                 progress on standard error, color answers 1\n"
    "  The format of FILE is in ztresponse(5).\n"
    "\n"
    "  --help     this text\n"
    "  --version  the version, then this text\n"
    "See ztinstg(1) for the windows, buttons and files.\n";

}  // namespace

int main(int argc, char** argv) {
    // Answered before any display is opened.
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        // The version line, then the same usage text as --help, as the
        // other programs of the toolkit do.
        std::fputs("ztinstg " ZT_VERSION "\n", stdout);
        std::fputs(kHelp, stdout);
        return 0;
    }
    // A file half made when a signal ends the run is removed.
    OutputFile::remove_temps_on_fatal_signals();
    // Replayed: no display is opened, no widget made.
    if (const char* replay = response_file_of(kReplayVariable); replay != nullptr && argc >= 2)
        return ztg::replay_run(argv[1], replay);
    static ztg::Gui gui;
    return gui.run(argc, argv);
}
