// Recording and replaying the answers of menus (see menu/replay.h).
#include "menu/replay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "printer/ztinsta.h"
#include "runtime/outfile.h"

using response::Entry;
using response::ResponseFile;
using response::Section;

const char* response_file_of(const char* variable) {
    const char* v = std::getenv(variable);
    return v != nullptr && *v != '\0' ? v : nullptr;
}

// --- the front end of a run without a screen --------------------------------

ReplayFrontEnd::ReplayFrontEnd(MenuEngine& engine, Installer installer)
    : engine_(engine), installer_(installer) {}

void ReplayFrontEnd::com_ment() {
    engine_.cm_flg = 1;
}

void ReplayFrontEnd::multi_select() {
    engine_.cb_flg = 1;
    engine_.addrec();
}

void ReplayFrontEnd::single_select() {
    if (!engine_.cb_flg) engine_.rb_flg = 1;
    engine_.addrec();
}

void ReplayFrontEnd::in_put(const char*) {
    engine_.ip_flg = 1;
}

void ReplayFrontEnd::input_file(const char*) {
    if (installer_ == Installer::Character && engine_.menu_name().is_readme())
        engine_.rb_flg = 1;
    else
        engine_.cb_flg = 1;
    engine_.complete_printers();
}

AnswerKind answer_kind(const MenuEngine& eng) {
    if (eng.ip_flg) return AnswerKind::Input;
    if (eng.rb_flg || eng.cb_flg)
        return eng.assignment_screen() ? AnswerKind::Assignments : AnswerKind::List;
    return AnswerKind::Information;
}

namespace {

// The file's limit: far beyond any set of menus, small enough to read whole.
constexpr off_t kMaxResponseFile = 16 << 20;

// The method an assignment's flags stand for.  A record of a form no screen
// makes counts as its nearest method; replaying its own method leaves it
// as it is.
std::string_view method_of(const PrinterAssignment& a) {
    if (a.application) return kMethodSuite;
    return a.spool_indirect ? kMethodIndirect : kMethodSpooler;
}

void set_method(PrinterAssignment& a, std::string_view method) {
    if (method_of(a) == method) return;
    a.application = method == kMethodSuite ? 1 : 0;
    a.spooler = a.application ? 0 : 1;
    a.spool_indirect = method == kMethodIndirect ? 1 : 0;
}

bool is_env_destination(std::string_view name) {
    return name == PTR_DEST_LPDEST || name == PTR_DEST_PRINTER;
}

// Whether the destination is a print queue of this machine: the only kind
// an assignment made on the screens prints to by the spooler's own method
// (the screens give the suite's destinations and $LPDEST and $PRINTER the
// indirect one).
bool is_queue(const PrinterModel& m, std::size_t d) {
    if (d == PrinterModel::npos) return false;
    const PrinterDestination& dest = m.diB[d];
    return !dest.application && !dest.env && dest.kind >= 11 && dest.kind <= 13;
}

// A name as the assignment record keeps it.
std::string_view as_recorded(std::string_view dest) {
    constexpr std::size_t kMax = decltype(PrinterAssignment::destination)::max_length;
    return dest.substr(0, std::min(dest.size(), kMax));
}

// The message of a failed check without its own "Error:  ", on one line
// (it may quote the value, control bytes and all).
std::string check_message(const BoundedString<100>& text) {
    std::string_view t = text.view();
    if (t.starts_with("Error:  ")) t.remove_prefix(8);
    return response::visible(t);
}

// The entries each kind of menu takes.
struct Takes {
    std::string_view key1, key2;
    const char* what;
};
Takes takes_of(AnswerKind kind) {
    switch (kind) {
        case AnswerKind::Input:
            return {response::kValue, response::kAccept, "an input screen takes value and accept"};
        case AnswerKind::List:
            return {response::kItem, {}, "a list takes item entries"};
        case AnswerKind::Assignments:
            return {response::kAssign, {}, "the printer assignment screen takes assign entries"};
        case AnswerKind::Information:
            break;
    }
    return {{}, {}, "an information screen takes no entries"};
}

class Replay {
  public:
    Replay(MenuEngine& eng, std::string_view path) : eng_(eng), path_(path) {}

    // The one line of a failure; answers kExitReplayFailed.
    int fail(const std::string& what) {
        eng_.sink->err("Error:  Menu " + std::string(eng_.menu_name().name) + ": " + what + "\n");
        return kExitReplayFailed;
    }
    // "FILE:LINE: "
    std::string at(std::size_t line) const {
        return std::string(path_) + ":" + std::to_string(line) + ": ";
    }

    int apply(const Section& s);

