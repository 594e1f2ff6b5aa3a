/*
 * Each builder only sets engine flags or adds records while a menu is parsed; a select builder
 * adds its item through addrec, and mnemonic then overwrites the first character of that newest
 * item, so it must come after the item is made.
 */
#include "charui/builders.h"

#include "charui/ptrrows.h"

namespace ztc {

void chr_default_labels(MenuEngine& eng) {
    eng.clear_labels();
    eng.ok_button = "o = OK        ";
    eng.prev_button = "p = Prev      ";
    eng.cancel_button = "c = Cancel    ";
    eng.help_button = "h = Help      ";
}

void CharFrontEnd::com_ment() {
    engine_.cm_flg = 1;
    if (engine_.line_info == "DONE\n") engine_.line_info = "\n";
    engine_.append_line(engine_.comm_beg, engine_.comm_end, engine_.line_info.view());
}

void CharFrontEnd::multi_select() {
    engine_.cb_flg = 1;
    engine_.addrec();
}

void CharFrontEnd::single_select() {
    // Once a multiple-selection line has set cb_flg, a later single-selection line leaves rb_flg
    // unset.
    if (!engine_.cb_flg) engine_.rb_flg = 1;
    engine_.addrec();
}

void CharFrontEnd::in_put(const char*) {
    engine_.ip_flg = 1;
}

// Items past the 31st keep their blank without a letter: they cannot be
// chosen by letter.
void CharFrontEnd::mnemonic() {
    MenuItem* item = engine_.info_ptr;
    if (item == nullptr || item->text.empty()) return;
    // An empty item or a null info_ptr takes no letter and leaves mne_cnt unchanged.
    if (engine_.mne_cnt >= static_cast<int>(kMnemonics.size())) return;
    item->text[0] = kMnemonics[static_cast<std::size_t>(engine_.mne_cnt++)];
}

void CharFrontEnd::input_file(const char*) {
    if (engine_.menu_name().is_readme())
        engine_.rb_flg = 1;
    else
        engine_.cb_flg = 1;
    // Rows are added only when complete_printers reports Loaded; any other result leaves the list
    // as it stands.
    if (engine_.complete_printers() == MenuEngine::PrinterLoad::Loaded)
        printer_rows(engine_, engine_.printers());
}

}  // namespace ztc
