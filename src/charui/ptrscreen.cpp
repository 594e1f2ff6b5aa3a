// The printer assignment screen's keys.  Each row is a printer and, when it
// has one, a destination; every change goes at once into the printer
// model's assignments, which out_put writes when the menu is answered.
// The rows change only through the engine's item-list operations, which
// keep the current row and the first row shown valid.
#include <curses.h>

#include <string>

#include "charui/cells.h"
#include "charui/paging.h"
#include "charui/ptrrows.h"
#include "charui/screen.h"
#include "printer/ztinsta.h"

namespace ztc {

bool CharScreen::printer_key(int k) {
    switch (k) {
        case 'A':
        case 'a':
        case 'N':
        case 'n':
            doasgn();
            return true;
        case 'R':
        case 'r':
            docust();
            return true;
        case 'S':
        case 's':
            spool();
            return true;
        case 'T':
        case 't':
            toggle();
            return true;
        case 'X':
        case 'x':
            delete_row();
            return true;
        default:
            return false;
    }
}

std::size_t CharScreen::row_assignment() const {
    const MenuItem* cur = eng_.info_ptr;
    if (cur == nullptr || row_destination(*cur).empty()) return PrinterModel::npos;
    return eng_.printers().first_assignment(cur->text.c_str(), row_destination(*cur));
}

std::string CharScreen::setup_line() {
    const std::size_t i = row_assignment();
    return i == PrinterModel::npos ? std::string() : eng_.printers().setup_line(i);
}

void CharScreen::doasgn() {
    PrinterModel& m = eng_.printers();
    MenuItem* cur = eng_.info_ptr;
    if (cur == nullptr) return;
    if (m.diB.empty()) {
        const std::string w = "Warning: No destinations available. Press any key to continue.";
        message(w);
        read_key([&] {
            redraw();
            message(w);
        });
        return;
    }

    const std::string printer(cur->text.c_str());
    const std::size_t index = m.find_printer(printer);
    if (index == PrinterModel::npos) {
        // A printer past the end of the printer table cannot be assigned:
        // no destination is asked for.
        beep_now();
        return;
    }

    // The destinations, in the order of the list ("None" last), in the
    // list viewer; the line it ends on is the choice.
    help_beg = help_end = nullptr;
    for (const PrinterDestination& d : m.diB) eng_.append_line(help_beg, help_end, d.name.view());
    linewrk = 2;
    const int cancelled = help_loop();
    linewrk = 0;
    if (cancelled) return;
    std::size_t chosen = 0;
    for (const MenuItem* p = help_beg; p != nullptr && p != help_ptr; p = p->next) ++chosen;

    const std::string current(row_destination(*cur));
    const PrinterModel::AssignResult r = m.request_assignment(printer, index, chosen, current);
    switch (r.status) {
        case PrinterModel::AssignStatus::Made:
            break;
        case PrinterModel::AssignStatus::Exists:
            return;  // the printer has this destination already
        default:
            beep_now();  // memory ran out, or the list is full
            return;
    }

    const std::string dest(PrinterModel::recorded_destination(m.diB[chosen].name.view()));
    if (r.after != r.before && !current.empty()) {
        if (r.grew()) {
            // A second destination: a row of its own right below, current.
            MenuItem* row = eng_.new_item();
            row->text = cur->text;
            row->detail = dest;
            eng_.insert_item(cur, row);
            eng_.info_ptr = row;
            // (The viewer left its own margins: the menu's come back with
            // a redraw, then the new row is brought into sight.)
            redraw();
            keep_visible(eng_.info_beg, row, &info_scr, item_rows());
        } else {
            cur->detail.reset();  // "None" took the destination away
        }
    } else if (current.empty() && dest != PTR_DEST_NONE) {
        cur->detail = dest;
    }
}

void CharScreen::asgn_ask(std::string_view prompt) {
    read_line([&] { return std::pair{savecnt, message(prompt)}; });
    move(savecnt - 1, 3);
    clrtoeol();
}

void CharScreen::spool() {
    const std::size_t i = row_assignment();
    if (i == PrinterModel::npos) return;
    asgn_ask("Enter Spooler Options: ");
    // An empty answer keeps the options as they were.
    if (bp[0] != '\0') eng_.printers().asgn[i].spool_options = std::string_view(bp);
}

void CharScreen::docust() {
    const std::size_t i = row_assignment();
    if (i == PrinterModel::npos) return;
    asgn_ask("Enter Custom Name: ");
    if (bp[0] != '\0') eng_.printers().asgn[i].custom_name = std::string_view(bp);
}

void CharScreen::toggle() {
    const std::size_t i = row_assignment();
    // "$LPDEST" and "$PRINTER" are printed by the spooler only: refused.
    if (i != PrinterModel::npos) eng_.printers().switch_method(i);
}

void CharScreen::delete_row() {
    MenuItem* cur = eng_.info_ptr;
    // The only row stays.
    if (cur == nullptr || (cur == eng_.info_beg && cur->next == nullptr)) return;
    const std::string q = "Warning: Delete selected printer? (y/n) ";
    message(q);
    const int k = read_key([&] {
        redraw();
        message(q);
    });
    if (k != 'y') return;  // only a lower-case y deletes
    if (!row_destination(*cur).empty())
        eng_.printers().delete_first_assignment(cur->text.c_str(), row_destination(*cur));
    // The row after it becomes current (the one before when it was the
    // last), and takes its place on the screen; a row that was the first
    // shown gives that place to the row that becomes current.
    eng_.remove_item(cur);
}

}  // namespace ztc
