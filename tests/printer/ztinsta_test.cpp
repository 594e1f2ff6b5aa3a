// The printer assignment screen's model: comparisons, the printer table,
// the earlier settings, the destination list, loading the assignments
// (from the assignment file or the settings) and the changes the screens
// make.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>

#include "adminwriter.h"
#include "model_fixture.h"
#include "ptrsample.h"

namespace {

using asgnwriter::Asgn;

// Reduces a comparison to -1, 0 or 1, because mystrcasecmp returns the difference of the folded
// bytes rather than a unit value; sign(-22) is -1.
int sign(int v) {
    return (v > 0) - (v < 0);
}

// Each case is checked in both argument orders, so the comparison must be antisymmetric. Only a
// leading '-' counts as '|': "-dash" equals "|dash" and sorts after "zebra" ('|' is 124, 'z' 122),
// while "a-b" stays below "a|b" because a '-' inside a name keeps its own byte, 45.
TEST(PrinterNames, Comparisons) {
    struct Case {
        const char* a;
        const char* b;
        int want;  // sign
    } cases[] =
        {
            {"laser", "LASER", 0}, {"Alpha", "beta", -1}, {"-dash", "zebra", 1},
            {"-dash", "|dash", 0}, {"a-b", "a|b", -1},    {"abc", "abcd", -1},
            {"[x", "Zx", -1},  // 'Z' counts as 'z', above '['
        };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(mystrcasecmp(c.a, c.b)), c.want) << c.a << " " << c.b;
        EXPECT_EQ(sign(mystrcasecmp(c.b, c.a)), -c.want) << c.a << " " << c.b;
    }
    // The difference of the folded bytes.
    EXPECT_EQ(mystrcasecmp("aX", "ab"), 'x' - 'b');
    // The leading '-' is folded to '|' before subtracting, so this is 124 - 97 = 27.
    EXPECT_EQ(mystrcasecmp("-", "a"), '|' - 'a');

    // Only the first n characters count: with 3 the differing fourth bytes are ignored, with 4 'x'
    // is below 'y', and a zero or negative n always compares equal.
    EXPECT_EQ(mystrncasecmp("abcX", "ABCy", 3), 0);
    EXPECT_LT(mystrncasecmp("abcX", "ABCy", 4), 0);
    EXPECT_EQ(mystrncasecmp("a", "b", 0), 0);
    EXPECT_EQ(mystrncasecmp("a", "b", -1), 0);
    // So '-' stays 45 and sorts below 'z' (122), the opposite of mystrcasecmp.
    EXPECT_LT(mystrncasecmp("-a", "za", 2), 0);  // no '-' rule here
}

// The order is by custom name, case folded, with the destination only breaking ties: "alpha" sorts
// first whatever its destination; "Same" and "same" fall to "lp1" against "LP2"; the leading '-'
// of "-minus" puts it after "zulu"; names and destinations equal apart from case compare as 0.
TEST(PrinterNames, AssignmentOrder) {
    auto rec = [](const char* custom, const char* dest) {
        PrinterAssignment a;
        a.custom_name = custom;
        a.destination = dest;
        return a;
    };
    EXPECT_LT(AssignmentOrder(rec("alpha", "z"), rec("Beta", "a")), 0);
    EXPECT_LT(AssignmentOrder(rec("Same", "lp1"), rec("same", "LP2")), 0);
    EXPECT_GT(AssignmentOrder(rec("-minus", "a"), rec("zulu", "a")), 0);
    EXPECT_EQ(AssignmentOrder(rec("X", "d"), rec("x", "D")), 0);
}

// The suites come from the second string of each item: here 13 characters give the character
// suite, 14 and 23 the graphical one, 24 both, and an empty string the character suite. A
// 70-character name is kept as its first 55.
TEST_F(Area, PrinterTableFromTheItems) {
    printers({{"Thirteen", std::string(13, 'c')},
              {"Fourteen", std::string(14, 'c')},
              {"TwentyThree", std::string(23, 'c')},
              {"TwentyFour", std::string(24, 'c')},
              {std::string(70, 'L'), ""}});
    ASSERT_EQ(m().totalprinters(), 5u);
    const std::int32_t want[] = {PTR_SUITE_CHR, PTR_SUITE_GUI, PTR_SUITE_GUI,
                                 PTR_SUITE_GUI | PTR_SUITE_CHR, PTR_SUITE_CHR};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(m().prsB[i].suites, want[i]) << i;
    EXPECT_EQ(m().prsB[4].name, std::string(55, 'L'));

    // More items than the table holds: the rest stay out of the model, and
    // the screens find no table entry for them.
    std::vector<std::pair<std::string, std::string>> many;
    // Only indexes 0 to 2999 are found, so the table holds exactly 3000 of the 3500 items and
    // find_printer answers npos for every later name.
    for (int i = 0; i < 3500; ++i) many.emplace_back("P" + std::to_string(10000 + i), kChr);
    printers(many);
    EXPECT_EQ(m().totalprinters(), PTR_TABLE_MAX);
    EXPECT_EQ(m().find_printer("P12999"), 2999u);
    EXPECT_EQ(m().find_printer("P13000"), PrinterModel::npos);
}