  private:
    int input(const Section& s);
    int list(const Section& s);
    int assignments(const Section& s);
    int checked() {
        if (eng_.check_err() == 0) return 0;
        return fail("the answer is refused: " + check_message(eng_.err_wrk));
    }

    MenuEngine& eng_;
    std::string_view path_;
};

int Replay::apply(const Section& s) {
    const AnswerKind kind = answer_kind(eng_);
    const Takes takes = takes_of(kind);
    for (const Entry& e : s.entries)
        if (e.key != takes.key1 && e.key != takes.key2)
            return fail(at(e.line) + "an entry " + e.key + " = ..., but " + takes.what);
    switch (kind) {
        case AnswerKind::Information:
            return 0;  // OK ends it, without checks
        case AnswerKind::Input:
            return input(s);
        case AnswerKind::List:
            return list(s);
        case AnswerKind::Assignments:
            return assignments(s);
    }
    return 0;
}

int Replay::input(const Section& s) {
    const Entry* value = nullptr;
    for (const Entry& e : s.entries) {
        if (e.key != response::kValue) continue;
        if (value != nullptr)
            return fail(at(e.line) + "a second value (the first is on line " +
                        std::to_string(value->line) + ")");
        value = &e;
    }
    if (value == nullptr) return fail(at(s.line) + "no value for the input screen");
    const std::string& v = value->value();
    if (v.size() > eng_.infostr.max_length)
        return fail(at(value->line) + "the value is longer than " +
                    std::to_string(eng_.infostr.max_length) + " characters");
    eng_.infostr = v;
    eng_.newtrms = v;
    if (eng_.check_err() != 0)
        return fail(at(value->line) + "the value " + response::shown(v) +
                    " is refused: " + check_message(eng_.err_wrk));
    if (eng_.check_warn() != 0) {
        for (const Entry& e : s.entries)
            if (e.key == response::kAccept && e.value() == eng_.warn_wrk.view()) return 0;
        return fail(at(value->line) + "the value " + response::shown(v) + " asks " +
                    response::shown(eng_.warn_wrk.view()) + ", which the file does not accept");
    }
    return 0;
}

int Replay::list(const Section& s) {
    eng_.do_all(0);
    const Entry* first = nullptr;
    for (const Entry& e : s.entries) {
        const std::string& v = e.value();
        MenuItem* hit = nullptr;
        bool named = false;
        for (MenuItem* p = eng_.info_beg; p != nullptr && hit == nullptr; p = p->next) {
            if (MenuEngine::item_value(*p) != v) continue;
            named = true;
            if (!p->selected) hit = p;
        }
        if (hit == nullptr)
            return fail(at(e.line) + "the item " + response::shown(v) +
                        (named ? " is named twice" : " is not in the menu's list on this machine"));
        if (eng_.rb_flg && first != nullptr)
            return fail(at(e.line) + "a second item (the first is on line " +
                        std::to_string(first->line) + "), but the list takes one");
        hit->selected = 1;
        ++eng_.cnt_sel;
        if (first == nullptr) first = &e;
    }
    return checked();
}

// The destination of this machine a file's name stands for: its entry in
// the destination list (a name the record had to cut found by its first
// part); "None" is no destination.
std::size_t find_destination(const PrinterModel& m, std::string_view name) {
    std::size_t d = m.find_destination(name);
    if (d == PrinterModel::npos && as_recorded(name).size() == name.size()) {
        for (std::size_t k = 0; k < m.diB.size(); ++k) {
            if (as_recorded(m.diB[k].name.view()) == name) {
                d = k;
                break;
            }
        }
    }
    if (d != PrinterModel::npos && m.diB[d].kind == PTR_KIND_NONE && m.diB[d].name == PTR_DEST_NONE)
        return PrinterModel::npos;
    return d;
}

// The assignment screen: the model loaded as the screen loads it, then made
// to hold the file's assignments: each one the model has already is kept
// (the first one of its printer and destination not yet taken), the
// missing ones are made as the screen makes them, the others removed; then
// each gets the file's custom name, method and spooler options, and the
// list the file's order.
int Replay::assignments(const Section& s) {
    struct Wanted {
        const Entry* e;
        std::size_t printer;  // in prsB
        std::string_view dest;
        std::size_t made_from = PrinterModel::npos;  // the destination a new one gets
        bool kept = false;
    };
    std::vector<Wanted> want;
    for (const Entry& e : s.entries) want.push_back({&e, 0, as_recorded(e.fields[1])});
    if (want.empty() && !eng_.printers_loaded()) return checked();
    if (!eng_.printers_loaded())
        return fail(at(want.front().e->line) +
                    "the destinations of this machine could not be listed");

    PrinterModel& m = eng_.printers();
    constexpr std::size_t kNameMax = decltype(PrinterAssignment::custom_name)::max_length;
    constexpr std::size_t kOptionsMax = decltype(PrinterAssignment::spool_options)::max_length;
    for (Wanted& w : want) {
        const std::vector<std::string>& f = w.e->fields;
        const std::string& method = f[3];
        const std::string prefix = at(w.e->line);
        w.printer = m.find_printer(f[0]);
        if (w.printer == PrinterModel::npos)
            return fail(prefix + "the printer " + response::shown(f[0]) +
                        " is not in the menu's list on this machine");
        if (f[1].empty()) return fail(prefix + "an assignment without a destination");
        if (method != kMethodSuite && method != kMethodSpooler && method != kMethodIndirect)
            return fail(prefix + "the printing method " + response::shown(method) +
                        " is none of ztapp, spooler and spooler-indirect");
        if (f[2].size() > kNameMax)
            return fail(prefix + "the custom name is longer than " + std::to_string(kNameMax) +
                        " characters");
        if (f[4].size() > kOptionsMax)
            return fail(prefix + "the spooler options are longer than " +
                        std::to_string(kOptionsMax) + " characters");
    }

    // What the model holds already.
    std::vector<char> keep(m.asgn.size(), 0);
    for (Wanted& w : want) {
        const std::string& printer = w.e->fields[0];
        for (std::size_t k = 0; k < m.asgn.size() && !w.kept; ++k) {
            if (keep[k] || !PrinterModel::is_printer_of(m.asgn[k], printer) ||
                m.asgn[k].destination.view() != w.dest)
                continue;
            keep[k] = 1;
            w.kept = true;
        }
    }
    // A new one needs a destination of this machine; all are looked for
    // before the model changes.
    for (Wanted& w : want) {
        if (w.kept) continue;
        w.made_from = find_destination(m, w.e->fields[1]);
        if (w.made_from == PrinterModel::npos)
            return fail(at(w.e->line) + "the destination " + response::shown(w.e->fields[1]) +
                        " is not on this machine");
    }

    for (std::size_t k = m.asgn.size(); k-- > 0;)
        if (!keep[k]) m.delassign(k, 1);
    for (Wanted& w : want) {
        if (w.kept) continue;
        const std::string printer(m.prsB[w.printer].name.view());
        const PrinterModel::AssignResult r =
            m.request_assignment(printer, w.printer, w.made_from, {});
        if (r.status == PrinterModel::AssignStatus::Exists)
            return fail(at(w.e->line) + "the printer " + response::shown(w.e->fields[0]) +
                        " has the destination " + response::shown(w.e->fields[1]) + " twice");
        if (r.status != PrinterModel::AssignStatus::Made || !r.grew())
            return fail(at(w.e->line) + "no room for another assignment");
    }

    // The file's order, names, methods and options.
    std::vector<char> taken(m.asgn.size(), 0);
    std::vector<PrinterAssignment> ordered;
    ordered.reserve(m.asgn.capacity());
    for (const Wanted& w : want) {
        const std::vector<std::string>& f = w.e->fields;
        std::size_t k = 0;
        while (k < m.asgn.size() && (taken[k] || !PrinterModel::is_printer_of(m.asgn[k], f[0]) ||
                                     m.asgn[k].destination.view() != w.dest))
            ++k;
        if (k == m.asgn.size()) return fail(at(w.e->line) + "the assignment could not be made");
        taken[k] = 1;
        PrinterAssignment a = m.asgn[k];
        // The screens refuse the suite's own printing for these two.
        if (f[3] == kMethodSuite && method_of(a) != kMethodSuite && is_env_destination(w.dest))
            return fail(at(w.e->line) + "the destination " + std::string(w.dest) +
                        " prints through the spooler only, not ztapp");
        if (f[3] == kMethodSpooler && method_of(a) != kMethodSpooler &&
            !is_queue(m, find_destination(m, w.dest)))
            return fail(at(w.e->line) + "the destination " + response::shown(w.dest) +
                        " is not a print queue: it prints through the spooler as "
                        "spooler-indirect, not spooler");
        a.custom_name = f[2];
        a.spool_options = f[4];
        set_method(a, f[3]);
        ordered.push_back(a);
    }
    m.asgn.swap(ordered);
    return checked();
}

// The whole response file, read into `text`; an empty string when all is
// well, else what went wrong.
std::string read_response(const char* path, std::string& text, bool missing_ok) {
    text.clear();
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT && missing_ok) return {};
        return std::strerror(errno);
    }
    struct stat st;
    std::string why;
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = "not a regular file";
    } else if (st.st_size > kMaxResponseFile) {
        why = "larger than 16 MiB";
    } else {
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = std::strerror(errno);
                break;
            }
            if (n == 0) break;
            text.append(buf, static_cast<std::size_t>(n));
            if (text.size() > static_cast<std::size_t>(kMaxResponseFile)) {
                why = "larger than 16 MiB";
                break;
            }
        }
    }
    ::close(fd);
    return why;
}

}  // namespace

