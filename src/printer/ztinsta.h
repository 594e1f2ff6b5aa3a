// The printer assignment screen's model: the printers a menu offers, the
// printers an earlier installation had set up, the destinations (spooler
// queues, the two default-printer variables, the suite's own destinations,
// "None") and the assignments of printers to destinations with their
// custom names, printing methods and spooler options.
//
// Everything lives in one PrinterModel; the installers use the
// process-wide one (PrinterModelGlobal), tests make their own and hand it
// the spooler, definition and administrators states, the installing user
// and the install area they want.  The model never prints and never exits.
//
// Order of use: update_prsdata, read_set, GetDestinations and (when that
// answered 0) GetAssignments once, then the screen changes the assignments
// through the request functions below (or mkassign and delassign), and
// writefiles (printer/ptrfiles.h) writes them out.
//
// Names of printers: the menu engine hands a name that began with '-' with
// '|' in its place; assignments keep the '-'.  Wherever a screen's entry
// text is matched against a stored name the two are the same character in
// the first place, and the entry text is cut to the field it is compared
// with (a printer name longer than the field still finds its records).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "printer/getptrdestdata.h"
#include "printer/recfield.h"
#include "runtime/bounded.h"
#include "runtime/ztresult.h"

struct SpoolState;
struct PortDefState;
struct AdminFileState;

// Limits of the tables.  The printer, settings and destination tables hold
// 3000 entries; the assignment list grows 100 records at a time up to what
// the 16-bit counts of the files can count.
inline constexpr std::size_t PTR_TABLE_MAX = 3000;
inline constexpr std::size_t PTR_ASGN_GROWTH = 100;
inline constexpr std::size_t PTR_ASGN_MAX = 0xFFFF;

// Which suites a printer serves (bits of `suites`).
inline constexpr std::int32_t PTR_SUITE_GUI = 1;
inline constexpr std::int32_t PTR_SUITE_CHR = 2;

// Names of the pseudo-destinations and of the empty one.
inline constexpr std::string_view PTR_DEST_LPDEST = "$LPDEST";
inline constexpr std::string_view PTR_DEST_PRINTER = "$PRINTER";
inline constexpr std::string_view PTR_DEST_NONE = "None";

// The assignment file of the install area, relative to it.
inline constexpr char PTR_ASGN_FILE[] = "shared/.asgn";
// The directory of the earlier settings, relative to the install area.
inline constexpr char PTR_SETTINGS_DIR[] = ".ztset/";

struct PrinterListEntry {
    BoundedString<56> name;  // the item's text
    std::int32_t suites = 0;
};

struct SettingsEntry {
    BoundedString<37> printer;
};

struct PrinterDestination {
    BoundedString<160> name;
    std::string label;             // what the destination list shows
    std::uint8_t kind = 0;         // 11 lp, 12 lpr, 13 AIX, 255 "None", else a definition's type
    std::uint8_t application = 0;  // 1: a suite destination (printed by the suite)
    std::int32_t selected = 0;     // set by the screen around one mkassign
    std::int32_t env = 0;          // 1: "$LPDEST" or "$PRINTER"
};

// One assignment; also the 600-byte record of the assignment file, whose
// layout is in asgnrec below.  Names are cut to their fields.
struct PrinterAssignment {
    BoundedString<74> custom_name;
    BoundedString<37> printer;
    BoundedString<41> destination;
    BoundedString<159> description;  // the device text of the earlier settings
    std::uint8_t application = 0;    // prints through a suite destination
    std::uint8_t spooler = 0;        // prints through a spooler queue
    std::uint8_t spool_indirect = 0;
    std::uint8_t from_settings = 0;
    std::int32_t printer_index = 0;  // index of `printer` in prsB
    BoundedString<160> spool_options;
    std::uint8_t kind = 0;
    char display_line[108] = {};  // not terminated
    std::int32_t remove = 0;
};

