// The printer assignment screen's model: loading the printers, settings,
// destinations and assignments, and the changes the screens make.
#include "printer/ztinsta.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "printer/addadmin.h"
#include "printer/ztport.h"
#include "runtime/le.h"
#include "runtime/wsys.h"
#include "spool/spool.h"
#include "text/ztchar.h"
#include "text/zts6.h"

namespace {

// The printer field of an assignment holds this many characters.
constexpr std::size_t kPrinterChars = 36;
// The destination name taken from the earlier settings.
constexpr std::size_t kSettingsDestChars = 39;

unsigned char fold(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
}

// A printer name as the model compares it: cut to `chars`, a leading '|'
// (the menu engine's form of '-') as '-'.
std::string printer_key(std::string_view name, std::size_t chars = kPrinterChars) {
    std::string k(name.substr(0, std::min(name.size(), chars)));
    if (!k.empty() && k[0] == '|') k[0] = '-';
    return k;
}

std::string_view cut(std::string_view s, std::size_t chars) {
    return s.substr(0, std::min(s.size(), chars));
}

// printer_key(stored, chars) == printer_key(text, chars), without making
// the keys.
bool same_printer(std::string_view stored, std::string_view text, std::size_t chars) {
    stored = cut(stored, chars);
    text = cut(text, chars);
    if (stored.size() != text.size()) return false;
    if (stored.empty()) return true;
    auto first = [](char c) { return c == '|' ? '-' : c; };
    return first(stored[0]) == first(text[0]) && stored.substr(1) == text.substr(1);
}

// The comparison of mystrcasecmp over the bytes that two functions hand
// out by position (0 at the end of a name).
template <typename ByteA, typename ByteB>
int casecmp(ByteA byte_a, ByteB byte_b) {
    for (std::size_t i = 0;; ++i) {
        unsigned char ca = byte_a(i);
        unsigned char cb = byte_b(i);
        if (i == 0) {
            if (ca == '-') ca = '|';
            if (cb == '-') cb = '|';
        }
        ca = fold(ca);
        cb = fold(cb);
        if (ca != cb || ca == 0) return ca - cb;
    }
}

// mystrcasecmp of two names that hold no NUL.
int name_casecmp(std::string_view a, std::string_view b) {
    auto bytes = [](std::string_view s) {
        return [s](std::size_t i) -> unsigned char {
            return i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
        };
    };
    return casecmp(bytes(a), bytes(b));
}

// mystrcasecmp(printer_key(a).c_str(), printer_key(b).c_str()), without
// making the keys ('|', the key's '-', compares as '|' in the first place
// too).
int printer_casecmp(std::string_view a, std::string_view b) {
    return name_casecmp(cut(a, kPrinterChars), cut(b, kPrinterChars));
}

// The first eight bytes of a name as mystrcasecmp compares them (a leading
// '-' as '|', letters in lower case), as one number: of two names whose
// numbers differ, the smaller number is the name mystrcasecmp puts first.
std::uint64_t case_head(std::string_view name) {
    std::uint64_t head = 0;
    for (std::size_t k = 0; k < name.size() && k < 8; ++k) {
        const auto c = static_cast<unsigned char>(name[k]);
        const unsigned char key = k == 0 && c == '-' ? '|' : fold(c);
        head |= static_cast<std::uint64_t>(key) << (56 - 8 * k);
    }
    return head;
}

bool is_env_destination(std::string_view name) {
    return name == PTR_DEST_LPDEST || name == PTR_DEST_PRINTER;
}

bool is_spooler_kind(std::uint8_t kind) {
    return kind == SPOOL_KIND_LP || kind == SPOOL_KIND_LPR || kind == SPOOL_KIND_AIX;
}

// Native-order 32-bit fields of the assignment record.
void put_native32(std::uint8_t* p, std::int32_t v) {
    std::memcpy(p, &v, sizeof v);
}
std::int32_t get_native32(const std::uint8_t* p) {
    std::int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The n characters of a name field, into a string that holds the field.
template <std::size_t N>
void get_string(const std::uint8_t* rec, asgnrec::Field f, std::size_t n, BoundedString<N>& s) {
    s.assign(std::string_view(reinterpret_cast<const char*>(rec + f.at), n));
}

// Forms of the settings files by name: the character suite's, the
// graphical suite's.
int chr_form(std::string_view name) {
    if (name == ".ztc.set") return PTR_FORM_1;
    if (name == ".ztc51.set") return PTR_FORM_2;
    if (name == ".ztc52.set" || name == ".ztc7c.set") return PTR_FORM_4;
    return PTR_FORM_NONE;
}
int gui_form(std::string_view name) {
    if (name == ".ztc51.set") return PTR_FORM_2;
    if (name == ".ztc60.set" || name == ".ztc7x.set") return PTR_FORM_3;
    return PTR_FORM_NONE;
}

}  // namespace

// ---------------------------------------------------------------------------
// Records

void EncodeAssignment(const PrinterAssignment& a, std::uint8_t* out) {
    using namespace asgnrec;
    std::memset(out, 0, kSize);
    put_text(out, kCustomName, a.custom_name.view());
    put_text(out, kPrinter, a.printer.view());
    put_text(out, kDestination, a.destination.view());
    put_text(out, kDescription, a.description.view());
    out[kApplication.at] = a.application;
    out[kSpooler.at] = a.spooler;
    out[kSpoolIndirect.at] = a.spool_indirect;
    out[kFromSettings.at] = a.from_settings;
    put_native32(out + kPrinterIndex.at, a.printer_index);
    put_text(out, kSpoolOptions, a.spool_options.view());
    out[kKind.at] = a.kind;
    std::memcpy(out + kDisplayLine.at, a.display_line, kDisplayLine.size);
    put_native32(out + kRemove.at, a.remove);
}

bool DecodeAssignment(const std::uint8_t* in, PrinterAssignment* a) {
    using namespace asgnrec;
    // The record is looked at whole before *a is changed.
    constexpr Field kNames[] = {kCustomName, kPrinter, kDestination, kDescription, kSpoolOptions};
    std::size_t length[std::size(kNames)];
    for (std::size_t i = 0; i < std::size(kNames); ++i)
        if ((length[i] = text_length(in, kNames[i])) == kNames[i].size) return false;
    if (in[kApplication.at] && in[kSpooler.at]) return false;
    // Each name fits its string: the strings hold as much as the fields.
    static_assert(decltype(a->custom_name)::capacity >= kCustomName.size);
    static_assert(decltype(a->printer)::capacity >= kPrinter.size);
    static_assert(decltype(a->destination)::capacity >= kDestination.size);
    static_assert(decltype(a->description)::capacity >= kDescription.size);
    static_assert(decltype(a->spool_options)::capacity >= kSpoolOptions.size);
    get_string(in, kCustomName, length[0], a->custom_name);
    get_string(in, kPrinter, length[1], a->printer);
    get_string(in, kDestination, length[2], a->destination);
    get_string(in, kDescription, length[3], a->description);
    get_string(in, kSpoolOptions, length[4], a->spool_options);
    a->application = in[kApplication.at];
    a->spooler = in[kSpooler.at];
    a->spool_indirect = in[kSpoolIndirect.at];
    a->from_settings = in[kFromSettings.at];
    a->printer_index = get_native32(in + kPrinterIndex.at);
    a->kind = in[kKind.at];
    std::memcpy(a->display_line, in + kDisplayLine.at, kDisplayLine.size);
    a->remove = get_native32(in + kRemove.at);
    return true;
}

AsgnParse ParseAsgnFile(const std::uint8_t* data, std::size_t size,
                        std::vector<PrinterAssignment>* out) {
    AsgnParse p;
    if (out) out->clear();
    if (!data || size < 2) {
        p.status = AsgnStatus::Short;
        return p;
    }
    p.count = le::get16(data);
    if ((size - 2) / asgnrec::kSize < p.count) {
        p.status = AsgnStatus::Short;
        return p;
    }
    std::vector<PrinterAssignment> recs;
    if (out) recs.reserve(p.count);
    PrinterAssignment a;
    for (std::size_t i = 0; i < p.count; ++i) {
        if (!DecodeAssignment(data + 2 + i * asgnrec::kSize, &a)) {
            p.status = AsgnStatus::BadRecord;
            p.bad = i;
            return p;
        }
        if (out) recs.push_back(a);
    }
    if (out) *out = std::move(recs);
    return p;
}

// ---------------------------------------------------------------------------
// Comparisons

int mystrcasecmp(const char* a, const char* b) {
    return casecmp([a](std::size_t i) { return static_cast<unsigned char>(a[i]); },
                   [b](std::size_t i) { return static_cast<unsigned char>(b[i]); });
}

int mystrncasecmp(const char* a, const char* b, int n) {
    for (int i = 0; i < n; ++i) {
        const unsigned char ca = fold(static_cast<unsigned char>(a[i]));
        const unsigned char cb = fold(static_cast<unsigned char>(b[i]));
        if (ca != cb || ca == 0) return ca - cb;
    }
    return 0;
}

namespace {

// One name of the assignment order: a copy with a leading '-' as '|',
// compared over the field; a shorter name first.
template <std::size_t N>
int order_by(const BoundedString<N>& a, const BoundedString<N>& b) {
    char ca[N], cb[N];
    std::memcpy(ca, a.c_str(), a.size() + 1);
    std::memcpy(cb, b.c_str(), b.size() + 1);
    if (ca[0] == '-') ca[0] = '|';
    if (cb[0] == '-') cb[0] = '|';
    if (int r = mystrncasecmp(ca, cb, static_cast<int>(N))) return r;
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return 0;
}

}  // namespace

int AssignmentOrder(const PrinterAssignment& a, const PrinterAssignment& b) {
    if (int r = order_by(a.custom_name, b.custom_name)) return r;
    return order_by(a.destination, b.destination);
}

PtrUser PtrCurrentUser() {
    PtrUser u;
    u.uid = static_cast<std::uint32_t>(::geteuid());
    char name[WUserCache::kNameSize] = {};
    if (wgetusr(u.uid, name) == 0) u.name = name;
    return u;
}

// ---------------------------------------------------------------------------
// The model

PrinterModel::PrinterModel() : PrinterModel(Services{}) {}

PrinterModel::PrinterModel(Services services) : services_(std::move(services)) {
    if (!services_.spool) services_.spool = &SpoolGlobal();
    if (!services_.definitions) services_.definitions = &PortDefGlobal();
    if (!services_.admin) services_.admin = &AdminFileGlobal();
    if (!services_.user) services_.user = PtrCurrentUser;
}

PrinterModel::~PrinterModel() {
    free_settings();
}

PrinterModel& PrinterModelGlobal() {
    static PrinterModel model;
    return model;
}

std::string PtrAreaPath(std::string_view area, std::string_view rel) {
    if (area.empty() || (!rel.empty() && rel[0] == '/')) return std::string(rel);
    std::string p(area);
    if (p.back() != '/') p += '/';
    return p.append(rel);
}

std::string PrinterModel::in_area(std::string_view rel) const {
    return PtrAreaPath(area, rel);
}

void PrinterModel::free_settings() {
    FreePtrDestData(&pddB);
    cnvtot = 0;
}

// ---- loading ---------------------------------------------------------------

void PrinterModel::update_prsdata(std::span<const PrinterItem> items) {
    prsB.clear();
    // Items past the table's end are left out of the model (see the header).
    const std::size_t n = std::min(items.size(), PTR_TABLE_MAX);
    prsB.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        PrinterListEntry e;
        e.name = items[i].text;
        const std::size_t L = items[i].category.size();
        e.suites = L <= 13   ? PTR_SUITE_CHR
                   : L <= 23 ? PTR_SUITE_GUI
                             : PTR_SUITE_GUI | PTR_SUITE_CHR;
        prsB.push_back(e);
    }
}

