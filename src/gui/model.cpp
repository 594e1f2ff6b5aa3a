#include "gui/model.h"

#include <cstdio>
#include <cstring>

#include "menu/find.h"

namespace ztg {

void gui_default_labels(MenuEngine& eng) {
    eng.clear_labels();
    eng.ok_button = kOkLabel;
    eng.prev_button = kPrevLabel;
    eng.cancel_button = kCancelLabel;
    eng.help_button = kHelpLabel;
}

const char* main_title(std::string_view menu) {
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
    if (!s.empty() && s[0] == '|') s[0] = '-';
    return s;
}

std::string row_text(MenuEngine& eng, const MenuItem& item, bool marked) {
    std::string row = marked ? "* " : "  ";
    row += shown_text(item);
    eng.ck_prs(&item);
    row += eng.warn_wrk.view();
    return row;
}

std::string switch_mark(std::string_view row) {
    std::string s(row);
    if (!s.empty()) s[0] = s[0] == '*' ? ' ' : '*';
    return s;
}

void ListRows::add(MenuItem* item, std::string text) {
    texts.push_back(std::move(text));
    items.push_back(item);
}

void ListRows::item_leaving(const MenuItem& item) {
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
    s.list = s.none = cnt_sel > 0;
    s.all = cnt_sel < rows;
    return s;
}

int search_top(const MenuItem* beg, std::string_view typed) {
    const std::string want = find_fold(typed);
    int count = 0;
    for (const MenuItem* p = beg; p != nullptr && find_less(p->text.c_str(), want); p = p->next)
        ++count;
    return count < 1 ? 1 : count;
}

std::string help_file_name(const MenuEngine& eng) {
    if (!eng.menu_name().is_readme()) return eng.help_file.c_str();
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
    if (pos > 0) name += std::to_string(pos);
    return name;
}

std::string terminal_info(const MenuItem& item) {
    auto field = [](const std::optional<std::string>& s) {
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

Progress::Progress(int pictures) : pictures_(pictures < 0 ? 0 : pictures) {
    // Without pictures there is nothing to change (and nothing to divide by).
    if (pictures_ > 0) {
        step_ = 100 / pictures_;
        int rest = 100 % pictures_;
        extra_ = rest < 2 ? 0 : rest - 2;
    }
}

Progress::Tick Progress::tick(long size) {
    Tick t;
    t.percent = size;
    if (size > 100) {
        t.finished = true;
        return t;
    }
    ++ticks_;
    if (index_ <= pictures_ && size >= threshold_ && ticks_ > 6) {
        t.show = index_++;
        threshold_ += step_;
        if (extra_ > 0) {
            ++threshold_;
            --extra_;
        }
        ticks_ = 0;
    }
    t.redraw = size != last_ || size == 0;
    last_ = size;
    return t;
}

std::string percent_text(long percent) {
    char buf[32];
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
            any = false;
        } else {
            cur.push_back(static_cast<char>(c));
        }
    }
    if (any) names.push_back(cur);
    if (std::fclose(f) != 0) close_failed = true;
    return true;
}

}  // namespace ztg
