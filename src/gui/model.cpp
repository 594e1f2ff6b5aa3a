/*
 * Works out what the installer's screens show and how their buttons change them, with no X calls:
 * labels and titles, list and printer row texts, button sensitivity, search positions, help file
 * names, the terminal information text, progress steps and name lists. ListRows keeps its texts
 * and items parallel by index and, as an ItemWatcher, drops the rows of an item that leaves.
 * PrinterRows keeps its rows and texts parallel too. assign_destinations and delete_rows change
 * the PrinterModel and those rows together and answer what the list widget must repeat, in order.
 * Progress keeps its state from one timer tick to the next.
 */
#include "gui/model.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "menu/find.h"
#include "printer/ztinsta.h"

namespace ztg {

void gui_default_labels(MenuEngine& eng) {
    // Cleared first, so every label not set below stays empty.
    eng.clear_labels();
    eng.ok_button = kOkLabel;
    eng.prev_button = kPrevLabel;
    eng.cancel_button = kCancelLabel;
    eng.help_button = kHelpLabel;
}

const char* main_title(std::string_view menu) {
    // The progress test comes first, so a name that passes both tests gets the progress title.
    if (MenuName{menu}.is_progress()) return "Installing Files...";
    if (MenuName{menu}.is_readme()) return "README Review";
    return "Install Configuration";
}

const char* help_title(const MenuEngine& eng) {
    if (eng.menu_name().is_license()) return "License Information";
    if (eng.menu_name().is_readme()) return "README Information";
    return "Help Information";
}

std::string shown_text(const MenuItem& item) {
    std::string s(item.text.c_str());
    // Only the first character is turned back; a '|' further on is shown as it is.
    if (!s.empty() && s[0] == '|') s[0] = '-';
    return s;
}

std::string row_text(MenuEngine& eng, const MenuItem& item, bool marked) {
    std::string row = marked ? "* " : "  ";
    row += shown_text(item);
    // ck_prs leaves the item's marker in eng.warn_wrk, which the next line reads, so the call must
    // come first.
    eng.ck_prs(&item);
    row += eng.warn_wrk.view();
    return row;
}

std::string switch_mark(std::string_view row) {
    std::string s(row);
    // An empty row stays empty; a mark '*' becomes a blank and anything else becomes '*', so "
    // lp" turns into "* lp".
    if (!s.empty()) s[0] = s[0] == '*' ? ' ' : '*';
    return s;
}

void ListRows::add(MenuItem* item, std::string text) {
    texts.push_back(std::move(text));
    items.push_back(item);
}

void ListRows::item_leaving(const MenuItem& item) {
    // Walks backwards, so an erase never shifts an index still to be visited and positions reach
    // on_removed last first; an item on rows 2 and 4 (from 1) reports 4, then 2.
    for (std::size_t i = items.size(); i-- > 0;) {
        if (items[i] != &item) continue;
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
        texts.erase(texts.begin() + static_cast<std::ptrdiff_t>(i));
        if (on_removed) on_removed(static_cast<int>(i) + 1);
    }
}

bool plain_list(const MenuEngine& eng) {
    return !eng.prsflag && !eng.trsflag;
}

Sensitivity sensitivity(int highlighted, int cnt_sel, int rows) {
    Sensitivity s;
    s.select = s.info = highlighted > 0;
    // Example: nothing highlighted, 2 selected of 2 rows gives select and info false, list and
    // none true, all false.
    s.list = s.none = cnt_sel > 0;
    s.all = cnt_sel < rows;
    return s;
}

int search_top(const MenuItem* beg, std::string_view typed) {
    const std::string want = find_fold(typed);
    int count = 0;
    // Counting stops at the first item that is not less than the typed text, whatever items follow
    // it.
    for (const MenuItem* p = beg; p != nullptr && find_less(p->text.c_str(), want); p = p->next)
        ++count;
    // Typed text below every item counts 0, yet row 1 is answered.
    return count < 1 ? 1 : count;
}

// --- the printer assignment screen ------------------------------------------

namespace {

constexpr std::size_t kNameColumns = 40;

// The name the model knows the printer of a row by (the item's text as the
// engine keeps it).
std::string_view printer_of(const PrinterRow& r) {
    return std::string_view(r.item->text.c_str());
}

}  // namespace

std::string printer_row_text(const MenuItem& item, std::string_view destination) {
    std::string row = shown_text(item);
    if (destination.empty()) return row;
    // Example: "lp" with destination "q1" is "lp", 38 blanks, then "q1"; a 45-character name gets
    // one blank, then "q1".
    if (row.size() < kNameColumns)
        row.resize(kNameColumns, ' ');
    else
        row += ' ';
    row += destination;
    return row;
}

void PrinterRows::build(const MenuEngine& eng, const PrinterModel& m) {
    // Both vectors are emptied together, keeping rows[i] and texts[i] about the same row.
    rows.clear();
    texts.clear();
    // Indexes the assignments by printer once, instead of searching the whole assignment list for
    // each item.
    const PrinterModel::ByPrinter groups(m);
    for (MenuItem* p = eng.info_beg; p != nullptr; p = p->next) {
        const std::vector<std::size_t>& of = groups.of(std::string_view(p->text.c_str()));
        // A printer without assignments still gets one row, with an empty destination.
        if (of.empty()) insert(rows.size(), p, {});
        for (std::size_t i : of) insert(rows.size(), p, std::string(m.asgn[i].destination.view()));
    }
}

std::size_t PrinterRows::assignment(const PrinterModel& m, std::size_t i) const {
    // The model is asked by printer name and destination, so two rows with the same pair both
    // answer the first matching assignment.
    if (i >= rows.size() || !carries_destination(i)) return PrinterModel::npos;
    return m.first_assignment(printer_of(rows[i]), rows[i].destination);
}

void PrinterRows::replace(std::size_t i, std::string destination) {
    // The text is rebuilt at once, so it never shows a stale destination.
    rows[i].destination = std::move(destination);
    texts[i] = printer_row_text(*rows[i].item, rows[i].destination);
}

void PrinterRows::insert(std::size_t at, MenuItem* item, std::string destination) {
    std::string text = printer_row_text(*item, destination);
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), {item, std::move(destination)});
    texts.insert(texts.begin() + static_cast<std::ptrdiff_t>(at), std::move(text));
}