// The assignment record as stored.  The two 32-bit fields are in the
// machine's own byte order (the file has always been read back by the same
// kind of machine that wrote it); bytes not named are 0.
namespace asgnrec {
using Field = RecordField;
inline constexpr std::size_t kSize = 600;
inline constexpr Field kCustomName{0, 74};
inline constexpr Field kPrinter{74, 37};
inline constexpr Field kDestination{112, 41};
inline constexpr Field kDescription{153, 159};
inline constexpr Field kApplication{313, 1};
inline constexpr Field kSpooler{314, 1};
inline constexpr Field kSpoolIndirect{315, 1};
inline constexpr Field kFromSettings{316, 1};
inline constexpr Field kPrinterIndex{320, 4};
inline constexpr Field kSpoolOptions{324, 160};
inline constexpr Field kKind{484, 1};
inline constexpr Field kDisplayLine{485, 108};
inline constexpr Field kRemove{596, 4};
static_assert(kCustomName.at + kCustomName.size == kPrinter.at);
static_assert(kPrinter.at + kPrinter.size + 1 == kDestination.at);
static_assert(kDestination.at + kDestination.size == kDescription.at);
static_assert(kDescription.at + kDescription.size + 1 == kApplication.at);
static_assert(kFromSettings.at + 4 == kPrinterIndex.at);
static_assert(kPrinterIndex.at + kPrinterIndex.size == kSpoolOptions.at);
static_assert(kSpoolOptions.at + kSpoolOptions.size == kKind.at);
static_assert(kKind.at + kKind.size == kDisplayLine.at);
static_assert(kDisplayLine.at + kDisplayLine.size + 3 == kRemove.at);
static_assert(kRemove.at + kRemove.size == kSize);
static_assert(sizeof(PrinterAssignment::display_line) == kDisplayLine.size);
}  // namespace asgnrec

// The record's bytes (600).
void EncodeAssignment(const PrinterAssignment& a, std::uint8_t* out);
// Reads a record; false when one of its names has no terminator within
// its field, or when it prints both through the suite and the spooler (a
// record no run ever wrote).
bool DecodeAssignment(const std::uint8_t* in, PrinterAssignment* a);

// The assignment file: a 2-byte count (low byte first), then the records.
enum class AsgnStatus {
    Ok,
    Short,      // fewer bytes than the count promises (or no count at all)
    BadRecord,  // a record DecodeAssignment refuses
};
struct AsgnParse {
    AsgnStatus status = AsgnStatus::Ok;
    std::uint16_t count = 0;  // as the file says
    std::size_t bad = 0;      // the refused record (0-based), for BadRecord
};
// Decodes a whole file; `out` (when given) receives the records of a sound
// file and nothing otherwise.  Bytes after the last counted record are not
// looked at.
AsgnParse ParseAsgnFile(const std::uint8_t* data, std::size_t size,
                        std::vector<PrinterAssignment>* out);

// An item of the menu's printer list, as the menu engine hands it over.
struct PrinterItem {
    std::string_view text;
    std::string_view category;
};

// A path of an install area ("": the current directory); an absolute rel
// as it is.
std::string PtrAreaPath(std::string_view area, std::string_view rel);

// The user running the installer, added to the administrators file.
struct PtrUser {
    std::uint32_t uid = 0;
    std::string name;
};
// The effective user id and its login name (empty when the password
// database has no entry).
PtrUser PtrCurrentUser();

// Comparison of printer and destination names: a leading '-' counts as
// '|' (after all letters), letters A-Z as lower case; the difference of the
// first differing bytes.  The strings are not changed.
int mystrcasecmp(const char* a, const char* b);
// Over at most n bytes, without the '-' rule; 0 when n <= 0.
int mystrncasecmp(const char* a, const char* b, int n);
// The order of the assignment list: custom name, then destination, each
// compared as above with a leading '-' as '|', a shorter name first.
int AssignmentOrder(const PrinterAssignment& a, const PrinterAssignment& b);

class PrinterModel {
  public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // What the model reads besides its own files.  Null members stand for
    // the process-wide states.
    struct Services {
        SpoolState* spool = nullptr;
        PortDefState* definitions = nullptr;
        AdminFileState* admin = nullptr;
        std::function<PtrUser()> user;  // empty: PtrCurrentUser
    };

