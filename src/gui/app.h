// ztinstg: one install menu in an X window built with Motif widgets.
//
// The program is one `Gui`: the menu engine, whose builders it supplies,
// and the widgets of the main window, the list screen and the dialogs.  It
// runs the toolkit's event loop; every way out (OK, Prev, Cancel, the end of
// the progress screen, the colour test) ends the process from a handler.
#pragma once

#include <Xm/Xm.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "gui/model.h"
#include "menu/engine.h"

namespace ztg {

// The engine's messages go straight to standard output and error.
class StdSink : public MessageSink {
  public:
    void out(std::string_view text) override;
    void err(std::string_view text) override;
};

class Gui : public FrontEnd {
  public:
    Gui();
    // Runs the program; returns only the exit status of a run that ends
    // before the event loop (usage error).
    int run(int argc, char** argv);

    // --- builders the engine calls ----------------------------------------
    void com_ment() override;
    void multi_select() override;
    void single_select() override;
    void in_put(const char* seed) override;
    void mnemonic() override {}
    void input_file(const char* seed) override;

  private:
    // --- start-up and main window (app.cpp) -------------------------------
    [[noreturn]] void finish(int status);
    [[noreturn]] void colour_test(int argc, char** argv);
    [[noreturn]] void progress_screen();
    // Reads a picture file and makes a pixmap for `w`: None when the data
    // is no picture; a file that cannot be opened ends the run.
    // `cells` gets the colour cells the picture took.
    Pixmap load_picture(Widget w, const std::string& path,
                        std::vector<unsigned long>* cells = nullptr);
    void show_picture(Widget label, Pixmap pm);
    void flush_comment();
    Widget column();
    void add_toggle(Widget& col, bool radio);
    void on_ok();
    void on_cancel();
    void on_close_window();
    void write_and_exit(int status);
    void progress_tick();
    void draw_percent();

    // --- list screen (listscreen.cpp) -------------------------------------
    void highlight(XtPointer call);
    void select_action();
    void all_none(bool all);
    void search_changed();
    void update_sensitivity();
    std::vector<int> highlighted() const;
    void replace_row(int pos, const std::string& text);
    void busy(bool on);
    // The list widget with its rows, `visible` of them in view.  With
    // `bars_from_start` its scroll bars are there (and their room taken)
    // before any row needs them: rows added later never make the list grow
    // in a window that does not grow with it.
    void make_list(const std::vector<std::string>& texts, int visible,
                   bool bars_from_start = false);
    // Push buttons below `above`, left to right; one whose label is empty,
    // or that is not `shown`, is not made.  Answers the last one made.
    struct Button {
        Widget* w;
        const char* name;
        const BoundedString<15>& label;
        bool shown;
        std::function<void()> act;
    };
    Widget button_row(Widget above, std::span<const Button> buttons);
    // The search field below `above` (the list's buttons).
    void make_search(Widget above);

    // --- printer assignment screen (ptrscreen.cpp) ------------------------
    void printer_screen(MenuEngine::PrinterLoad load);
    void printer_highlight();
    void update_printer_buttons();
    // The highlighted rows as indices from 0.
    std::vector<std::size_t> highlighted_rows() const;
    // Blanks the set-up line, removes every highlight and sets the buttons.
    void printer_done();
    void assign_dialog();
    void setup_dialog();
    void delete_dialog();

    // --- dialogs (dialogs.cpp) --------------------------------------------
    struct DialogSpec {
        unsigned char type;  // XmDIALOG_ERROR, XmDIALOG_WARNING, ...
        const char* name;
        std::string title;
        std::string message;
        const char* ok;      // label; nullptr removes the button, "" keeps the toolkit's
        const char* cancel;  // the same
        std::function<void()> on_ok, on_cancel;
        bool cancel_default = false;
    };
    Widget dialog(const DialogSpec& d);
    void show_dialog(Widget box);
    std::string ok_label() const;
    void show_error();
    void ask_warning();
    void ask_cancel();
    void show_help();
    void show_selected();
    void show_info();

    StdSink sink_;
    MenuEngine eng_;
    int argc_ = 0;
    char** argv_ = nullptr;
    std::string menu_;

    XtAppContext app_ = nullptr;
    Widget shell_ = nullptr, box_ = nullptr, form_ = nullptr, graphic_ = nullptr;
    Widget column_ = nullptr, multi_col_ = nullptr, single_col_ = nullptr;
    Widget text_work_ = nullptr;
    Widget cancel_question_ = nullptr;  // while the cancel question is shown
    std::string comment_text_;

    // list screen
    Widget list_ = nullptr;
    Widget select_btn_ = nullptr, list_btn_ = nullptr, all_btn_ = nullptr, none_btn_ = nullptr,
           info_btn_ = nullptr;
    ListRows rows_;
    bool highlight_ran_ = false;

    // printer assignment screen
    bool printer_screen_ = false;
    PrinterRows prows_;
    Widget setup_out_ = nullptr;
    Widget assign_btn_ = nullptr, setup_btn_ = nullptr, delete_btn_ = nullptr, copy_btn_ = nullptr;

    // progress screen
    std::unique_ptr<Progress> progress_;
    std::vector<std::string> pictures_;
    Widget percent_ = nullptr;
    Pixmap shown_ = 0;
    std::vector<unsigned long> shown_cells_;
    long last_size_ = 0;
    long percent_now_ = 0;
    bool first_rearm_ = true;
};

}  // namespace ztg
