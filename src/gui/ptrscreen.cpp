// The printer assignment screen: a row per assignment of each printer, the
// set-up line of the first highlighted row, and the buttons Assign, Setup,
// Delete and Copy with their dialogs.  Every change goes at once into the
// printer model, which out_put writes when the menu is answered; what the
// buttons do to the rows and the model is worked out in model.cpp, and
// this file only shows it.
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <memory>

#include "gui/app.h"
#include "gui/geometry.h"
#include "gui/xutil.h"
#include "printer/ztinsta.h"

namespace ztg {

void Gui::printer_screen(MenuEngine::PrinterLoad load) {
    if (load == MenuEngine::PrinterLoad::NoDestinations) {
        // Without destinations nothing could be assigned: no list, and the
        // reason where the list would be (and for the install log).
        sink_.err(std::string(kNoDestinationList) + "\n");
        Widget label = XtVaCreateManagedWidget("_error", xmLabelWidgetClass, column(), XmNalignment,
                                               XmALIGNMENT_BEGINNING, nullptr);
        set_label(label, kNoDestinationList);
        return;
    }
    printer_screen_ = true;
    prows_.build(eng_, eng_.printers());
    // Rows come and go here, and the window keeps its size: the scroll bars
    // are there from the start, so that an eleventh row or one wider than
    // the list never pushes a bar or the buttons out of the window.
    make_list(prows_.texts, geo::kPrinterRows, true);
    on(list_, XmNextendedSelectionCallback, [this](XtPointer) { printer_highlight(); });

    setup_out_ = XtVaCreateManagedWidget("setup_out", xmLabelWidgetClass, form_, XmNalignment,
                                         XmALIGNMENT_BEGINNING, XmNtopAttachment, XmATTACH_WIDGET,
                                         XmNtopWidget, column_, XmNleftAttachment, XmATTACH_WIDGET,
                                         XmNleftWidget, graphic_, nullptr);
    set_label(setup_out_, eng_.info_beg ? shown_text(*eng_.info_beg) : std::string());

    const Button buttons[] = {
        {&assign_btn_, "assign_button", eng_.assign_button, true, [this] { assign_dialog(); }},
        {&setup_btn_, "setup_button", eng_.setup_button, true, [this] { setup_dialog(); }},
        {&delete_btn_, "delete_button", eng_.delete_button, true, [this] { delete_dialog(); }},
        {&copy_btn_, "copy_button", eng_.copy_button, true, [this] { assign_dialog(); }},
    };
    Widget left = button_row(setup_out_, buttons);
    make_search(left ? left : setup_out_);

    // The first row starts highlighted, its set-up line shown.
    if (prows_.size() > 0) XmListSelectPos(list_, 1, True);
    update_sensitivity();
}

std::vector<std::size_t> Gui::highlighted_rows() const {
    std::vector<std::size_t> out;
    for (int pos : highlighted()) out.push_back(static_cast<std::size_t>(pos - 1));
    return out;
}

void Gui::printer_highlight() {
    const std::vector<std::size_t> rows = highlighted_rows();
    if (highlight_ran_) update_sensitivity();
    highlight_ran_ = true;
    set_label(setup_out_,
              rows.empty() ? std::string() : printer_setup_line(eng_.printers(), prows_, rows[0]));
}

void Gui::update_printer_buttons() {
    const PrinterSensitivity s = printer_sensitivity(prows_, highlighted_rows());
    const std::pair<Widget, bool> set[] = {{assign_btn_, s.assign},
                                           {setup_btn_, s.setup},
                                           {delete_btn_, s.remove},
                                           {copy_btn_, s.copy}};
    for (const auto& [w, on] : set)
        if (w != nullptr) XtSetSensitive(w, on);
}

void Gui::printer_done() {
    set_label(setup_out_, "");
    XmListDeselectAllItems(list_);
    update_sensitivity();
}

// Assign and Copy: the destinations in a list of their own; OK gives each
// chosen one to the printer of each highlighted row.
void Gui::assign_dialog() {
    PrinterModel& m = eng_.printers();
    if (m.diB.empty()) {
        show_dialog(dialog({XmDIALOG_WARNING, "dialog", "Warning",
                            "Warning: No destinations available.", "", "", nullptr, nullptr}));
        return;
    }
    if (highlighted().empty()) return;
    const std::string ok = ok_label();
    auto chosen = std::make_shared<Widget>(nullptr);
    Widget box = dialog({XmDIALOG_MESSAGE, "Assign", "Destinations", "", ok.c_str(), "",
                         [this, chosen] {
                             std::vector<std::size_t> dests;
                             int* pos = nullptr;
                             int n = 0;
                             if (XmListGetSelectedPos(*chosen, &pos, &n)) {
                                 for (int k = 0; k < n; ++k)
                                     dests.push_back(static_cast<std::size_t>(pos[k] - 1));
                                 XtFree(reinterpret_cast<char*>(pos));
                             }
                             if (dests.empty()) return;
                             for (const RowEdit& e : assign_destinations(
                                      eng_.printers(), prows_, highlighted_rows(), dests)) {
                                 XmStr s(e.text);
                                 XmString item = s;
                                 const int at = static_cast<int>(e.at) + 1;
                                 if (e.kind == RowEdit::Kind::kReplace)
                                     XmListReplaceItemsPos(list_, &item, 1, at);
                                 else
                                     XmListAddItemUnselected(list_, item, at);
                             }
                             printer_done();
                         },
                         nullptr});
    Arg args[2];
    Cardinal n = 0;
    XtSetArg(args[n], XmNvisibleItemCount, geo::kDestinationRows), ++n;
    XtSetArg(args[n], XmNselectionPolicy, XmEXTENDED_SELECT), ++n;
    *chosen = scrolled_list(box, args, n);
    // Every name whole, however long.
    std::vector<XmString> items;
    items.reserve(m.diB.size());
    for (const PrinterDestination& d : m.diB)
        items.push_back(XmStringCreateLocalized(const_cast<char*>(d.name.c_str())));
    XmListAddItemsUnselected(*chosen, items.data(), static_cast<int>(items.size()), 0);
    for (XmString x : items) XmStringFree(x);
    // (The widget map follows the choice.)
    on(*chosen, XmNextendedSelectionCallback, [](XtPointer) {});
    XtManageChild(*chosen);
    show_dialog(box);
}

namespace {

// A text field holding `value`, at most `max` characters (what the
// assignment keeps: what is shown is what is written).
Widget setup_field(Widget parent, const char* name, std::string_view value, std::size_t max) {
    Widget f = XtVaCreateManagedWidget(
        name, xmTextFieldWidgetClass, parent, XmNcolumns, geo::kSetupColumns, XmNmaxLength,
        static_cast<int>(max), XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition,
        geo::kSetupControlAt, XmNtopAttachment, XmATTACH_FORM, nullptr);
    XmTextFieldSetString(f, const_cast<char*>(std::string(value).c_str()));
    return f;
}

std::string field_text(Widget f) {
    char* v = XmTextFieldGetString(f);
    std::string s = v ? v : "";
    XtFree(v);
    return s;
}

}  // namespace

// Set-up: custom name, printing method and spooler options of the first
// highlighted row's assignment.  The method changes at once; the texts
// typed are kept with this dialog and applied by its OK.
void Gui::setup_dialog() {
    PrinterModel& m = eng_.printers();
    const std::optional<SetupTarget> target = setup_target(m, prows_, highlighted_rows());
    if (!target) return;
    const std::size_t i = target->assignment;
    auto edits = std::make_shared<SetupEdits>();
    const std::string ok = ok_label();
    Widget box = dialog({XmDIALOG_MESSAGE, "Setup Info", "Setup Information", "", ok.c_str(), "",
                         [this, edits, i] {
                             PrinterModel& pm = eng_.printers();
                             if (i < pm.asgn.size()) edits->apply(pm.asgn[i]);
                             printer_done();
                         },
                         [this] { printer_done(); }});

    const PrinterAssignment& a = m.asgn[i];
    Widget su1 = XtVaCreateManagedWidget("su1", xmRowColumnWidgetClass, box, nullptr);
    auto line = [su1](const char* label) {
        Widget f = XtVaCreateManagedWidget("su2", xmFormWidgetClass, su1, XmNfractionBase,
                                           geo::kSetupFractions, nullptr);
        Widget l = XtVaCreateManagedWidget(label, xmLabelWidgetClass, f, XmNleftAttachment,
                                           XmATTACH_FORM, XmNtopAttachment, XmATTACH_FORM, nullptr);
        set_label(l, label);
        return std::pair{f, l};
    };

    const auto [name_line, name_label] = line("Custom Name:");
    Widget su3 =
        setup_field(name_line, "su3", a.custom_name.view(), decltype(a.custom_name)::max_length);

    const auto [type_line, type_label] = line("Type:");
    Widget tg1 = XtVaCreateManagedWidget(
        "tg1", xmRowColumnWidgetClass, type_line, XmNradioBehavior, True, XmNpacking, XmPACK_COLUMN,
        XmNnumColumns, geo::kSetupTypeColumns, XmNleftAttachment, XmATTACH_POSITION,
        XmNleftPosition, geo::kSetupControlAt, XmNtopAttachment, XmATTACH_FORM, nullptr);
    const std::string spooler_kind(m.LpLprAix.view());
    Widget app = XtVaCreateManagedWidget("ZTApp", xmToggleButtonWidgetClass, tg1, XmNindicatorType,
                                         XmONE_OF_MANY, XmNset, a.application == 1, nullptr);
    Widget spool =
        XtVaCreateManagedWidget(spooler_kind.c_str(), xmToggleButtonWidgetClass, tg1,
                                XmNindicatorType, XmONE_OF_MANY, XmNset, a.spooler == 1, nullptr);
    set_label(spool, spooler_kind);
    if (PrinterModel::spooler_only(a)) XtSetSensitive(app, False);

    const auto [options_line, options_label] = line("Spool Options:");
    // The options are shown in either method: switching to the spooler
    // shows what it will be given.
    Widget su4 = setup_field(options_line, "su4", a.spool_options.view(),
                             decltype(a.spool_options)::max_length);
    auto grey = [su4, label = options_label](bool application) {
        XtSetSensitive(su4, !application);
        XtSetSensitive(label, !application);
    };
    grey(a.application == 1);

    // Callbacks only now, so that filling the fields records nothing.
    on(su3, XmNvalueChangedCallback,
       [edits, su3](XtPointer) { edits->custom_name(field_text(su3)); });
    on(su4, XmNvalueChangedCallback,
       [edits, su4](XtPointer) { edits->spool_options(field_text(su4)); });
    for (const bool application : {true, false}) {
        on(application ? app : spool, XmNvalueChangedCallback,
           [this, i, grey, application](XtPointer call) {
               if (!static_cast<XmToggleButtonCallbackStruct*>(call)->set) return;
               PrinterModel& pm = eng_.printers();
               if (pm.set_method(i, application)) grey(application);
           });
    }
    show_dialog(box);
}

void Gui::delete_dialog() {
    if (highlighted().empty()) return;
    show_dialog(
        dialog({XmDIALOG_WARNING, "dialog", "Warning", "Warning: Delete selected printer?", "", "",
                [this] {
                    std::vector<int> pos;
                    for (std::size_t i : delete_rows(eng_.printers(), prows_, highlighted_rows()))
                        pos.push_back(static_cast<int>(i) + 1);
                    if (!pos.empty())
                        XmListDeletePositions(list_, pos.data(), static_cast<int>(pos.size()));
                    printer_done();
                },
                nullptr}));
}

}  // namespace ztg
