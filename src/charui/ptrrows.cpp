#include "charui/ptrrows.h"

#include <cstdio>
#include <vector>

#include "printer/ztinsta.h"

namespace ztc {

namespace {

constexpr std::size_t kNameColumns = 40;
constexpr std::size_t kDestColumns = 30;

}  // namespace

void printer_rows(MenuEngine& eng, const PrinterModel& m) {
    // Each assignment names its printer by its place in the printer table,
    // which is the place of the printer's item in the list: the rows are
    // made in one pass over the assignments, without a table of names.
    std::vector<MenuItem*> item_at;
    item_at.reserve(m.totalprinters());
    for (MenuItem* p = eng.info_beg; p != nullptr && item_at.size() < m.totalprinters();
         p = p->next)
        item_at.push_back(p);
    std::vector<MenuItem*> last(item_at.size(), nullptr);  // the last row of each printer
    auto item_of = [&](const PrinterAssignment& a) -> std::size_t {
        const auto i = static_cast<std::size_t>(a.printer_index);
        if (a.printer_index >= 0 && i < item_at.size() &&
            PrinterModel::is_printer_of(a, item_at[i]->text.c_str()))
            return i;
        // (An index that does not fit: the printer found by its name.)
        for (std::size_t k = 0; k < item_at.size(); ++k)
            if (PrinterModel::is_printer_of(a, item_at[k]->text.c_str())) return k;
        return PrinterModel::npos;
    };
    for (const PrinterAssignment& a : m.asgn) {
        const std::size_t i = item_of(a);
        if (i == PrinterModel::npos) continue;
        MenuItem* fill = item_at[i];
        if (last[i] != nullptr) {
            // A further destination: a row of its own after the printer's
            // last row.
            fill = eng.new_item();
            fill->text = item_at[i]->text;
            eng.insert_item(last[i], fill);
        }
        fill->detail = std::string(a.destination.view());
        last[i] = fill;
    }
}

std::string_view row_destination(const MenuItem& row) {
    return row.detail ? std::string_view(row.detail->c_str()) : std::string_view();
}

std::string printer_row_line(const MenuItem& row, bool current) {
    std::string line = current ? "==>" : "   ";
    line += "  ";
    std::string name(row.text.c_str());
    if (!name.empty() && name[0] == '|') name[0] = '-';
    if (name.size() < kNameColumns)
        name.resize(kNameColumns, ' ');
    else
        name += ' ';
    line += name;
    std::string dest(row_destination(row));
    if (dest.size() < kDestColumns) dest.resize(kDestColumns, ' ');
    line += dest;
    if (line.size() > kItemLineMax) line.resize(kItemLineMax);
    return line;
}

}  // namespace ztc
