#include "charui/termchk.h"

#include <curses.h>
#include <termcap.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/bounded.h"
#include "runtime/outfile.h"

namespace ztc {

bool term_known(const char* term) {
    if (term == nullptr || *term == '\0' || std::strcmp(term, "unknown") == 0) return false;
    BoundedString<512> path;
    path.format("/usr/lib/terminfo/%c/%s", term[0], term);
    if (path.size() < path.max_length && access(path.c_str(), F_OK) == 0) return true;
    char buf[2048];
    return tgetent(buf, term) == 1;
}

namespace {

// Clear the screen the way the new terminal type does it; print nothing when
// the type has no clear sequence.  No shell sees the typed word.
void clear_plain_screen(const char* term) {
    char buf[2048];
    if (tgetent(buf, term) != 1) return;
    char area[2048];
    char* ap = area;
    char* cl = tgetstr("cl", &ap);
    if (cl != nullptr) tputs(cl, 1, std::putchar);
    std::fflush(stdout);
}

// Whether the terminal curses just set up can move the cursor to any place.
bool can_address_cursor() {
    char* cup = tigetstr("cup");
    return cup != nullptr && cup != reinterpret_cast<char*>(-1);
}

}  // namespace

void infoerr(const char* current) {
    std::printf("\nInvalid environment variable TERM=%s\n", current ? current : "");
    std::printf("Please enter a new TERM value or type c to cancel: ");
    std::fflush(stdout);

    // One word, as a formatted read takes it: leading white space skipped,
    // at most 99 characters.
    BoundedString<100> word;
    int ch;
    while ((ch = std::getchar()) != EOF &&
           (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f')) {
    }
    while (ch != EOF &&
           !(ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f')) {
        word.push_back(static_cast<char>(ch));
        if (word.size() == word.max_length) break;
        ch = std::getchar();
    }
    // Without a word to read the prompt could only repeat forever: the end of
    // the input counts as cancel.
    if (word.empty() || word == "c") std::exit(51);

    // As before, a .ztterm that cannot be written is passed over in silence.
    const std::string line = std::string(word.c_str()) + "\n";
    ZtioReplaceFile(".ztterm", line.data(), line.size());
    clear_plain_screen(word.c_str());
    setenv("TERM", word.c_str(), 1);
}

void chk_env() {
    for (;;) {
        const char* term = std::getenv("TERM");
        if (!term_known(term)) {
            infoerr(term);
            continue;
        }
        SCREEN* scr = newterm(nullptr, stdout, stdin);
        if (scr != nullptr && !can_address_cursor()) {
            // A type such as "dumb" starts curses but cannot place text on
            // the screen: the menu would stay invisible.  No screen, then.
            endwin();
            delscreen(scr);
            scr = nullptr;
        }
        if (scr == nullptr) {
            infoerr(term);
            continue;
        }
        set_term(scr);
        return;
    }
}

}  // namespace ztc
