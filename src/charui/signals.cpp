/*
 * Installs handlers for SIGINT, SIGTERM and SIGHUP that call endwin only while set_curses_active
 * has marked curses as running, then restore the default action and raise the signal again so the
 * process ends by it; block_ending_signals instead keeps them pending.
 */
#include "charui/signals.h"

#include <curses.h>
#include <unistd.h>

#include <csignal>

namespace ztc {

namespace {

volatile std::sig_atomic_t curses_active = 0;
constexpr int kEnding[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void on_ending_signal(int sig) {
    end_by_signal(sig);
}

}  // namespace

void set_curses_active(bool active) {
    curses_active = active ? 1 : 0;
}

void end_by_signal(int sig) {
    if (curses_active) {
        curses_active = 0;
        endwin();
    }
    std::signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    // The signal stays blocked while its own handler runs; unblocking it lets the raise below act
    // at once.
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(sig);
    _exit(128 + sig);  // not reached: the default action ends the process
}

void install_signal_handlers() {
    struct sigaction sa {};
    sa.sa_handler = on_ending_signal;
    sigemptyset(&sa.sa_mask);
    // Each ending signal is masked while the handler runs, so a second one cannot interrupt
    // endwin.
    for (int s : kEnding) sigaddset(&sa.sa_mask, s);
    for (int s : kEnding) sigaction(s, &sa, nullptr);
}

void block_ending_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kEnding) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace ztc
