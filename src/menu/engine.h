// The menu engine shared by both installers.
//
// One run of an installer shows one menu.  The engine reads the menu
// description file "shared/m_<menu>" (`process`), reads the list files it
// names into `MenuItem` lists, completes the menu from the command line
// (`update1`), checks answers (`check_err`, `check_warn`) and writes the
// result files ".zttemp" and ".ztlist" (`out_put`).
//
// While it parses, the engine calls the builders of the front end that runs
// it; it knows the front end only through `FrontEnd` (the character front
// end's builders are in charui/builders.h, the graphical one's in gui/app.h).
//
// House rules the interface follows:
//  * The engine never prints.  Every message it has for the user goes to a
//    `MessageSink` the program supplies: `out` for standard output, `err`
//    for standard error, each call one complete message, byte for byte.
//  * The engine never exits and never sleeps.  Where a run must end (menu
//    file missing: exit status 0 after a 3-second pause; list file missing
//    or unreadable: status 0; memory exhausted while reading a terminal
//    list: status 255) the operation returns an `EngineStop`.  The program
//    restores the terminal, sleeps `pause_seconds` and exits with `status`.
//  * All state of one menu lives in one `MenuEngine`; the front ends read
//    and write its fields directly.  Items belong to the engine and live
//    as long as it does, or until `free_item`.  The item list changes only
//    through the engine's list operations, which keep every pointer into
//    it valid (the head, the current item, and the cursors and watchers the
//    front ends register).
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/bounded.h"

class MenuEngine;
class PrinterModel;

// The exit status of an installer whose answer could not be written (the
// result files, or the printer configuration files): a failure of its own,
// never taken for an answer, distinct from OK (0), a missing menu name (1),
// Cancel (51), Prev (52) and memory exhausted (255).  The files keep what
// they held.
inline constexpr int kExitAnswerNotWritten = 53;

// The exit status of a replayed run (ZTREPLAY, menu/replay.h) that could
// not answer the menu from the response file: no answer for the menu, an
// answer the menu's checks refuse, an item, printer or destination this
// machine does not have, a warning question the file does not answer, or
// a response file that cannot be read.  No result file is written.
inline constexpr int kExitReplayFailed = 54;

// One item of a menu; also a comment line or a line of a viewer.  The
// engine makes, links and frees items; the others read the links.
struct MenuItem {
    std::optional<std::string> category;   // second field of a printer or terminal record
    std::string text;                      // the text shown
    std::optional<std::string> graphics;   // terminal field 7
    std::optional<std::string> detail;     // terminal field 6 (lines split by byte 13)
    std::optional<std::string> list_name;  // terminal field 3, written to ".ztlist"
    std::optional<std::string> variable;   // terminal field 4 (ZTTERM52, ".trs" base name)
    std::optional<std::string> template_;  // terminal field 5
    unsigned char selected = 0;            // 1 when selected
    bool lettered = false;                 // `text` is a letter, " . " and the value
    MenuItem* next = nullptr;
    MenuItem* prev = nullptr;  // the item before, none at the head

  private:
    friend class MenuEngine;
    std::size_t slot_ = 0;  // where the engine keeps it
};

// Something that keeps pointers to items of the item list (the rows of a
// list widget): it hears of an item before the item leaves the list, while
// its links still stand, and must let go of it.
class ItemWatcher {
  public:
    virtual ~ItemWatcher() = default;
    virtual void item_leaving(const MenuItem& item) = 0;
};

// Where the engine's messages go.  `out` stands for standard output, `err`
// for standard error.
class MessageSink {
  public:
    virtual ~MessageSink() = default;
    virtual void out(std::string_view text) = 0;
    virtual void err(std::string_view text) = 0;
};

// A sink that only keeps the messages (tests, fuzzing, or a program that
// prints them later).
class MessageLog : public MessageSink {
  public:
    void out(std::string_view text) override { out_text.append(text); }
    void err(std::string_view text) override { err_text.append(text); }
    std::string out_text;
    std::string err_text;
};

// The run must end: the program restores the terminal, waits
// `pause_seconds` and exits with `status`.
struct EngineStop {
    int status = 0;
    unsigned pause_seconds = 0;
};
using StopRequest = std::optional<EngineStop>;

// The seed: the installer's argument after the menu name, its first answer
// (on a list the n-th character '1' selects the n-th item, on an input
// screen it is the value); nullptr when there is none.
inline const char* menu_seed(int argc, char** argv) {
    return argc > 2 && argv != nullptr ? argv[2] : nullptr;
}

// The builders each front end supplies; the engine calls them while it
// parses (`com_ment`, `multi_select`, `single_select`, `in_put`,
// `mnemonic`), and `update1` calls `input_file` when a list file was read.
// `seed` is the menu's seed (menu_seed).
class FrontEnd {
  public:
    virtual ~FrontEnd() = default;
    virtual void com_ment() = 0;
    virtual void multi_select() = 0;
    virtual void single_select() = 0;
    virtual void in_put(const char* seed) = 0;
    virtual void mnemonic() = 0;
    virtual void input_file(const char* seed) = 0;
};

