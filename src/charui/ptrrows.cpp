#include "charui/ptrrows.h"

#include <cstdio>

#include "printer/ztinsta.h"

namespace ztc {

namespace {

constexpr std::size_t kNameColumns = 40;
constexpr std::size_t kDestColumns = 30;

}  // namespace

void printer_rows(MenuEngine& eng, const PrinterModel& m) {
    const PrinterModel::ByPrinter groups(m);
    for (MenuItem* item = eng.info_beg; item != nullptr; item = item->next) {
        MenuItem* fill = item;
        for (std::size_t i : groups.of(std::string_view(item->text.c_str()))) {
            if (fill->detail) {
                MenuItem* row = eng.new_item();
                row->text = item->text;
                eng.insert_item(fill, row);
                fill = row;
            }
            fill->detail = std::string(m.asgn[i].destination.view());
        }
        item = fill;  // on past the rows just made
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
