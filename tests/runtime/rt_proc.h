// Run a piece of a test in a child process, optionally as an ordinary user
// (tests run as root would never see a permission refused otherwise).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

// Answers what fn answered in the child, or 0xDEADDEAD when the child
// could not report.
template <class F>
std::uint32_t in_child(F fn, bool as_nobody = false) {
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    pid_t pid = ::fork();
    if (pid < 0) std::abort();
    if (pid == 0) {
        ::close(fds[0]);
        if (as_nobody && ::geteuid() == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        }
        std::uint32_t r = fn();
        ssize_t w = ::write(fds[1], &r, sizeof r);
        ::_exit(w == sizeof r ? 0 : 1);
    }
    ::close(fds[1]);
    std::uint32_t r = 0xDEADDEAD;
    if (::read(fds[0], &r, sizeof r) != sizeof r) r = 0xDEADDEAD;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return r;
}
