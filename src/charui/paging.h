// Moving through a linked list of items that is shown `rows` items at a time:
// the menu's cursor list and the help and list viewers share these.
//
// Each operation takes, in this order, the head of the list, the current
// item and the first item on the screen, and moves the last two.  It
// returns false when it could not move (at either end, or with no room on
// the screen); the caller beeps then.
#pragma once

#include <string_view>

#include "menu/engine.h"

namespace ztc {

bool up_one(MenuItem* beg, MenuItem** cur, MenuItem** scr, int rows);
bool down_one(MenuItem* beg, MenuItem** cur, MenuItem** scr, int rows);
bool up_page(MenuItem* beg, MenuItem** cur, MenuItem** scr, int rows);
bool down_page(MenuItem* beg, MenuItem** cur, MenuItem** scr, int rows);
// The first item current and on the first row; the last item current and on
// the last row (or the first items of a short list shown).
bool to_first(MenuItem* beg, MenuItem** cur, MenuItem** scr, int rows);
bool to_last(MenuItem* beg, MenuItem** cur, MenuItem** scr, int rows);

// Control keys of the lists and viewers.
inline constexpr int kCtrlB = 2;
inline constexpr int kCtrlF = 6;

// The paging keys every list and viewer shares: Ctrl-F, D, J and Page Down
// a page down; d, j and Down one down; Ctrl-B, K, U and Page Up a page up;
// k, u and Up one up; Home and End to the first and the last item.  Returns
// -1 when `k` is none of them, else 1 when the list moved and 0 when it
// could not (the caller beeps then).
int page_key(int k, MenuItem* beg, MenuItem** cur, MenuItem** scr, int rows);

// Bring the current item back onto a screen of `rows` items (after the
// screen changed size).
void keep_visible(MenuItem* beg, MenuItem* cur, MenuItem** scr, int rows);

// The item find goes to: the first item whose folded text is not less than
// the folded `typed` text.  `found` is false when every item is less (the
// last item is answered then).  Answers nullptr for an empty list.
MenuItem* find_item(MenuItem* beg, std::string_view typed, bool& found);

// The predecessor of `item` in the list starting at `beg` (nullptr for the
// head or an item not in the list).
MenuItem* before(MenuItem* beg, const MenuItem* item);

}  // namespace ztc