// Opens a file for reading only when it is a regular file: a directory, a
// FIFO or a device (which could block or never end) is treated like a file
// that cannot be opened.  nullptr then.
std::FILE* open_regular(const char* path);

// Control bytes of list files.
inline constexpr unsigned char kDC2 = 18;       // ends a field (not stored)
inline constexpr unsigned char kENQ = 5;        // ends a field and a record (stored)
inline constexpr unsigned char kDash169 = 169;  // read as '-'

// Capacities of list file fields (terminator not counted).
inline constexpr std::size_t kFieldMax = 2999;
inline constexpr std::size_t kItemTextMax = 59;

// `tog_wrk` once the second argument is used up.
inline constexpr char kTogEnd = 2;

// What precedes a lettered item's value: two blanks, a dot and a blank; the
// letter replaces the first blank ("1 . A").
inline constexpr std::string_view kLetterPrefix = "  . ";

// A menu's name, and the menus that behave unlike the others told by it.
struct MenuName {
    std::string_view name;

    bool is_license() const { return name == "agre"; }       // help text shown at once
    bool is_readme() const { return name == "read"; }        // one entry, help per entry
    bool is_progress() const { return name == "stat"; }      // graphical progress screen
    bool is_colour_test() const { return name == "color"; }  // graphical colour test
    bool is_terminals() const { return name == "term"; }     // terminal list
    bool is_printers() const { return name == "prnt"; }      // printer list
    bool is_last() const { return name == "last"; }          // last menu of an installation
    bool is_assignment() const { return name == "asgn"; }    // printer assignment screen
};

class MenuEngine {
  public:
    explicit MenuEngine(MessageSink& sink);
    MenuEngine(const MenuEngine&) = delete;
    MenuEngine& operator=(const MenuEngine&) = delete;

    // --- set-up -----------------------------------------------------------
    MessageSink* sink;
    FrontEnd* front_end = nullptr;  // must be set before `process`

    // menu_file = "shared/m_" + name, help_file = "shared/h_" + name (both
    // cut at 19 bytes, so a menu name has at most 10 characters).
    void set_menu_name(std::string_view name);
    // The menu's name as menu_file holds it (empty when none was set).
    MenuName menu_name() const;
    // Every label and the find prompt empty (each front end then sets its
    // own defaults).
    void clear_labels();

    // --- engine state -----------------------------------------------------
    int chr_ver = 1;  // the character front end runs (0: the graphical one)

    BoundedString<20> menu_file;
    BoundedString<20> help_file;

    BoundedString<20> key_info;   // key of the line being parsed
    BoundedString<80> line_info;  // its value; the last line's after parsing

    BoundedString<15> ok_button, prev_button, cancel_button, help_button, all_button, none_button,
        info_button, list_button, find_button, select_button, assign_button, rename_button,
        toggle_button, delete_button, copy_button, spool_button, setup_button;

    BoundedString<30> search_line;
    BoundedString<60> check_dir;
    BoundedString<60> make_dir;
    BoundedString<100> pattern_dir;
    BoundedString<30> dest_file;
    BoundedString<10> help_reads;
    BoundedString<5> must_select;
    BoundedString<5> skip_entry;
    BoundedString<10> verify_num;
    BoundedString<30> setting_chr, setting_gui;
    BoundedString<30> prschrfile, prsguifile;

    MenuItem* comm_beg = nullptr;  // comment lines, in file order
    MenuItem* comm_end = nullptr;  // their tail
    MenuItem* info_beg = nullptr;  // the items
    MenuItem* info_ptr = nullptr;  // tail while parsing, current item while the menu runs

    int rb_flg = 0;   // single-selection list
    int cb_flg = 0;   // multiple-selection list
    int ip_flg = 0;   // input menu
    int cm_flg = 0;   // has comment lines
    int trsflag = 0;  // a terminal list was read
    int prsflag = 0;  // a printer list was read

    int file_cnt = 0;  // list files read
    int item_cnt = 0;  // items read from list files
    int cnt_sel = 0;   // items selected
    char tog_wrk = 0;  // current initial toggle ('1' sets), kTogEnd when used up
    int tog_cnt = 0;   // toggles taken from the second argument
    int mne_cnt = 0;   // mnemonic letters handed out

    BoundedString<100> infostr;  // the typed answer
    BoundedString<100> newtrms;  // the value shown and edited
    int retcd = 0;               // 0 OK, 1 Cancel confirmed, 2 Prev

    BoundedString<100> err_wrk;   // message of the last failed check
    BoundedString<100> warn_wrk;  // last warning question; the printer marker of ck_prs