void PrinterModel::read_dest(std::string_view settings_name) {
    free_settings();
    const std::string dir = in_area(PTR_SETTINGS_DIR);
    const std::string name(settings_name);
    PtrNameBuffer failed;
    // Driver files are looked for by their bare names in the install area
    // first, then in the settings directory.
    ZTC_retcd = GetZTCPtrDestData(dir.c_str(), name.c_str(), dir.c_str(),
                                  area.empty() ? nullptr : area.c_str(), dir.c_str(), FromType,
                                  PTR_FORM_3, &cnvtot, &pddB, deflang.c_str(), &failed);
    if (ZTC_retcd != ZT_OK) return;
    // Printers past the table's end are not looked for on the screen.
    for (std::uint16_t i = 0; i < cnvtot && gotit.size() < PTR_TABLE_MAX; ++i) {
        SettingsEntry e;
        e.printer = pddB[i].printer.view();
        gotit.push_back(e);
    }
}

std::vector<std::size_t> PrinterModel::read_set(std::string_view setting_chr,
                                                std::string_view setting_gui, bool assign_label,
                                                std::span<const PrinterItem> items) {
    if (!setting_chr.empty()) {
        FromType = chr_form(setting_chr);
        read_dest(setting_chr);
    }
    if (!setting_gui.empty()) {
        FromType = gui_form(setting_gui);
        read_dest(setting_gui);
    }
    std::vector<std::size_t> marks;
    if (gotit.empty() || assign_label) return marks;
    // Every item whose printer the settings name is marked, whatever the
    // order of the list and however often a printer is named (both suites'
    // settings usually name the same printers).
    std::vector<std::string> found;
    found.reserve(gotit.size());
    for (const SettingsEntry& e : gotit) found.push_back(printer_key(e.printer));
    std::sort(found.begin(), found.end());
    for (std::size_t i = 0; i < items.size(); ++i)
        if (std::binary_search(found.begin(), found.end(), printer_key(items[i].text)))
            marks.push_back(i);
    return marks;
}