std::vector<std::string> answer_lines(MenuEngine& eng) {
    using response::entry_line;
    std::vector<std::string> lines;
    switch (answer_kind(eng)) {
        case AnswerKind::Information:
            break;
        case AnswerKind::Input:
            lines.push_back(entry_line(response::kValue, {std::string(eng.infostr.view())}));
            // The run stood past the warning its answer asks (the graphical
            // installer asks it at OK, the character one when the value is
            // typed): it is recorded as answered.
            if (eng.check_warn() != 0)
                lines.push_back(entry_line(response::kAccept, {std::string(eng.warn_wrk.view())}));
            break;
        case AnswerKind::List:
            for (const MenuItem* p = eng.info_beg; p != nullptr; p = p->next)
                if (p->selected)
                    lines.push_back(entry_line(response::kItem, {MenuEngine::item_value(*p)}));
            break;
        case AnswerKind::Assignments: {
            if (!eng.printers_loaded()) break;
            PrinterModel& m = eng.printers();
            lines.push_back(
                "# printer, destination, custom name, method (ztapp, spooler, "
                "spooler-indirect), spooler options");
            for (const PrinterAssignment& a : m.asgn) {
                // The printer as the list names it (the record keeps fewer
                // characters).
                const std::int32_t i = a.printer_index;
                std::string printer(i >= 0 && static_cast<std::size_t>(i) < m.prsB.size()
                                        ? m.prsB[static_cast<std::size_t>(i)].name.view()
                                        : a.printer.view());
                if (!printer.empty() && printer[0] == '|') printer[0] = '-';
                lines.push_back(entry_line(
                    response::kAssign,
                    {printer, std::string(a.destination.view()), std::string(a.custom_name.view()),
                     std::string(method_of(a)), std::string(a.spool_options.view())}));
            }
            break;
        }
    }
    return lines;
}

