// The rows of the character installer's printer assignment screen: one row
// per assignment of each printer, showing the printer and the destination,
// and one row without a destination for a printer that has none.  A row is
// an item of the menu's list: `text` the printer, `detail` the destination.
// No curses here, so the engine's tests build the very rows the screen
// shows.
#pragma once

#include <string>
#include <string_view>

#include "menu/engine.h"

class PrinterModel;

namespace ztc {

// Turns the printer items into rows: for each printer, in list order, one
// row per assignment in the order of the assignment list (the item itself
// takes the first; the others are inserted right after it).  Inserted rows
// have no category and are not selected.  An assignment belongs to the
// item of its printer table entry, so of two items with the same name only
// the one it was made for shows it.
void printer_rows(MenuEngine& eng, const PrinterModel& m);

// The destination a row shows; empty when none.
std::string_view row_destination(const MenuItem& row);

// The line drawn for a row: the cursor mark ("==>" on the current row, else
// three blanks), two blanks, the printer name in 40 columns and the
// destination in 30.  A name of 40 characters or more is followed by one
// blank, so that it never runs into the destination, and the line is cut
// at the width every item line is cut to.
std::string printer_row_line(const MenuItem& row, bool current);

// The widest item line the screen draws.
inline constexpr std::size_t kItemLineMax = 91;

}  // namespace ztc
