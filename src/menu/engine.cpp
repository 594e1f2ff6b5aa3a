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
    } else {
        if (tail == nullptr) tail = head;
        while (tail->next) tail = tail->next;
        tail->next = item;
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

MenuEngine::MenuEngine(MessageSink& s) : sink(&s) {}

void MenuEngine::set_menu_name(std::string_view name) {
    menu_file = "shared/m_";
    menu_file.append(name);
    help_file = "shared/h_";
    help_file.append(name);
}

void MenuEngine::chr_default_labels() {
    ok_button = "o = OK        ";
    prev_button = "p = Prev      ";
    cancel_button = "c = Cancel    ";
    help_button = "h = Help      ";
    for (auto* b : {&all_button, &none_button, &info_button, &list_button, &find_button,
                    &select_button, &assign_button, &rename_button, &toggle_button, &delete_button,
                    &copy_button, &spool_button})
        b->clear();
    search_line.clear();
}

// --- items -----------------------------------------------------------------

MenuItem* MenuEngine::new_item() {
    store_.push_back(std::make_unique<MenuItem>());
    return store_.back().get();
}

void MenuEngine::free_item(MenuItem* item) {
    auto it = std::find_if(store_.begin(), store_.end(),
                           [item](const std::unique_ptr<MenuItem>& p) { return p.get() == item; });
    if (it == store_.end()) return;
    std::swap(*it, store_.back());
    store_.pop_back();
}

int MenuEngine::list_length() const {
    int n = 0;
    for (const MenuItem* p = info_beg; p; p = p->next) ++n;
    return n;
}

void MenuEngine::link_item(MenuItem* item) {
    append_item(info_beg, info_ptr, item);
}

void MenuEngine::set_item_text(MenuItem* item, std::string_view value, bool lettered) {
    if (lettered) {
        item->text = kLetterPrefix;
        item->text.append(value);
        if (front_end) front_end->mnemonic();
    } else {
        item->text = value;
    }
}

// --- parsing ---------------------------------------------------------------

StopRequest MenuEngine::process(int argc, char** argv) {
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
        apply_line(argc, argv, stop);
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

void MenuEngine::set_label(BoundedString<15>& label, char letter, bool always_formatted) {
    if (chr_ver || always_formatted)
        label.format("%c = %-10s", letter, line_info.c_str());
    else
        label = line_info.view();
}

void MenuEngine::apply_line(int argc, char** argv, StopRequest& stop) {
    const std::string_view k = key_info.view();
    const std::string_view v = line_info.view();
    if (k == "ALL_BUTTON") {
        set_label(all_button, 'a', false);
    } else if (k == "ASSIGN_BUTTON") {
        set_label(assign_button, 'a', false);
    } else if (k == "CANCEL_BUTTON") {
        if (v.empty())
            cancel_button.clear();
        else
            set_label(cancel_button, 'c', false);
    } else if (k == "CHECK_DIR") {
        check_dir = v;
    } else if (k == "Comment") {
        line_info.push_back('\n');
        if (front_end) front_end->com_ment();
    } else if (k == "COPY_BUTTON") {
        set_label(copy_button, 'n', false);
    } else if (k == "DELETE_BUTTON") {
        set_label(delete_button, 'x', false);
    } else if (k == "DEST_FILE") {
        dest_file = v;
    } else if (k == "FIND_BUTTON") {
        set_label(find_button, 'f', true);
    } else if (k == "HELP_BUTTON") {
        if (v.empty())
            help_button.clear();
        else
            set_label(help_button, 'h', false);
    } else if (k == "HELP_READS") {
        help_reads = v;
    } else if (k == "LIST_BUTTON") {
        set_label(list_button, 'l', false);
    } else if (k == "INFO_BUTTON") {
        set_label(info_button, 'i', false);
    } else if (k == "Input") {
        if (front_end) front_end->in_put(argc, argv);
    } else if (k == "InputFile") {
        stop = read_file();
    } else if (k == "InputTrs") {
        trsflag = 1;
        stop = read_file();
    } else if (k == "MAKE_DIR") {
        make_dir = v;
    } else if (k == "MultiSelect") {
        chk_tog(argc, argv);
        if (front_end) front_end->multi_select();
    } else if (k == "MUST_SELECT") {
        must_select = v;
    } else if (k == "NONE_BUTTON") {
        set_label(none_button, 'n', false);
    } else if (k == "OK_BUTTON") {
        set_label(ok_button, 'o', false);
    } else if (k == "PATTERN_DIR") {
        pattern_dir = v;
    } else if (k == "PREV_BUTTON") {
        prev_button.clear();
    } else if (k == "PRINTERS_BTH") {
        prsguifile = v;
        prschrfile = v;
        prsflag = 1;
        stop = read_file();
    } else if (k == "PRINTERS_CHR") {
        prschrfile = v;
        prsflag = 1;
        stop = read_file();
    } else if (k == "PRINTERS_GUI") {
        prsguifile = v;
        prsflag = 1;
        stop = read_file();
    } else if (k == "RENAME_BUTTON") {
        set_label(rename_button, 'r', true);
    } else if (k == "SEARCH_LINE") {
        search_line = v;
    } else if (k == "SELECT_BUTTON") {
        set_label(select_button, 's', false);
    } else if (k == "SETTING_CHR") {
        setting_chr = v;
    } else if (k == "SETTING_GUI") {
        setting_gui = v;
    } else if (k == "SETUP_BUTTON") {
        setup_button = v;
    } else if (k == "SKIP_ENTRY") {
        skip_entry = v;
    } else if (k == "SingleSelect") {
        chk_tog(argc, argv);
        if (front_end) front_end->single_select();
    } else if (k == "SPOOL_BUTTON") {
        set_label(spool_button, 's', true);
    } else if (k == "TOGGLE_BUTTON") {
        set_label(toggle_button, 't', true);
    } else if (k == "VERIFY_NUM") {
        verify_num = v;
    } else {
        error_info();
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

void MenuEngine::chk_tog(int argc, char** argv) {
    if (argc < 3 || argv == nullptr || argv[2] == nullptr || tog_wrk == kTogEnd) return;
    char c = argv[2][tog_cnt];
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

// --- the character front end's builders ------------------------------------

void MenuEngine::chr_com_ment() {
    cm_flg = 1;
    if (line_info == "DONE\n") line_info = "\n";
    chr_add_rec1(comm_beg, comm_end);
}

void MenuEngine::chr_multi_select() {
    cb_flg = 1;
    addrec();
}

void MenuEngine::chr_single_select() {
    if (!cb_flg) rb_flg = 1;
    addrec();
}

void MenuEngine::chr_in_put(int, char**) {
    ip_flg = 1;
}

// Items past the 31st keep their blank without a letter: they cannot be
// chosen by letter.
void MenuEngine::chr_mnemonic() {
    if (info_ptr == nullptr || info_ptr->text.empty()) return;
    if (mne_cnt >= static_cast<int>(kMnemonics.size())) return;
    info_ptr->text[0] = kMnemonics[static_cast<std::size_t>(mne_cnt++)];
}

void MenuEngine::chr_add_rec1(MenuItem*& head, MenuItem*& tail) {
    MenuItem* item = new_item();
    item->text = line_info.view();
    append_item(head, tail, item);
}

void MenuEngine::chr_input_file(int, char**) {
    if (menu_file == "shared/m_read")
        rb_flg = 1;
    else
        cb_flg = 1;
    // Printer menus are completed by the printer configuration, which is
    // added later.
}

// --- completing the menu ---------------------------------------------------

void MenuEngine::update1(int argc, char** argv) {
    const char* seed = (argc > 2 && argv && argv[2]) ? argv[2] : nullptr;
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
    if (file_cnt != 0 && front_end) front_end->input_file(argc, argv);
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
    if (!(menu_file == "shared/m_prnt") || prschrfile.empty() || prsguifile.empty()) return;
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

// --- results ---------------------------------------------------------------

int MenuEngine::out_put() {
    // The printer assignment screen's configuration files are written by the
    // printer configuration, which is added later.
    //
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
