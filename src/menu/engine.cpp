// The menu engine: menu description files, list files, checks and results.
#include "menu/engine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "runtime/outfile.h"

namespace {

// The text of a byte buffer up to its first NUL: every field of the engine
// is a C string, so an embedded NUL ends it.
std::string_view cstr(const std::string& s) {
    return std::string_view(s.c_str());
}

// Reads bytes up to and including the next ENQ and one byte after it, or
// to the end of the file.
void skip_record(std::FILE* fp) {
    int c;
    while ((c = std::getc(fp)) != EOF) {
        if (c == kENQ) {
            std::getc(fp);
            return;
        }
    }
}

// Creates a directory and its missing parents, one component at a time;
// failures are silent (the permission test afterwards decides).
void make_dirs(const std::string& path) {
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (path[i - 1] != '/') ::mkdir(path.substr(0, i).c_str(), 0777);
        }
    }
}

std::string msg(const char* fmt, const char* arg) {
    int n = std::snprintf(nullptr, 0, fmt, arg);
    if (n < 0) return {};
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(s.data(), s.size(), fmt, arg);
    s.resize(static_cast<std::size_t>(n));
    return s;
}

// Links `item` after the tail of the list that starts at `head`.  A tail that
// is not known (or not the last item) is found by walking on from where it
// stands, so a list is only ever added to at its end.
void append_item(MenuItem*& head, MenuItem*& tail, MenuItem* item) {
    if (head == nullptr) {
        head = item;
        item->prev = nullptr;
    } else {
        if (tail == nullptr) tail = head;
        while (tail->next) tail = tail->next;
        tail->next = item;
        item->prev = tail;
    }
    tail = item;
}

// Directories that mark an install area.
constexpr const char* kCkDirs[] = {"shdrive",  "shlib",        "shlib10",
                                   "netscape", "bin/acroread", "xpdf"};

}  // namespace

std::FILE* open_regular(const char* path) {
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    std::FILE* fp = ::fdopen(fd, "r");
    if (!fp) ::close(fd);
    return fp;
}

namespace {
constexpr std::string_view kMenuPrefix = "shared/m_";
}  // namespace

MenuEngine::MenuEngine(MessageSink& s) : sink(&s) {
    add_cursor(&info_ptr);
}

void MenuEngine::set_menu_name(std::string_view name) {
    menu_file = kMenuPrefix;
    menu_file.append(name);
    help_file = "shared/h_";
    help_file.append(name);
}

MenuName MenuEngine::menu_name() const {
    const std::string_view file = menu_file.view();
    return {file.starts_with(kMenuPrefix) ? file.substr(kMenuPrefix.size()) : std::string_view()};
}

void MenuEngine::clear_labels() {
    for (auto* b :
         {&ok_button, &prev_button, &cancel_button, &help_button, &all_button, &none_button,
          &info_button, &list_button, &find_button, &select_button, &assign_button, &rename_button,
          &toggle_button, &delete_button, &copy_button, &spool_button})
        b->clear();
    search_line.clear();
}

// --- items -----------------------------------------------------------------

MenuItem* MenuEngine::new_item() {
    store_.push_back(std::make_unique<MenuItem>());
    store_.back()->slot_ = store_.size() - 1;
    return store_.back().get();
}

MenuItem* MenuEngine::append_line(MenuItem*& head, MenuItem*& tail, std::string_view text) {
    MenuItem* item = new_item();
    item->text = text.substr(0, std::min(text.size(), line_info.max_length));
    append_item(head, tail, item);
    return item;
}

void MenuEngine::free_item(MenuItem* item) {
    if (item == nullptr || item->slot_ >= store_.size() || store_[item->slot_].get() != item)
        return;
    // The last item takes the freed one's slot.
    const std::size_t slot = item->slot_;
    std::swap(store_[slot], store_.back());
    store_[slot]->slot_ = slot;
    store_.pop_back();
}

void MenuEngine::insert_item(MenuItem* after, MenuItem* item) {
    item->prev = after;
    item->next = after ? after->next : info_beg;
    if (item->next) item->next->prev = item;
    if (after)
        after->next = item;
    else
        info_beg = item;
}

