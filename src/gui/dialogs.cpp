// The dialogs: error, warning and cancel questions, help, selected entries
// and terminal information.  Each is made anew when it is needed and goes
// away when it is closed.
#include <Xm/DialogS.h>
#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/ScrolledW.h>
#include <Xm/Text.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <new>

#include "gui/app.h"
#include "gui/geometry.h"
#include "gui/xutil.h"
#include "runtime/outfile.h"

namespace ztg {

std::string Gui::ok_label() const {
    // The menu may have no OK button; its dialogs still need one to close.
    return eng_.ok_button.empty() ? kOkLabel : eng_.ok_button.c_str();
}

Widget Gui::dialog(const DialogSpec& d) {
    XmStr title(d.title);
    XmStr message(d.message);
    Arg args[3];
    Cardinal n = 0;
    XtSetArg(args[n], XmNdialogTitle, static_cast<XmString>(title)), ++n;
    XtSetArg(args[n], XmNmessageString, static_cast<XmString>(message)), ++n;
    XtSetArg(args[n], XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL), ++n;
    // Each kind through its own creator: only that gives the dialog the
    // kind's symbol (a message dialog told its type afterwards has none).
    using Create = Widget (*)(Widget, String, ArgList, Cardinal);
    Create create = XmCreateMessageDialog;
    switch (d.type) {
        case XmDIALOG_ERROR:
            create = XmCreateErrorDialog;
            break;
        case XmDIALOG_WARNING:
            create = XmCreateWarningDialog;
            break;
        case XmDIALOG_INFORMATION:
            create = XmCreateInformationDialog;
            break;
        default:
            break;
    }
    Widget box = create(shell_, const_cast<char*>(d.name), args, n);
    Widget shell = XtParent(box);
    XtVaSetValues(shell, XmNtitle, d.title.c_str(), nullptr);

    XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_HELP_BUTTON));
    const std::pair<unsigned char, const char*> buttons[] = {{XmDIALOG_OK_BUTTON, d.ok},
                                                             {XmDIALOG_CANCEL_BUTTON, d.cancel}};
    for (const auto& [child, label] : buttons) {
        Widget b = XmMessageBoxGetChild(box, child);
        if (label == nullptr)
            XtUnmanageChild(b);
        else if (*label != '\0')
            set_label(b, label);
    }
    if (d.cancel_default || d.ok == nullptr)
        XtVaSetValues(box, XmNdefaultButtonType, XmDIALOG_CANCEL_BUTTON, nullptr);
    if (d.on_ok) on(box, XmNokCallback, [f = d.on_ok](XtPointer) { f(); });
    if (d.on_cancel) on(box, XmNcancelCallback, [f = d.on_cancel](XtPointer) { f(); });

    // Closing the dialog's window is its Cancel (or No).
    on_close(shell, [box, f = d.on_cancel] {
        if (f) f();
        XtUnmanageChild(box);
    });
    map_shell(shell);
    XtAddCallback(
        box, XmNunmapCallback,
        [](Widget w, XtPointer, XtPointer) {
            unmap_shell(XtParent(w));
            XtDestroyWidget(XtParent(w));
            write_widget_map();
        },
        nullptr);
    XtAddCallback(
        box, XmNmapCallback, [](Widget, XtPointer, XtPointer) { write_widget_map(); }, nullptr);
    return box;
}

void Gui::show_dialog(Widget box) {
    XtManageChild(box);
    write_widget_map();
}

void Gui::show_error() {
    std::string ok = ok_label();
    show_dialog(dialog({XmDIALOG_ERROR, "dialog", "Error", eng_.err_wrk.c_str(), ok.c_str(),
                        nullptr, nullptr, nullptr}));
}

void Gui::ask_warning() {
    show_dialog(dialog({XmDIALOG_WARNING, "do_warn", "Warning", eng_.warn_wrk.c_str(), "  Yes  ",
                        "  No   ", [this] { write_and_exit(0); }, nullptr}));
}

// The cancel marker is made here, not by a shell: an empty "shared/cancel"
// tells the install script the user gave up.  No is the default answer.
// The question is asked once at a time (the close button of the main
// window can be pressed while it is shown).
void Gui::ask_cancel() {
    if (cancel_question_ != nullptr) return;
    cancel_question_ = dialog({XmDIALOG_WARNING, "dialog", "Cancel",
                               "Warning: Are you sure you want to cancel?", "  Yes  ", "  No   ",
                               [this] {
                                   if (ZtioReplaceFile("shared/cancel", "", 0) != 0)
                                       sink_.err("Error:  Unable to create shared/cancel\n");
                                   finish(51);
                               },
                               nullptr, true});
    XtAddCallback(
        cancel_question_, XmNdestroyCallback,
        [](Widget, XtPointer self, XtPointer) {
            static_cast<Gui*>(self)->cancel_question_ = nullptr;
        },
        this);
    show_dialog(cancel_question_);
}

