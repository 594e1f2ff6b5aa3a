// Screen text and typed characters.  The suite's files are in its native
// 8-bit character set (ISO 8859-1); every text that reaches the screen goes
// through put_text, and every typed character through native_char, so the
// bytes read and written stay in that set whatever the terminal's locale.
//
// In a UTF-8 locale a byte 0xA0-0xFF is shown as the Unicode character of
// the same number, and a typed character is stored as the byte of the same
// number when it has one.  In any other locale the bytes go to and come from
// the terminal as they are.  Control bytes are never sent to the terminal:
// they show as '?'.
#pragma once

#include <string_view>

namespace ztc {

// Decide, once curses runs, how native bytes reach the screen (needs the
// program's locale set with setlocale).
void init_cells();

// Whether the terminal's locale is UTF-8.
bool utf8_screen();

// Draw `s` on the standard screen at (row, col), up to the first newline or
// the end, cut at `maxcols` columns (by default the rest of the row).  Tabs
// advance to the next multiple of 8.  Returns the columns drawn.
int put_text(int row, int col, std::string_view s, int maxcols = -1);

// A key that stands for a typed character no native byte can hold (read_key
// answers it; curses key codes and native bytes are all below it).
inline constexpr int kForeignKey = 0x7fffffff;

// The native byte of key `k` when it is a printable character of the native
// set, else -1 (control characters, curses key codes, foreign characters).
int native_char(int k);

}  // namespace ztc