bool MenuEngine::unlink_item(MenuItem* item) {
    if (item == nullptr || (item->prev == nullptr && item != info_beg)) return false;
    for (ItemWatcher* w : watchers_) w->item_leaving(*item);
    MenuItem* stand_in = item->next ? item->next : item->prev;
    for (MenuItem** c : cursors_)
        if (*c == item) *c = stand_in;
    if (item->prev)
        item->prev->next = item->next;
    else
        info_beg = item->next;
    if (item->next) item->next->prev = item->prev;
    item->next = item->prev = nullptr;
    return true;
}

void MenuEngine::remove_item(MenuItem* item) {
    if (unlink_item(item)) free_item(item);
}

void MenuEngine::add_cursor(MenuItem** cursor) {
    cursors_.push_back(cursor);
}

void MenuEngine::remove_cursor(MenuItem** cursor) {
    std::erase(cursors_, cursor);
}

void MenuEngine::add_watcher(ItemWatcher* watcher) {
    watchers_.push_back(watcher);
}

void MenuEngine::remove_watcher(ItemWatcher* watcher) {
    std::erase(watchers_, watcher);
}

void MenuEngine::link_item(MenuItem* item) {
    append_item(info_beg, info_ptr, item);
}

void MenuEngine::set_item_text(MenuItem* item, std::string_view value, bool lettered) {
    item->lettered = lettered;
    if (lettered) {
        item->text = kLetterPrefix;
        item->text.append(value);
        if (front_end) front_end->mnemonic();
    } else {
        item->text = value;
    }
}

// --- parsing ---------------------------------------------------------------

StopRequest MenuEngine::process(const char* seed) {
    std::FILE* fp = open_regular(menu_file.c_str());
    if (!fp) {
        sink->err(msg("Error:  Unable to open %s.\n", menu_file.c_str()));
        return EngineStop{0, 3};
    }
    key_info.clear();
    tog_cnt = 0;
    file_cnt = 0;
    item_cnt = 0;

    StopRequest stop;
    std::string key, value;
    bool in_value = false;
    auto finish_line = [&] {
        key_info = cstr(key);
        line_info = cstr(value);
        apply_line(seed, stop);
        key.clear();
        value.clear();
        in_value = false;
    };
    int c;
    while (!stop && (c = std::getc(fp)) != EOF) {
        if (!in_value) {
            if (c == '=')
                in_value = true;
            else if (key.size() < key_info.max_length)
                key.push_back(static_cast<char>(c));
        } else if (c == '\n') {
            finish_line();
        } else if (value.size() < line_info.max_length) {
            value.push_back(static_cast<char>(c));
        }
    }
    // A last line without its newline still counts.
    if (!stop && in_value) finish_line();

    if (!stop && file_cnt != 0) cb_flg = 1;
    if (std::fclose(fp) != 0) sink->err(msg("Error:  Unable to close %s.\n", menu_file.c_str()));
    return stop;
}

// --- the keys of a menu file ---------------------------------------------