// ---- earlier settings ----------------------------------------------------

class EarlierSettings : public Area {
  protected:
    // The sample driver files and conversion tables go into .ztset before each test, so the
    // settings read by the tests have their tables at hand.
    void SetUp() override {
        Area::SetUp();
        ptrsample::write_environment(path(".ztset"));
    }
    // The graphical suite's settings (newest form) naming these printers.
    void gui_settings(const std::vector<ptrwriter::Printer>& ps, const char* name = ".ztc60.set") {
        // Writes the form-3 packet file; a failed ASSERT here leaves only this helper, and the
        // calling test carries on.
        ASSERT_EQ(ptrwriter::write_packet_file(path(std::string(".ztset/") + name),
                                               ptrwriter::printer_packet(ps)),
                  ZT_OK);
    }
    // A packet entry of kind 11 sent to lp0 unless told otherwise; the name goes through ws6 as
    // the packet form needs.
    static ptrwriter::Printer printer(const std::string& name, std::uint8_t kind = 11,
                                      const std::string& destination = "lp0") {
        return {.name = ptrwriter::ws6(name), .kind = kind, .destination = destination};
    }
};

TEST_F(EarlierSettings, SelectionMenuMarksTheInstalledPrinters) {
    // The settings spell names in another case and with '-' where the list has '|', so the marks
    // must come from the folded comparison.
    gui_settings({printer("Beta"), printer("-Dash"), printer("alpha")});
    // The character settings (form 4) name Other (through its conversion
    // table) and Beta again.
    put(".ztset/.ztc7c.set", ptrwriter::legacy_file(4, {{.name = "OTHER", .kind = 11},
                                                        {.name = "DRIVER", .driver = "drv2.prs"}}));
    auto list = items({{"alpha", kChr},
                       {"Beta", kChr},
                       {"Gamma", kChr},
                       {"New Driver", kChr},
                       {"Other", kChr},
                       {"|Dash", kChr}});
    // Only Gamma, item 2, is named by neither file; New Driver and Other, items 3 and 4, are
    // reached only through the character file and its tables, the rest through the packet.
    const std::vector<std::size_t> marks = m().read_set(".ztc7c.set", ".ztc60.set", false, list);
    // Whatever the order and however often a printer is named.
    EXPECT_EQ(marks, (std::vector<std::size_t>{0, 1, 3, 4, 5}));
    // Six settings entries are counted although only five items end up marked.
    EXPECT_EQ(m().tcnt(), 6u);
    // FromType takes the form of the graphical file even though the character file was read as
    // well.
    EXPECT_EQ(m().FromType, PTR_FORM_3);
    EXPECT_EQ(m().ZTC_retcd, ZT_OK);
    EXPECT_EQ(m().cnvtot, 3);  // the entries of the last file read

    // The assignment screen marks nothing; no settings files, nothing read.
    fresh_model();
    // With the fourth argument true no marks come back, yet tcnt is still 6, so the files are read
    // all the same.
    EXPECT_TRUE(m().read_set(".ztc7c.set", ".ztc60.set", true, list).empty());
    EXPECT_EQ(m().tcnt(), 6u);
    fresh_model();
    // With both names empty nothing is read and tcnt stays 0.
    EXPECT_TRUE(m().read_set("", "", false, list).empty());
    EXPECT_EQ(m().tcnt(), 0u);
}

TEST_F(EarlierSettings, FormsByName) {
    struct Case {
        const char* chr;
        const char* gui;
        int form;
    } cases[] = {
        {".ztc.set", "", PTR_FORM_1},   {".ztc51.set", "", PTR_FORM_2},
        {".ztc52.set", "", PTR_FORM_4}, {".ztc7c.set", "", PTR_FORM_4},
        {".ztc60.set", "", 0},          {"", ".ztc51.set", PTR_FORM_2},
        {"", ".ztc60.set", PTR_FORM_3}, {"", ".ztc7x.set", PTR_FORM_3},
        {"", ".ztc7c.set", 0},          {"other.set", "", 0},
    };
    // No settings files exist for these cases, so the form is chosen from the name alone, and the
    // same name can give different forms by its slot: ".ztc60.set" is form 3 as the graphical file
    // but 0 as the character one, ".ztc7c.set" the reverse.
    for (const Case& c : cases) {
        fresh_model().read_set(c.chr, c.gui, false, {});
        EXPECT_EQ(m().FromType, c.form) << c.chr << c.gui;
    }
    // A file of another name is read with form 0, which holds nothing.
    gui_settings({printer("Beta")}, "other.set");
    // other.set holds a sound packet, yet form 0 reads none of it: ZTC_retcd reports failure and
    // no entries are counted.
    fresh_model().read_set("other.set", "", false, items({{"Beta", kChr}}));
    EXPECT_NE(m().ZTC_retcd, ZT_OK);
    EXPECT_EQ(m().tcnt(), 0u);
}

