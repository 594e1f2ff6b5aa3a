// The list screen: the scrolled list of a menu that reads a list file, its
// buttons and its search field.
#include <X11/cursorfont.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>

#include "gui/app.h"
#include "gui/geometry.h"
#include "gui/xutil.h"

namespace ztg {

void Gui::input_file(const char* seed) {
    eng_.cb_flg = 1;
    flush_comment();
    // Printer menus: the printers of the earlier settings marked, or on the
    // printer assignment screen the printer model loaded, which out_put
    // writes.
    const MenuEngine::PrinterLoad load = eng_.complete_printers();
    if (eng_.assignment_screen()) {
        printer_screen(load);
        return;
    }

    // Rows: each item takes the next initial toggle; a '1' or an item the
    // seed already selected is marked and selected, counted once.
    for (MenuItem* p = eng_.info_beg; p != nullptr; p = p->next) {
        eng_.chk_tog(seed);
        if (eng_.tog_wrk == '1' && !p->selected) {
            p->selected = 1;
            ++eng_.cnt_sel;
        }
        rows_.add(p, row_text(eng_, *p, p->selected != 0));
    }
    make_list(rows_.texts, geo::kListRows);

    if (eng_.menu_name().is_terminals() || eng_.menu_name().is_printers())
        on(list_, XmNdefaultActionCallback, [this](XtPointer) { select_action(); });
    on(list_, XmNextendedSelectionCallback, [this](XtPointer call) { highlight(call); });

    // The buttons, left to right below the list; the select button only on
    // printer and terminal lists.
    const bool records = !plain_list(eng_);
    const Button buttons[] = {
        {&select_btn_, "select_button", eng_.select_button, records, [this] { select_action(); }},
        {&list_btn_, "list_button", eng_.list_button, true, [this] { show_selected(); }},
        {&all_btn_, "all_button", eng_.all_button, true, [this] { all_none(true); }},
        {&none_btn_, "none_button", eng_.none_button, true, [this] { all_none(false); }},
        {&info_btn_, "info_button", eng_.info_button, true, [this] { show_info(); }},
    };
    Widget left = button_row(column_, buttons);
    make_search(select_btn_ ? select_btn_ : (left ? left : column_));

    // The first row starts highlighted (the highlight handler runs once),
    // except on the last menu of an installation.
    if (!eng_.menu_name().is_last() && !rows_.empty()) XmListSelectPos(list_, 1, True);
    update_sensitivity();
}

void Gui::make_list(const std::vector<std::string>& texts, int visible, bool bars_from_start) {
    Arg args[6];
    Cardinal n = 0;
    XtSetArg(args[n], XmNvisibleItemCount, visible), ++n;
    XtSetArg(args[n], XmNwidth, geo::kListWidth), ++n;
    XtSetArg(args[n], XmNlistSizePolicy, XmCONSTANT), ++n;
    XtSetArg(args[n], XmNselectionPolicy, XmEXTENDED_SELECT), ++n;
    if (bars_from_start) XtSetArg(args[n], XmNscrollBarDisplayPolicy, XmSTATIC), ++n;
    list_ = scrolled_list(column(), args, n);
    std::vector<XmString> items;
    items.reserve(texts.size());
    for (const auto& r : texts)
        items.push_back(XmStringCreateLocalized(const_cast<char*>(r.c_str())));
    XmListAddItemsUnselected(list_, items.data(), static_cast<int>(items.size()), 0);
    for (XmString x : items) XmStringFree(x);
    XtManageChild(list_);
}

Widget Gui::button_row(Widget above, std::span<const Button> buttons) {
    Widget left = nullptr;
    for (const Button& b : buttons) {
        if (!b.shown || b.label.empty()) continue;
        *b.w = XtVaCreateManagedWidget(b.name, xmPushButtonWidgetClass, form_, XmNwidth,
                                       geo::kButtonWidth, XmNheight, geo::kButtonHeight,
                                       XmNrecomputeSize, False, XmNtopAttachment, XmATTACH_WIDGET,
                                       XmNtopWidget, above, XmNleftAttachment, XmATTACH_WIDGET,
                                       XmNleftWidget, left ? left : graphic_, nullptr);
        set_label(*b.w, b.label.view());
        on(*b.w, XmNactivateCallback, [act = b.act](XtPointer) { act(); });
        left = *b.w;
    }
    return left;
}

void Gui::make_search(Widget above) {
    if (eng_.search_line.empty()) return;
    Widget row = XtVaCreateManagedWidget("rowcol1", xmRowColumnWidgetClass, form_, XmNorientation,
                                         XmHORIZONTAL, XmNtopAttachment, XmATTACH_WIDGET,
                                         XmNtopWidget, above, XmNleftAttachment, XmATTACH_WIDGET,
                                         XmNleftWidget, graphic_, nullptr);
    Widget label = XtVaCreateManagedWidget("search_line", xmLabelWidgetClass, row, nullptr);
    set_label(label, eng_.search_line.view());
    Widget field = XtVaCreateManagedWidget("text_work", xmTextFieldWidgetClass, row, XmNcolumns,
                                           geo::kSearchColumns, nullptr);
    on(field, XmNvalueChangedCallback, [this, field](XtPointer) {
        char* v = XmTextFieldGetString(field);
        std::string typed = v ? v : "";
        XtFree(v);
        eng_.infostr = typed;
        // The row goes to the top even near the end of the list, where
        // the rows below it leave part of the list empty: the first item
        // not less than the typed text is always the second row.
        XmListSetPos(list_, printer_screen_ ? printer_search_top(prows_, eng_.info_beg, typed)
                                            : search_top(eng_.info_beg, typed));
    });
}

std::vector<int> Gui::highlighted() const {
    std::vector<int> out;
    int* pos = nullptr;
    int n = 0;
    if (list_ != nullptr && XmListGetSelectedPos(list_, &pos, &n)) {
        out.assign(pos, pos + n);
        XtFree(reinterpret_cast<char*>(pos));
    }
    return out;
}

void Gui::replace_row(int pos, const std::string& text) {
    rows_.texts[static_cast<std::size_t>(pos - 1)] = text;
    XmStr s(text);
    XmString item = s;
    XmListReplaceItemsPos(list_, &item, 1, pos);
}

// Rows stand for items by position, so items with equal texts, or texts
// shown with their '-' put back, are told apart.
void Gui::highlight(XtPointer) {
    if (printer_screen_) {
        printer_highlight();
        return;
    }
    const std::vector<int> rows = highlighted();
    if (plain_list(eng_)) {
        for (MenuItem* p : rows_.items) p->selected = 0;
        eng_.cnt_sel = 0;
        for (int pos : rows) {
            rows_.items[static_cast<std::size_t>(pos - 1)]->selected = 1;
            ++eng_.cnt_sel;
        }
        // The marks follow the selections (the rows from the first to the
        // last that changed, in one call); the highlight stays as it was.
        std::size_t first = rows_.size(), last = 0;
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if ((rows_.texts[i][0] == '*') != (rows_.items[i]->selected != 0)) {
                rows_.texts[i] = switch_mark(rows_.texts[i]);
                if (first == rows_.size()) first = i;
                last = i;
            }
        }
        if (first < rows_.size()) {
            std::vector<XmString> items;
            for (std::size_t i = first; i <= last; ++i)
                items.push_back(XmStringCreateLocalized(const_cast<char*>(rows_.texts[i].c_str())));
            XmListReplaceItemsPos(list_, items.data(), static_cast<int>(items.size()),
                                  static_cast<int>(first + 1));
            for (XmString x : items) XmStringFree(x);
            // Replaced rows lose their highlight: it is given back.
            for (int pos : rows)
                if (pos > static_cast<int>(first) && pos <= static_cast<int>(last) + 1 &&
                    !XmListPosSelected(list_, pos))
                    XmListSelectPos(list_, pos, False);
        }
    }
    if (highlight_ran_) update_sensitivity();
    highlight_ran_ = true;
}

