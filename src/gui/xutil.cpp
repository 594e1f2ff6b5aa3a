/*
 * Lets C++ functions act as Xt callbacks, converts between text and Motif compound strings, and
 * writes the widget map. on and on_close each put one Action on the heap, run it through
 * run_action, which rewrites the map afterwards, and delete it from the widget's destroy callback.
 * The registered shells and the key/value facts are process-wide statics. write_widget_map writes
 * the facts first, then walks each shell depth-first through describe, emitting one JSON line per
 * widget. Each call replaces the file named by ZTINSTG_WIDGETS as a whole.
 */
#include "gui/xutil.h"

#include <X11/IntrinsicP.h>  // with CoreP.h: a widget class's name
#include <Xm/Form.h>
#include <Xm/LabelG.h>
#include <Xm/List.h>
#include <Xm/Protocols.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/ToggleBG.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "runtime/outfile.h"

namespace ztg {

namespace {

// Holds the function on the heap because Xt passes client data as a single pointer.
struct Action {
    std::function<void(XtPointer)> fn;
};

// The map is rewritten after the function runs, so it shows whatever the callback changed.
void run_action(Widget, XtPointer client, XtPointer call) {
    static_cast<Action*>(client)->fn(call);
    write_widget_map();
}

// Registered on XmNdestroyCallback with the same pointer as the action, so each Action is deleted
// once, when its widget goes.
void free_action(Widget, XtPointer client, XtPointer) {
    delete static_cast<Action*>(client);
}

}  // namespace

// Two callbacks share one Action: the named one runs it and destroy frees it. Calling on twice
// creates two independent Actions.
void on(Widget w, const char* name, std::function<void(XtPointer)> fn) {
    auto* a = new Action{std::move(fn)};
    XtAddCallback(w, name, run_action, a);
    XtAddCallback(w, XmNdestroyCallback, free_action, a);
}

void on_close(Widget shell, std::function<void()> fn) {
    // XmDO_NOTHING keeps the toolkit from acting on WM_DELETE_WINDOW itself, so only fn decides
    // what happens.
    XtVaSetValues(shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
    auto* a = new Action{[fn = std::move(fn)](XtPointer) { fn(); }};
    Atom del = XmInternAtom(XtDisplay(shell), const_cast<char*>("WM_DELETE_WINDOW"), False);
    XmAddWMProtocolCallback(shell, del, run_action, a);
    XtAddCallback(shell, XmNdestroyCallback, free_action, a);
}

// The temporary std::string supplies the NUL terminator that a string_view may lack. It lives
// until the end of the full expression.
XmStr::XmStr(std::string_view text)
    : s_(XmStringCreateLocalized(const_cast<char*>(std::string(text).c_str()))) {}

XmStr::~XmStr() {
    XmStringFree(s_);
}

// Text components are concatenated, separators become '\n', and other components are dropped. A
// null string or a context that fails gives "".
std::string xm_text(XmString s) {
    std::string out;
    if (s == nullptr) return out;
    XmStringContext ctx;
    if (!XmStringInitContext(&ctx, s)) return out;
    XmStringComponentType type;
    unsigned int len = 0;
    XtPointer value = nullptr;
    while ((type = XmStringGetNextTriple(ctx, &len, &value)) != XmSTRING_COMPONENT_END) {
        if (type == XmSTRING_COMPONENT_TEXT || type == XmSTRING_COMPONENT_LOCALE_TEXT)
            out.append(static_cast<const char*>(value), len);
        else if (type == XmSTRING_COMPONENT_SEPARATOR)
            out.push_back('\n');
        // Every component value is freed, including those that were not appended.
        XtFree(static_cast<char*>(value));
        value = nullptr;
    }
    XmStringFreeContext(ctx);
    return out;
}

void set_label(Widget w, std::string_view text) {
    XmStr s(text);
    XtVaSetValues(w, XmNlabelString, static_cast<XmString>(s), nullptr);
}

// XmCreateScrolledList returns the list unmanaged, so the caller must manage it. Only the form
// holder is managed here.
Widget scrolled_list(Widget parent, Arg* args, Cardinal n) {
    Widget holder = XtVaCreateManagedWidget("listbox", xmFormWidgetClass, parent, nullptr);
    return XmCreateScrolledList(holder, const_cast<char*>("list"), args, n);
}

// --- the widget map -------------------------------------------------------

namespace {

std::vector<Widget>& shells() {
    static std::vector<Widget> v;
    return v;
}

std::map<std::string, std::string>& facts() {
    static std::map<std::string, std::string> m;
    return m;
}

std::string json(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out + "\"";
}

// Compares resource names exactly against the widget class's full resource list, then frees the
// list.
bool has_resource(Widget w, const char* name) {
    XtResourceList res;
    Cardinal n;
    XtGetResourceList(XtClass(w), &res, &n);
    bool found = false;
    for (Cardinal i = 0; i < n && !found; ++i)
        if (std::string_view(res[i].resource_name) == name) found = true;
    XtFree(reinterpret_cast<char*>(res));
    return found;
}

// `path` names the widget by the names from its shell down; a widget whose
// name an earlier sibling has already gets "#2", "#3", ... after it.
// `viewable`: whether the widget's shell is on the screen, so that a click
// reaches it.
void describe(Widget w, const std::string& path, bool viewable, std::string& out) {
    // Only a shell recomputes viewable: it must be realized and its window's map state must be
    // IsViewable. Descendants inherit the shell's answer.
    bool shell = XtIsShell(w);
    if (shell) {
        XWindowAttributes a;
        viewable = XtIsRealized(w) && XGetWindowAttributes(XtDisplay(w), XtWindow(w), &a) &&
                   a.map_state == IsViewable;
    }
    // An unmanaged non-shell widget is skipped together with its whole subtree.
    if (!shell && !XtIsManaged(w)) return;
    Position x = 0, y = 0;
    Dimension wd = 0, ht = 0;
    // Translating (0,0) gives the widget's origin in root-window (screen) coordinates.
    XtTranslateCoords(w, 0, 0, &x, &y);
    XtVaGetValues(w, XmNwidth, &wd, XmNheight, &ht, nullptr);
    out += "{\"path\":" + json(path) + ",\"class\":" + json(XtClass(w)->core_class.class_name);
    out += ",\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y);
    out += ",\"w\":" + std::to_string(wd) + ",\"h\":" + std::to_string(ht);
    out += std::string(",\"sensitive\":") + (XtIsSensitive(w) ? "true" : "false");
    out += std::string(",\"viewable\":") + (viewable ? "true" : "false");
    if (shell) {
        char* title = nullptr;
        XtVaGetValues(w, XmNtitle, &title, nullptr);
        out += ",\"title\":" + json(title ? title : "");
        out += std::string(",\"realized\":") + (XtIsRealized(w) ? "true" : "false");
    }
    if (XmIsList(w)) {
        XmStringTable items = nullptr;
        int count = 0, top = 0, visible = 0;
        XtVaGetValues(w, XmNitems, &items, XmNitemCount, &count, XmNtopItemPosition, &top,
                      XmNvisibleItemCount, &visible, nullptr);
        out += ",\"items\":[";
        for (int i = 0; i < count; ++i) out += (i ? "," : "") + json(xm_text(items[i]));
        out += "],\"top\":" + std::to_string(top) + ",\"visible\":" + std::to_string(visible);
        int* pos = nullptr;
        int npos = 0;
        out += ",\"highlighted\":[";
        // The positions are 1-based and the returned array is owned by the caller, which is why it
        // is freed. The items table above belongs to the widget and is not freed.
        if (XmListGetSelectedPos(w, &pos, &npos)) {
            for (int i = 0; i < npos; ++i) out += (i ? "," : "") + std::to_string(pos[i]);
            XtFree(reinterpret_cast<char*>(pos));
        }
        out += "]";
        // Where the rows in view are, so a test can click one.
        out += ",\"rows\":[";
        bool first = true;
        // Covers positions top through top+visible-1, capped at count. With top 3, visible 4 and
        // count 5, the rows are 3, 4 and 5. Each row is written as [position, screen y, height],
        // where y is the list's screen y plus the row's offset.
        for (int i = top; i > 0 && i < top + visible && i <= count; ++i) {
            Position rx = 0, ry = 0;
            Dimension rw = 0, rh = 0;
            if (!XmListPosToBounds(w, i, &rx, &ry, &rw, &rh)) continue;
            out += std::string(first ? "" : ",") + "[" + std::to_string(i) + "," +
                   std::to_string(y + ry) + "," + std::to_string(rh) + "]";
            first = false;
        }
        out += "]";
    } else if (XmIsTextField(w)) {
        char* v = XmTextFieldGetString(w);
        short cols = 0;
        XtVaGetValues(w, XmNcolumns, &cols, nullptr);
        out += ",\"value\":" + json(v ? v : "") + ",\"columns\":" + std::to_string(cols);
        XtFree(v);
    } else if (XmIsText(w)) {
        char* v = XmTextGetString(w);
        out += ",\"value\":" + json(v ? v : "");
        XtFree(v);
    }
    if (XmIsToggleButton(w) || XmIsToggleButtonGadget(w))
        out += std::string(",\"set\":") + (XmToggleButtonGetState(w) ? "true" : "false");
    // Shells are excluded from the label. The fetched label is a copy, which is why it is freed.
    if (!shell && has_resource(w, XmNlabelString)) {
        XmString s = nullptr;
        XtVaGetValues(w, XmNlabelString, &s, nullptr);
        out += ",\"label\":" + json(xm_text(s));
        XmStringFree(s);
    }
    if (has_resource(w, XmNmessageString)) {
        XmString s = nullptr;
        XtVaGetValues(w, XmNmessageString, &s, nullptr);
        out += ",\"message\":" + json(xm_text(s));
        XmStringFree(s);
    }
    // The line is closed before recursing, so a parent always precedes its children in the file.
    out += "}\n";
    if (XtIsComposite(w)) {
        WidgetList kids = nullptr;
        Cardinal n = 0;
        XtVaGetValues(w, XmNchildren, &kids, XmNnumChildren, &n, nullptr);
        // Numbering is per parent. A second child named "ok" becomes "ok#2", giving a path such as
        // "top.form.ok#2".
        std::map<std::string, int> seen;
        for (Cardinal i = 0; i < n; ++i) {
            std::string name = XtName(kids[i]);
            int k = ++seen[name];
            describe(kids[i], path + "." + name + (k > 1 ? "#" + std::to_string(k) : ""), viewable,
                     out);
        }
    }
}

}  // namespace

void map_shell(Widget shell) {
    shells().push_back(shell);
    // The map is written again once the shell is on the screen.
    XtAddEventHandler(
        shell, StructureNotifyMask, False,
        [](Widget, XtPointer, XEvent* e, Boolean*) {
            // The position and viewable state settle only once the shell is mapped, so the map is
            // rewritten then.
            if (e->type == MapNotify) write_widget_map();
        },
        nullptr);
}

void unmap_shell(Widget shell) {
    auto& v = shells();
    // Removes every entry for this shell.
    v.erase(std::remove(v.begin(), v.end(), shell), v.end());
}

void set_map_fact(const std::string& key, const std::string& value) {
    // A later value for the same key replaces the earlier one. std::map writes the facts out in
    // key order.
    facts()[key] = value;
}

void write_widget_map() {
    const char* file = std::getenv("ZTINSTG_WIDGETS");
    // Without a non-empty variable, nothing is computed or written.
    if (file == nullptr || *file == '\0') return;
    std::string out;
    for (const auto& [k, v] : facts())
        out += "{\"fact\":" + json(k) + ",\"value\":" + json(v) + "}\n";
    // Each root path is the shell's own name. The false passed in is replaced, because describe
    // recomputes viewable for every shell.
    for (Widget s : shells()) describe(s, XtName(s), false, out);
    ZtioReplaceFile(file, out.data(), out.size());
}

}  // namespace ztg