TEST_F(EarlierSettings, GarbageAndTruncatedSettingsReadNothing) {
    // The fixed seed 7 makes the random bytes the same on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::string junk(5000, '\0');
    for (char& c : junk) c = static_cast<char>(rng());
    put(".ztset/.ztc60.set", junk);
    // A form-4 file cut to its first 300 bytes must read as nothing, not as a partial list; cnvtot
    // stays 0 as well.
    put(".ztset/.ztc7c.set", ptrwriter::legacy_file(4, {{.name = "OTHER"}}).substr(0, 300));
    auto list = items({{"Other", kChr}});
    EXPECT_TRUE(m().read_set(".ztc7c.set", ".ztc60.set", false, list).empty());
    EXPECT_EQ(m().tcnt(), 0u);
    EXPECT_EQ(m().cnvtot, 0);
}

// One 200-character name, then 3500 more; the count stops at the table's size, and the long name
// is still matched by a list item of its first 59 characters, so item 1 is marked along with
// P10000.
TEST_F(EarlierSettings, ManyPrintersAndLongNames) {
    std::vector<ptrwriter::Printer> ps;
    ps.push_back(printer(std::string(200, 'N')));
    for (int i = 0; i < 3500; ++i) ps.push_back(printer("P" + std::to_string(10000 + i)));
    gui_settings(ps);
    auto list = items({{"P10000", kChr}, {std::string(59, 'N'), kChr}});
    const std::vector<std::size_t> marks = m().read_set("", ".ztc60.set", false, list);
    EXPECT_EQ(m().tcnt(), PTR_TABLE_MAX);  // the rest are not looked for
    EXPECT_EQ(marks, (std::vector<std::size_t>{0, 1}));
}

// ---- destinations ----------------------------------------------------------

TEST_F(Area, DestinationsLabelsSortAndNone) {
    // With no lp queues there is no "$LPDEST"; "$PRINTER" comes first, the rest sort case folded
    // with the leading '-' counted as '|', and "None" always ends the list. The spooler label
    // joins the kinds of queue present.
    queues({"zlpr", "-dash", "Alpha"}, {"aix1", "aix2"});
    definitions({{"Room A", 4}, {"An application destination with a long name", 3}});
    ASSERT_EQ(m().GetDestinations("ztdest.def"), 0);
    EXPECT_EQ(dest_names(), (std::vector<std::string>{"$PRINTER", "aix1", "aix2", "Alpha",
                                                      "An application destination with a long name",
                                                      "Room A", "zlpr", "-dash", "None"}));
    EXPECT_EQ(m().LpLprAix, "Lpr/AIX");
    const PrinterModel& md = m();
    const PrinterDestination& printer = md.diB[dest("$PRINTER")];
    EXPECT_EQ(printer.env, 1);
    EXPECT_EQ(printer.kind, SPOOL_KIND_LPR);  // of the first such queue: "-dash"
    EXPECT_EQ(printer.label, "$PRINTER (Lpr/AIX)");
    EXPECT_EQ(md.diB[dest("aix1")].kind, SPOOL_KIND_AIX);
    EXPECT_EQ(md.diB[dest("-dash")].label, "-dash (Lpr/AIX)");
    const PrinterDestination& app = md.diB[dest("An application destination with a long name")];
    // Labels keep 26 characters of the name, here exactly "An application destination", followed
    // by the tag; a type-3 definition sets application and keeps 3 as its kind.
    EXPECT_EQ(app.label, "An application destination (ZTApp)");
    EXPECT_EQ(app.application, 1);
    EXPECT_EQ(app.kind, 3);
    // "None" carries no flag and no tag in its label.
    const PrinterDestination& none = md.diB.back();
    EXPECT_EQ(none.label, "None");
    EXPECT_EQ(none.kind, PTR_KIND_NONE);
    EXPECT_EQ(none.application, 0);
    EXPECT_EQ(none.env, 0);
}