void Gui::busy(bool on) {
    if (!XtIsRealized(shell_)) return;
    Display* dpy = XtDisplay(shell_);
    static Cursor watch = None;
    if (on) {
        if (watch == None) watch = XCreateFontCursor(dpy, XC_watch);
        XDefineCursor(dpy, XtWindow(shell_), watch);
    } else {
        XUndefineCursor(dpy, XtWindow(shell_));
    }
    XFlush(dpy);
}

void Gui::select_action() {
    const std::vector<int> rows = highlighted();
    if (rows.empty()) return;
    busy(true);
    for (int pos : rows) {
        replace_row(pos, switch_mark(rows_.texts[static_cast<std::size_t>(pos - 1)]));
        MenuItem* item = rows_.items[static_cast<std::size_t>(pos - 1)];
        item->selected = !item->selected;
        eng_.cnt_sel += item->selected ? 1 : -1;
    }
    busy(false);
    // With the highlight gone, select and info have nothing to act on.
    XmListDeselectAllItems(list_);
    update_sensitivity();
}

void Gui::all_none(bool all) {
    busy(true);
    // Every row anew in one call: a list of thousands of rows replaced row
    // by row would be laid out thousands of times.
    std::vector<XmString> items;
    items.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        rows_.items[i]->selected = all ? 1 : 0;
        if ((rows_.texts[i][0] == '*') != all) rows_.texts[i] = switch_mark(rows_.texts[i]);
        items.push_back(XmStringCreateLocalized(const_cast<char*>(rows_.texts[i].c_str())));
    }
    if (!items.empty())
        XmListReplaceItemsPos(list_, items.data(), static_cast<int>(items.size()), 1);
    for (XmString x : items) XmStringFree(x);
    eng_.cnt_sel = all ? static_cast<int>(rows_.size()) : 0;
    busy(false);
    XmListDeselectAllItems(list_);
    update_sensitivity();
}

void Gui::update_sensitivity() {
    if (printer_screen_) {
        update_printer_buttons();
        return;
    }
    Sensitivity s = sensitivity(static_cast<int>(highlighted().size()), eng_.cnt_sel,
                                static_cast<int>(rows_.size()));
    const std::pair<Widget, bool> set[] = {{select_btn_, s.select},
                                           {info_btn_, s.info},
                                           {list_btn_, s.list},
                                           {none_btn_, s.none},
                                           {all_btn_, s.all}};
    for (const auto& [w, on] : set)
        if (w != nullptr) XtSetSensitive(w, on);
}

}  // namespace ztg