namespace {

// How a key's value is stored in its field.
enum class Form {
    kValue,        // as it stands
    kLabel,        // a key legend "x = %-10s" when the character front end
                   // runs; as it stands in the graphical one
    kLegend,       // a key legend in both front ends
    kLabelOrNone,  // an empty value removes the button, else as kLabel
    kCleared,      // the field is cleared, whatever the value
};

// What a key does once its field is set: the builder or list reader it
// calls.
enum class Then {
    kNothing,
    kComment,        // com_ment, with a newline after the value
    kInput,          // in_put
    kMultiSelect,    // chk_tog, then multi_select (the value is the item)
    kSingleSelect,   // chk_tog, then single_select (the value is the item)
    kReadList,       // read_file: the plain list the value names
    kReadTerminals,  // trsflag set, then read_file: a terminal list
    kReadPrinters,   // prsflag set, then read_file: a printer list
};

// Stores a value in one field of the engine, whatever its capacity.
using Field = void (*)(MenuEngine&, std::string_view);
template <auto Member>
void set_field(MenuEngine& eng, std::string_view value) {
    eng.*Member = value;
}
template <auto Member>
constexpr Field F = set_field<Member>;
using E = MenuEngine;

struct Key {
    std::string_view key;  // compared exactly, case and all
    Field field;           // the field it sets, or none
    Form form;
    char letter;  // the key letter of a legend
    Then then;
    Field also = nullptr;  // a second field that gets the value as it stands
};

// Every key of a menu description file.  A key that is not here is
// reported (error_info) and its line otherwise ignored.
// clang-format off
const Key kKeys[] = {
    // key            field                  form                letter  then
    {"ALL_BUTTON",    F<&E::all_button>,     Form::kLabel,       'a',    Then::kNothing},
    {"ASSIGN_BUTTON", F<&E::assign_button>,  Form::kLabel,       'a',    Then::kNothing},
    {"CANCEL_BUTTON", F<&E::cancel_button>,  Form::kLabelOrNone, 'c',    Then::kNothing},
    {"CHECK_DIR",     F<&E::check_dir>,      Form::kValue,       0,      Then::kNothing},
    {"Comment",       nullptr,               Form::kValue,       0,      Then::kComment},
    {"COPY_BUTTON",   F<&E::copy_button>,    Form::kLabel,       'n',    Then::kNothing},
    {"DELETE_BUTTON", F<&E::delete_button>,  Form::kLabel,       'x',    Then::kNothing},
    {"DEST_FILE",     F<&E::dest_file>,      Form::kValue,       0,      Then::kNothing},
    {"FIND_BUTTON",   F<&E::find_button>,    Form::kLegend,      'f',    Then::kNothing},
    {"HELP_BUTTON",   F<&E::help_button>,    Form::kLabelOrNone, 'h',    Then::kNothing},
    {"HELP_READS",    F<&E::help_reads>,     Form::kValue,       0,      Then::kNothing},
    {"LIST_BUTTON",   F<&E::list_button>,    Form::kLabel,       'l',    Then::kNothing},
    {"INFO_BUTTON",   F<&E::info_button>,    Form::kLabel,       'i',    Then::kNothing},
    {"Input",         nullptr,               Form::kValue,       0,      Then::kInput},
    {"InputFile",     nullptr,               Form::kValue,       0,      Then::kReadList},
    {"InputTrs",      nullptr,               Form::kValue,       0,      Then::kReadTerminals},
    {"MAKE_DIR",      F<&E::make_dir>,       Form::kValue,       0,      Then::kNothing},
    {"MultiSelect",   nullptr,               Form::kValue,       0,      Then::kMultiSelect},
    {"MUST_SELECT",   F<&E::must_select>,    Form::kValue,       0,      Then::kNothing},
    {"NONE_BUTTON",   F<&E::none_button>,    Form::kLabel,       'n',    Then::kNothing},
    {"OK_BUTTON",     F<&E::ok_button>,      Form::kLabel,       'o',    Then::kNothing},
    {"PATTERN_DIR",   F<&E::pattern_dir>,    Form::kValue,       0,      Then::kNothing},
    {"PREV_BUTTON",   F<&E::prev_button>,    Form::kCleared,     0,      Then::kNothing},
    {"PRINTERS_BTH",  F<&E::prsguifile>,     Form::kValue,       0,      Then::kReadPrinters,
     /* and also */ F<&E::prschrfile>},
    {"PRINTERS_CHR",  F<&E::prschrfile>,     Form::kValue,       0,      Then::kReadPrinters},
    {"PRINTERS_GUI",  F<&E::prsguifile>,     Form::kValue,       0,      Then::kReadPrinters},
    {"RENAME_BUTTON", F<&E::rename_button>,  Form::kLegend,      'r',    Then::kNothing},
    {"SEARCH_LINE",   F<&E::search_line>,    Form::kValue,       0,      Then::kNothing},
    {"SELECT_BUTTON", F<&E::select_button>,  Form::kLabel,       's',    Then::kNothing},
    {"SETTING_CHR",   F<&E::setting_chr>,    Form::kValue,       0,      Then::kNothing},
    {"SETTING_GUI",   F<&E::setting_gui>,    Form::kValue,       0,      Then::kNothing},
    {"SETUP_BUTTON",  F<&E::setup_button>,   Form::kValue,       0,      Then::kNothing},
    {"SKIP_ENTRY",    F<&E::skip_entry>,     Form::kValue,       0,      Then::kNothing},
    {"SingleSelect",  nullptr,               Form::kValue,       0,      Then::kSingleSelect},
    {"SPOOL_BUTTON",  F<&E::spool_button>,   Form::kLegend,      's',    Then::kNothing},
    {"TOGGLE_BUTTON", F<&E::toggle_button>,  Form::kLegend,      't',    Then::kNothing},
    {"VERIFY_NUM",    F<&E::verify_num>,     Form::kValue,       0,      Then::kNothing},
};
// clang-format on

}  // namespace

