// The menu engine shared by both installers.
//
// One run of an installer shows one menu.  The engine reads the menu
// description file "shared/m_<menu>" (`process`), reads the list files it
// names into `MenuItem` lists, completes the menu from the command line
// (`update1`), checks answers (`check_err`, `check_warn`) and writes the
// result files ".zttemp" and ".ztlist" (`out_put`).
//
// While it parses, the engine calls the builders of the front end that runs
// it (`FrontEnd`).  The character front end's builders are provided here as
// `MenuEngine::chr_*` functions and bundled in `CharFrontEnd`; the graphical
// front end supplies its own.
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
//    as long as it does; a front end may unlink one and hand it back to
//    `free_item`.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/bounded.h"

// One item of a menu; also a comment line or a line of a viewer.
struct MenuItem {
    std::optional<std::string> category;   // second field of a printer or terminal record
    std::string text;                      // the text shown
    std::optional<std::string> graphics;   // terminal field 7
    std::optional<std::string> detail;     // terminal field 6 (lines split by byte 13)
    std::optional<std::string> list_name;  // terminal field 3, written to ".ztlist"
    std::optional<std::string> variable;   // terminal field 4 (ZTTERM52, ".trs" base name)
    std::optional<std::string> template_;  // terminal field 5
    unsigned char selected = 0;            // 1 when selected
    MenuItem* next = nullptr;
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

// The exit status of an installer whose answer could not be written (the
// result files, or the printer configuration files): a failure of its
// own, never taken for an answer.  The files keep what they held.
inline constexpr int kExitAnswerNotWritten = 53;

// The builders each front end supplies; the engine calls them while it
// parses (`com_ment`, `multi_select`, `single_select`, `in_put`,
// `mnemonic`), the viewers use `add_rec1`, and `update1` calls
// `input_file` when a list file was read.
class FrontEnd {
  public:
    virtual ~FrontEnd() = default;
    virtual void com_ment() = 0;
    virtual void multi_select() = 0;
    virtual void single_select() = 0;
    virtual void in_put(int argc, char** argv) = 0;
    virtual void mnemonic() = 0;
    virtual void add_rec1(MenuItem*& head, MenuItem*& tail) = 0;
    virtual void input_file(int argc, char** argv) = 0;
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

// Mnemonic letters of the character front end, in the order handed out.
inline constexpr std::string_view kMnemonics = "123456789abdefgijklmnqrstuvwxyz";
// What precedes a lettered item's value: two blanks, a dot and a blank; the
// letter replaces the first blank ("1 . A").
inline constexpr std::string_view kLetterPrefix = "  . ";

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
    // The character front end's default labels (OK, Prev, Cancel, Help set,
    // all others empty).
    void chr_default_labels();

    // --- engine state -----------------------------------------------------
    int chr_ver = 1;  // the character front end runs
    int gui_ver = 0;  // the graphical front end runs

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
    // Reads menu_file and applies every line.
    StopRequest process(int argc, char** argv);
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
    // Takes the next initial-toggle character from the second argument.
    void chk_tog(int argc, char** argv);
    // After parsing: seeds selections and the input value, completes lists.
    void update1(int argc, char** argv);
    // 0 when the answer may be accepted, else 1 with err_wrk set.
    int check_err();
    // 0, or 1 with a warning question in warn_wrk.
    int check_warn();
    // Leaves the item's printer marker in warn_wrk.
    void ck_prs(const MenuItem* item);
    // Writes ".zttemp" and ".ztlist", both or neither; 0, or 1 after a
    // reported file error (the answer is then not written, both files keep
    // what they held, and the installer exits kExitAnswerNotWritten).
    int out_put();
    // Sets every item's selection to v (0 or 1); 1 adds one to cnt_sel per
    // item, 0 sets cnt_sel to 0.
    void do_all(int v);

    // --- the character front end's builders -------------------------------
    void chr_com_ment();
    void chr_multi_select();
    void chr_single_select();
    void chr_in_put(int argc, char** argv);
    void chr_mnemonic();
    void chr_add_rec1(MenuItem*& head, MenuItem*& tail);
    void chr_input_file(int argc, char** argv);

    // --- items ------------------------------------------------------------
    // A new unlinked item owned by the engine.
    MenuItem* new_item();
    // Frees an item the caller has already unlinked.
    void free_item(MenuItem* item);

    // The item list as one count, for callers that size things by it.
    int list_length() const;

  private:
    void apply_line(int argc, char** argv, StopRequest& stop);
    void set_label(BoundedString<15>& label, char letter, bool always_formatted);
    void link_item(MenuItem* item);
    // The item's text: in a lettered list "  . " and the value, the first
    // blank then given the next letter by the front end; else the value.
    void set_item_text(MenuItem* item, std::string_view value, bool lettered);

    std::vector<std::unique_ptr<MenuItem>> store_;
};

// The character front end: every builder is the engine's chr_ version.
class CharFrontEnd : public FrontEnd {
  public:
    explicit CharFrontEnd(MenuEngine& engine) : engine_(engine) {}
    void com_ment() override { engine_.chr_com_ment(); }
    void multi_select() override { engine_.chr_multi_select(); }
    void single_select() override { engine_.chr_single_select(); }
    void in_put(int argc, char** argv) override { engine_.chr_in_put(argc, argv); }
    void mnemonic() override { engine_.chr_mnemonic(); }
    void add_rec1(MenuItem*& head, MenuItem*& tail) override { engine_.chr_add_rec1(head, tail); }
    void input_file(int argc, char** argv) override { engine_.chr_input_file(argc, argv); }

  protected:
    MenuEngine& engine_;
};