void PrinterRows::erase(std::size_t i) {
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
    texts.erase(texts.begin() + static_cast<std::ptrdiff_t>(i));
}

std::vector<RowEdit> assign_destinations(PrinterModel& m, PrinterRows& rows,
                                         const std::vector<std::size_t>& highlighted,
                                         const std::vector<std::size_t>& destinations) {
    std::vector<RowEdit> edits;
    // Highlighted indices name rows as they were before this call; if row 0 gains one inserted
    // row, highlighted row 2 is now row 3.
    std::size_t inserted = 0;  // rows put in above the next highlighted row
    for (std::size_t h : highlighted) {
        const std::size_t row = h + inserted;
        // Highlighted rows come in ascending order, so once one is past the end, every later one
        // is too.
        if (row >= rows.size()) break;
        const std::string printer(printer_of(rows.rows[row]));
        const std::size_t index = m.find_printer(printer);
        // A printer the model cannot find keeps its rows untouched.
        if (index == PrinterModel::npos) continue;
        // Each new row goes below the previous one, so several destinations appear in the order
        // chosen.
        std::size_t last = row;  // the last of this row's rows
        for (std::size_t d : destinations) {
            const PrinterModel::AssignResult r =
                m.request_assignment(printer, index, d, rows.rows[row].destination);
            // Any status other than Made leaves the rows as they are.
            if (r.status != PrinterModel::AssignStatus::Made) continue;
            if (r.grew()) {
                // The row shows the destination as the model records it, not the name from the
                // destination list.
                std::string dest(PrinterModel::recorded_destination(m.diB[d].name.view()));
                // After an empty row takes the first destination it carries one, so a second
                // destination in the same pass gets a row of its own.
                if (rows.carries_destination(row)) {
                    // One more destination: a row of its own.
                    rows.insert(++last, rows.rows[row].item, std::move(dest));
                    ++inserted;
                    edits.push_back({RowEdit::Kind::kInsert, last, rows.texts[last]});
                } else {
                    rows.replace(row, std::move(dest));
                    edits.push_back({RowEdit::Kind::kReplace, row, rows.texts[row]});
                }
            } else if (r.shrank()) {
                // "None" took the row's destination away.
                rows.replace(row, {});
                edits.push_back({RowEdit::Kind::kReplace, row, rows.texts[row]});
            }
        }
    }
    return edits;
}

