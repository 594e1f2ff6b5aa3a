// Reading the printer settings of an earlier installation: every form, the
// driver files, the conversion of names, the devices of suite destinations,
// and files that are damaged.
#include <gtest/gtest.h>

#include <cstring>

#include "defwriter.h"
#include "printer/getptrdestdata.h"
#include "ptrwriter.h"
#include "runtime/ztpath.h"
#include "text/ztchar.h"

namespace {

using ptrwriter::Driver;
using ptrwriter::Printer;
using ptrwriter::ws6;

// The 16-bit string of a field, without its terminator.
std::string ws(const std::uint8_t* field) {
    // Steps through 16-bit units until a zero unit or the field's end. n + 1 < PTR_WS6_FIELD keeps
    // both bytes it reads inside the field. The raw bytes are returned with no terminator.
    std::size_t n = 0;
    while (n + 1 < PTR_WS6_FIELD && (field[n] || field[n + 1])) n += 2;
    return std::string(reinterpret_cast<const char*>(field), n);
}
// Drops the final two bytes of ws6's output, the terminator that ws leaves out, so the two can be
// compared directly.
std::string ws_of(const std::string& ascii) {
    const std::string w = ws6(ascii);
    return w.substr(0, w.size() - 2);
}

// An installation: the working directory (first driver directory, by bare
// name) and ".ztset/" (settings, tables, second driver directory and the
// definitions).
class Settings : public ::testing::Test {
  protected:
    // Resets the global paths, then copies a fresh locks directory into the port path buffer.
    // Every test starts from its own tree.
    void SetUp() override {
        ZtPathGlobal().reset();
        std::strcpy(getztpath(ZT_PATH_PORT), tree_.dir("locks").c_str());
        tree_.dir(".ztset");
    }
    // Resets the paths so no later test sees this tree's locks directory.
    void TearDown() override { ZtPathGlobal().reset(); }

    void put(const std::string& rel, const std::string& bytes) { tree_.file(rel, bytes); }
    // The form number selects the layout ptrwriter uses for the driver file.
    void put_driver(const std::string& rel, int form, const Driver& d) {
        put(rel, ptrwriter::driver_file(form, d));
    }
    // Definition files are always written in the current form, under ".ztset/".
    void put_defs(const char* name, const std::vector<defwriter::Rec>& recs) {
        put(std::string(".ztset/") + name, defwriter::file(defwriter::Form::Current, recs));
    }

    // Owns the reader's array. The destructor frees it on every exit path, including an ASSERT
    // that returns early. operator[] does no bounds check.
    struct Result {
        ZtioResult code = 0;
        std::uint16_t count = 0;
        PtrDestData* e = nullptr;
        PtrNameBuffer name;
        ~Result() { FreePtrDestData(&e); }
        const PtrDestData& operator[](int i) const { return e[i]; }
    };
    // Reads as the printer screen does: ".ztset/" as settings, table and
    // second driver directory, no first driver directory.
    void read(Result& r, const char* file, int from, int to = PTR_FORM_3) {
        // The working directory becomes the tree root for the call and is restored afterwards.
        // Bare driver names such as "zeta.prs" then resolve in the root, which acts as the first
        // driver directory.
        CwdGuard in(tree_.root());
        // Junk is placed in every output before the call. The tests can then see that the reader
        // overwrites count, pointer and name, on failure as well as on success.
        r.count = 0xBEEF;
        r.e = reinterpret_cast<PtrDestData*>(8);
        r.name = "scratch";
        // Settings, table and second driver directory are all ".ztset/". The first driver
        // directory is null, from..to is the accepted form range, and "us" is the language used to
        // name the tables.
        r.code = GetZTCPtrDestData(".ztset/", file, ".ztset/", nullptr, ".ztset/", from, to,
                                   &r.count, &r.e, "us", &r.name);
    }