int PrinterModel::GetDestinations(std::string_view dest_file) {
    PortDefState& defs_state = *services_.definitions;
    SpoolState& spool = *services_.spool;
    PortDefinition* defs = nullptr;
    std::uint16_t ndefs = 0;
    const std::string path = in_area(dest_file);
    if (dest_file.empty() ||
        ReadZtport(&ndefs, &defs, PORT_READ_NAMES, path.c_str(), defs_state) != ZT_OK) {
        ndefs = 0;
    }
    struct Release {
        PortDefinition*& defs;
        std::uint16_t& n;
        SpoolState& spool;
        ~Release() {
            freeztport(&defs, n);
            FreeSpoolList(spool);
        }
    } release{defs, ndefs, spool};

    const bool queues = GetSystemPrinters(nullptr, spool) == ZT_OK && spool.splcnt > 0;
    if (!queues && ndefs == 0) return 0;

    // One place is always kept for "None": queues, the two variables and
    // definitions fill at most 2999 entries.
    constexpr std::size_t kRoom = PTR_TABLE_MAX - 1;
    try {
        diB.clear();
        // The entries are gathered first, put in order, and then each is
        // made once in its place.  Names are kept as the list keeps them.
        struct Found {
            std::uint64_t head;  // case_head of the name
            const char* name;
            std::uint16_t size;
            std::uint16_t index;  // in the order found
            std::uint8_t kind;
            std::uint8_t application;
            std::uint8_t env;
            std::string_view view() const { return {name, size}; }
        };
        std::vector<Found> found;
        found.reserve(std::min<std::size_t>(kRoom, (queues ? spool.splcnt + 2u : 0u) + ndefs));
        bool lp = false, lpr = false, aix = false;
        auto add = [&found](std::string_view name, std::uint8_t kind, std::uint8_t app,
                            std::int32_t env) {
            if (found.size() >= kRoom) return;
            constexpr std::size_t kMax = decltype(PrinterDestination::name)::max_length;
            name = name.substr(0, std::min(name.size(), kMax));
            found.push_back({case_head(name), name.data(), static_cast<std::uint16_t>(name.size()),
                             static_cast<std::uint16_t>(found.size()), kind, app,
                             static_cast<std::uint8_t>(env)});
        };
        for (std::uint32_t i = 1; queues && i <= spool.splcnt; ++i) {
            const SpoolEntry& q = spool.splptr[i];
            add(q.name ? q.name : "", q.kind, 0, 0);
            if (q.kind == SPOOL_KIND_LP && !lp) add(PTR_DEST_LPDEST, SPOOL_KIND_LP, 0, 1);
            if ((q.kind == SPOOL_KIND_LPR || q.kind == SPOOL_KIND_AIX) && !lpr && !aix)
                add(PTR_DEST_PRINTER, q.kind, 0, 1);
            lp |= q.kind == SPOOL_KIND_LP;
            lpr |= q.kind == SPOOL_KIND_LPR;
            aix |= q.kind == SPOOL_KIND_AIX;
        }
        for (std::uint16_t i = 0; i < ndefs; ++i) {
            const char* name = reinterpret_cast<const char*>(defs[i].name);
            add(name ? name : "", defs[i].type, 1, 0);
        }
        const char* label = lp && lpr && aix ? "Lp/Lpr/AIX"
                            : lp && lpr      ? "Lp/Lpr"
                            : lp && aix      ? "Lp/AIX"
                            : lpr && aix     ? "Lpr/AIX"
                            : lp             ? "Lp"
                            : lpr            ? "Lpr"
                            : aix            ? "AIX"
                                             : "System";
        LpLprAix = label;

        // The order of mystrcasecmp, names that compare equal in the order
        // they were found.
        std::sort(found.begin(), found.end(), [](const Found& x, const Found& y) {
            if (x.head != y.head) return x.head < y.head;
            const int c = name_casecmp(x.view(), y.view());
            return c != 0 ? c < 0 : x.index < y.index;
        });
        diB.reserve(found.size() + 1);
        for (const Found& f : found) {
            PrinterDestination& d = diB.emplace_back();
            const std::string_view name = f.view();
            d.name = name;
            d.kind = f.kind;
            d.application = f.application;
            d.env = f.env;
            // "%.26s (%s)": the name's first 26 characters and the printing
            // method.
            const std::string_view method = f.application ? "ZTApp" : LpLprAix.view();
            const std::string_view shown = name.substr(0, std::min<std::size_t>(name.size(), 26));
            d.label.reserve(shown.size() + method.size() + 3);
            d.label.append(shown).append(" (").append(method).append(")");
        }
        PrinterDestination none;
        none.name = PTR_DEST_NONE;
        none.label = PTR_DEST_NONE;
        none.kind = PTR_KIND_NONE;
        diB.push_back(std::move(none));
    } catch (const std::bad_alloc&) {
        return 1;
    }
    return 0;
}