    PrinterModel();
    explicit PrinterModel(Services services);
    ~PrinterModel();
    PrinterModel(const PrinterModel&) = delete;
    PrinterModel& operator=(const PrinterModel&) = delete;

    // The install area that relative paths start from ("": the current
    // directory).  The settings, the assignment file, the destination
    // definition file named by the menu and the files writefiles writes
    // are all found there.
    std::string area;
    // A path of the install area (an absolute one as it is).
    std::string in_area(std::string_view rel) const;

    // --- tables -------------------------------------------------------------
    std::vector<PrinterListEntry> prsB;
    std::vector<SettingsEntry> gotit;
    std::vector<PrinterDestination> diB;  // sorted by name, "None" last
    std::vector<PrinterAssignment> asgn;

    std::size_t totalprinters() const { return prsB.size(); }
    std::size_t tcnt() const { return gotit.size(); }
    std::size_t my_splcnt() const { return diB.size(); }
    std::size_t assigncnt() const { return asgn.size(); }

    // --- other state --------------------------------------------------------
    int FromType = 0;                // form of the settings file being read
    BoundedString<3> deflang{"us"};  // default language
    PtrDestData* pddB = nullptr;     // entries of the last settings file read
    std::uint16_t cnvtot = 0;
    ZtioResult ZTC_retcd = 0;     // result of the last settings read
    BoundedString<25> LpLprAix;   // the spooler kinds found ("Lp/Lpr", "System", ...)
    BoundedString<50> setup_typ;  // set by fil_typ
    ZtioResult admin_result = 0;  // of adding the installing user (GetAssignments)
    bool asgn_written = false;    // the assignment file was written by this process

    // The request of the screen to mkassign: the printer's name, the chosen
    // destination's name, and "%-40s" with the printer's name followed by
    // the destination it had (none: the name alone).
    BoundedString<100> ptr_name;
    BoundedString<100> ptr_dest;
    std::string ptr_work;

    // --- loading --------------------------------------------------------------
    // prsB from the menu's items: name the text (cut to 55 characters),
    // suites by the category's length (up to 13: character suite, 14 to 23:
    // graphical, more: both).  Items past the 3000th are not in the table:
    // the screen shows them but cannot assign them.
    void update_prsdata(std::span<const PrinterItem> items);
    // Reads the printers of the earlier settings files (empty names: none)
    // into gotit.  Without an assign label answers the positions of the
    // items whose printers were found (to be marked); else nothing.
    std::vector<std::size_t> read_set(std::string_view setting_chr, std::string_view setting_gui,
                                      bool assign_label, std::span<const PrinterItem> items);
    // One settings file of the form in FromType: replaces pddB/cnvtot,
    // sets ZTC_retcd, appends the printers to gotit (past 3000 they are
    // left out).
    void read_dest(std::string_view settings_name);
    // diB from the definition file and the spooler queues.  0, or 1 when
    // memory ran out.  With neither queues nor definitions diB stays empty.
    int GetDestinations(std::string_view dest_file);
    // asgn from the assignment file, or from the earlier settings (and the
    // installing user is added to the administrators file).  A damaged
    // assignment file counts as missing.  0, or 1 when memory ran out.
    int GetAssignments();
    // The assignment file's branch of GetAssignments over bytes in memory:
    // a sound file is loaded, its stored printer indices repaired by name
    // and the records of printers no longer offered dropped; a damaged one
    // leaves asgn empty.
    enum class AsgnLoad { Loaded, Damaged, NoMemory };
    AsgnLoad load_assignments(const std::uint8_t* data, std::size_t size);

