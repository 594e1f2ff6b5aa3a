// Small helpers over Xt and Motif: callbacks that run C++ functions,
// compound strings, and the widget map that tests read.
#pragma once

#include <Xm/Xm.h>

#include <functional>
#include <string>
#include <string_view>

namespace ztg {

// Runs `fn` on the widget's callback `name` (XmNactivateCallback, ...); the
// function lives as long as the widget.  Every such callback leaves the
// widget map up to date afterwards.
void on(Widget w, const char* name, std::function<void(XtPointer call_data)> fn);

// Runs `fn` when the window manager asks to close `shell` (its close
// button, WM_DELETE_WINDOW) instead of the toolkit's own answer, which
// would destroy the window and leave the process running without one.
void on_close(Widget shell, std::function<void()> fn);

// A compound string that frees itself.
class XmStr {
  public:
    explicit XmStr(std::string_view text);
    ~XmStr();
    XmStr(const XmStr&) = delete;
    XmStr& operator=(const XmStr&) = delete;
    operator XmString() const { return s_; }

  private:
    XmString s_;
};

// The plain text of a compound string.
std::string xm_text(XmString s);

// Sets a widget's XmNlabelString.
void set_label(Widget w, std::string_view text);

// A scrolled list named "list" that keeps the width it is given (an XmNwidth
// among `args`): it sits in a form of its own, since a row-column or a
// message box would size it to its rows.
Widget scrolled_list(Widget parent, Arg* args, Cardinal n);

// The widget map: when the environment names a file in ZTINSTG_WIDGETS, the
// program writes there, after every change it makes, one line per managed
// widget of its shells: name path, class, place on the screen, size,
// sensitivity and the state a user sees (label, toggle state, text, list
// rows, dialog title).  End-to-end tests find buttons and read the screen
// through it; without the variable nothing is written.
void map_shell(Widget shell);    // a shell whose widgets the map shows
void unmap_shell(Widget shell);  // a dialog shell going away
void set_map_fact(const std::string& key, const std::string& value);
void write_widget_map();

}  // namespace ztg