    TempTree tree_;
};

TEST_F(Settings, NewestFormKeepsRecordOrderAndFindsDevices) {
    // The two non-ASCII units come back in printer as the single bytes E9 and B7.
    Printer zeta{.name = ws6(std::vector<std::uint16_t>{'Z', 'e', 't', 'a', 0x0129, ' ', 0x061F}),
                 .driver = "zeta.prs",
                 .flags = PTR_FLAG_SECOND_DIR,  // not heeded in this form
                 .kind = 4,
                 .destination = "Room A",
                 .port = "not used",
                 .extra = "extra bytes",
                 .language = "de"};
    // The flag byte deletes no record in this form.
    Printer alpha{.name = ws6("Alpha"),
                  .flags = PTR_FLAG_DELETED,
                  .kind = 5,
                  .destination = "Room B",
                  .port = "dropped"};
    // Mid's driver exists only in ".ztset/", and its destination has no definition.
    Printer mid{.name = ws6("Mid"), .driver = "second.prs", .kind = 10, .destination = "Nowhere"};
    ASSERT_EQ(ptrwriter::write_packet_file(tree_.path(".ztset/.ztc60.set"),
                                           ptrwriter::printer_packet({zeta, alpha, mid})),
              ZT_OK);
    // The first directory is tried first, the second when it lacks the file.
    put_driver("zeta.prs", 3, {.second = "First \xF0\x29\x01\xF0 dir"});
    // Shadowed by the bare-name copy, because the working directory is searched first.
    put_driver(".ztset/zeta.prs", 3, {.second = "Second dir"});
    put_driver(".ztset/second.prs", 3, {.second = "Only here"});
    // Both definitions share the device "a|b". Only their types differ, which shows how the type
    // trims the device.
    put_defs("ztdest.def",
             {defwriter::named("Room A", "a|b", 4), defwriter::named("Room B", "a|b", 3)});

    Result r;
    read(r, ".ztc60.set", PTR_FORM_3);
    ASSERT_EQ(r.code, ZT_OK);
    // On success the failure name is cleared to empty.
    EXPECT_EQ(r.name, "");
    ASSERT_EQ(r.count, 3);
    // The kinds map as in DestinationKinds: 4 stays 4, 5 becomes 3 and 10 becomes 9.
    EXPECT_EQ(r[0].printer, "Zeta\xE9 \xB7");
    // This form fills no display name.
    EXPECT_EQ(ws(r[0].display_name), "");
    EXPECT_EQ(ws(r[0].second_name), ws_of("First ") + std::string("\x29\x01", 2) + ws_of(" dir"));
    EXPECT_EQ(r[0].language, "de");
    EXPECT_EQ(r[0].kind, 4);
    EXPECT_EQ(r[0].port, "not used");
    EXPECT_EQ(r[0].device, "a|b");  // a definition of type 4 keeps the whole device
    // The extra bytes are copied with their terminating zero, so all 12 bytes are compared.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r[0].extra), 12),
              std::string("extra bytes\0", 12));
    EXPECT_EQ(r[1].printer, "Alpha");
    EXPECT_EQ(r[1].kind, 3);
    // Alpha's port "dropped" is cleared, as for every record whose kind becomes 3.
    EXPECT_EQ(r[1].port, "");
    EXPECT_EQ(r[1].device, "a");  // type 3: up to the first '|'
    EXPECT_EQ(ws(r[1].second_name), "");
    EXPECT_EQ(r[2].printer, "Mid");
    EXPECT_EQ(r[2].kind, 9);
    // With no definition for the destination, the device falls back to "lp".
    EXPECT_EQ(r[2].device, "lp");  // not defined
    EXPECT_EQ(ws(r[2].second_name), ws_of("Only here"));
}

// Kinds 5, 6 and 10 become 3, 4 and 9 and lose their port. Kind 8 takes its destination as port.
// Kind 255 reads destination "None". Kinds 11, 12 and 0 keep the port.
TEST_F(Settings, DestinationKinds) {
    struct Case {
        std::uint8_t kind;
        std::uint8_t want_kind;
        const char* want_destination;
        const char* want_port;
    };
    const Case cases[] = {
        {5, 3, "Q", ""},
        {6, 4, "Q", ""},
        {10, 9, "Q", ""},
        {8, 8, "Q", "Q"},
        {255, 255, "None", ""},
        {11, 11, "Q", "/dev/port"},
        {12, 12, "Q", "/dev/port"},
        {0, 0, "Q", "/dev/port"},
    };
    // The records differ only in kind, so each row shows that kind's effect alone.
    std::vector<Printer> printers;
    for (const Case& c : cases)
        printers.push_back(
            {.name = ws6("P"), .kind = c.kind, .destination = "Q", .port = "/dev/port"});
    ASSERT_EQ(ptrwriter::write_packet_file(tree_.path(".ztset/.ztc7x.set"),
                                           ptrwriter::printer_packet(printers)),
              ZT_OK);
    Result r;
    read(r, ".ztc7x.set", PTR_FORM_3);
    ASSERT_EQ(r.code, ZT_OK);
    // No kind, 255 included, drops its record.
    ASSERT_EQ(r.count, std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Cast to int so the trace shows a number, not a raw character.
        SCOPED_TRACE(static_cast<int>(cases[i].kind));
        EXPECT_EQ(r[i].kind, cases[i].want_kind);
        EXPECT_EQ(r[i].destination, cases[i].want_destination);
        EXPECT_EQ(r[i].port, cases[i].want_port);
    }
}