std::size_t PrinterModel::search_printer(std::string_view name) const {
    // Names compare over the printer field's length, so a long name finds
    // the record it was cut for.  The list is meant to be in this order;
    // a list that is not is searched through.
    auto cmp = [name](const PrinterListEntry& e) { return printer_casecmp(e.name, name); };
    std::size_t lo = 0, hi = prsB.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const int r = cmp(prsB[mid]);
        if (r == 0) return mid;
        if (r < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    for (std::size_t i = 0; i < prsB.size(); ++i)
        if (cmp(prsB[i]) == 0) return i;
    return npos;
}

std::size_t PrinterModel::search_destination(std::string_view name) const {
    // Entries before "None" are sorted by mystrcasecmp; "None" is last.
    const std::string key(name);
    std::size_t sorted = diB.size();
    if (sorted && diB.back().kind == PTR_KIND_NONE && diB.back().name == PTR_DEST_NONE) --sorted;
    auto it = std::lower_bound(diB.begin(), diB.begin() + static_cast<std::ptrdiff_t>(sorted), key,
                               [](const PrinterDestination& d, const std::string& k) {
                                   return mystrcasecmp(d.name.c_str(), k.c_str()) < 0;
                               });
    if (it != diB.begin() + static_cast<std::ptrdiff_t>(sorted) &&
        mystrcasecmp(it->name.c_str(), key.c_str()) == 0)
        return static_cast<std::size_t>(it - diB.begin());
    if (sorted < diB.size() && mystrcasecmp(diB.back().name.c_str(), key.c_str()) == 0)
        return sorted;
    return npos;
}

PrinterModel::AsgnLoad PrinterModel::load_records(
    std::size_t count, const std::function<const std::uint8_t*()>& next) {
    asgn.clear();
    if (count && reserve_for(count - 1)) return AsgnLoad::NoMemory;
    bool marked = false;
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint8_t* rec = next();
        // Decoded in its place (the room is there already).
        PrinterAssignment& a = asgn.emplace_back();
        if (!rec || !DecodeAssignment(rec, &a)) {
            asgn.clear();
            return AsgnLoad::Damaged;
        }
        // A stored index that no longer names the record's printer (or
        // lies outside the table) is found again by name.
        const std::int32_t i = a.printer_index;
        const bool fits =
            i >= 0 && static_cast<std::size_t>(i) < prsB.size() &&
            same_printer(prsB[static_cast<std::size_t>(i)].name, a.printer, kPrinterChars);
        if (!fits) {
            const std::size_t found = search_printer(a.printer);
            a.printer_index = found == npos ? -1 : static_cast<std::int32_t>(found);
        }
        a.remove = a.printer_index < 0 ? 1 : 0;
        marked |= a.remove != 0;
    }
    if (marked) deleteold();
    return AsgnLoad::Loaded;
}

