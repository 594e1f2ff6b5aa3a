// The find of both installers: typed text and item texts compare
// case-blind, byte by byte.
#pragma once

#include <string>
#include <string_view>

// Every byte OR 32 (letters fold to lower case); a leading '-' counts as
// '|', as the list files store it.
std::string find_fold(std::string_view s);

// Whether the item text, folded, is less than `want` (a folded typed text).
// A '+' of the item reads as a blank unless `want` has a '+' in the same
// place.
bool find_less(std::string_view item_text, std::string_view want);