namespace {

// The whole help file, or nothing when it is missing or not a regular file
// (a directory or a FIFO is no help text).
enum class HelpRead { kMissing, kOk, kNoMemory };
HelpRead read_help(const std::string& path, std::string& text) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return HelpRead::kMissing;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return HelpRead::kMissing;
    }
    HelpRead r = HelpRead::kOk;
    try {
        char buf[65536];
        ssize_t got;
        while ((got = ::read(fd, buf, sizeof buf)) > 0)
            text.append(buf, static_cast<std::size_t>(got));
    } catch (const std::bad_alloc&) {
        text.clear();
        text.shrink_to_fit();
        r = HelpRead::kNoMemory;
    }
    ::close(fd);
    return r;
}

}  // namespace

void Gui::show_help() {
    const std::string path = help_file_name(eng_);
    std::string text;
    switch (read_help(path, text)) {
        case HelpRead::kMissing:
            return;
        case HelpRead::kNoMemory:
            sink_.err("Can't alloc enough space for " + path);
            return;
        case HelpRead::kOk:
            break;
    }
    if (text.empty()) sink_.err("Warning: may not have read entire file!\n");

    Widget box = dialog(
        {XmDIALOG_MESSAGE, "Help", help_title(eng_), "", nullptr, "  OK  ", nullptr, nullptr});
    Widget sw =
        XtVaCreateManagedWidget("text_s", xmScrolledWindowWidgetClass, box, XmNwidth,
                                geo::kHelpWidth, XmNheight, geo::kHelpHeight, XmNscrollingPolicy,
                                XmAUTOMATIC, XmNscrollBarDisplayPolicy, XmAS_NEEDED, nullptr);
    // The text is as large as what it holds; the window scrolls it.
    short rows = 0, cols = 0, col = 0;
    for (char c : text) {
        if (c == '\n') {
            if (rows < geo::kHelpTextMax) ++rows;
            col = 0;
        } else if (col < geo::kHelpTextMax && ++col > cols) {
            cols = col;
        }
    }
    if (col > 0 && rows < geo::kHelpTextMax) ++rows;
    Widget tw = XtVaCreateManagedWidget(
        "text_w", xmTextWidgetClass, sw, XmNeditMode, XmMULTI_LINE_EDIT, XmNeditable, False,
        XmNcursorPositionVisible, False, XmNshadowThickness, 0, XmNrows, rows ? rows : 1,
        XmNcolumns, cols ? cols : 1, nullptr);
    XmTextSetString(tw, const_cast<char*>(text.c_str()));
    show_dialog(box);
}

void Gui::show_selected() {
    if (eng_.cnt_sel <= 0) return;
    std::vector<std::string> texts;
    for (const MenuItem* p = eng_.info_beg; p != nullptr; p = p->next)
        if (p->selected) texts.push_back(shown_text(*p));
    if (texts.empty()) return;
    std::string ok = ok_label();
    Widget box = dialog(
        {XmDIALOG_MESSAGE, "Help", "Selected Entries", "", nullptr, ok.c_str(), nullptr, nullptr});
    Arg args[3];
    Cardinal n = 0;
    XtSetArg(args[n], XmNvisibleItemCount, geo::kSelectedRows), ++n;
    XtSetArg(args[n], XmNwidth, geo::kSelectedWidth), ++n;
    XtSetArg(args[n], XmNscrollBarDisplayPolicy, XmSTATIC), ++n;
    Widget list = scrolled_list(box, args, n);
    for (const auto& t : texts) {
        XmStr s(t);
        XmListAddItemUnselected(list, s, 0);
    }
    XtManageChild(list);
    show_dialog(box);
}

// The information of the first highlighted row's terminal.
void Gui::show_info() {
    const std::vector<int> rows = highlighted();
    if (rows.empty()) return;
    const MenuItem* item = rows_.items[static_cast<std::size_t>(rows[0] - 1)];
    std::string ok = ok_label();
    show_dialog(dialog({XmDIALOG_INFORMATION, "Info", "Terminal Information", terminal_info(*item),
                        nullptr, ok.c_str(), nullptr, nullptr}));
}

}  // namespace ztg
