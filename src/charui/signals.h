// Ending the program by a signal with the terminal restored.
#pragma once

namespace ztc {

// SIGINT, SIGTERM and SIGHUP: restore the terminal (if curses runs), write
// nothing, and end the process by the same signal.
void install_signal_handlers();
// Whether curses owns the terminal, so an ending signal must end it first.
void set_curses_active(bool active);
// Keeps the ending signals out while the results are written.
void block_ending_signals();

// Restore the terminal and end the process by `sig` with its default action.
[[noreturn]] void end_by_signal(int sig);

}  // namespace ztc