int record_answer(MenuEngine& eng, const char* path) {
    auto fail = [&](const std::string& why) {
        eng.sink->err("Error:  Unable to record the answer in " + std::string(path) + ": " + why +
                      ".\n");
        return 1;
    };
    std::string text;
    if (std::string why = read_response(path, text, true); !why.empty()) return fail(why);
    ResponseFile file;
    response::ParseError error;
    if (!file.parse(text, error))
        return fail("line " + std::to_string(error.line) + ": " + error.what +
                    " (the file is left as it is)");
    const std::string out = file.replaced(eng.menu_name().name, answer_lines(eng));
    if (ZtioReplaceFile(path, out.data(), out.size()) != 0) return fail(std::strerror(errno));
    return 0;
}

int apply_answer(MenuEngine& eng, const ResponseFile& file, std::string_view path) {
    Replay r(eng, path);
    const std::string_view menu = eng.menu_name().name;
    const Section* s = file.find(menu);
    if (s == nullptr)
        return r.fail(std::string(path) + " has no answer for it (no section " +
                      response::header_line(menu) + ")");
    return r.apply(*s);
}

int replay_menu(MenuEngine& eng, Installer installer, const char* replay, const char* record,
                EngineStop* stop) {
    ReplayFrontEnd front_end(eng, installer);
    struct Restore {
        MenuEngine& eng;
        FrontEnd* was;
        ~Restore() { eng.front_end = was; }
    } restore{eng, eng.front_end};
    eng.front_end = &front_end;
    eng.chr_ver = 0;
    eng.clear_labels();
    Replay r(eng, replay);

    // The file first: a run that cannot be answered touches nothing.
    std::string text;
    if (std::string why = read_response(replay, text, false); !why.empty())
        return r.fail("cannot read the response file " + std::string(replay) + ": " + why);
    ResponseFile file;
    response::ParseError error;
    if (!file.parse(text, error)) return r.fail(r.at(error.line) + error.what);
    const std::string_view menu = eng.menu_name().name;
    if (file.find(menu) == nullptr) return apply_answer(eng, file, replay);

    // The seed gives no answer here: the file holds the final one.
    if (StopRequest s = eng.process(nullptr)) {
        if (stop) *stop = *s;
        return s->status;
    }
    eng.update1(nullptr);
    if (int status = apply_answer(eng, file, replay); status != 0) return status;
    if (record != nullptr && record_answer(eng, record) != 0) return kExitAnswerNotWritten;
    if (eng.out_put() != 0) return kExitAnswerNotWritten;
    return 0;
}