PrinterModel::AsgnLoad PrinterModel::load_assignments(const std::uint8_t* data, std::size_t size) {
    asgn.clear();
    if (!data || size < 2) return AsgnLoad::Damaged;
    const std::size_t count = le::get16(data);
    if ((size - 2) / asgnrec::kSize < count) return AsgnLoad::Damaged;
    std::size_t k = 0;
    return load_records(count, [&] { return data + 2 + asgnrec::kSize * k++; });
}

namespace {

// The assignment file, open for reading when it is a regular file (a
// directory, a fifo or a device counts as no file and is never waited on).
struct AsgnReader {
    int fd = -1;
    std::size_t size = 0;
    std::vector<std::uint8_t> buf;
    std::size_t at = 0;

    explicit AsgnReader(const std::string& path) {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat st;
        if (fd >= 0 && (wfstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) close_file();
        if (fd >= 0) size = static_cast<std::size_t>(std::max<off_t>(st.st_size, 0));
    }
    ~AsgnReader() { close_file(); }
    void close_file() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    // n bytes from the file's position into `out`; false when the file
    // ends first or cannot be read.
    bool read_exactly(std::uint8_t* out, std::size_t n) const {
        std::size_t got = 0;
        while (got < n) {
            const ssize_t r = ::read(fd, out + got, n - got);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            got += static_cast<std::size_t>(r);
        }
        return true;
    }
    // The next record of `left`, read a few dozen at a time (the records
    // go into the list as they are read, so a small buffer will do); none
    // when the file ends early.
    static constexpr std::size_t kRecordsAtATime = 32;
    const std::uint8_t* next(std::size_t& left) {
        if (at == buf.size()) {
            const std::size_t n = std::min<std::size_t>(left, kRecordsAtATime);
            buf.resize(n * asgnrec::kSize);
            at = 0;
            if (n == 0 || !read_exactly(buf.data(), buf.size())) return nullptr;
            left -= n;
        }
        const std::uint8_t* rec = buf.data() + at;
        at += asgnrec::kSize;
        return rec;
    }
};

}  // namespace

int PrinterModel::GetAssignments() {
    asgn.clear();
    try {
        AsgnReader file(in_area(PTR_ASGN_FILE));
        std::uint8_t head[2];
        if (file.fd >= 0 && file.size >= 2 && file.read_exactly(head, 2)) {
            std::size_t count = le::get16(head);
            // A count the file cannot hold is damage, found before any
            // record is read.
            if ((file.size - 2) / asgnrec::kSize >= count) {
                std::size_t left = count;
                switch (load_records(count, [&] { return file.next(left); })) {
                    case AsgnLoad::Loaded:
                        return 0;
                    case AsgnLoad::NoMemory:
                        return 1;
                    case AsgnLoad::Damaged:
                        break;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        return 1;
    }
    // No file, or a damaged one: as if there were none.
    return build_from_settings();
}

int PrinterModel::build_from_settings() {
    asgn.clear();
    const PtrUser me = services_.user();
    AdminEntry admin;
    admin.flags = ADMIN_FLAG_USER;
    admin.id = me.uid;
    SetAdminName(&admin, me.name.c_str());
    admin_result = AddAdministratorsToList(&admin, 1, *services_.admin);

    if (ZTC_retcd != ZT_OK || cnvtot == 0 || !pddB) return 0;
    for (std::uint16_t n = 0; n < cnvtot; ++n) {
        const PtrDestData& e = pddB[n];
        const std::size_t index = search_printer(e.printer);
        if (index == npos) continue;
        if (e.kind != 8 && !is_spooler_kind(e.kind) && search_destination(e.destination) == npos)
            continue;
        if (make_allocation()) return 1;
        PrinterAssignment a;
        a.printer = e.printer.view();
        a.printer_index = static_cast<std::int32_t>(index);
        a.custom_name = e.printer.view();
        a.kind = e.kind;
        const std::string_view dest = e.kind == 0 ? e.port.view() : e.destination.view();
        a.destination = dest.substr(0, std::min(dest.size(), kSettingsDestChars));
        if (e.kind == 0) a.spool_options = e.port.view();
        a.description = e.device.view();
        if (e.display_name[0] || e.display_name[1]) {
            std::uint8_t s6[PTR_WS6_FIELD / 2 * 4 + 1];
            ZtWS6toS6(s6, e.display_name, PTR_WS6_FIELD);
            char native[asgnrec::kCustomName.size];
            std::uint16_t len = sizeof s6;
            std::uint16_t size = sizeof native;
            Ztxlt6ToNative(s6, &len, native, &size);
            a.custom_name = std::string_view(native, size);
        }
        a.from_settings = 1;
        a.remove = 0;
        a.spooler = is_spooler_kind(e.kind) ? 1 : 0;
        a.application = a.spooler ? 0 : 1;
        a.spool_indirect = 0;
        make_display_line(a, a.printer);
        asgn.push_back(a);
    }
    return 0;
}

// ---- changes ---------------------------------------------------------------

int PrinterModel::make_allocation() {
    return reserve_for(asgn.size());
}

int PrinterModel::reserve_for(std::size_t n) {
    std::size_t want = room_ == 0 ? PTR_ASGN_GROWTH : room_;
    // 100 more whenever the list reaches the room less two.
    while (n + 2 >= want) want += PTR_ASGN_GROWTH;
    if (want == room_) return 0;
    try {
        asgn.reserve(want);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    room_ = want;
    return 0;
}

void PrinterModel::make_display_line(PrinterAssignment& a, std::string_view name) const {
    char* line = a.display_line;
    constexpr std::size_t kLine = sizeof a.display_line;
    constexpr std::size_t kDestAt = 42, kDestSize = 26;
    std::memset(line, ' ', kLine);
    const std::size_t n = std::min(name.size(), kLine - 3);
    std::memcpy(line, name.data(), n);
    const std::int32_t i = a.printer_index;
    const std::int32_t suites = i >= 0 && static_cast<std::size_t>(i) < prsB.size()
                                    ? prsB[static_cast<std::size_t>(i)].suites
                                    : 0;
    if (suites == PTR_SUITE_GUI) std::memcpy(line + n, "(G)", 3);
    if (suites == PTR_SUITE_CHR) std::memcpy(line + n, "(C)", 3);
    std::memset(line + kDestAt, 0, kDestSize);
    std::memcpy(line + kDestAt, a.destination.c_str(), std::min(a.destination.size(), kDestSize));
}

int PrinterModel::mkassign(std::size_t index) {
    if (index >= prsB.size()) return 0;
    // The destination the printer had: ptr_work holds the printer's name
    // padded to 40 columns, then that destination (a name of 40 or more
    // characters is not padded, and the destination follows it directly).
    // A row may show a destination's whole name; it is compared as the
    // record keeps it.
    const std::size_t prev_at = std::max<std::size_t>(40, ptr_name.size());
    std::string_view prev =
        ptr_work.size() > prev_at ? std::string_view(ptr_work).substr(prev_at) : std::string_view();
    prev =
        prev.substr(0, std::min(prev.size(), decltype(PrinterAssignment::destination)::max_length));
    std::vector<std::size_t> dropped;  // assignments replaced by "None"
    for (PrinterDestination& d : diB) {
        if (!d.selected) continue;
        if (make_allocation()) return 1;
        PrinterAssignment scratch;
        PrinterAssignment* target = &scratch;
        if (ptr_dest != PTR_DEST_NONE) {
            if (asgn.size() >= PTR_ASGN_MAX) return 1;
            asgn.emplace_back();
            target = &asgn.back();
        } else {
            // The printer's assignment to its previous destination; with
            // none there is nothing to take away.
            for (std::size_t i = 0; i < asgn.size(); ++i) {
                if (is_printer_of(asgn[i], ptr_name) && asgn[i].destination.view() == prev) {
                    target = &asgn[i];
                    dropped.push_back(i);
                    break;
                }
            }
            target->kind = PTR_KIND_NONE;
        }
        PrinterListEntry& p = prsB[index];
        if (p.name[0] == '|') p.name.set(0, '-');
        PrinterAssignment& a = *target;
        a.printer = p.name.view();
        a.custom_name = p.name.view();
        a.printer_index = static_cast<std::int32_t>(index);
        a.remove = 0;
        a.spool_options.clear();
        a.destination = d.name.view();
        a.kind = d.kind;
        if (d.application) {
            a.application = 1;
            a.from_settings = 1;
            a.spooler = 0;
            a.spool_indirect = 0;
        } else {
            a.application = 0;
            a.from_settings = 0;
            a.spooler = is_spooler_kind(d.kind) ? 1 : 0;
            a.spool_indirect = static_cast<std::uint8_t>(d.env != 0);
        }
        make_display_line(a, a.custom_name);
    }
    // "None" takes away exactly the assignment it replaced (never another
    // printer's record of the same kind).
    std::sort(dropped.begin(), dropped.end());
    dropped.erase(std::unique(dropped.begin(), dropped.end()), dropped.end());
    for (auto it = dropped.rbegin(); it != dropped.rend(); ++it) delassign(*it, 1);
    std::stable_sort(asgn.begin(), asgn.end(),
                     [](const PrinterAssignment& a, const PrinterAssignment& b) {
                         return AssignmentOrder(a, b) < 0;
                     });
    return 0;
}

void PrinterModel::delassign(std::size_t index, std::size_t n) {
    if (index >= asgn.size()) return;
    n = std::min(n, asgn.size() - index);
    asgn.erase(asgn.begin() + static_cast<std::ptrdiff_t>(index),
               asgn.begin() + static_cast<std::ptrdiff_t>(index + n));
}

std::vector<std::uint32_t> PrinterModel::MyGetSelectedPos() const {
    std::vector<std::uint32_t> pos;
    for (std::size_t i = 0; i < asgn.size(); ++i)
        if (asgn[i].remove) pos.push_back(static_cast<std::uint32_t>(i + 1));
    return pos;
}

void PrinterModel::deleteold() {
    std::vector<std::uint32_t> pos;
    try {
        pos = MyGetSelectedPos();
    } catch (const std::bad_alloc&) {
        return;  // nothing removed
    }
    std::size_t removed = 0;
    for (std::size_t k = 0; k < pos.size();) {
        std::size_t run = 1;
        while (k + run < pos.size() && pos[k + run] == pos[k] + run) ++run;
        delassign(pos[k] - 1 - removed, run);
        removed += run;
        k += run;
    }
}

std::size_t PrinterModel::fil_typ(std::size_t i) {
    if (i >= asgn.size()) return i;
    const PrinterAssignment& a = asgn[i];
    if (a.spooler) {
        setup_typ = a.kind == SPOOL_KIND_LP    ? std::string_view("Lp")
                    : a.kind == SPOOL_KIND_LPR ? std::string_view("Lpr")
                    : a.kind == SPOOL_KIND_AIX ? std::string_view("Aix")
                                               : LpLprAix.view();
    }
    if (a.application) setup_typ = "ZTApp";
    return i;
}

// ---- what both screens do --------------------------------------------------

bool PrinterModel::is_printer_of(const PrinterAssignment& a, std::string_view text) {
    return same_printer(a.printer, text, kPrinterChars);
}

std::size_t PrinterModel::find_printer(std::string_view text) const {
    for (std::size_t i = 0; i < prsB.size(); ++i)
        if (same_printer(prsB[i].name, text, decltype(PrinterListEntry::name)::max_length))
            return i;
    return npos;
}

std::size_t PrinterModel::first_assignment(std::string_view printer,
                                           std::string_view destination) const {
    // A destination is compared as the record keeps it (a longer name, such
    // as a queue's from the destination list, is cut to the field).
    destination = recorded_destination(destination);
    for (std::size_t i = 0; i < asgn.size(); ++i)
        if (is_printer_of(asgn[i], printer) && asgn[i].destination.view() == destination) return i;
    return npos;
}

std::size_t PrinterModel::find_destination(std::string_view name) const {
    name = name.substr(0, std::min(name.size(), decltype(PrinterDestination::name)::max_length));
    const std::size_t i = search_destination(name);
    if (i != npos && diB[i].name.view() == name) return i;
    for (std::size_t k = 0; k < diB.size(); ++k)
        if (diB[k].name.view() == name) return k;
    return npos;
}

PrinterModel::AssignResult PrinterModel::request_assignment(std::string_view printer,
                                                            std::size_t printer_index,
                                                            std::size_t destination,
                                                            std::string_view current) {
    AssignResult r;
    r.before = r.after = asgn.size();
    if (printer_index >= prsB.size()) {
        r.status = AssignStatus::NoPrinter;
        return r;
    }
    if (destination >= diB.size()) {
        r.status = AssignStatus::NoDestination;
        return r;
    }
    PrinterDestination& d = diB[destination];
    if (first_assignment(printer, d.name) != npos) {
        r.status = AssignStatus::Exists;
        return r;
    }
    for (PrinterDestination& other : diB) other.selected = 0;
    d.selected = 1;
    ptr_name = printer;
    ptr_dest = d.name.view();
    // The name as ptr_name holds it, so that mkassign finds the previous
    // destination where it begins.
    ptr_work = ptr_name.view();
    if (!current.empty()) {
        if (ptr_work.size() < 40) ptr_work.resize(40, ' ');
        ptr_work.append(current);
    }
    const int rc = mkassign(printer_index);
    d.selected = 0;
    r.after = asgn.size();
    if (rc) r.status = AssignStatus::NoRoom;
    return r;
}

std::string_view PrinterModel::recorded_destination(std::string_view name) {
    return name.substr(0,
                       std::min(name.size(), decltype(PrinterAssignment::destination)::max_length));
}

bool PrinterModel::spooler_only(const PrinterAssignment& a) {
    return is_env_destination(a.destination);
}

bool PrinterModel::switch_method(std::size_t i) {
    if (i >= asgn.size() || is_env_destination(asgn[i].destination)) return false;
    return set_method(i, asgn[i].application == 0);
}

bool PrinterModel::set_method(std::size_t i, bool application) {
    if (i >= asgn.size()) return false;
    PrinterAssignment& a = asgn[i];
    if (application && is_env_destination(a.destination)) return false;
    a.application = application ? 1 : 0;
    a.spooler = application ? 0 : 1;
    a.spool_indirect = application ? 0 : 1;
    return true;
}

std::string PrinterModel::setup_line(std::size_t i) {
    if (i >= asgn.size()) return {};
    fil_typ(i);
    const PrinterAssignment& a = asgn[i];
    char buf[asgnrec::kCustomName.size + sizeof setup_typ + asgnrec::kSpoolOptions.size + 8];
    std::snprintf(buf, sizeof buf, "%-30s%-10s%-30s", a.custom_name.c_str(), setup_typ.c_str(),
                  a.spool_options.c_str());
    return buf;
}

bool PrinterModel::delete_first_assignment(std::string_view printer, std::string_view destination) {
    const std::size_t i = first_assignment(printer, destination);
    if (i == npos) return false;
    delassign(i, 1);
    return true;
}

PrinterModel::ByPrinter::ByPrinter(const PrinterModel& m) {
    for (std::size_t i = 0; i < m.asgn.size(); ++i)
        groups_[printer_key(m.asgn[i].printer)].push_back(i);
}

const std::vector<std::size_t>& PrinterModel::ByPrinter::of(std::string_view text) const {
    static const std::vector<std::size_t> none;
    const auto it = groups_.find(printer_key(text));
    return it == groups_.end() ? none : it->second;
}
