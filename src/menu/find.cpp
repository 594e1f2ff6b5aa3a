/*
 * Folds find texts case-blind and tells whether an item text sorts before a folded typed text,
 * with an item's '+' counting as a blank unless the typed text has '+' there.
 */
#include "menu/find.h"

std::string find_fold(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) | 32);
    if (!out.empty() && out[0] == '-') out[0] = '|';
    return out;
}

bool find_less(std::string_view item_text, std::string_view want) {
    std::string have = find_fold(item_text);
    // Example: item "A+B" folds to "a+b", its '+' becomes a blank against want "a b", so both
    // match and the result is false.
    for (std::size_t i = 0; i < have.size(); ++i)
        if (have[i] == '+' && !(i < want.size() && want[i] == '+')) have[i] = ' ';
    // std::string_view compares bytes as unsigned characters.
    return std::string_view(have).compare(want) < 0;
}