TEST_F(Settings, PrinterPacketSizes) {
    const std::vector<Printer> two = {{.name = ws6("One"), .kind = 11, .destination = "lp0"},
                                      {.name = ws6("Two"), .kind = 11, .destination = "lp1"}};
    // One byte short makes the packet length no longer a multiple of the record size.
    std::string uneven = ptrwriter::printer_packet(two);
    uneven.pop_back();
    const struct {
        const char* name;
        std::string packet;
        ZtioResult code;
        int count;
    } cases[] = {
        {"older records", ptrwriter::printer_packet(two, 442), ZT_OK, 2},
        {"only the record size", ptrwriter::printer_packet({}), ZT_OK, 0},
        {"a record cut short", uneven, PTR_ERR_RECORD, 0},
        {"record size 0", std::string(40, '\0'), PTR_ERR_RECORD, 0},
        {"one byte", "x", PTR_ERR_RECORD, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same file is rewritten for each case, and each case's Result frees its own array.
        ASSERT_EQ(ptrwriter::write_packet_file(tree_.path(".ztset/.ztc60.set"), c.packet), ZT_OK);
        Result r;
        read(r, ".ztc60.set", PTR_FORM_3);
        EXPECT_EQ(r.code, c.code);
        ASSERT_EQ(r.count, c.count);
        // With zero records the pointer is null, even when the read succeeds.
        if (c.count == 0) {
            EXPECT_EQ(r.e, nullptr);
        }
    }
    // Records of 442 bytes: everything from byte 442 on reads as zero.
    ASSERT_EQ(ptrwriter::write_packet_file(tree_.path(".ztset/.ztc60.set"),
                                           ptrwriter::printer_packet(two, 442)),
              ZT_OK);
    // In 442-byte records the name survives, but kind, destination and language lie at or past
    // byte 442 and read as zero or empty.
    Result r;
    read(r, ".ztc60.set", PTR_FORM_3);
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r[1].printer, "Two");
    EXPECT_EQ(r[1].kind, 0);
    EXPECT_EQ(r[1].destination, "");
    EXPECT_EQ(r[1].language, "");
    // No settings file at all: nothing set up before.
    Result none;
    // A missing newest-form file is not an error. The form-2 missing file in
    // FailuresLeaveNothingBehind gives ZT_ERR_NOENT.
    read(none, ".ztc7x.set", PTR_FORM_3);
    EXPECT_EQ(none.code, ZT_OK);
    EXPECT_EQ(none.count, 0);
}