void MenuEngine::apply_line(const char* seed, StopRequest& stop) {
    const std::string_view k = key_info.view();
    const Key* row = nullptr;
    for (const Key& r : kKeys) {
        if (r.key == k) {
            row = &r;
            break;
        }
    }
    if (row == nullptr) {
        error_info();
        return;
    }

    const std::string_view v = line_info.view();
    if (row->field) {
        BoundedString<15> legend;  // as wide as a label
        legend.format("%c = %-10s", row->letter, line_info.c_str());
        switch (row->form) {
            case Form::kValue:
                row->field(*this, v);
                break;
            case Form::kLabel:
                row->field(*this, chr_ver ? legend.view() : v);
                break;
            case Form::kLegend:
                row->field(*this, legend.view());
                break;
            case Form::kLabelOrNone:
                row->field(*this, v.empty() || !chr_ver ? v : legend.view());
                break;
            case Form::kCleared:
                row->field(*this, {});
                break;
        }
    }
    if (row->also) row->also(*this, v);

    switch (row->then) {
        case Then::kNothing:
            break;
        case Then::kComment:
            line_info.push_back('\n');
            if (front_end) front_end->com_ment();
            break;
        case Then::kInput:
            if (front_end) front_end->in_put(seed);
            break;
        case Then::kMultiSelect:
            chk_tog(seed);
            if (front_end) front_end->multi_select();
            break;
        case Then::kSingleSelect:
            chk_tog(seed);
            if (front_end) front_end->single_select();
            break;
        case Then::kReadList:
            stop = read_file();
            break;
        case Then::kReadTerminals:
            trsflag = 1;
            stop = read_file();
            break;
        case Then::kReadPrinters:
            prsflag = 1;
            stop = read_file();
            break;
    }
}

void MenuEngine::error_info() {
    std::string s = "Bad Line Option: ";
    s.append(key_info.view());
    s.push_back('=');
    s.append(line_info.view());
    s.push_back('\n');
    sink->out(s);
}

void MenuEngine::chk_tog(const char* seed) {
    if (seed == nullptr || tog_wrk == kTogEnd) return;
    char c = seed[tog_cnt];
    if (c == '\0') {
        tog_wrk = kTogEnd;
    } else {
        tog_wrk = c;
        ++tog_cnt;
    }
}

void MenuEngine::addrec() {
    MenuItem* item = new_item();
    link_item(item);
    set_item_text(item, line_info.view(), chr_ver != 0);
}

// --- list files ------------------------------------------------------------

int MenuEngine::fgetr(char* buf, std::size_t size, std::FILE* fp) {
    std::size_t n = 0;
    int c;
    for (;;) {
        if (n >= size) {
            // The field is full: the rest of it is dropped, up to its end.
            for (;;) {
                c = std::getc(fp);
                if (c == EOF) {
                    buf[n] = '\0';
                    return 0;
                }
                if (c == kDC2) break;
                if (c == kENQ) {
                    // The record end must survive the cut.
                    if (n > 0) buf[n - 1] = static_cast<char>(kENQ);
                    break;
                }
            }
            break;
        }
        c = std::getc(fp);
        if (c == EOF) {
            buf[n] = '\0';
            return 0;
        }
        if (c == kDC2) break;
        if (c == kENQ) {
            buf[n++] = static_cast<char>(c);
            break;
        }
        if (c == kDash169) c = '-';
        buf[n++] = static_cast<char>(c);
    }
    buf[n] = '\0';
    std::getc(fp);
    return 1;
}

