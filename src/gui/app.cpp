#include "gui/app.h"

#include <X11/Shell.h>
#include <Xm/DrawingA.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "gui/geometry.h"
#include "gui/picture.h"
#include "gui/picture_x.h"
#include "gui/xutil.h"
#include "menu/replay.h"

namespace ztg {

void StdSink::out(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void StdSink::err(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

Gui::Gui() : eng_(sink_) {
    eng_.front_end = this;
    // The rows follow the item list; the widget follows the rows.
    eng_.add_watcher(&rows_);
    rows_.on_removed = [this](int pos) {
        if (list_ != nullptr) XmListDeletePos(list_, pos);
    };
}

void Gui::finish(int status) {
    std::fflush(stdout);
    std::exit(status);
}

// --- start-up ---------------------------------------------------------------

int Gui::run(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("Usage: instg <menu>\n", stdout);
        return 1;
    }
    menu_ = argv[1];
    eng_.set_menu_name(menu_);
    eng_.chr_ver = 0;

    // The toolkit takes its own options (a display, for instance) out of
    // the arguments; what is left is the menu name and the seed.
    shell_ = XtVaOpenApplication(&app_, "Zt70", nullptr, 0, &argc, argv, nullptr,
                                 applicationShellWidgetClass, XmNx, geo::kWindowX, XmNy,
                                 geo::kWindowY, nullptr);
    argc_ = argc;
    argv_ = argv;
    map_shell(shell_);
    on_close(shell_, [this] { on_close_window(); });

    const char* title = main_title(menu_);
    XtVaSetValues(shell_, XmNtitle, title, XmNiconName, title, nullptr);
    {
        XmStr t(title);
        Arg args[4];
        Cardinal n = 0;
        XtSetArg(args[n], XmNdialogTitle, static_cast<XmString>(t)), ++n;
        if (MenuName{menu_}.is_progress()) {
            XtSetArg(args[n], XmNmarginWidth, 0), ++n;
            XtSetArg(args[n], XmNmarginHeight, 0), ++n;
        }
        box_ = XmCreateMessageBox(shell_, const_cast<char*>("_box"), args, n);
    }
    if (MenuName{menu_}.is_colour_test()) colour_test(argc_, argv_);

    form_ =
        XtVaCreateManagedWidget("_form", xmFormWidgetClass, box_, XmNhorizontalSpacing,
                                geo::kFormSpacing, XmNverticalSpacing, geo::kFormSpacing, nullptr);
    if (MenuName{menu_}.is_progress()) progress_screen();

    graphic_ = XtVaCreateManagedWidget("graphic", xmLabelWidgetClass, form_, XmNlabelType, XmPIXMAP,
                                       XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 0,
                                       XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 0, nullptr);
    show_picture(graphic_, load_picture(graphic_, "shared/vexla.xpm2"));

    on(box_, XmNokCallback, [this](XtPointer) { on_ok(); });
    on(box_, XmNcancelCallback, [this](XtPointer) { on_cancel(); });
    on(box_, XmNhelpCallback, [this](XtPointer) { show_help(); });

    gui_default_labels(eng_);
    const char* seed = menu_seed(argc_, argv_);
    if (auto stop = eng_.process(seed)) {
        if (stop->pause_seconds) sleep(stop->pause_seconds);
        finish(stop->status);
    }
    flush_comment();

    const struct {
        unsigned char child;
        const BoundedString<15>& label;
    } buttons[] = {{XmDIALOG_OK_BUTTON, eng_.ok_button},
                   {XmDIALOG_CANCEL_BUTTON, eng_.cancel_button},
                   {XmDIALOG_HELP_BUTTON, eng_.help_button}};
    for (const auto& b : buttons) {
        Widget w = XmMessageBoxGetChild(box_, b.child);
        if (b.label.empty())
            XtUnmanageChild(w);
        else
            set_label(w, b.label.view());
    }
    // The label of Prev only decides whether the button is there; the
    // button shows its name.
    if (!eng_.prev_button.empty()) {
        Widget prev = XtVaCreateManagedWidget("Previous", xmPushButtonWidgetClass, box_, nullptr);
        on(prev, XmNactivateCallback, [this](XtPointer) { write_and_exit(52); });
    }

    eng_.update1(seed);

    XtManageChild(box_);
    XtRealizeWidget(shell_);
    // The printer assignment screen is 550 pixels wide, or as wide as what
    // it shows when that is more: a list cut off at the window's edge would
    // hide its scroll bar.  (Its natural width is known once it is laid
    // out; the window is widened through the shell, which the box follows.)
    if (eng_.menu_name().is_assignment()) {
        Dimension width = 0;
        XtVaGetValues(box_, XmNwidth, &width, nullptr);
        if (width < geo::kAssignWindowWidth)
            XtVaSetValues(shell_, XmNwidth, geo::kAssignWindowWidth, nullptr);
    }
    if (text_work_ != nullptr) XmProcessTraversal(text_work_, XmTRAVERSE_CURRENT);
    write_widget_map();
    if (eng_.menu_name().is_license()) show_help();
    XtAppMainLoop(app_);
    return 0;
}

void Gui::colour_test(int argc, char** argv) {
    if (argc < 3) finish(1);
    Display* dpy = XtDisplay(shell_);
    Colormap cmap = DefaultColormapOfScreen(XtScreen(shell_));
    XColor screen_colour, exact;
    finish(XAllocNamedColor(dpy, cmap, argv[2], &screen_colour, &exact) ? 0 : 1);
}

// --- pictures ---------------------------------------------------------------

Pixmap Gui::load_picture(Widget w, const std::string& path, std::vector<unsigned long>* cells) {
    std::vector<std::string> lines;
    bool close_failed = false;
    switch (pic::read_lines(path.c_str(), lines, close_failed)) {
        case pic::ReadResult::kCannotOpen:
            sink_.err("Error:  Unable to open " + path + "\n");
            finish(0);
        case pic::ReadResult::kNoMemory:
            finish(255);
        case pic::ReadResult::kOk:
            break;
    }
    if (close_failed) sink_.err("Error:  Unable to close " + path + ".\n");

    // The widget's depth and colormap, the display's default visual and the
    // root window of its default screen.
    Cardinal depth = 0;
    Colormap cmap = None;
    XtVaGetValues(w, XmNdepth, &depth, XmNcolormap, &cmap, nullptr);
    Display* dpy = XtDisplay(w);
    Pixmap pm = None;
    pic::PictureInfo info;
    if (pic::create_pixmap(dpy, DefaultVisual(dpy, DefaultScreen(dpy)),
                           RootWindow(dpy, DefaultScreen(dpy)), cmap, lines, depth, &pm,
                           &info) != pic::kOk)
        return None;
    if (cells != nullptr) *cells = std::move(info.allocated);
    return pm;
}

void Gui::show_picture(Widget label, Pixmap pm) {
    XtVaSetValues(label, XmNlabelPixmap, pm == None ? XmUNSPECIFIED_PIXMAP : pm, nullptr);
    // The label does not draw a new pixmap by itself when its size stays
    // the same (the progress screen's pictures): its window is cleared, so
    // the new picture is drawn at once.
    if (XtIsRealized(label)) XClearArea(XtDisplay(label), XtWindow(label), 0, 0, 0, 0, True);
}

// --- builders ---------------------------------------------------------------

Widget Gui::column() {
    if (column_ == nullptr)
        column_ = XtVaCreateManagedWidget(
            "rowcol", xmRowColumnWidgetClass, form_, XmNtopAttachment, XmATTACH_FORM, XmNtopOffset,
            geo::kColumnTop, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, graphic_, nullptr);
    return column_;
}

void Gui::com_ment() {
    eng_.cm_flg = 1;
    column();
    if (eng_.line_info == "DONE\n") {
        flush_comment();
        return;
    }
    comment_text_ += eng_.line_info.view();
    // A value that fills its room has lost the newline put after it; the
    // next comment still starts a line of its own.
    if (comment_text_.back() != '\n') comment_text_ += '\n';
}

// Each "DONE" line shows the comment lines gathered since the previous one
// as one label; lines after the last "DONE" are shown as well once the menu
// is read, so no comment goes missing.
void Gui::flush_comment() {
    if (comment_text_.empty()) return;
    std::string text = comment_text_;
    if (text.back() == '\n') text.pop_back();
    Widget label = XtVaCreateManagedWidget("_comment", xmLabelWidgetClass, column(), XmNalignment,
                                           XmALIGNMENT_BEGINNING, nullptr);
    set_label(label, text);
    comment_text_.clear();
}

void Gui::add_toggle(Widget& col, bool radio) {
    eng_.addrec();
    MenuItem* item = eng_.info_ptr;
    if (col == nullptr) {
        flush_comment();
        if (radio)
            col = XtVaCreateManagedWidget("rowcol", xmRowColumnWidgetClass, column(),
                                          XmNradioBehavior, True, XmNisHomogeneous, True,
                                          XmNentryClass, xmToggleButtonWidgetClass, XmNpacking,
                                          XmPACK_COLUMN, nullptr);
        else
            col = XtVaCreateManagedWidget("rowcol", xmRowColumnWidgetClass, column(), nullptr);
    }
    Widget t = XtVaCreateManagedWidget(item->text.c_str(), xmToggleButtonWidgetClass, col, XmNset,
                                       eng_.tog_wrk == '1', XmNindicatorType,
                                       radio ? XmONE_OF_MANY : XmN_OF_MANY, nullptr);
    set_label(t, item->text.c_str());
    on(t, XmNvalueChangedCallback, [this, item](XtPointer call) {
        bool set = static_cast<XmToggleButtonCallbackStruct*>(call)->set != 0;
        if (set && !item->selected) {
            item->selected = 1;
            ++eng_.cnt_sel;
        } else if (!set && item->selected) {
            item->selected = 0;
            --eng_.cnt_sel;
        }
    });
}

// Selection lines set the list flags as in the character installer, so both
// installers check and write the same answers.
void Gui::multi_select() {
    eng_.cb_flg = 1;
    add_toggle(multi_col_, false);
}

void Gui::single_select() {
    if (!eng_.cb_flg) eng_.rb_flg = 1;
    add_toggle(single_col_, true);
}

void Gui::in_put(const char* seed) {
    eng_.ip_flg = 1;
    flush_comment();
    Widget row = XtVaCreateManagedWidget("rowcol1", xmRowColumnWidgetClass, column(),
                                         XmNorientation, XmHORIZONTAL, nullptr);
    Widget label =
        XtVaCreateManagedWidget(eng_.line_info.c_str(), xmLabelWidgetClass, row, nullptr);
    set_label(label, eng_.line_info.view());
    // The answer holds 99 characters: the field takes no more, so what is
    // shown is what is written.
    text_work_ = XtVaCreateManagedWidget("text_work", xmTextFieldWidgetClass, row, XmNcolumns,
                                         geo::kInputColumns, XmNmaxLength,
                                         static_cast<int>(eng_.infostr.max_length), nullptr);
    if (seed != nullptr) {
        eng_.infostr = std::string_view(seed);
        XmTextFieldSetString(text_work_, const_cast<char*>(eng_.infostr.c_str()));
    }
    on(text_work_, XmNvalueChangedCallback, [this](XtPointer) {
        char* v = XmTextFieldGetString(text_work_);
        eng_.infostr = std::string_view(v ? v : "");
        XtFree(v);
    });
}

// --- main window's buttons --------------------------------------------------

void Gui::on_ok() {
    if (eng_.check_err() != 0) {
        show_error();
        return;
    }
    if (eng_.check_warn() != 0) {
        ask_warning();
        return;
    }
    write_and_exit(0);
}

void Gui::write_and_exit(int status) {
    eng_.retcd = status == 52 ? 2 : 0;
    // An answer given with OK goes into the response file first: a recording
    // that cannot be written stops the run before the results are written.
    if (const char* record = response_file_of(kRecordVariable);
        record != nullptr && status == 0 && record_answer(eng_, record) != 0)
        finish(kExitAnswerNotWritten);
    // An answer that could not be written is no answer (the message is out).
    if (eng_.out_put() != 0) status = kExitAnswerNotWritten;
    finish(status);
}

void Gui::on_cancel() {
    ask_cancel();
}

// The window manager's close button means what Cancel means; a menu
// without a Cancel button keeps its window.
void Gui::on_close_window() {
    if (box_ != nullptr && XtIsManaged(XmMessageBoxGetChild(box_, XmDIALOG_CANCEL_BUTTON)))
        ask_cancel();
}

// --- progress screen --------------------------------------------------------

void Gui::progress_screen() {
    const char* list = "shared/l_xpm2";
    bool close_failed = false;
    if (!read_name_list(list, pictures_, close_failed)) {
        sink_.err(std::string("Error:  Unable to open ") + list + "\n");
        finish(0);
    }
    if (close_failed) sink_.err(std::string("Error:  Unable to close ") + list + ".\n");
    progress_ = std::make_unique<Progress>(static_cast<int>(pictures_.size()));

    XtUnmanageChild(XmMessageBoxGetChild(box_, XmDIALOG_OK_BUTTON));
    XtUnmanageChild(XmMessageBoxGetChild(box_, XmDIALOG_HELP_BUTTON));
    on(box_, XmNcancelCallback, [this](XtPointer) { on_cancel(); });
    XtManageChild(box_);

    graphic_ = XtVaCreateManagedWidget("graphic", xmLabelWidgetClass, form_, XmNlabelType, XmPIXMAP,
                                       XmNwidth, geo::kPictureWidth, XmNheight, geo::kPictureHeight,
                                       XmNrecomputeSize, False, XmNalignment, XmALIGNMENT_CENTER,
                                       XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 0,
                                       XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 0, nullptr);
    if (!pictures_.empty()) {
        shown_ = load_picture(graphic_, pictures_[0], &shown_cells_);
        show_picture(graphic_, shown_);
        set_map_fact("picture", pictures_[0]);
    }
    percent_ = XtVaCreateManagedWidget(
        "percent", xmDrawingAreaWidgetClass, form_, XmNwidth, geo::kBarWidth, XmNheight,
        geo::kBarHeight, XmNborderWidth, geo::kBarBorder, XmNmarginWidth, geo::kBarMargin,
        XmNmarginHeight, geo::kBarMargin, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, graphic_,
        XmNleftAttachment, XmATTACH_FORM, nullptr);
    // The bar is drawn again whenever the window is uncovered.
    on(percent_, XmNexposeCallback, [this](XtPointer) { draw_percent(); });
    XtRealizeWidget(shell_);
    progress_tick();
    XtAppMainLoop(app_);
    finish(0);
}

void Gui::progress_tick() {
    struct stat st;
    if (::stat("shared/l_pcnt", &st) == 0) last_size_ = static_cast<long>(st.st_size);
    Progress::Tick t = progress_->tick(last_size_);
    if (t.finished) finish(0);
    if (t.show > 0) {
        const std::string& name = pictures_[static_cast<std::size_t>(t.show - 1)];
        std::vector<unsigned long> cells;
        Pixmap pm = load_picture(graphic_, name, &cells);
        show_picture(graphic_, pm);
        // The picture shown before gives its pixmap and colour cells back,
        // so a long run of pictures cannot fill a small colormap.
        Display* dpy = XtDisplay(graphic_);
        if (shown_ != None) XFreePixmap(dpy, shown_);
        if (!shown_cells_.empty()) {
            Colormap cmap = None;
            XtVaGetValues(graphic_, XmNcolormap, &cmap, nullptr);
            XFreeColors(dpy, cmap, shown_cells_.data(), static_cast<int>(shown_cells_.size()), 0);
        }
        shown_ = pm;
        shown_cells_ = std::move(cells);
        set_map_fact("picture", name);
    }
    if (t.redraw) {
        percent_now_ = t.percent;
        draw_percent();
    }
    set_map_fact("percent", percent_text(percent_now_));
    write_widget_map();
    unsigned long wait = first_rearm_ ? 100 : 2000;
    first_rearm_ = false;
    XtAppAddTimeOut(
        app_, wait, [](XtPointer self, XtIntervalId*) { static_cast<Gui*>(self)->progress_tick(); },
        this);
}

void Gui::draw_percent() {
    if (percent_ == nullptr || !XtIsRealized(percent_)) return;
    Display* dpy = XtDisplay(percent_);
    Window win = XtWindow(percent_);
    Pixel fg = 0, bg = 0;
    XtVaGetValues(percent_, XmNforeground, &fg, XmNbackground, &bg, nullptr);
    XGCValues v;
    v.foreground = fg;
    GC gc = XCreateGC(dpy, win, GCForeground, &v);
    XClearWindow(dpy, win);
    XFillRectangle(dpy, win, gc, 0, 0, static_cast<unsigned>(geo::kBarStep * percent_now_),
                   geo::kBarHeight);
    // The text is drawn so that it reads on both parts: in the foreground
    // colour beside the bar and in the background colour over it.  (An
    // and-reverse of the foreground would vanish into the bar wherever the
    // foreground is black.)
    const std::string text = percent_text(percent_now_);
    XSetForeground(dpy, gc, fg ^ bg);
    XSetFunction(dpy, gc, GXxor);
    XDrawString(dpy, win, gc, geo::kBarTextX, geo::kBarTextBaseline, text.c_str(),
                static_cast<int>(text.size()));
    XFreeGC(dpy, gc);
    XFlush(dpy);
}

}  // namespace ztg
