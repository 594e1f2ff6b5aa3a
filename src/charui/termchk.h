// Start-up terminal check: make sure curses can run on the terminal named by
// TERM, asking the user for another type as often as needed.
#pragma once

#include <string_view>

namespace ztc {

// True when `term` names a type curses can use: not empty, not "unknown",
// and either "/usr/lib/terminfo/<first char>/<term>" exists or the terminal
// database knows it.
bool term_known(const char* term);

// Check TERM and start curses on the terminal.  Bad types, and types on
// which curses cannot place text (no cursor addressing), go through the
// prompt (infoerr), which may end the process with status 51.
void chk_env();

// The terminal-type prompt, on plain standard output before curses runs.
// Reads one word; "c" (or the end of the input) ends the process with status
// 51; any other word is written with a newline to ".ztterm" in the current
// directory and becomes TERM for the rest of the run.
void infoerr(const char* current);

}  // namespace ztc