// The five records yield three: the deleted OLD LASER goes. GONE has no table entry and goes. NO
// NEW NAME has an empty list and goes. DOUBLE yields two.
TEST_F(Settings, OlderNamesAreConvertedAndSorted) {
    const std::vector<Printer> printers = {
        {.name = "OLD LASER",
         .driver = "laser.prs",
         .kind = 10,
         .destination = "Room 10",
         .port = "gone",
         .extra = "x1"},
        {.name = "GONE", .kind = 11, .destination = "lp9", .port = "/dev/lp9"},
        {.name = "DOUBLE",
         .driver = "double.prs",
         .kind = 11,
         .destination = "lp1",
         .port = "/dev/lp1",
         .extra = "x3"},
        {.name = "OLD LASER", .driver = "laser.prs", .flags = PTR_FLAG_DELETED, .kind = 11},
        {.name = "NO NEW NAME", .kind = 11},
    };
    put(".ztset/.ztc.set", ptrwriter::legacy_file(PTR_FORM_1, printers));
    // laser.prs exists only in ".ztset/" and double.prs only in the working directory. Each is
    // found where it is.
    put_driver(".ztset/laser.prs", 1, {.name = "Laser old", .second = "Cart A"});
    put_driver("double.prs", 1, {.name = "DOUBLE", .second = "Cart B"});
    // Lookups use the name read from the driver file ("Laser old"), not the record's name.
    // DOUBLE's two new names turn one record into two.
    put(".ztset/prscnv5027.us", ptrwriter::cnv_table({{"Laser old", {"LaserJet"}},
                                                      {"DOUBLE", {"Bravo 2", "Alpha 1"}},
                                                      {"NO NEW NAME", {}}}));
    // Only the first new name of a second-name entry is used, so "unused" never appears.
    put(".ztset/sfcnv5027.us", ptrwriter::cnv_table({{"Cart A", {"Cartridge A", "unused"}},
                                                     {"Cart B", {"Cart \xE9\xB7\xFC"}}}));
    // Forms 1 and 2 take their devices from the older definition file.
    put_defs("ztport.def", {defwriter::named("Room 10", "/dev/lp10", 3)});
    // This conflicting device is ignored for form 1. The result shows "/dev/lp10" from ztport.def.
    put_defs("ztdest.def", {defwriter::named("Room 10", "wrong file", 3)});

    Result r;
    read(r, ".ztc.set", PTR_FORM_1);
    ASSERT_EQ(r.code, ZT_OK);
    ASSERT_EQ(r.count, 3);
    // Sorted by new name: Alpha 1 comes first although the table lists it after Bravo 2.
    EXPECT_EQ(r[0].printer, "Alpha 1");
    EXPECT_EQ(r[1].printer, "Bravo 2");
    EXPECT_EQ(r[2].printer, "LaserJet");
    // Both names of DOUBLE share its destination; only the first has the
    // second name.
    for (int i : {0, 1}) {
        EXPECT_EQ(r[i].destination, "lp1");
        EXPECT_EQ(r[i].port, "/dev/lp1");
        EXPECT_EQ(r[i].kind, 11);
        // The display name carries the record's old name as 16-bit text.
        EXPECT_EQ(ws(r[i].display_name), ws_of("DOUBLE"));
        // Both entries copy the record's extra bytes "x3".
        EXPECT_EQ(r[i].extra[1], '3');
    }
    // The second name goes to Bravo 2, listed first in the table, which sorts second.
    EXPECT_EQ(ws(r[0].second_name), "");
    // The two printer characters have their own places; any other byte of
    // the upper half keeps its general meaning instead of ending the name.
    ZtChar u_umlaut = 0;
    // A zero return means byte 0xFC has a general mapping, which the expected bytes below use.
    ASSERT_EQ(ZtCh6Getzt(0xFC, &u_umlaut), 0);
    // The 16-bit units are written low byte first.
    EXPECT_EQ(ws(r[1].second_name), ws_of("Cart ") + std::string("\x29\x01\x1F\x06", 4) +
                                        static_cast<char>(u_umlaut & 0xFF) +
                                        static_cast<char>(u_umlaut >> 8));
    const PtrDestData& laser = r[2];
    EXPECT_EQ(ws(laser.display_name), ws_of("OLD LASER"));
    EXPECT_EQ(ws(laser.second_name), ws_of("Cartridge A"));
    // The record has no language, so the one passed to the reader, "us", fills it.
    EXPECT_EQ(laser.language, "us");
    // Kind 10 becomes 9 and its port "gone" is cleared, as in DestinationKinds.
    EXPECT_EQ(laser.kind, 9);
    EXPECT_EQ(laser.port, "");
    EXPECT_EQ(laser.device, "/dev/lp10");
}

TEST_F(Settings, AllRecordsDeletedIsNoFailure) {
    put(".ztset/.ztc51.set",
        ptrwriter::legacy_file(PTR_FORM_2, {{.name = "A", .flags = PTR_FLAG_DELETED},
                                            {.name = "B", .flags = PTR_FLAG_DELETED | 1}}));
    Result r;
    read(r, ".ztc51.set", PTR_FORM_2);
    EXPECT_EQ(r.code, ZT_OK);
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.e, nullptr);
}

