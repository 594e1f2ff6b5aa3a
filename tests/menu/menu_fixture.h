// Small writers for menu and list files, a private working directory per
// test, and a front end that records the builder calls.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "charui/builders.h"
#include "menu/engine.h"

namespace menutest {

namespace fs = std::filesystem;

// Enters a fresh temporary directory and leaves (and removes) it again.
class TempDir {
  public:
    TempDir() {
        old_ = fs::current_path();
        std::string tmpl = (fs::temp_directory_path() / "menutest.XXXXXX").string();
        char* made = ::mkdtemp(tmpl.data());
        if (made == nullptr) throw std::runtime_error("mkdtemp failed");
        dir_ = made;
        fs::current_path(dir_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::current_path(old_, ec);
        // Make everything removable again (tests take permissions away).
        for (auto it = fs::recursive_directory_iterator(dir_, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(dir_, ec);
    }
    const fs::path& path() const { return dir_; }

  private:
    fs::path old_, dir_;
};

inline void write_file(const fs::path& p, const std::string& bytes) {
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Field and record ends of list files.
inline const std::string DC2 = "\x12\n";
inline const std::string ENQ = "\x05\n";

// A plain list: every field one item.
inline std::string plain_list(std::initializer_list<std::string> fields) {
    std::string s;
    for (const auto& f : fields) s += f + DC2;
    return s;
}

// A printer or terminal list: a header, then records that each begin with
// the record end of the one before (as the result files write them).
inline std::string record_list(const std::vector<std::vector<std::string>>& records,
                               const std::string& header = "list header") {
    std::string s = header;
    for (const auto& r : records) {
        s += ENQ;
        for (const auto& f : r) s += f + DC2;
    }
    return s;
}

// Records every builder call.  In character mode it runs the character
// builders; in graphical mode it stands in for the graphical front end
// (items with the plain value, toggles noted with their initial state).
class RecordingFrontEnd : public ztc::CharFrontEnd {
  public:
    explicit RecordingFrontEnd(MenuEngine& e) : CharFrontEnd(e) {}
    bool gui = false;
    std::vector<std::string> calls;
    std::string toggles;  // graphical mode: '1' per toggle created set, '0' otherwise

    void com_ment() override {
        calls.push_back("com_ment");
        if (!gui) CharFrontEnd::com_ment();
    }
    void multi_select() override {
        calls.push_back("multi_select");
        if (gui)
            gui_item();
        else
            CharFrontEnd::multi_select();
    }
    void single_select() override {
        calls.push_back("single_select");
        if (gui)
            gui_item();
        else
            CharFrontEnd::single_select();
    }
    void in_put(const char* seed) override {
        calls.push_back("in_put");
        CharFrontEnd::in_put(seed);
    }
    void mnemonic() override {
        calls.push_back("mnemonic");
        if (!gui) CharFrontEnd::mnemonic();
    }
    void input_file(const char* seed) override {
        calls.push_back("input_file");
        CharFrontEnd::input_file(seed);
    }

  private:
    void gui_item() {
        toggles.push_back(engine_.tog_wrk == '1' ? '1' : '0');
        engine_.addrec();
    }
};

// A second character engine beside a test's own, for tests that compare two
// menus in one directory.
struct OtherMenu {
    MessageLog log;
    MenuEngine eng{log};
    ztc::CharFrontEnd fe{eng};
    OtherMenu() { eng.front_end = &fe; }
    // Writes shared/m_<name> and parses it; `complete` runs update1 too,
    // with the second argument `seed` when one is given.
    StopRequest run(const std::string& name, const std::string& menu, bool complete = false,
                    const char* seed = nullptr) {
        write_file("shared/m_" + name, menu);
        eng.set_menu_name(name);
        StopRequest stop = eng.process(seed);
        if (!stop && complete) eng.update1(seed);
        return stop;
    }
};

// A test in its own directory with a fresh engine.
class MenuTest : public ::testing::Test {
  protected:
    TempDir dir;
    MessageLog log;
    MenuEngine eng{log};
    RecordingFrontEnd fe{eng};

    MenuTest() {
        eng.front_end = &fe;
        use_chr();
    }

    void use_chr() {
        eng.chr_ver = 1;
        fe.gui = false;
        ztc::chr_default_labels(eng);
    }
    void use_gui() {
        eng.chr_ver = 0;
        fe.gui = true;
        eng.ok_button = "  OK  ";
        eng.prev_button = " Prev ";
        eng.cancel_button = " Cancel ";
        eng.help_button = " Help ";
    }

    // Writes shared/m_<name>, then runs process and update1 as a start-up does.
    StopRequest run(const std::string& menu, std::initializer_list<std::string> seed = {},
                    const std::string& name = "x") {
        write_file("shared/m_" + name, menu);
        return run_existing(seed, name);
    }
    StopRequest run_existing(std::initializer_list<std::string> seed = {},
                             const std::string& name = "x") {
        seed_ = seed.size() > 0 ? std::optional<std::string>(*seed.begin()) : std::nullopt;
        const char* s = seed_ ? seed_->c_str() : nullptr;
        eng.set_menu_name(name);
        StopRequest stop = eng.process(s);
        if (!stop) eng.update1(s);
        return stop;
    }

    std::vector<std::string> texts(const MenuItem* p) const {
        std::vector<std::string> v;
        for (; p; p = p->next) v.push_back(p->text);
        return v;
    }
    std::string selection() const {
        std::string s;
        for (const MenuItem* p = eng.info_beg; p; p = p->next) s.push_back(p->selected ? '1' : '0');
        return s;
    }
    const MenuItem* item(int n) const {
        const MenuItem* p = eng.info_beg;
        while (p && n-- > 0) p = p->next;
        return p;
    }

  private:
    std::optional<std::string> seed_;
};

}  // namespace menutest