// Names that differ past their first eight characters, or only in case
// (those keep the order they were found in: queues before definitions).
TEST_F(Area, DestinationsSortPastTheFirstCharactersAndKeepEqualNamesInOrder) {
    // "lp" and "LP" are equal when folded, so the queue stays before the definition; "printer"
    // sorts before "PRINTER-A" as its prefix; and "printer-b" sorts before "Printers" because the
    // '-' (45) is below 's'.
    queues({"printer-b", "PRINTER-A", "printer", "printeR-a2", "Printers", "lp"});
    definitions({{"printer-A", 4}, {"LP", 3}});
    ASSERT_EQ(m().GetDestinations("ztdest.def"), 0);
    EXPECT_EQ(dest_names(),
              (std::vector<std::string>{"$PRINTER", "lp", "LP", "printer", "PRINTER-A", "printer-A",
                                        "printeR-a2", "printer-b", "Printers", "None"}));
    // Indexes 2 and 5 are the two definitions, which carry the application flag; the queues around
    // them do not.
    EXPECT_EQ(m().diB[2].application, 1);  // "LP", the definition
    EXPECT_EQ(m().diB[5].application, 1);  // "printer-A"
}

TEST_F(Area, DestinationLabelsBySpoolerKinds) {
    struct Case {
        std::vector<std::string> lpr, aix;
        const char* label;
    } cases[] = {
        {{"q"}, {}, "Lpr"},
        {{}, {"q"}, "AIX"},
        {{}, {}, "System"},
    };
    // The printcap and qconfig files are removed and the model rebuilt each time, so only this
    // case's queues are seen. With no queues at all the label is "System"; a definition is tagged
    // "(ZTApp)" in every case.
    for (const Case& c : cases) {
        std::remove(printcap_.c_str());
        std::remove(qconfig_.c_str());
        queues(c.lpr, c.aix);
        definitions({{"Room", 4}});
        fresh_model();
        ASSERT_EQ(m().GetDestinations("ztdest.def"), 0);
        EXPECT_EQ(m().LpLprAix, c.label);
        EXPECT_EQ(m().diB[dest("Room")].label, "Room (ZTApp)");
    }
}

TEST_F(Area, NoQueuesAndNoDefinitionsLeaveTheListEmpty) {
    // No queues and no definitions give an empty list, not even "None".
    ASSERT_EQ(m().GetDestinations("ztdest.def"), 0);
    EXPECT_EQ(m().my_splcnt(), 0u);
    // A damaged definition file counts as none.
    put("ztdest.def",
        defwriter::file(defwriter::Form::Current, {defwriter::named("x")}).substr(0, 30));
    ASSERT_EQ(m().GetDestinations("ztdest.def"), 0);
    EXPECT_EQ(m().my_splcnt(), 0u);
    // A failed read must still leave no read lock behind.
    EXPECT_FALSE(exists(path("locks/ztdest.def.LCKr")));
}

TEST_F(Area, AFullDestinationTableKeepsRoomForNone) {
    std::vector<std::string> many;
    // 4000 queues and a definition fill the table to its size with "None" still last, so the last
    // queue entries and the definition "Room" are dropped, and "Room" cannot be found.
    for (int i = 0; i < 4000; ++i) many.push_back("q" + std::to_string(10000 + i));
    queues(many);
    definitions({{"Room", 4}});
    ASSERT_EQ(m().GetDestinations("ztdest.def"), 0);
    ASSERT_EQ(m().my_splcnt(), PTR_TABLE_MAX);
    EXPECT_EQ(m().diB.back().name, "None");
    EXPECT_EQ(m().diB[0].name, "$PRINTER");  // still follows the first queue
    EXPECT_EQ(m().find_destination("Room"), PrinterModel::npos);
}

// ---- assignments from the assignment file ---------------------------------

Asgn stored(const std::string& printer, const std::string& dest, std::int32_t index) {
    // A stored record of kind 12, the kind the lists give lpr queues, with the spooler flag and
    // the "(C)" tag of a character printer.
    return {.custom_name = printer,
            .printer = printer,
            .destination = dest,
            .spooler = 1,
            .index = index,
            .kind = 12,
            .display = asgnwriter::display(printer, "(C)", dest)};
}

// Records are matched to the table by printer name: unknown printers (Gamma, Gone) are dropped,
// and wrong indexes (Beta 0, Delta 7, Beta -5) are replaced by the table's 1, 2 and 1. The file's
// order is kept, not re-sorted.
TEST_F(Area, AssignmentFileIsRepairedByName) {
    printers({{"Alpha", kChr}, {"Beta", kChr}, {"Delta", kChr}});
    put("shared/.asgn",
        asgnwriter::asgn_file({stored("Alpha", "q1", 0),
                               stored("Gamma", "q1", 1),  // no longer offered
                               stored("Beta", "q2", 0),   // index moved
                               stored("Gone", "q3", 2), stored("Delta", "q1", 7),  // past the table
                               stored("Beta", "q3", -5)}));                        // nonsense
    ASSERT_EQ(m().GetAssignments(), 0);
    EXPECT_EQ(pairs(m()), (std::vector<std::pair<std::string, std::string>>{
                              {"Alpha", "q1"}, {"Beta", "q2"}, {"Delta", "q1"}, {"Beta", "q3"}}));
    std::vector<std::int32_t> idx;
    for (const PrinterAssignment& a : m().asgn) {
        idx.push_back(a.printer_index);
        EXPECT_EQ(a.remove, 0);
    }
    EXPECT_EQ(idx, (std::vector<std::int32_t>{0, 1, 2, 1}));
    // The user is added only when the list is built from the settings.
    EXPECT_FALSE(there(ADMIN_FILE_NAME));
}

