// Screen text.  The suite's files are in its native 8-bit character set
// (ISO 8859-1); every text that reaches the screen goes through put_text,
// which turns those bytes into screen cells for the terminal's locale.
#pragma once

#include <string_view>

namespace ztc {

// Decide, once, how native bytes are shown in the current locale (call after
// setlocale): a byte whose character the locale can show becomes that
// character, any other byte and every control byte a '?'.
void init_cells();

// Draw `s` on the standard screen at (row, col), up to the first newline or
// the end, cut at `maxcols` columns (by default the rest of the row).  Tabs
// advance to the next multiple of 8.  Returns the columns drawn.
int put_text(int row, int col, std::string_view s, int maxcols = -1);

}  // namespace ztc