std::vector<std::size_t> delete_rows(PrinterModel& m, PrinterRows& rows,
                                     const std::vector<std::size_t>& highlighted) {
    // A copy: sorted, duplicates dropped and indices past the end cut off; {3, 1, 3, 9} on 5 rows
    // becomes {1, 3}.
    std::vector<std::size_t> gone(highlighted);
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    while (!gone.empty() && gone.back() >= rows.size()) gone.pop_back();
    // Erasing from the highest index down keeps the lower indices still valid.
    std::reverse(gone.begin(), gone.end());
    for (std::size_t i : gone) {
        // The model is changed before the erase, while rows[i] still names the printer and
        // destination.
        if (rows.carries_destination(i))
            m.delete_first_assignment(printer_of(rows.rows[i]), rows.rows[i].destination);
        rows.erase(i);
    }
    // Descending, so the widget can remove the rows in the same order.
    return gone;
}

PrinterSensitivity printer_sensitivity(const PrinterRows& rows,
                                       const std::vector<std::size_t>& highlighted) {
    PrinterSensitivity s;
    s.assign = s.remove = s.copy = !highlighted.empty();
    // Out-of-range indices are ignored here, though they still enable the other three buttons.
    s.setup = std::any_of(highlighted.begin(), highlighted.end(), [&](std::size_t i) {
        return i < rows.size() && rows.carries_destination(i);
    });
    return s;
}

std::string printer_setup_line(PrinterModel& m, const PrinterRows& rows, std::size_t i) {
    if (i >= rows.size()) return {};
    const std::size_t a = rows.assignment(m, i);
    // A row without an assignment shows its printer's name alone.
    if (a == PrinterModel::npos) return shown_text(*rows.rows[i].item);
    return m.setup_line(a);
}

std::optional<SetupTarget> setup_target(const PrinterModel& m, const PrinterRows& rows,
                                        const std::vector<std::size_t>& highlighted) {
    // The first highlighted index in vector order wins; assignment() answers npos for indices out
    // of range.
    for (std::size_t i : highlighted) {
        const std::size_t a = rows.assignment(m, i);
        if (a != PrinterModel::npos) return SetupTarget{i, a};
    }
    return std::nullopt;
}

void SetupEdits::apply(PrinterAssignment& a) const {
    // An unset optional is a field left untouched; a field set to empty text clears the value.
    if (custom_) a.custom_name = *custom_;
    if (options_) a.spool_options = *options_;
}

int printer_search_top(const PrinterRows& rows, const MenuItem* beg, std::string_view typed) {
    const int top_item = search_top(beg, typed);
    std::unordered_map<const MenuItem*, int> ordinal;
    int n = 0;
    // Each item's position in the list, from 1, to compare with search_top's answer.
    for (const MenuItem* p = beg; p != nullptr; p = p->next) ordinal[p] = ++n;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (ordinal[rows.rows[i].item] >= top_item) return static_cast<int>(i) + 1;
    // No row is that far down: the last row, or 1 when there are no rows.
    return rows.size() > 0 ? static_cast<int>(rows.size()) : 1;
}