TEST_F(Area, DamagedAssignmentFilesCountAsMissing) {
    printers({{"Alpha", kChr}});
    const std::string good = asgnwriter::asgn_file({stored("Alpha", "q1", 0)});
    std::string unterminated = good;
    // Overwrites 37 bytes of the record with 'A', leaving the field there without its end.
    unterminated.replace(2 + 74, 37, std::string(37, 'A'));
    std::string both = good;
    both[2 + 313] = 1;
    std::string count_past_end = good;
    // The first byte is raised from one record to two while only one is present.
    count_past_end[0] = 2;
    std::mt19937 rng(11);
    std::string random(4000, '\0');
    for (char& c : random) c = static_cast<char>(rng());
    put("shared/.asgn", good);  // sound: loaded
    ASSERT_EQ(m().GetAssignments(), 0);
    EXPECT_EQ(m().assigncnt(), 1u);
    const std::string cases[] = {
        "", "\x01", good.substr(0, good.size() - 1), count_past_end, unterminated, both, random,
    };
    // The admin file is removed first, so finding it afterwards shows that the list was built from
    // the settings instead of the damaged file.
    for (const std::string& bytes : cases) {
        std::remove(path(ADMIN_FILE_NAME).c_str());
        put("shared/.asgn", bytes);
        // A fresh model has an empty table, so Alpha is offered again before loading.
        fresh_model().update_prsdata(items({{"Alpha", kChr}}));
        ASSERT_EQ(m().GetAssignments(), 0);
        EXPECT_EQ(m().assigncnt(), 0u) << bytes.size();
        // built from the (missing) settings: the installing user was added
        EXPECT_TRUE(there(ADMIN_FILE_NAME)) << bytes.size();
    }
    // A directory or a fifo in its place is no file either (and never waited on).
    std::remove(path("shared/.asgn").c_str());
    // A FIFO with no writer would block an ordinary open, so the test finishing at all shows the
    // file is not waited on.
    ASSERT_EQ(::mkfifo(path("shared/.asgn").c_str(), 0600), 0);
    ASSERT_EQ(fresh_model().GetAssignments(), 0);
    EXPECT_EQ(m().assigncnt(), 0u);
}

// ---- assignments from the earlier settings ------------------------------------

