// The character installer's screen: the menu drawn on one curses screen, the
// key loop, and the dialogs its keys open.
#pragma once

#include <curses.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "menu/engine.h"
#include "runtime/bounded.h"

namespace ztc {

inline bool is_enter(int k) {
    return k == '\n' || k == '\r' || k == KEY_ENTER;
}

// Byte 7 to standard output, at once.
void beep_now();

// A key from the terminal: a native byte (a typed character of the suite's
// character set, see cells.h), a curses key code, or kForeignKey.  A
// terminal resize calls `redraw` and waits on (without `redraw` it answers
// KEY_RESIZE); a terminal that is gone ends the process as a hangup does.
int read_key(const std::function<void()>& redraw);

class CharScreen {
  public:
    explicit CharScreen(MenuEngine& eng);
    ~CharScreen();
    CharScreen(const CharScreen&) = delete;
    CharScreen& operator=(const CharScreen&) = delete;

    // Runs the key loop until the menu is answered; leaves eng.retcd at 0
    // (OK), 1 (cancel confirmed) or 2 (Prev).
    void response();
    // Redraws the menu with `first` on the first item row and `cur` current.
    void display(MenuItem* first, MenuItem* cur);

    // Dialogs.
    void helpme();
    int help_loop();
    void disp_help(MenuItem* first, MenuItem* cur);
    void dolist();
    void trsinfo(MenuItem** item);
    void warn_quit();
    void show_err();
    int show_warn();
    void dofind();

    // The printer assignment screen's keys (ptrscreen.cpp): a destination
    // for the current row (a, n), its custom name (r) and spooler options
    // (s), its printing method (t), and deleting the row (x).
    void doasgn();
    void spool();
    void docust();
    void toggle();
    void delete_row();
    // The set-up line of the current row: custom name, printing type and
    // spooler options of its assignment; empty without one.
    std::string setup_line();

    // Screen kinds, fixed for the run.
    enum class Kind { Input, Letters, Info, Cursor };
    Kind kind() const { return kind_; }

    // Screen state.  The current item is the engine's info_ptr.
    MenuItem* info_scr = nullptr;  // first item shown (kept valid by the engine)
    int linecnt = 0;
    int top_marg = 0;
    int bot_marg = 7;
    int savecnt = 0;
    int doupdt = 0;
    BoundedString<100> sel0, sel1, sel2, sel3;
    BoundedString<55> dashes;
    char bp[2048] = {};

    // Viewer state.
    MenuItem* help_beg = nullptr;
    MenuItem* help_end = nullptr;
    MenuItem* help_ptr = nullptr;
    MenuItem* help_scr = nullptr;
    int linewrk = 0;

  private:
    Kind choose_kind() const;
    int item_rows() const;
    void build_legends();
    void redraw() { display(info_scr, eng_.info_ptr); }
    // Clears the message row from column 3 and writes `text` there; answers
    // the column after it.
    int message(std::string_view text);
    // Reads a typed line into bp, shown as it is typed; Enter ends it.
    // `prompt` draws what stands before the text and answers the row and
    // column where the text starts; after a terminal resize the menu is
    // redrawn and `prompt` runs again.  Only characters of the native set
    // are taken: any other key beeps.
    void read_line(const std::function<std::pair<int, int>()>& prompt);
    std::string item_line(const MenuItem* p, bool current);

    // The label of the input prompt.
    std::string prompt_label() const;

    // OK, Prev, Cancel and Help, which every screen kind answers (the
    // information screen has no Prev), each while the menu has its button;
    // false when `k` is none of them.
    bool answer_key(int k, bool& done);
    // The keys of the screen kind; false for a key it has no use for.
    bool screen_key(int k);
    void edit_value();
    bool letter_key(int k);
    bool cursor_key(int k);
    bool printer_key(int k);
    // The first assignment of the current row (printer and destination);
    // PrinterModel::npos when it has none.
    std::size_t row_assignment() const;
    // Asks on the message row and reads the answer into bp.
    void asgn_ask(std::string_view prompt);
    // Flips an item's selection and counts it in or out of cnt_sel.
    void flip(MenuItem* p);

    MenuEngine& eng_;
    Kind kind_;
    bool printer_;  // the printer assignment screen: a cursor list with an assign label
    bool legends_built_ = false;
    int edit_row_ = 0;  // row of the "e = Edit" line of an input screen
    int cur_row_ = -1;  // row of the current item, -1 when not drawn
};

}  // namespace ztc
