#include "charui/screen.h"

#include <curses.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <vector>

#include "charui/builders.h"
#include "charui/cells.h"
#include "charui/paging.h"
#include "charui/ptrrows.h"
#include "charui/signals.h"

namespace ztc {

namespace {

// The text of an item as shown: a value that starts with '-' is stored with
// '|' in its place and gets its '-' back here.  In a lettered list the value
// follows the "x . " of the letter.
std::string shown_text(const MenuItem* p) {
    std::string t = p->text;
    if (!t.empty() && t[0] == '|')
        t[0] = '-';
    else if (t.size() > 4 && t.compare(1, 3, " . ") == 0 && t[4] == '|')
        t[4] = '-';
    return t;
}

// The sequences terminals commonly send for the arrow and paging keys, taken
// as those keys where the terminal's description binds them to nothing (a
// terminal emulator often sends its own kind, e.g. Home as ESC [ 1 ~, under
// a TERM that describes another).
void bind_common_keys() {
    static const struct {
        const char* seq;
        int key;
    } common[] = {
        {"\033[A", KEY_UP},     {"\033OA", KEY_UP},    {"\033[B", KEY_DOWN},
        {"\033OB", KEY_DOWN},   {"\033[C", KEY_RIGHT}, {"\033OC", KEY_RIGHT},
        {"\033[D", KEY_LEFT},   {"\033OD", KEY_LEFT},  {"\033[5~", KEY_PPAGE},
        {"\033[6~", KEY_NPAGE}, {"\033[1~", KEY_HOME}, {"\033[7~", KEY_HOME},
        {"\033[H", KEY_HOME},   {"\033OH", KEY_HOME},  {"\033[4~", KEY_END},
        {"\033[8~", KEY_END},   {"\033[F", KEY_END},   {"\033OF", KEY_END},
    };
    for (const auto& c : common)
        if (key_defined(c.seq) == 0) define_key(c.seq, c.key);
}

}  // namespace

void beep_now() {
    static const char bel = 7;
    ssize_t r = write(STDOUT_FILENO, &bel, 1);
    (void)r;
}

namespace {

// One key: a curses key code, a native byte, or kForeignKey.  In a UTF-8
// locale a typed character arrives whole and stands for the native byte of
// the same number; elsewhere every byte is a key of its own.
int next_key() {
    if (!utf8_screen()) return getch();
    wint_t wc = 0;
    int rc = get_wch(&wc);
    if (rc == ERR) return ERR;
    if (rc == KEY_CODE_YES) return static_cast<int>(wc);
    return wc <= 0xff ? static_cast<int>(wc) : kForeignKey;
}

}  // namespace

int read_key(const std::function<void()>& redraw) {
    int errors = 0;
    for (;;) {
        int k = next_key();
        if (k == KEY_RESIZE) {
            if (!redraw) return k;
            redraw();
            continue;
        }
        if (k == ERR) {
            // A read that keeps failing means the terminal is gone: end as
            // a hangup ends the program, rather than spin.
            if (++errors > 50) end_by_signal(SIGHUP);
            continue;
        }
        return k;
    }
}

CharScreen::CharScreen(MenuEngine& eng)
    : eng_(eng), kind_(choose_kind()), printer_(kind_ == Kind::Cursor && eng.assignment_screen()) {
    sel0 = "u,U = Up      d,D = Down    o = OK        c = Cancel";
    dashes = std::string(54, '-');
    // Arrow and paging keys arrive as single key codes.
    keypad(stdscr, TRUE);
    bind_common_keys();
    eng_.add_cursor(&info_scr);
}

CharScreen::~CharScreen() {
    eng_.remove_cursor(&info_scr);
}

CharScreen::Kind CharScreen::choose_kind() const {
    if (eng_.ip_flg) return Kind::Input;
    if (eng_.rb_flg || eng_.cb_flg)
        return (eng_.trsflag || eng_.prsflag) ? Kind::Cursor : Kind::Letters;
    return Kind::Info;
}

int CharScreen::item_rows() const {
    return LINES - top_marg - bot_marg;
}

void CharScreen::build_legends() {
    // Built once, at the first redraw; empty labels add nothing.
    sel1 = "u,U = Up      ";
    for (auto* l : {&eng_.all_button, &eng_.select_button, &eng_.assign_button, &eng_.find_button,
                    &eng_.rename_button, &eng_.spool_button})
        sel1.append(*l);
    sel2 = "d,D = Down    ";
    for (auto* l : {&eng_.none_button, &eng_.copy_button, &eng_.list_button, &eng_.info_button,
                    &eng_.delete_button, &eng_.toggle_button})
        sel2.append(*l);
    sel3.clear();
    for (auto* l : {&eng_.ok_button, &eng_.prev_button, &eng_.cancel_button, &eng_.help_button})
        sel3.append(*l);
    legends_built_ = true;
}

std::string CharScreen::item_line(const MenuItem* p, bool current) {
    eng_.ck_prs(p);
    std::string line = current && kind_ == Kind::Cursor ? "==>" : "   ";
    line += p->selected ? "* " : "  ";
    line += shown_text(p);
    line += eng_.warn_wrk.view();
    if (line.size() > kItemLineMax) line.resize(kItemLineMax);
    return line;
}

void CharScreen::display(MenuItem* first, MenuItem* cur) {
    erase();
    if (doupdt) {
        refresh();
        doupdt = 0;
    }
    if (!legends_built_) build_legends();
    linecnt = 0;
    if (eng_.cm_flg) {
        linecnt = 1;
        for (MenuItem* c = eng_.comm_beg; c != nullptr; c = c->next)
            put_text(linecnt++, 3, c->text);
    }
    top_marg = linecnt;
    // The printer screen keeps two more rows for its set-up line.
    bot_marg = printer_ ? 9 : 7;

    cur_row_ = -1;
    for (MenuItem* p = first; p != nullptr && linecnt < LINES - bot_marg; p = p->next) {
        put_text(linecnt, 0, printer_ ? printer_row_line(*p, p == cur) : item_line(p, p == cur));
        if (p == cur) cur_row_ = linecnt;
        ++linecnt;
    }

    const std::string label = prompt_label();
    switch (kind_) {
        case Kind::Input:
            put_text(linecnt++, 3, label + " " + std::string(eng_.newtrms.view()) + " ");
            ++linecnt;
            edit_row_ = linecnt;
            put_text(linecnt++, 3, "e = Edit " + label);
            ++linecnt;
            savecnt = linecnt;
            put_text(linecnt++, 3, dashes);
            ++linecnt;
            put_text(linecnt++, 3, sel3);
            move(savecnt, 0);
            break;
        case Kind::Info:
            savecnt = linecnt;
            put_text(linecnt++, 3, dashes);
            ++linecnt;
            put_text(linecnt, 3, sel3);
            move(linecnt, 0);
            ++linecnt;
            break;
        case Kind::Letters:
        case Kind::Cursor:
            if (printer_) {
                ++linecnt;
                put_text(linecnt++, 3, setup_line());
            }
            ++linecnt;
            savecnt = linecnt;
            put_text(linecnt++, 3, dashes);
            ++linecnt;
            if (kind_ == Kind::Cursor) {
                put_text(linecnt++, 3, sel1);
                put_text(linecnt++, 3, sel2);
                ++linecnt;
            }
            put_text(linecnt++, 3, sel3);
            if (kind_ == Kind::Cursor && cur_row_ >= 0)
                move(cur_row_, 3);
            else
                move(savecnt, 0);
            break;
    }
    refresh();
}

std::string CharScreen::prompt_label() const {
    // The value of the menu file's last line (a comment keeps its newline).
    std::string label(eng_.line_info.view());
    if (auto nl = label.find('\n'); nl != std::string::npos) label.resize(nl);
    return label;
}

int CharScreen::message(std::string_view text) {
    move(savecnt, 3);
    clrtoeol();
    int n = put_text(savecnt, 3, text);
    move(savecnt, 3 + n);
    refresh();
    return 3 + n;
}

void CharScreen::read_line(const std::function<std::pair<int, int>()>& prompt) {
    constexpr int kCtrlU = 21, kCtrlW = 23, kBackspace = 8, kDelete = 127;
    const std::size_t cap = sizeof bp - 1;
    std::string typed;
    auto [row, col] = prompt();
    // The end of the text stays in sight: a text wider than the rest of the
    // row shows its last part, with the cursor after it.
    auto show = [&] {
        std::string_view v(typed);
        int room = COLS - col - 1;
        if (room < 0) room = 0;
        if (v.size() > static_cast<std::size_t>(room)) v.remove_prefix(v.size() - room);
        move(row, col);
        clrtoeol();
        int n = put_text(row, col, v);
        move(row, col + n);
        refresh();
    };
    show();
    for (;;) {
        int k = read_key([&] {
            redraw();
            std::tie(row, col) = prompt();
            show();
        });
        if (is_enter(k)) break;
        if (k == KEY_BACKSPACE || k == kDelete || k == kBackspace || k == erasechar()) {
            if (typed.empty())
                beep_now();
            else
                typed.pop_back();
        } else if (k == kCtrlU || k == killchar()) {
            typed.clear();
        } else if (k == kCtrlW) {
            while (!typed.empty() && typed.back() == ' ') typed.pop_back();
            while (!typed.empty() && typed.back() != ' ') typed.pop_back();
        } else if (int b = native_char(k); b >= 0 && typed.size() < cap) {
            typed.push_back(static_cast<char>(b));
        } else {
            // A control or function key, or a character the native set
            // cannot hold: not taken.
            beep_now();
        }
        show();
    }
    std::memcpy(bp, typed.data(), typed.size());
    bp[typed.size()] = '\0';
}

// --- the key loop ------------------------------------------------------------

void CharScreen::response() {
    eng_.retcd = 0;
    eng_.info_ptr = eng_.info_beg;
    info_scr = eng_.info_beg;
    bool done = false;
    while (!done) {
        noecho();
        cbreak();
        redraw();
        int k = read_key(nullptr);
        if (k == KEY_RESIZE) {
            // Draw once at the new size (which sets the margins), then keep
            // the cursor on the screen; the loop draws again.
            redraw();
            keep_visible(eng_.info_beg, eng_.info_ptr, &info_scr, item_rows());
            continue;
        }
        if (!answer_key(k, done) && !screen_key(k)) beep_now();
    }
}

bool CharScreen::answer_key(int k, bool& done) {
    // A menu without a Prev, Cancel or Help button (an empty label) has no
    // such key either: the key beeps like any other it has no use for.
    const bool ok = is_enter(k) || k == 'O' || k == 'o';
    const bool prev = (k == 'P' || k == 'p') && kind_ != Kind::Info && !eng_.prev_button.empty();
    const bool cancel = (k == 'C' || k == 'c') && !eng_.cancel_button.empty();
    const bool help = (k == 'H' || k == 'h') && !eng_.help_button.empty();
    if (kind_ == Kind::Input && (ok || prev)) eng_.infostr = eng_.newtrms.view();
    if (ok) {
        // The information screen ends without checks.
        if (kind_ == Kind::Info || eng_.check_err() == 0) {
            eng_.retcd = 0;
            done = true;
        } else {
            show_err();
        }
    } else if (prev) {
        eng_.retcd = 2;
        done = true;
    } else if (cancel) {
        warn_quit();
        done = eng_.retcd == 1;
    } else if (help) {
        helpme();
    } else {
        return false;
    }
    return true;
}

bool CharScreen::screen_key(int k) {
    switch (kind_) {
        case Kind::Input:
            if (k != 'E' && k != 'e') return false;
            edit_value();
            return true;
        case Kind::Letters:
            return letter_key(k);
        case Kind::Cursor:
            return cursor_key(k);
        case Kind::Info:
            break;
    }
    return false;
}

void CharScreen::flip(MenuItem* p) {
    p->selected = p->selected ? 0 : 1;
    eng_.cnt_sel += p->selected ? 1 : -1;
}

void CharScreen::edit_value() {
    const std::string label = prompt_label();
    read_line([&] {
        move(edit_row_, 3);
        clrtoeol();
        int n = put_text(edit_row_, 3, "New " + label + " ");
        return std::pair{edit_row_, 3 + n};
    });
    eng_.infostr = std::string_view(bp);
    doupdt = 1;
    // The error or the question goes on the menu as it was.
    redraw();
    if (eng_.check_err() != 0) {
        show_err();
        return;
    }
    if (eng_.check_warn() != 0 && !show_warn()) return;
    eng_.newtrms = std::string_view(bp);
}

bool CharScreen::letter_key(int k) {
    MenuItem* hit = nullptr;
    if (k > 0 && k < 256 && kMnemonics.find(static_cast<char>(k)) != std::string_view::npos)
        for (MenuItem* p = eng_.info_beg; p != nullptr && hit == nullptr; p = p->next)
            if (!p->text.empty() && p->text[0] == static_cast<char>(k)) hit = p;
    if (hit == nullptr) return false;
    if (eng_.rb_flg) eng_.do_all(0);
    flip(hit);
    return true;
}

bool CharScreen::cursor_key(int k) {
    int paged = page_key(k, eng_.info_beg, &eng_.info_ptr, &info_scr, item_rows());
    if (paged >= 0) return paged == 1;
    if (printer_ && printer_key(k)) return true;
    MenuItem* cur = eng_.info_ptr;
    switch (k) {
        case 'F':
        case 'f':
            if (eng_.find_button.empty()) return false;
            dofind();
            doupdt = 1;
            return true;
        case 'A':
        case 'a':
            if (eng_.all_button.empty()) return false;
            eng_.cnt_sel = 0;
            eng_.do_all(1);
            return true;
        case 'N':
        case 'n':
            if (eng_.none_button.empty()) return false;
            eng_.do_all(0);
            return true;
        case 'I':
        case 'i':
            if (eng_.info_button.empty()) return false;
            trsinfo(&eng_.info_ptr);
            return true;
        case 'L':
        case 'l':
            if (eng_.list_button.empty()) return false;
            dolist();
            return true;
        case 'S':
        case 's':
            if (cur == nullptr) return false;
            if (eng_.rb_flg) {
                eng_.do_all(0);
                cur->selected = 1;
                eng_.cnt_sel = 1;
            } else {
                flip(cur);
            }
            return true;
        default:
            return false;
    }
}

// --- find --------------------------------------------------------------------

void CharScreen::dofind() {
    read_line([&] { return std::pair{savecnt, message(eng_.search_line)}; });
    move(savecnt, 3);
    clrtoeol();
    put_text(savecnt, 3, dashes);
    if (bp[0] == '\0') return;
    bool found = false;
    MenuItem* hit = find_item(eng_.info_beg, bp, found);
    if (hit == nullptr) return;
    eng_.info_ptr = hit;
    // The match is drawn on the second item row, below the item before it.
    MenuItem* prev = before(eng_.info_beg, hit);
    info_scr = prev != nullptr && item_rows() >= 2 ? prev : hit;
    if (!found) beep_now();
}

}  // namespace ztc