TEST_F(EarlierSettings, AssignmentsFromTheSettingsAndTheAdministrator) {
    // Table indexes are Alpha 0, Beta 1, Gamma 2 and Zeta 3, and they come back as the records'
    // index values.
    printers({{"Alpha", kBoth}, {"Beta", kGui}, {"Gamma", kChr}, {"Zeta", kChr}});
    definitions({{"Room", 4}});
    queues({"q1"});
    ASSERT_EQ(m().GetDestinations("ztdest.def"), 0);
    // Character settings of an older release: names through a table, the
    // name the user saw kept as the custom name.
    put(".ztset/prscnv5127.us", ptrwriter::cnv_table({{"Alpha", {"Alpha"}},
                                                      {"Beta", {"Beta"}},
                                                      {"DRIVER", {"Zeta"}},
                                                      {"Gamma", {"Gamma"}},
                                                      {"Missing", {"Missing"}}}));
    // Of the five entries only Alpha, Gamma and My Zeta give assignments, and they come out in
    // that order.
    put(".ztset/.ztc7c.set",
        ptrwriter::legacy_file(
            4,
            {{.name = "Alpha", .kind = 11, .destination = "anything"},  // a queue: no match needed
             {.name = "Beta", .kind = 4, .destination = "Unknown"},     // not defined
             {.name = "Missing", .kind = 11, .destination = "q1"},      // not offered
             {.name = "Gamma", .kind = 0, .destination = "q1", .port = std::string(60, 'p')},
             {.name = "My Zeta", .driver = "drv2.prs", .kind = 4, .destination = "Room"}}));
    m().read_set(".ztc7c.set", "", true, {});
    ASSERT_EQ(m().GetAssignments(), 0);
    ASSERT_EQ(m().assigncnt(), 3u);

    using asgnwriter::display;
    const std::string p39(39, 'p');
    // Alpha is in both suites, so its display line carries no tag, where a character-only printer
    // gets "(C)" and a graphical-only one "(G)". A queue kind keeps the spooler flag.
    EXPECT_EQ(encoded(m().asgn[0]),
              asgnwriter::record({.custom_name = "Alpha",
                                  .printer = "Alpha",
                                  .destination = "anything",
                                  .spooler = 1,
                                  .from_settings = 1,
                                  .index = 0,
                                  .kind = 11,
                                  .display = display("Alpha", "", "anything")}));
    // a port: the destination cut to 39 characters, the spooler options too
    EXPECT_EQ(encoded(m().asgn[1]), asgnwriter::record({.custom_name = "Gamma",
                                                        .printer = "Gamma",
                                                        .destination = p39,
                                                        .application = 1,
                                                        .from_settings = 1,
                                                        .index = 2,
                                                        .spool_options = std::string(60, 'p'),
                                                        .kind = 0,
                                                        .display = display("Gamma", "(C)", p39)}));
    // the name the user saw; the device of the settings' definition (type 3)
    EXPECT_EQ(encoded(m().asgn[2]),
              asgnwriter::record({.custom_name = "My Zeta",
                                  .printer = "Zeta",
                                  .destination = "Room",
                                  .description = "a",
                                  .application = 1,
                                  .from_settings = 1,
                                  .index = 3,
                                  .kind = 4,
                                  .display = display("Zeta", "(C)", "Room")}));

    // The installing user, as a user entry.
    std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    // The packet buffer is allocated by the call and handed to the guard, which frees it with
    // std::free on every exit from the test.
    ASSERT_EQ(ReadZtpPermsPacket(ADMIN_PACKET_TYPE, &data, &length, admin_), ZT_OK);
    std::unique_ptr<std::uint8_t, decltype(&std::free)> guard(data, &std::free);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), length),
              adminwriter::records({adminwriter::entry(ADMIN_FLAG_USER, kTestUid, kTestUser)}));
    EXPECT_EQ(m().admin_result, ZT_OK);
}

// ---- changes ---------------------------------------------------------------------

const std::string kLongQueue(200, 'q');

class Screen : public Area {
  protected:
    void SetUp() override {
        Area::SetUp();
        queues({"lpq", "other", kLongQueue}, {"aixq"});
        definitions({{"Room", 4}});
        // Table indexes: Alpha 0, Beta 1, |Dash 2, the 50-character name 3. Destinations: three
        // lpr queues, one AIX queue and a type-4 definition.
        printers({{"Alpha", kChr}, {"Beta", kGui}, {"|Dash", kBoth}, {std::string(50, 'L'), kChr}});
        ASSERT_EQ(m().GetDestinations("ztdest.def"), 0);
        ASSERT_EQ(m().GetAssignments(), 0);
        ASSERT_EQ(m().assigncnt(), 0u);
    }
    PrinterModel::AssignResult assign(const std::string& printer, const std::string& destination,
                                      const std::string& current = "") {
        return m().request_assignment(printer, m().find_printer(printer), dest(destination),
                                      current);
    }
};

