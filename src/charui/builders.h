// The character front end's builders and default labels.  While the engine
// parses a menu they only record data in it; the screen draws it all once
// the menu is read.  No curses here, so the engine's tests and fuzzers run
// the very builders the program runs.
#pragma once

#include <string_view>

#include "menu/engine.h"

namespace ztc {

// Mnemonic letters, in the order handed out.  c, h, o and p (Cancel, Help,
// OK and Prev) are not among them.
inline constexpr std::string_view kMnemonics = "123456789abdefgijklmnqrstuvwxyz";

// OK, Prev, Cancel and Help as key legends; every other label empty.
void chr_default_labels(MenuEngine& eng);

class CharFrontEnd : public FrontEnd {
  public:
    explicit CharFrontEnd(MenuEngine& engine) : engine_(engine) {}

    // A comment line joins the comment list ("DONE" an empty line).
    void com_ment() override;
    // Items are appended with a letter; a single-selection list is one only
    // without a multiple-selection line before it.
    void multi_select() override;
    void single_select() override;
    void in_put(const char* seed) override;
    // The newest item gets the next letter.
    void mnemonic() override;
    // A list read from a file: single selection on the readme menu,
    // multiple selection elsewhere; then the printer menu completion, and
    // on the printer assignment screen a row per assignment.
    void input_file(const char* seed) override;

  protected:
    MenuEngine& engine_;
};

}  // namespace ztc