StopRequest MenuEngine::read_file() {
    ++file_cnt;
    std::FILE* fp = open_regular(line_info.c_str());
    if (!fp) {
        // Missing, unreadable, or not a regular file.
        sink->err(msg("Error:  Unable to open %s\n", line_info.c_str()));
        return EngineStop{0, 0};
    }
    const bool records = prsflag || trsflag;
    StopRequest stop;
    if (records) skip_record(fp);

    // Second and later list files are appended after the last item.
    try {
        char text[kItemTextMax + 1];
        char second[kItemTextMax + 1];
        char field[kFieldMax + 1];
        while (fgetr(text, kItemTextMax, fp)) {
            if (text[0] == '-') text[0] = '|';
            if (records) fgetr(second, kItemTextMax, fp);
            MenuItem* item = new_item();
            link_item(item);
            ++item_cnt;
            set_item_text(item, text, chr_ver && !records);
            if (records) item->category = second;
            if (trsflag) {
                std::optional<std::string>* dst[] = {&item->list_name, &item->variable,
                                                     &item->template_, &item->detail,
                                                     &item->graphics};
                for (auto* d : dst) {
                    fgetr(field, kFieldMax, fp);
                    *d = std::string(field);
                }
            }
            if (records) skip_record(fp);
        }
    } catch (const std::bad_alloc&) {
        stop = EngineStop{255, 0};
    }
    if (std::fclose(fp) != 0) sink->err(msg("Error:  Unable to close %s.\n", line_info.c_str()));
    return stop;
}

// --- completing the menu ---------------------------------------------------

void MenuEngine::update1(const char* seed) {
    if (rb_flg || cb_flg) {
        if (seed) {
            const char* s = seed;
            for (MenuItem* p = info_beg; p && *s; p = p->next, ++s) {
                if (*s == '1') {
                    p->selected = 1;
                    ++cnt_sel;
                }
            }
        }
        if (trsflag) {
            for (MenuItem* p = info_beg; p; p = p->next) {
                if (p->selected || !p->variable) continue;
                BoundedString<101> path;
                path.format("%s/%s.trs", pattern_dir.c_str(), p->variable->c_str());
                // A path that does not fit names some other file: not tested.
                if (path.size() > 99) continue;
                if (::access(path.c_str(), R_OK) == 0) {
                    p->selected = 1;
                    ++cnt_sel;
                }
            }
        }
    }
    if (ip_flg) {
        if (seed)
            newtrms = std::string_view(seed);
        else
            newtrms.clear();
    }
    if (file_cnt != 0 && front_end) front_end->input_file(seed);
}

// --- checks ----------------------------------------------------------------

int MenuEngine::check_err() {
    if (rb_flg || must_select == "yes") {
        for (const MenuItem* p = info_beg; p; p = p->next)
            if (p->selected) return 0;
        if (!(skip_entry == "yes")) {
            err_wrk = "Error:  You must make at least one selection.";
            return 1;
        }
    }
    if (ip_flg && infostr.empty() && skip_entry.empty()) {
        err_wrk = "Error:  This is a required entry.";
        return 1;
    }
    if (!make_dir.empty()) {
        make_dirs(infostr.c_str());
        if (::access(infostr.c_str(), W_OK) == 0) return 0;
        err_wrk.format("Error:  Permission denied for %s.", infostr.c_str());
        return 1;
    }
    if (verify_num == "yes") {
        bool nonzero = false;
        for (char c : infostr.view()) {
            if (c < '0' || c > '9') {
                err_wrk = "Error:  Input must be numeric characters.";
                return 1;
            }
            if (c != '0') nonzero = true;
        }
        if (!nonzero) {
            err_wrk = "Error:  Input must be non-zero.";
            return 1;
        }
    }
    return 0;
}