TEST_F(Settings, DriverFilesOfTheOlderForms) {
    // Bit 0 of the flag: the driver is looked for in the second directory
    // only.  A driver whose name cannot be read leaves the record's name.
    put_driver("d.prs", 4, {.name = "FIRST"});
    // r1, with no flag, reads the working-directory driver FIRST and becomes n1. r2, with flag bit
    // 0, reads SECOND and becomes n2.
    put_driver(".ztset/d.prs", 4, {.name = "SECOND"});
    std::string cut = ptrwriter::driver_file(4, {.name = "CUT"});
    // Cut to 60 bytes, the driver name cannot be read, so r3 is looked up by its record name.
    put("cut.prs", cut.substr(0, 60));
    std::string no_second = ptrwriter::driver_file(4, {.name = "BADSECOND", .second = "x"});
    // With the driver unreadable, r4 falls back to its record name and becomes n4, not "wrong".
    set32(no_second, 34, 5000);  // a second name past the end
    put("badsecond.prs", no_second);
    put(".ztset/.ztc52.set",
        ptrwriter::legacy_file(PTR_FORM_4, {{.name = "r1", .driver = "d.prs"},
                                            {.name = "r2", .driver = "d.prs", .flags = 1},
                                            {.name = "r3", .driver = "cut.prs"},
                                            {.name = "r4", .driver = "badsecond.prs"},
                                            {.name = "r5", .driver = "missing.prs"}}));
    put(".ztset/prscnv5127.us", ptrwriter::cnv_table({{"FIRST", {"n1"}},
                                                      {"SECOND", {"n2"}},
                                                      {"r3", {"n3"}},
                                                      {"r4", {"n4"}},
                                                      {"r5", {"n5"}},
                                                      {"BADSECOND", {"wrong"}}}));
    // An empty second-name table is accepted.
    put(".ztset/sfcnv5127.us", "");
    Result r;
    read(r, ".ztc52.set", PTR_FORM_4);
    ASSERT_EQ(r.code, ZT_OK);
    ASSERT_EQ(r.count, 5);
    const char* want[] = {"n1", "n2", "n3", "n4", "n5"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r[i].printer, want[i]);
}

TEST_F(Settings, FailuresLeaveNothingBehind) {
    put(".ztset/garbage", std::string(100, 'g'));
    put(".ztset/tiny", "\xFF");
    // The block index does not belong to form 2, which yields PACKET_ERR_BAD_INDEX.
    Legacy5x other;
    other.blocks = {{{27, std::string(439, 'a')}}};  // a form-1 packet, not form 2's
    put(".ztset/other_type", other.build());
    std::string past_end = ptrwriter::legacy_file(PTR_FORM_2, {{.name = "A"}});
    // Dropping 100 bytes leaves the record running past the end of the file.
    past_end.resize(past_end.size() - 100);
    put(".ztset/past_end", past_end);
    // The settings file is valid, but prscnv5127.us is absent, so the failure names the table.
    put(".ztset/no_table", ptrwriter::legacy_file(PTR_FORM_2, {{.name = "A"}}));
    put(".ztset/.ztc.set", ptrwriter::legacy_file(PTR_FORM_1, {{.name = "A"}}));
    put(".ztset/prscnv5027.us",
        "A\x12"
        "3\x12\nonly one\x12");  // ends inside its record

    // The name reports which file failed: the settings file itself, or the conversion table the
    // form needs.
    const struct {
        const char* file;
        int form;
        ZtioResult code;
        const char* name;
    } cases[] = {
        {"missing", PTR_FORM_2, ZT_ERR_NOENT, "missing"},
        {"garbage", PTR_FORM_2, PACKET_ERR_NOT_PREFIX, "garbage"},
        {"tiny", PTR_FORM_2, PACKET_ERR_NOT_PREFIX, "tiny"},
        {"other_type", PTR_FORM_2, PACKET_ERR_BAD_INDEX, "other_type"},
        {"past_end", PTR_FORM_2, PTR_ERR_RECORD, "past_end"},
        {"no_table", PTR_FORM_2, ZT_ERR_NOENT, "prscnv5127.us"},
        {".ztc.set", PTR_FORM_1, PTR_ERR_RECORD, "prscnv5027.us"},
        {".ztc.set", PTR_FORM_NONE, ZT_ERR_UNSUPPORTED, ".ztc.set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Result r;
        read(r, c.file, c.form);
        EXPECT_EQ(r.code, c.code);
        // Every failure resets the junk count and pointer to zero and null.
        EXPECT_EQ(r.count, 0);
        EXPECT_EQ(r.e, nullptr);
        EXPECT_EQ(r.name, c.name);
    }
    // A path the file layer cannot build, in either kind of settings file.
    const std::string long_name(ZTIO_PATH_MAX, 'n');
    // Forms 1 and 3 read through the legacy and the packet paths, and both report the same error.
    for (int form : {PTR_FORM_1, PTR_FORM_3}) {
        Result r;
        read(r, long_name.c_str(), form);
        EXPECT_EQ(r.code, ZtioToGeneral(ZTIO_ERR_PATH_LONG));
        EXPECT_EQ(r.count, 0);
    }
}

TEST(ConversionTable, ParsesSortsAndLooksUp) {
    const std::string long_name(100, 'n');
    std::string bytes = ptrwriter::cnv_table(
        {{"zulu", {"Z1", "Z2"}}, {"alpha", {"A1"}}, {long_name, {long_name}}, {"empty", {}}});
    // The trailing byte starts no record and is ignored, so four records remain.
    bytes += "\x1A";  // bytes after the last record that start none
    CnvTable t;
    ASSERT_EQ(ParseCnvTable(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &t),
              ZT_OK);
    ASSERT_EQ(t.records.size(), 4u);
    // Sorted by old name: zulu was written first but ends up last.
    EXPECT_EQ(t.records[0].old_name, "alpha");
    EXPECT_EQ(t.records[3].old_name, "zulu");
    const CnvRecord* z = FindCnvRecord(t, "zulu");
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(z->new_names.size(), 2u);
    EXPECT_EQ(z->new_names[1], "Z2");
    // Lookup needs the whole name; a prefix does not match.
    EXPECT_EQ(FindCnvRecord(t, "zul"), nullptr);
    // A record with no new names is still kept and found.
    ASSERT_NE(FindCnvRecord(t, "empty"), nullptr);
    EXPECT_TRUE(FindCnvRecord(t, "empty")->new_names.empty());
    // Names longer than their fields are cut.
    const CnvRecord* l = FindCnvRecord(t, std::string(75, 'n').c_str());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->new_names[0].size(), 73u);
}

