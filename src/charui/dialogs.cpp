// The dialogs the menu keys open: the help and list viewers, the terminal
// information screen, and the questions on the message row.
#include <curses.h>

#include <cstdio>

#include "charui/cells.h"
#include "charui/paging.h"
#include "charui/screen.h"
#include "runtime/owned.h"

namespace ztc {

namespace {

constexpr std::size_t kHelpLineMax = 78;  // a viewer line of a help text

}  // namespace

// --- viewers -----------------------------------------------------------------

void CharScreen::helpme() {
    BoundedString<40> name;
    if (eng_.menu_name().is_readme()) {
        // The readme menu shows the text of the entry the user picked.
        int pos = 0, at = 1;
        for (MenuItem* p = eng_.info_beg; p != nullptr && pos == 0; p = p->next, ++at)
            if (p->selected) pos = at;
        if (pos > 0)
            name.format("shared/h_%s%d", eng_.help_reads.c_str(), pos);
        else
            name.format("shared/h_%s", eng_.help_reads.c_str());
    } else {
        name = eng_.help_file.view();
    }
    OwnedStream f(open_regular(name.c_str()));
    if (!f) return;

    // One viewer line per line of the file, its newline shown as a space,
    // cut at the viewer line's capacity.  Bytes after the last newline are
    // not shown.
    help_beg = help_end = nullptr;
    std::string line;
    for (int c; (c = std::getc(f.get())) != EOF;) {
        if (c == '\n') {
            line += ' ';
            if (line.size() > kHelpLineMax) line.resize(kHelpLineMax);
            eng_.append_line(help_beg, help_end, line);
            line.clear();
        } else if (line.size() < kHelpLineMax) {
            line += static_cast<char>(c);
        }
    }
    linewrk = 0;
    help_loop();
}

int CharScreen::help_loop() {
    help_ptr = help_scr = help_beg;
    for (;;) {
        noecho();
        cbreak();
        disp_help(help_scr, help_ptr);
        int k = read_key(nullptr);
        if (k == KEY_RESIZE) {
            disp_help(help_scr, help_ptr);
            keep_visible(help_beg, help_ptr, &help_scr, LINES - top_marg - 3);
            continue;
        }
        if (is_enter(k) || k == 'O' || k == 'o') return 0;
        if (k == 'C' || k == 'c') return 1;
        int moved = page_key(k, help_beg, &help_ptr, &help_scr, LINES - top_marg - 3);
        if (moved != 1) beep_now();
    }
}

void CharScreen::disp_help(MenuItem* first, MenuItem* cur) {
    erase();
    if (linewrk == 2) put_text(1, 3, "Selected Entries:");
    int row = linewrk + 1;
    top_marg = row;
    bot_marg = 3;
    int cur_row = -1;
    for (MenuItem* p = first; p != nullptr && row < LINES - 3; p = p->next, ++row) {
        put_text(row, 0, std::string(p == cur ? " =>" : "   ") + p->text);
        if (p == cur) cur_row = row;
    }
    ++row;
    put_text(row, 3, sel0);
    move(cur_row >= 0 ? cur_row : row, 0);
    refresh();
}

void CharScreen::dolist() {
    help_beg = help_end = nullptr;
    for (MenuItem* p = eng_.info_beg; p != nullptr; p = p->next) {
        if (!p->selected) continue;
        std::string t = p->text;
        if (!t.empty() && t[0] == '|') t[0] = '-';
        eng_.append_line(help_beg, help_end, t);
    }
    if (help_beg == nullptr) return;
    linewrk = 2;
    help_loop();
    linewrk = 0;
}

// --- terminal information ----------------------------------------------------

void CharScreen::trsinfo(MenuItem** item) {
    MenuItem* p = *item;
    if (p == nullptr) {
        beep_now();
        return;
    }
    auto field = [](const std::optional<std::string>& s) { return s ? *s : std::string(); };
    auto draw = [&] {
        erase();
        std::string text = p->text;
        if (!text.empty() && text[0] == '|') text[0] = '-';
        put_text(1, 0, text);
        put_text(3, 0, "Support category:  " + field(p->category));
        put_text(4, 0, "ZTTERM52 variable: " + field(p->variable));
        put_text(5, 0, "Graphics type:     " + field(p->graphics));
        put_text(6, 0, "Template:          " + field(p->template_));
        // The description's lines are separated by carriage returns.
        int row = 8;
        std::string detail = field(p->detail);
        std::size_t at = 0;
        while (at < detail.size()) {
            std::size_t cr = detail.find('\r', at);
            if (cr == std::string::npos) cr = detail.size();
            if (row < LINES - 2) put_text(row, 0, std::string_view(detail).substr(at, cr - at));
            ++row;
            at = cr + 1;
        }
        ++row;
        if (row > LINES - 1) row = LINES - 1;
        int n = put_text(row, 0, "Press any key to continue ");
        move(row, n);
        refresh();
    };
    draw();
    read_key(draw);
}

// --- the message row -----------------------------------------------------------

void CharScreen::warn_quit() {
    const std::string q = "Warning: Are you sure you want to cancel? (n) ";
    message(q);
    int k = read_key([&] {
        redraw();
        message(q);
    });
    eng_.retcd = (k == 'Y' || k == 'y') ? 1 : 0;
}

void CharScreen::show_err() {
    const std::string m = std::string(eng_.err_wrk.view()) + "  Press any key to continue ";
    message(m);
    read_key([&] {
        redraw();
        message(m);
    });
}

int CharScreen::show_warn() {
    // Drawing the items reuses warn_wrk for the printer marker: keep the
    // question apart.
    const std::string q = std::string(eng_.warn_wrk.view()) + " (y) ";
    message(q);
    int k = read_key([&] {
        redraw();
        message(q);
    });
    return (is_enter(k) || k == 'Y' || k == 'y') ? 1 : 0;
}

}  // namespace ztc