TEST_F(Screen, AssigningFillsTheRecordAndKeepsTheOrder) {
    using S = PrinterModel::AssignStatus;
    auto r = assign("Beta", "lpq");
    EXPECT_EQ(r.status, S::Made);
    EXPECT_TRUE(r.grew());
    // The graphical-only printer gets "(G)" and the lpr kind of the queue, with the spooler flag
    // and not the application flag.
    EXPECT_EQ(encoded(m().asgn[0]),
              asgnwriter::record({.custom_name = "Beta",
                                  .printer = "Beta",
                                  .destination = "lpq",
                                  .spooler = 1,
                                  .index = 1,
                                  .kind = SPOOL_KIND_LPR,
                                  .display = asgnwriter::display("Beta", "(G)", "lpq")}));
    EXPECT_EQ(m().ptr_work, "Beta");

    EXPECT_EQ(assign("Beta", "lpq").status, S::Exists);
    // A current destination does not replace anything unless the new one is "None": Beta keeps lpq
    // and gains "$PRINTER". ptr_work becomes the printer padded to 40 columns ("Beta" plus 36
    // blanks) followed by the current destination.
    EXPECT_EQ(assign("Beta", "$PRINTER", "lpq").status, S::Made);
    EXPECT_EQ(m().ptr_work, "Beta" + std::string(36, ' ') + "lpq");
    EXPECT_EQ(assign("Alpha", "Room").status, S::Made);
    EXPECT_EQ(assign("|Dash", "other").status, S::Made);
    // The list stays in AssignmentOrder after each change, so "$PRINTER" ('$') sorts before "lpq".
    EXPECT_EQ(pairs(m()), (std::vector<std::pair<std::string, std::string>>{
                              {"Alpha", "Room"},
                              {"Beta", "$PRINTER"},
                              {"Beta", "lpq"},
                              {"-Dash", "other"}}));  // the '-' comes back, and sorts last
    // The environment destination marks the record as indirect through the spooler; the type-4
    // definition gives an application record of kind 4, flagged as from the settings.
    const PrinterAssignment& env = m().asgn[1];
    EXPECT_EQ(env.spool_indirect, 1);
    EXPECT_EQ(env.spooler, 1);
    const PrinterAssignment& app = m().asgn[0];
    EXPECT_EQ(app.application, 1);
    EXPECT_EQ(app.from_settings, 1);
    EXPECT_EQ(app.spooler, 0);
    EXPECT_EQ(app.kind, 4);
    // The screen finds the entries by the names it shows.
    EXPECT_EQ(m().first_assignment("|Dash", "other"), 3u);
    // The screen's '|' spelling finds the printer stored with '-'.
    EXPECT_EQ(m().find_printer("|Dash"), 2u);
    // ByPrinter lists the row positions of each printer's assignments, empty for a printer that
    // has none.
    const PrinterModel::ByPrinter rows(m());
    EXPECT_EQ(rows.of("Beta"), (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(rows.of("|Dash"), (std::vector<std::size_t>{3}));
    EXPECT_TRUE(rows.of("Gamma").empty());

    // A long queue name is kept cut, and still found as the same destination.
    EXPECT_EQ(assign("Alpha", kLongQueue).status, S::Made);
    // The record keeps 40 characters of the queue name and compares on them, so a second request
    // is seen as existing; the label keeps 26.
    EXPECT_EQ(assign("Alpha", kLongQueue).status, S::Exists);
    EXPECT_NE(m().first_assignment("Alpha", kLongQueue.substr(0, 40)), PrinterModel::npos);
    EXPECT_EQ(m().diB[dest(kLongQueue)].label, std::string(26, 'q') + " (Lpr/AIX)");

    // Index 4 is past the four printers and npos is no index, so both give NoPrinter; 99 is no
    // destination. None of these requests leaves any destination selected.
    EXPECT_EQ(m().request_assignment("Nowhere", 4, dest("lpq"), "").status, S::NoPrinter);
    EXPECT_EQ(m().request_assignment("Nowhere", PrinterModel::npos, dest("lpq"), "").status,
              S::NoPrinter);
    EXPECT_EQ(m().request_assignment("Alpha", 0, 99, "").status, S::NoDestination);
    for (const PrinterDestination& d : m().diB) EXPECT_EQ(d.selected, 0);
}

TEST_F(Screen, NoneTakesAwayOnlyTheAssignmentItReplaces) {
    const std::string longname(50, 'L');
    assign("Alpha", "lpq");
    assign("Alpha", "other", "lpq");
    assign(longname, "lpq");
    // Another printer's record of the "None" kind, as the settings may give.
    PrinterAssignment none_rec = m().asgn[0];
    none_rec.printer = "Beta";
    none_rec.custom_name = "Beta";
    none_rec.destination = "None";
    none_rec.kind = PTR_KIND_NONE;
    m().asgn.push_back(none_rec);

    // No assignment to the previous destination given: nothing changes.
    auto r = assign("Alpha", "None", "Room");
    // Alpha has no record for "Room", so "None" removes nothing; Gamma is not in the table, and
    // the count stays at 4.
    EXPECT_FALSE(r.grew() || r.shrank());
    r = assign("Gamma", "None");
    EXPECT_EQ(m().assigncnt(), 4u);

    // Only the record for the given current destination goes: Alpha keeps "other", and Beta's own
    // "None" record stays.
    r = assign("Alpha", "None", "lpq");
    EXPECT_TRUE(r.shrank());
    // A name of 40 or more characters finds its previous destination too.
    r = assign(longname, "None", "lpq");
    EXPECT_TRUE(r.shrank());
    EXPECT_EQ(pairs(m()), (std::vector<std::pair<std::string, std::string>>{{"Alpha", "other"},
                                                                            {"Beta", "None"}}));
}

TEST_F(Screen, RemovingMarkedAndCountedAssignments) {
    for (const char* d : {"lpq", "other", "Room", "$PRINTER", "None"}) assign("Alpha", d);
    // A count past the end is cut to the records left, so the last two of five go.
    m().delassign(3, 99);
    ASSERT_EQ(m().assigncnt(), 3u);
    for (const char* d : {"$PRINTER", "lpq"}) assign("Beta", d);
    // positions 1, 2 and 4 of 5 marked: 3 and 5 stay, in order
    ASSERT_EQ(m().assigncnt(), 5u);
    // Marks at indexes 0, 1 and 3 are reported as the 1-based positions 1, 2 and 4; deleteold
    // drops exactly the marked records and keeps the others in order.
    for (int i : {0, 1, 3}) m().asgn[i].remove = 1;
    EXPECT_EQ(m().MyGetSelectedPos(), (std::vector<std::uint32_t>{1, 2, 4}));
    const auto third = pairs(m())[2], fifth = pairs(m())[4];
    m().deleteold();
    EXPECT_EQ(pairs(m()), (std::vector<std::pair<std::string, std::string>>{third, fifth}));

    // The first deletion removes the only match; a second finds none and reports false.
    EXPECT_TRUE(m().delete_first_assignment(third.first, third.second));
    EXPECT_FALSE(m().delete_first_assignment(third.first, third.second));
    // Start position 7 is past the single remaining record.
    m().delassign(7, 1);  // past the end: nothing
    EXPECT_EQ(m().assigncnt(), 1u);
}

// Room grows in steps of 100: with 97 of 100 in use it stays, with 98 it grows to 200, so fewer
// than three free places make it grow.
TEST_F(Screen, RoomGrowsByHundreds) {
    EXPECT_EQ(m().room(), 0u);
    EXPECT_EQ(m().make_allocation(), 0);
    EXPECT_EQ(m().room(), 100u);
    m().asgn.resize(97);
    EXPECT_EQ(m().make_allocation(), 0);
    EXPECT_EQ(m().room(), 100u);
    m().asgn.resize(98);
    EXPECT_EQ(m().make_allocation(), 0);
    EXPECT_EQ(m().room(), 200u);
}

TEST_F(Screen, MethodsTypesAndTheSetUpLine) {
    assign("Alpha", "lpq");
    assign("Alpha", "$PRINTER");
    assign("Alpha", "Room");
    ASSERT_EQ(pairs(m())[2].second, "Room");  // after "$PRINTER" and "lpq"
    m().asgn[2].spool_options = "-o raw";
    m().asgn[2].custom_name = "Office";
    // The line pads the custom name to 30 columns ("Office" plus 24), the method to 10 ("ZTApp"
    // plus 5) and the options to 30 ("-o raw" plus 24).
    EXPECT_EQ(m().setup_line(2), std::string("Office") + std::string(24, ' ') + "ZTApp" +
                                     std::string(5, ' ') + "-o raw" + std::string(24, ' '));
    m().fil_typ(1);
    EXPECT_EQ(m().setup_typ, "Lpr");
    // An unknown kind falls back to the spooler kinds found; a record with neither the spooler nor
    // the application flag leaves setup_typ as it was, and an npos row gives an empty line.
    m().asgn[1].kind = 99;
    m().fil_typ(1);
    EXPECT_EQ(m().setup_typ, "Lpr/AIX");  // the spooler kinds found
    m().asgn[1].spooler = 0;
    m().fil_typ(1);
    EXPECT_EQ(m().setup_typ, "Lpr/AIX");  // neither flag: unchanged
    EXPECT_EQ(m().setup_line(PrinterModel::npos), "");

    // Switching toggles the application and spooler flags together with the indirect one; the
    // environment destinations "$PRINTER" and "$LPDEST" refuse to switch, and set_method on
    // "$PRINTER" accepts only false.
    EXPECT_TRUE(m().switch_method(2));  // suite -> spooler
    EXPECT_EQ(m().asgn[2].application, 0);
    EXPECT_EQ(m().asgn[2].spooler, 1);
    EXPECT_EQ(m().asgn[2].spool_indirect, 1);
    EXPECT_TRUE(m().switch_method(2));
    EXPECT_EQ(m().asgn[2].application, 1);
    EXPECT_EQ(m().asgn[2].spooler, 0);
    EXPECT_EQ(m().asgn[2].spool_indirect, 0);
    EXPECT_FALSE(m().switch_method(0));  // "$PRINTER"
    EXPECT_EQ(m().asgn[0].spooler, 1);
    EXPECT_FALSE(m().set_method(0, true));
    EXPECT_TRUE(m().set_method(0, false));
    m().asgn[1].destination = "$LPDEST";
    EXPECT_FALSE(m().switch_method(1));
}

TEST_F(Screen, TheListIsBoundedByTheFilesCount) {
    // A list already at PTR_ASGN_MAX refuses a new record and stays at that size.
    m().asgn.resize(PTR_ASGN_MAX);
    const auto r = assign("Alpha", "lpq");
    EXPECT_EQ(r.status, PrinterModel::AssignStatus::NoRoom);
    EXPECT_EQ(m().assigncnt(), PTR_ASGN_MAX);
}

}  // namespace