    // --- operations -------------------------------------------------------
    // Reads menu_file and applies every line; `seed` as menu_seed gives it.
    StopRequest process(const char* seed);
    // Reads the list file named by line_info and appends its items.
    StopRequest read_file();
    // Reads one field of a list file into buf (at most `size` bytes plus the
    // terminator, so buf holds size + 1 bytes).  Returns 1 when a field was
    // read, 0 at end of file.  A longer field is cut: the rest of it, up to
    // its end, is skipped.
    static int fgetr(char* buf, std::size_t size, std::FILE* fp);
    // Appends one item whose text is the value (line_info).
    void addrec();
    // Reports a key that matches nothing.
    void error_info();
    // Takes the next initial-toggle character from the seed.
    void chk_tog(const char* seed);
    // After parsing: seeds selections and the input value, completes lists.
    void update1(const char* seed);
    // 0 when the answer may be accepted, else 1 with err_wrk set.
    int check_err();
    // 0, or 1 with a warning question in warn_wrk.
    int check_warn();
    // Leaves the item's printer marker in warn_wrk.
    void ck_prs(const MenuItem* item);
    // Writes ".zttemp" and ".ztlist", both or neither, or on the printer
    // assignment screen with assignments the printer configuration files
    // instead; 0, or 1 after a reported file error (the answer is then not
    // written, the files keep what they held, and the installer exits
    // kExitAnswerNotWritten).
    int out_put();
    // Sets every item's selection to v (0 or 1); 1 adds one to cnt_sel per
    // item, 0 sets cnt_sel to 0.
    void do_all(int v);
    // An item's value as the menu or list gives it, whichever front end
    // runs: without the letter of a lettered item, a leading '|' shown as
    // '-' again.
    static std::string item_value(const MenuItem& item);

    // --- printer menus (menu/printers.cpp) ---------------------------------
    // A printer list is a list read through PRINTERS_BTH, PRINTERS_CHR or
    // PRINTERS_GUI; with an assign label it is the printer assignment
    // screen, whose rows each front end builds from the assignments.
    //
    // The printer model the printer menus load and write: the process-wide
    // one unless a test hands its own.
    PrinterModel* printer_model = nullptr;
    PrinterModel& printers();
    bool assignment_screen() const;

    // What the completion of a list menu found.
    enum class PrinterLoad {
        Nothing,         // no printer data (a list that names no settings)
        Marked,          // the printers of the earlier settings are marked
        Loaded,          // assignment screen: destinations and assignments read
        NoDestinations,  // assignment screen: the destination list could not be
                         // made (memory); no assignment was read
    };
    // The printer menu completion, run by each front end's input_file once
    // it has set rb_flg or cb_flg.  Without an assign label: the earlier
    // settings are read and the items of the printers found there marked
    // (and counted in cnt_sel).  On the assignment screen: the printers,
    // the earlier settings, the destinations and the assignments are
    // loaded into the printer model; out_put writes them.
    PrinterLoad complete_printers();
    // The assignment screen's model was loaded (complete_printers answered
    // Loaded): out_put writes it.
    bool printers_loaded() const { return printers_loaded_; }

    // --- items ------------------------------------------------------------
    // A new item in no list, owned by the engine.
    MenuItem* new_item();
    // Links `item` (new, or unlinked) into the item list right after
    // `after`, or as the first item when `after` is nullptr.  No cursor
    // moves: the caller makes the new item current where it should be.
    void insert_item(MenuItem* after, MenuItem* item);
    // Takes `item` out of the item list (no walk from the head).  The
    // watchers hear of it first; then every cursor that stands on it moves
    // to its successor, or to its predecessor when it was the last (nullptr
    // when it was the only one), and its successor becomes the first item
    // when it was the first.  `item` is one of the item list; false, and
    // nothing changes, for an item in no list.
    bool unlink_item(MenuItem* item);
    // unlink_item, then free_item.
    void remove_item(MenuItem* item);
    // Pointers into the item list that unlink_item keeps valid, besides
    // info_beg and info_ptr (the character screen's first row shown).  A
    // registered pointer must stay where it is until it is removed again.
    void add_cursor(MenuItem** cursor);
    void remove_cursor(MenuItem** cursor);
    void add_watcher(ItemWatcher* watcher);
    void remove_watcher(ItemWatcher* watcher);
    // Appends a new item whose text is `text` to the list of lines given by
    // its head and tail (comment lines, the lines of a viewer); answers it.
    // A line holds what a menu line's value holds (line_info): a longer text
    // is cut.
    MenuItem* append_line(MenuItem*& head, MenuItem*& tail, std::string_view text);
    // Frees an item that is in no list (any more), without a search.  An
    // item the engine does not own is left alone (it is read to tell: a
    // freed item must not come back).
    void free_item(MenuItem* item);

  private:
    void apply_line(const char* seed, StopRequest& stop);
    void link_item(MenuItem* item);
    // The item's text: in a lettered list "  . " and the value, the first
    // blank then given the next letter by the front end; else the value.
    void set_item_text(MenuItem* item, std::string_view value, bool lettered);

    // out_put on the assignment screen: the printer configuration files
    // from the model, when it holds assignments.  -1: not for this menu.
    int write_printer_files();

    std::vector<std::unique_ptr<MenuItem>> store_;  // every item, at its slot_
    std::vector<MenuItem**> cursors_;
    std::vector<ItemWatcher*> watchers_;
    bool printers_loaded_ = false;  // the assignment screen's model was loaded
};
