#include "charui/cells.h"

#include <curses.h>
#include <langinfo.h>

#include <array>
#include <cstring>

namespace ztc {

namespace {

// The character each native byte is shown as; 0 until init_cells ran.
std::array<wchar_t, 256> cell_of{};
bool utf8 = false;

bool is_control(unsigned b) {
    return b < 0x20 || b == 0x7f || (b >= 0x80 && b < 0xa0);
}

}  // namespace

void init_cells() {
    const char* cs = nl_langinfo(CODESET);
    utf8 = cs != nullptr && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
    // ISO 8859-1 byte b is the Unicode character of the same number.  Outside
    // UTF-8 the same number goes out as the byte itself: curses is told to
    // send 0xA0-0xFF unchanged even where the locale calls them unprintable
    // (the C locale), as a terminal of the native set expects.
    if (!utf8 && stdscr != nullptr) use_legacy_coding(1);
    for (unsigned b = 0; b < 256; ++b) cell_of[b] = is_control(b) ? L'?' : static_cast<wchar_t>(b);
}

bool utf8_screen() {
    return utf8;
}

int native_char(int k) {
    if (k < 0 || k > 0xff || is_control(static_cast<unsigned>(k))) return -1;
    return k;
}

int put_text(int row, int col, std::string_view s, int maxcols) {
    if (cell_of[static_cast<unsigned char>('A')] == 0) init_cells();
    if (row < 0 || row >= LINES || col < 0 || col >= COLS) return 0;
    int room = COLS - col;
    if (maxcols >= 0 && maxcols < room) room = maxcols;
    if (room <= 0) return 0;
    wchar_t buf[512];
    int n = 0;
    int limit = room < 512 ? room : 512;
    for (char ch : s) {
        if (n >= limit) break;
        auto b = static_cast<unsigned char>(ch);
        if (b == '\n') break;
        if (b == '\t') {
            do buf[n++] = L' ';
            while (n < limit && (col + n) % 8 != 0);
            continue;
        }
        buf[n++] = cell_of[b];
    }
    if (n > 0) mvaddnwstr(row, col, buf, n);
    return n;
}

}  // namespace ztc
