// The graphical installer's logic that needs no X server: the rows of the
// list screen and of the printer assignment screen, button sensitivity,
// the search position, what the printer screen's buttons do to its rows
// and to the printer model, the texts of the help and terminal information
// dialogs, and the progress screen's thresholds.  The widgets (app.cpp, listscreen.cpp,
// dialogs.cpp) only show what these compute.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "menu/engine.h"

class PrinterModel;
struct PrinterAssignment;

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

// --- the printer assignment screen ------------------------------------------
//
// Each row is a printer (its item) and, when it has one, a destination as
// the assignment records it.  The item list itself does not change: a
// printer with several destinations has several rows of one item.

struct PrinterRow {
    MenuItem* item = nullptr;
    std::string destination;  // empty: none
};

// The text of a row: the printer's shown name in 40 columns, then the
// destination; a printer without destination is its name alone.  A name
// of 40 characters or more is followed by one blank, so that it never runs
// into the destination.
std::string printer_row_text(const MenuItem& item, std::string_view destination);

class PrinterRows {
  public:
    std::vector<PrinterRow> rows;
    std::vector<std::string> texts;  // the row texts, by index

    // For each printer in list order one row per assignment, in the order
    // of the assignment list; a printer without assignment on a row of its
    // own.
    void build(const MenuEngine& eng, const PrinterModel& m);
    std::size_t size() const { return rows.size(); }
    bool carries_destination(std::size_t i) const { return !rows[i].destination.empty(); }
    // The first assignment of row i (npos when it carries no destination).
    std::size_t assignment(const PrinterModel& m, std::size_t i) const;

    void replace(std::size_t i, std::string destination);
    void insert(std::size_t at, MenuItem* item, std::string destination);
    void erase(std::size_t i);
};

// What an action did to the rows, for the list widget to do the same, in
// order: the row at `at` (from 0) got a new text, or a new row was put
// there.
struct RowEdit {
    enum class Kind { kReplace, kInsert };
    Kind kind;
    std::size_t at;
    std::string text;
    bool operator==(const RowEdit&) const = default;
};

// Assign and Copy: every chosen destination (indices into the destination
// list, in order) for the printer of every highlighted row (indices in
// ascending order).  A destination the printer has already is skipped.  A
// new assignment takes the row's place when the row has no destination
// yet, else it gets a row of its own below the row's earlier ones; "None"
// takes the row's destination away.  Rows of printers the model cannot
// assign (past its printer table) stay as they are.
std::vector<RowEdit> assign_destinations(PrinterModel& m, PrinterRows& rows,
                                         const std::vector<std::size_t>& highlighted,
                                         const std::vector<std::size_t>& destinations);

// Delete: the first assignment of each highlighted row that carries a
// destination, and the rows themselves.  Answers the rows removed, the
// last first.
std::vector<std::size_t> delete_rows(PrinterModel& m, PrinterRows& rows,
                                     const std::vector<std::size_t>& highlighted);

struct PrinterSensitivity {
    bool assign = false, setup = false, remove = false, copy = false;
};
// Assign, delete and copy need a highlighted row; setup a highlighted row
// that carries a destination.
PrinterSensitivity printer_sensitivity(const PrinterRows& rows,
                                       const std::vector<std::size_t>& highlighted);

// The set-up line of row i: the printer's shown name alone without a
// destination, else the custom name, printing type and spooler options of
// its first assignment.
std::string printer_setup_line(PrinterModel& m, const PrinterRows& rows, std::size_t i);

// The row and assignment the set-up dialog is for: the first highlighted
// row whose printer and destination have an assignment.
struct SetupTarget {
    std::size_t row = 0;
    std::size_t assignment = 0;
};
std::optional<SetupTarget> setup_target(const PrinterModel& m, const PrinterRows& rows,
                                        const std::vector<std::size_t>& highlighted);

// The texts typed in one set-up dialog.  OK applies them: an emptied field
// clears its value, any other text replaces it, a field not touched leaves
// its value.
class SetupEdits {
  public:
    void custom_name(std::string_view text) { custom_ = std::string(text); }
    void spool_options(std::string_view text) { options_ = std::string(text); }
    void apply(PrinterAssignment& a) const;

  private:
    std::optional<std::string> custom_, options_;
};

// The row (from 1) the search puts at the top of the printer screen: the
// first row of the item search_top names, or of the first item after it
// that still has a row.
int printer_search_top(const PrinterRows& rows, const MenuItem* beg, std::string_view typed);

// Shown instead of the printer screen when its destinations could not be
// listed.
inline constexpr const char* kNoDestinationList =
    "Error:  Not enough memory to list the destinations.";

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