    // --- changes ----------------------------------------------------------------
    // Makes the assignment the screen asked for through ptr_name, ptr_dest,
    // ptr_work and a selected destination, for prsB entry `index`.  0, or
    // 1 when memory ran out (or the list is at its limit).  An index past
    // the table does nothing.
    int mkassign(std::size_t index);
    // Removes n assignments from index on (the rest of the list when fewer).
    void delassign(std::size_t index, std::size_t n);
    // Removes the assignments whose `remove` is set, keeping the others' order.
    void deleteold();
    // The 1-based positions of the assignments whose `remove` is set.
    std::vector<std::uint32_t> MyGetSelectedPos() const;
    // Room for two more records than assigncnt; 0, or 1 when memory ran out.
    int make_allocation();
    std::size_t room() const { return room_; }
    // setup_typ for assignment i: "Lp", "Lpr", "Aix" or LpLprAix for a
    // spooler assignment, "ZTApp" for a suite one; unchanged with neither.
    std::size_t fil_typ(std::size_t i);
    // The display line of an assignment (its printer_index must be set).
    void make_display_line(PrinterAssignment& a, std::string_view name) const;

    // --- what both screens do ---------------------------------------------------
    // The assignment belongs to the printer of this entry text.
    static bool is_printer_of(const PrinterAssignment& a, std::string_view text);
    // prsB index of the printer an entry shows; npos when it is not in the
    // table.
    std::size_t find_printer(std::string_view text) const;
    // The first assignment of an entry (printer and destination, a long
    // destination name as the record keeps it); npos.
    std::size_t first_assignment(std::string_view printer, std::string_view destination) const;
    // diB index of a destination name (exact bytes, a long name as the
    // list keeps it); npos.
    std::size_t find_destination(std::string_view name) const;

    enum class AssignStatus {
        Made,           // mkassign ran; see the counts
        Exists,         // the printer already has this destination: nothing done
        NoPrinter,      // the printer index is past the table
        NoDestination,  // the destination index is past diB
        NoRoom,         // memory ran out or the list is full (records made so far kept)
    };
    struct AssignResult {
        AssignStatus status = AssignStatus::Made;
        std::size_t before = 0;  // assigncnt before
        std::size_t after = 0;   // assigncnt after
        bool grew() const { return after > before; }
        bool shrank() const { return after < before; }
    };
    // The screens' assignment request: assigns diB entry `destination` to
    // the printer of the entry `printer` (prsB index printer_index) whose
    // row shows `current` (empty: no destination yet).  Choosing "None"
    // removes the assignment to `current`.
    AssignResult request_assignment(std::string_view printer, std::size_t printer_index,
                                    std::size_t destination, std::string_view current);
    // The destination name as an assignment keeps it (and so as a row
    // shows it once the screen is started again): cut to the field.
    static std::string_view recorded_destination(std::string_view name);
    // "$LPDEST" and "$PRINTER" are printed by the spooler only: the
    // suite's own printing cannot be chosen for them.
    static bool spooler_only(const PrinterAssignment& a);
    // Switches assignment i between suite and spooler printing; false (and
    // nothing changed) for "$LPDEST" and "$PRINTER".
    bool switch_method(std::size_t i);
    // Sets the method; the suite's own printing is refused (false) for
    // "$LPDEST" and "$PRINTER".
    bool set_method(std::size_t i, bool application);
    // The set-up line "%-30s%-10s%-30s": custom name, printing type (through
    // fil_typ) and spooler options of assignment i; empty for npos.
    std::string setup_line(std::size_t i);
    // Removes the first assignment of the entry; false when there is none.
    bool delete_first_assignment(std::string_view printer, std::string_view destination);

    // The assignments of each printer in list order, for building the rows
    // of the screens in one pass.
    class ByPrinter {
      public:
        explicit ByPrinter(const PrinterModel& m);
        // Indices into asgn of the entry's printer, in list order.
        const std::vector<std::size_t>& of(std::string_view text) const;

      private:
        std::unordered_map<std::string, std::vector<std::size_t>> groups_;
    };

  private:
    // Room as make_allocation leaves it once the list holds n records.
    int reserve_for(std::size_t n);
    // Loads `count` records handed out by next (none: the file ended).
    AsgnLoad load_records(std::size_t count, const std::function<const std::uint8_t*()>& next);
    std::size_t search_printer(std::string_view name) const;
    std::size_t search_destination(std::string_view name) const;
    int build_from_settings();
    void free_settings();

    Services services_;
    std::size_t room_ = 0;
};

PrinterModel& PrinterModelGlobal();
