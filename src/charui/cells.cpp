#include "charui/cells.h"

#include <curses.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <cwchar>

namespace ztc {

namespace {

// The character each native byte is shown as; 0 until init_cells ran.
std::array<wchar_t, 256> cell_of{};

bool is_control(unsigned b) {
    return b < 0x20 || b == 0x7f || (b >= 0x80 && b < 0xa0);
}

}  // namespace

void init_cells() {
    for (unsigned b = 0; b < 256; ++b) {
        wchar_t w = L'?';
        if (!is_control(b)) {
            // ISO 8859-1 byte b is the Unicode character of the same number.
            char mb[MB_LEN_MAX];
            std::mbstate_t st{};
            if (b < 0x80 ||
                std::wcrtomb(mb, static_cast<wchar_t>(b), &st) != static_cast<size_t>(-1))
                w = static_cast<wchar_t>(b);
        }
        cell_of[b] = w;
    }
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
