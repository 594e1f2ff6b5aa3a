// The printer menus' hand-off between the menu engine and the printer
// model: loading the model when a printer menu is completed, and writing
// the printer configuration files when the assignment screen is answered.
// Both front ends run the same steps; only the rows they show differ.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "menu/engine.h"
#include "printer/ptrfiles.h"
#include "printer/ztinsta.h"

namespace {

std::string_view text_of(const std::optional<std::string>& s) {
    return s ? std::string_view(s->c_str()) : std::string_view();
}

// The items as the model takes them: text and category (empty for a list
// without categories).
std::vector<PrinterItem> printer_items(const MenuEngine& eng, std::vector<MenuItem*>* order) {
    std::vector<PrinterItem> items;
    for (MenuItem* p = eng.info_beg; p != nullptr; p = p->next) {
        items.push_back({std::string_view(p->text.c_str()), text_of(p->category)});
        if (order) order->push_back(p);
    }
    return items;
}

}  // namespace

PrinterModel& MenuEngine::printers() {
    return printer_model ? *printer_model : PrinterModelGlobal();
}

bool MenuEngine::assignment_screen() const {
    // An assign label on a list that holds no printers gives no assignment
    // screen: its items are no printers to assign.
    return prsflag && !assign_button.empty();
}

MenuEngine::PrinterLoad MenuEngine::complete_printers() {
    PrinterModel& m = printers();
    if (!assignment_screen()) {
        // A menu that names no settings file is left as it is.
        if (setting_chr.empty() && setting_gui.empty()) return PrinterLoad::Nothing;
        std::vector<MenuItem*> order;
        const std::vector<PrinterItem> items = printer_items(*this, &order);
        const std::vector<std::size_t> marks =
            m.read_set(setting_chr.view(), setting_gui.view(), false, items);
        for (std::size_t i : marks) {
            if (order[i]->selected) continue;  // the seed chose it already
            order[i]->selected = 1;
            ++cnt_sel;
        }
        return PrinterLoad::Marked;
    }
    const std::vector<PrinterItem> items = printer_items(*this, nullptr);
    m.update_prsdata(items);
    m.read_set(setting_chr.view(), setting_gui.view(), true, items);
    if (m.GetDestinations(dest_file.view()) != 0) return PrinterLoad::NoDestinations;
    // Out of memory while reading assignments keeps the records made so
    // far; the screen shows those.
    m.GetAssignments();
    printers_loaded_ = true;
    return PrinterLoad::Loaded;
}

int MenuEngine::write_printer_files() {
    if (!printers_loaded_) return -1;
    PrinterModel& m = printers();
    // With no assignment left the ordinary result files are written.
    if (m.assigncnt() == 0) return -1;
    const PtrWriteResult r = writefiles(m);
    if (r.ok()) return 0;
    std::string why;
    if (r.error_number != 0) {
        why = std::strerror(r.error_number);
    } else {
        char code[32];
        std::snprintf(code, sizeof code, "error 0x%08X", static_cast<unsigned>(r.code));
        why = code;
    }
    sink->err("Error:  Unable to write " + r.file + ": " + why + ".\n");
    return 1;
}