std::string help_file_name(const MenuEngine& eng) {
    if (!eng.menu_name().is_readme()) return eng.help_file.c_str();
    // pos is the position, from 1, of the first selected entry; 0 when none is selected.
    int pos = 0, n = 0;
    for (const MenuItem* p = eng.info_beg; p != nullptr; p = p->next) {
        ++n;
        if (p->selected) {
            pos = n;
            break;
        }
    }
    std::string name = "shared/h_";
    name += eng.help_reads.c_str();
    // Example: help_reads "rd" with the third entry selected gives "shared/h_rd3"; with none
    // selected, "shared/h_rd".
    if (pos > 0) name += std::to_string(pos);
    return name;
}

std::string terminal_info(const MenuItem& item) {
    auto field = [](const std::optional<std::string>& s) {
        // An absent field is shown empty.
        return s ? std::string(s->c_str()) : std::string();
    };
    std::string m = "Support category:  " + field(item.category) + "\n";
    m += "ZTTERM52 variable: " + field(item.variable) + "\n";
    m += "Graphics type:     " + field(item.graphics) + "\n";
    m += "Template:          " + field(item.template_) + "\n\n";
    // The description's lines are separated by carriage returns.
    for (char c : field(item.detail)) m.push_back(c == '\r' ? '\n' : c);
    return m;
}

// A negative picture count counts as 0.
Progress::Progress(int pictures) : pictures_(pictures < 0 ? 0 : pictures) {
    // Without pictures there is nothing to change (and nothing to divide by).
    if (pictures_ > 0) {
        step_ = 100 / pictures_;
        int rest = 100 % pictures_;
        // Example: 6 pictures give step 16 with remainder 4, so extra 2; 3 pictures give step 33
        // with remainder 1, so extra 0.
        extra_ = rest < 2 ? 0 : rest - 2;
    }
}

Progress::Tick Progress::tick(long size) {
    Tick t;
    t.percent = size;
    // Past 100 the tick counts nothing and changes no picture.
    if (size > 100) {
        t.finished = true;
        return t;
    }
    ++ticks_;
    // A picture changes only after more than 6 ticks since the last change, so at the 7th tick at
    // the earliest. With 6 pictures, pictures 1 to 6 need sizes of at least 0, 17, 34, 50, 66 and
    // 82.
    if (index_ <= pictures_ && size >= threshold_ && ticks_ > 6) {
        t.show = index_++;
        threshold_ += step_;
        if (extra_ > 0) {
            ++threshold_;
            --extra_;
        }
        ticks_ = 0;
    }
    // last_ starts at -1, so the first tick always redraws; size 0 redraws every time.
    t.redraw = size != last_ || size == 0;
    last_ = size;
    return t;
}

std::string percent_text(long percent) {
    char buf[32];
    // %3i pads to three columns: 5 gives "  5% Complete".
    std::snprintf(buf, sizeof buf, "%3i%% Complete", static_cast<int>(percent));
    return buf;
}

bool read_name_list(const char* path, std::vector<std::string>& names, bool& close_failed) {
    names.clear();
    close_failed = false;
    std::FILE* f = std::fopen(path, "r");
    if (f == nullptr) return false;
    std::string cur;
    bool any = false;
    int c;
    while ((c = std::getc(f)) != EOF) {
        any = true;
        if (c == '\n') {
            names.push_back(cur);
            cur.clear();
            // any tracks text since the last newline, so a file ending in a newline adds no empty
            // name, while an empty line inside the file gives an empty name.
            any = false;
        } else {
            cur.push_back(static_cast<char>(c));
        }
    }
    if (any) names.push_back(cur);
    // The names read are kept; a failed close is only reported through close_failed.
    if (std::fclose(f) != 0) close_failed = true;
    return true;
}

}  // namespace ztg
