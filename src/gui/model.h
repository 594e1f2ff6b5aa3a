// The graphical installer's logic that needs no X server: the rows of the
// list screen, button sensitivity, the search position, the texts of the
// help and terminal information dialogs, and the progress screen's
// thresholds.  The widgets (app.cpp, listscreen.cpp, dialogs.cpp) only show
// what these compute.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "menu/engine.h"

namespace ztg {

// Default labels of the graphical front end.
inline constexpr const char* kOkLabel = "  OK  ";
inline constexpr const char* kPrevLabel = " Prev ";
inline constexpr const char* kCancelLabel = " Cancel ";
inline constexpr const char* kHelpLabel = " Help ";

// Sets the graphical default labels; every other label empty.
void gui_default_labels(MenuEngine& eng);

// The title of the main window for a menu name.
const char* main_title(std::string_view menu);
// The title of the help dialog for a menu file.
const char* help_title(const MenuEngine& eng);

// An item's text as it is shown: a stored leading '|' is a '-' again.
std::string shown_text(const MenuItem& item);

// A row of the list screen: the mark ("* " selected, two blanks
// otherwise), the shown text and the printer marker of ck_prs.
std::string row_text(MenuEngine& eng, const MenuItem& item, bool marked);

// The same row with its mark switched.
std::string switch_mark(std::string_view row);

// The rows of the list screen by position (row n at index n - 1): the text
// each shows and the item it stands for.  Registered with the engine as a
// watcher, it drops the rows of an item that leaves the item list, and
// tells `on_removed` each position (from 1, the last first) so the list
// widget drops that row as well.
class ListRows : public ItemWatcher {
  public:
    std::vector<std::string> texts;
    std::vector<MenuItem*> items;
    std::function<void(int pos)> on_removed;

    void add(MenuItem* item, std::string text);
    std::size_t size() const { return texts.size(); }
    bool empty() const { return texts.empty(); }
    void item_leaving(const MenuItem& item) override;
};

// Plain lists (neither printer nor terminal records): the items' selections
// follow the highlighted rows.
bool plain_list(const MenuEngine& eng);

struct Sensitivity {
    bool select = false, info = false, list = false, none = false, all = false;
};
// Select and info need a highlighted row; list and none a selected item;
// all an item not yet selected.
Sensitivity sensitivity(int highlighted, int cnt_sel, int rows);

// The row (from 1) the search puts at the top of the list: the number of
// items whose folded text is less than the folded typed text, counted up to
// the first that is not, and at least 1.
int search_top(const MenuItem* beg, std::string_view typed);

// The help file of the menu: help_file, or on the readme menu the file of
// the first selected entry.
std::string help_file_name(const MenuEngine& eng);

// The message of the terminal information dialog for an item.
std::string terminal_info(const MenuItem& item);

// The progress screen's picture changes, counted in ticks of its timer.
class Progress {
  public:
    explicit Progress(int pictures);

    struct Tick {
        bool finished = false;  // the percentage passed 100: the run ends
        int show = 0;           // picture to show (from 1), 0 for none
        bool redraw = false;    // the bar and its text must be drawn
        long percent = 0;
    };
    // One tick with the counter file's current size.
    Tick tick(long size);

    int step() const { return step_; }
    int extra() const { return extra_; }
    int threshold() const { return threshold_; }
    int index() const { return index_; }

  private:
    int pictures_;
    int step_ = 0;
    int extra_ = 0;
    int threshold_ = 0;
    int index_ = 1;
    int ticks_ = 0;
    long last_ = -1;
};

// "%3i%% Complete" for a percentage of at most 100.
std::string percent_text(long percent);

// Reads a list of names, one a line (a last line without its newline
// counts).  False when the file cannot be opened; `close_failed` tells a
// failed close.
bool read_name_list(const char* path, std::vector<std::string>& names, bool& close_failed);

}  // namespace ztg