int MenuEngine::check_warn() {
    if (check_dir.empty()) return 0;
    bool found = false;
    for (const char* d : kCkDirs) {
        std::string path = infostr.c_str();
        path.push_back('/');
        path.append(d);
        if (::access(path.c_str(), X_OK) == 0) found = true;
    }
    if (infostr.empty() && !skip_entry.empty()) return 0;
    if (check_dir == "warn_dir" && found) {
        warn_wrk = "Warning: Permission Denied. Continue?";
        return 1;
    }
    if (check_dir == "warn_inst" && found) {
        warn_wrk = "Warning: Previous install exists. Continue?";
        return 1;
    }
    if (check_dir == "warn_miss" && !found) {
        warn_wrk = "Warning: This is not an install area. Continue?";
        return 1;
    }
    return 0;
}

void MenuEngine::ck_prs(const MenuItem* item) {
    warn_wrk.clear();
    if (!menu_name().is_printers() || prschrfile.empty() || prsguifile.empty()) return;
    std::size_t len = (item && item->category) ? std::strlen(item->category->c_str()) : 0;
    if (len < 14)
        warn_wrk = " (C)";
    else if (len < 23)
        warn_wrk = " (G)";
    else
        warn_wrk = "    ";
}

void MenuEngine::do_all(int v) {
    for (MenuItem* p = info_beg; p; p = p->next) {
        p->selected = static_cast<unsigned char>(v ? 1 : 0);
        if (v) ++cnt_sel;
    }
    if (!v) cnt_sel = 0;
}

std::string MenuEngine::item_value(const MenuItem& item) {
    std::string v(item.text.c_str());
    if (item.lettered) v.erase(0, std::min(v.size(), kLetterPrefix.size()));
    if (!v.empty() && v[0] == '|') v[0] = '-';
    return v;
}

// --- results ---------------------------------------------------------------

int MenuEngine::out_put() {
    // The printer assignment screen with assignments writes the printer
    // configuration files instead of the result files.
    if (const int printed = write_printer_files(); printed >= 0) return printed;

    // Both files are made whole under temporary names and put in place only
    // when both were written and closed: an answer that cannot be written
    // (a full disk) leaves both earlier files as they were, never one new
    // and one old or an emptied one.  A link at either name is replaced,
    // never written through.
    std::string temp, list;
    auto text_of = [](const std::optional<std::string>& s) {
        return s ? std::string_view(s->c_str()) : std::string_view();
    };
    if (rb_flg || cb_flg) {
        int pos = 0;
        for (const MenuItem* p = info_beg; p; p = p->next) {
            ++pos;
            temp.push_back(p->selected ? '1' : '0');
            if (!p->selected) continue;
            if (trsflag) {
                std::string_view name = text_of(p->list_name);
                std::string_view var = text_of(p->variable);
                list.append(name);
                if (var != name) list.append(" ").append(var);
                list.push_back('\n');
            } else if (prsflag) {
                list.append("\x05\n").append(std::string_view(p->text.c_str()));
                list.append("\x12\n").append(text_of(p->category)).append("\x12\n");
            } else {
                list.append(std::to_string(pos)).append(" \n");
            }
        }
        temp.push_back('\n');
    }
    if (ip_flg) temp.append(infostr.view());

    OutputFile tmp, lst;
    if (tmp.create(".zttemp") != 0) {
        sink->err("Error:  Unable to open .zttemp.\n");
        return 1;
    }
    if (lst.create(".ztlist") != 0) {
        sink->err("Error:  Unable to open .ztlist.\n");
        return 1;
    }
    // A write the disk refuses is reported as the file's close failing: the
    // bytes were buffered until the close, which is where the user always
    // saw it.  A rename that fails is reported the same way.
    tmp.write(temp.data(), temp.size());
    lst.write(list.data(), list.size());
    const bool tmp_ok = tmp.close() == 0;
    const bool lst_ok = lst.close() == 0;
    if (!tmp_ok) sink->err("Error:  Unable to close .zttemp.\n");
    if (!lst_ok) sink->err("Error:  Unable to close .ztlist.\n");
    if (!tmp_ok || !lst_ok) return 1;  // neither is put in place
    if (tmp.commit() != 0) {
        sink->err("Error:  Unable to close .zttemp.\n");
        return 1;
    }
    if (lst.commit() != 0) {
        sink->err("Error:  Unable to close .ztlist.\n");
        return 1;
    }
    return 0;
}