TEST(ConversionTable, OddTables) {
    ptrwriter::Conversions many;
    // 5,000 records, more than the 1,500 the table keeps.
    for (int i = 0; i < 5000; ++i) many.push_back({"old" + std::to_string(i), {"new"}});
    const struct {
        const char* what;
        std::string bytes;
        ZtioResult code;
        std::size_t records;
    } cases[] = {
        {"5,000 records: the first 1,500 are kept", ptrwriter::cnv_table(many), ZT_OK, 1500},
        {"60,000 new names promised, two given",
         "a\x12"
         "60000\x12\nb\x12"
         "c\x12\r\n",
         PTR_ERR_RECORD, 0},
        {"a count past 16 bits",
         "a\x12"
         "70000\x12\n",
         PTR_ERR_RECORD, 0},
        {"a count that is no number", "a\x12x1\x12\nb\x12\r\n", PTR_ERR_RECORD, 0},
        {"no count at all", "a\x12", PTR_ERR_RECORD, 0},
        {"a good record, then a damaged one",
         "a\x12"
         "1\x12\nb\x12\r\nc\x12x\x12\n",
         PTR_ERR_RECORD, 0},
        {"the last two bytes missing", "a\x12 1 \x12\nb\x12", ZT_OK, 1},
        {"empty", "", ZT_OK, 0},
    };
    // The format is name, count and new names, each ending in 0x12; the count is followed by "\n"
    // and the record by "\r\n". A count padded with blanks still parses, and a missing final
    // "\r\n" is tolerated.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CnvTable t;
        EXPECT_EQ(ParseCnvTable(reinterpret_cast<const std::uint8_t*>(c.bytes.data()),
                                c.bytes.size(), &t),
                  c.code);
        // Any damaged record leaves the table empty; no partial result is kept.
        EXPECT_EQ(t.records.size(), c.records);
    }
    CnvTable t;
    ASSERT_EQ(ParseCnvTable(reinterpret_cast<const std::uint8_t*>(cases[0].bytes.data()),
                            cases[0].bytes.size(), &t),
              ZT_OK);
    EXPECT_NE(FindCnvRecord(t, "old1499"), nullptr);
    // old1500 sorts before many kept names, so the cut follows file order, not sorted order.
    EXPECT_EQ(FindCnvRecord(t, "old1500"), nullptr);
}

TEST(ConversionTable, TableNames) {
    // Forms 1 and 2 (and 4) give the prs or sf prefix by the flag, with 5027 or 5127 and the
    // language as suffix. Form 3, or a second argument other than 3, gives an empty name.
    EXPECT_EQ(PtrTableName(1, 3, false, "us"), "prscnv5027.us");
    EXPECT_EQ(PtrTableName(1, 3, true, "de"), "sfcnv5027.de");
    EXPECT_EQ(PtrTableName(2, 3, false, "fr"), "prscnv5127.fr");
    EXPECT_EQ(PtrTableName(4, 3, true, "us"), "sfcnv5127.us");
    EXPECT_EQ(PtrTableName(3, 3, false, "us"), "");
    EXPECT_EQ(PtrTableName(1, 2, false, "us"), "");
}

}  // namespace
