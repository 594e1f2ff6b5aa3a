/*
 * Cursor and window movement over a singly linked item list. With only next links, every step back
 * is found by walking again from the head, so each move can cost up to the list's length. The
 * window is the first shown item plus rows-1 more, and an item's distance from that first item
 * decides whether the screen must scroll.
 */
#include "charui/paging.h"

#include <curses.h>

#include <string>

#include "menu/find.h"

namespace ztc {

namespace {

// Items from `from` to `to` (0 when they are the same; -1 if `to` does not
// follow `from`).
int distance(const MenuItem* from, const MenuItem* to) {
    // Also -1 when `from` is nullptr, which down_one and keep_visible treat as a window that does
    // not hold the item.
    int n = 0;
    for (const MenuItem* p = from; p != nullptr; p = p->next, ++n)
        if (p == to) return n;
    return -1;
}

// Up to n items back from `item`, the head at most.
MenuItem* back(MenuItem* beg, MenuItem* item, int n) {
    int at = distance(beg, item);
    if (at < 0) return beg;
    // Clamped at the head: item 5 with n = 3 gives item 2, and item 1 with n = 3 gives the head.
    int to = at - n < 0 ? 0 : at - n;
    MenuItem* p = beg;
    while (to-- > 0) p = p->next;
    return p;
}

}  // namespace

MenuItem* before(MenuItem* beg, const MenuItem* item) {
    // No item's next points at the head, so for the head the walk reaches the end and yields
    // nullptr.
    for (MenuItem* p = beg; p != nullptr; p = p->next)
        if (p->next == item) return p;
    return nullptr;
}

bool down_one(MenuItem* beg, MenuItem** cur, MenuItem** scr, int rows) {
    if (rows <= 0 || *cur == nullptr || (*cur)->next == nullptr) return false;
    *cur = (*cur)->next;
    int d = distance(*scr, *cur);
    // A distance of rows means the new current item fell just below the last row, so the window
    // slides by one item.
    if (d > rows - 1)
        *scr = (*scr)->next;  // scroll by one item
    else if (d < 0)
        keep_visible(beg, *cur, scr, rows);
    return true;
}

bool up_one(MenuItem* beg, MenuItem** cur, MenuItem** scr, int rows) {
    if (rows <= 0 || *cur == nullptr || *cur == beg) return false;
    MenuItem* above = before(beg, *cur);
    if (above == nullptr) return false;
    // The item just above the first one shown becomes the first one shown.
    if (above->next == *scr) *scr = above;
    *cur = above;
    return true;
}

bool down_page(MenuItem* beg, MenuItem** cur, MenuItem** scr, int rows) {
    if (rows <= 0 || *cur == nullptr || (*cur)->next == nullptr) return false;
    MenuItem* p = *scr ? *scr : beg;
    // From the first item shown, 2*rows-1 steps reach the last row of the next page. With rows =
    // 10 and item 0 at the top, this lands on item 19, and back then puts item 10 at the top. At
    // the list's end the walk stops early.
    for (int i = 0; i < 2 * rows - 1 && p->next != nullptr; ++i) p = p->next;
    *cur = p;
    *scr = back(beg, *cur, rows - 1);
    return true;
}

bool up_page(MenuItem* beg, MenuItem** cur, MenuItem** scr, int rows) {
    if (rows <= 0 || *cur == nullptr || *cur == beg) return false;
    *scr = *cur = back(beg, *scr ? *scr : beg, rows);
    return true;
}

bool to_first(MenuItem* beg, MenuItem** cur, MenuItem** scr, int rows) {
    if (rows <= 0 || *cur == nullptr || *cur == beg) return false;
    *cur = *scr = beg;
    return true;
}

bool to_last(MenuItem* beg, MenuItem** cur, MenuItem** scr, int rows) {
    if (rows <= 0 || *cur == nullptr || (*cur)->next == nullptr) return false;
    MenuItem* p = *cur;
    while (p->next != nullptr) p = p->next;
    *cur = p;
    *scr = back(beg, *cur, rows - 1);
    return true;
}

int page_key(int k, MenuItem* beg, MenuItem** cur, MenuItem** scr, int rows) {
    switch (k) {
        case kCtrlF:
        case 'D':
        case 'J':
        case KEY_NPAGE:
            // The bool results come back as 1 or 0, leaving -1 for keys that are not paging keys.
            return down_page(beg, cur, scr, rows);
        case 'd':
        case 'j':
        case KEY_DOWN:
            return down_one(beg, cur, scr, rows);
        case kCtrlB:
        case 'K':
        case 'U':
        case KEY_PPAGE:
            return up_page(beg, cur, scr, rows);
        case 'k':
        case 'u':
        case KEY_UP:
            return up_one(beg, cur, scr, rows);
        case KEY_HOME:
            return to_first(beg, cur, scr, rows);
        case KEY_END:
            return to_last(beg, cur, scr, rows);
        default:
            return -1;
    }
}

void keep_visible(MenuItem* beg, MenuItem* cur, MenuItem** scr, int rows) {
    if (cur == nullptr || rows <= 0) return;
    int d = distance(*scr, cur);
    // The current item goes on the last row, where down_one's scrolling also leaves it.
    if (d < 0 || d > rows - 1) *scr = back(beg, cur, rows - 1);
}

MenuItem* find_item(MenuItem* beg, std::string_view typed, bool& found) {
    found = false;
    const std::string want = find_fold(typed);
    // The last item visited is kept so that a text past every item lands on the end of the list.
    MenuItem* last = nullptr;
    for (MenuItem* p = beg; p != nullptr; p = p->next) {
        last = p;
        if (!find_less(p->text, want)) {
            found = true;
            return p;
        }
    }
    return last;
}

}  // namespace ztc
