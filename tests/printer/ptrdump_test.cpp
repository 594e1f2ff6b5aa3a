// The printer configuration files as text: every field shown, and damaged
// files reported without reading past them.
#include "printer/ptrdump.h"

#include <gtest/gtest.h>

#include "model_fixture.h"

namespace {

using asgnwriter::Asgn;
using asgnwriter::Dest;

// Wraps FormatAsgnFile with the label "a", which is why every expected assignment text starts with
// "a:"; the string's bytes are passed as an unsigned byte pointer and length.
PtrFileText asgn_text(const std::string& bytes) {
    return FormatAsgnFile("a", reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}
// Same for the destination layout with the label "d"; counted says whether the bytes open with a
// record count (count(n) + records) or are bare records.
PtrFileText dest_text(const std::string& bytes, bool counted) {
    return FormatPtrDestFile("d", reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                             counted);
}

// n zero bytes as the text shows them
std::string zeros(int n) {
    // Each zero byte becomes the two characters backslash and 0, so zeros(3) gives six characters.
    std::string s;
    while (n-- > 0) s += "\\0";
    return s;
}

TEST(PtrDump, AnAssignmentRecord) {
    const Asgn a{.custom_name = "My \"Caf\xE9\"",
                 .printer = "Cprt",
                 .destination = "Hall",
                 .description = "lp",
                 .application = 1,
                 .from_settings = 1,
                 .index = -1,
                 .spool_options = "-o x",
                 .kind = 4,
                 .display = asgnwriter::display("Cprt", "(C)", "Hall"),
                 .remove = 1};
    // Round trip: the test writer builds the file bytes, the dumper reads them back as text.
    const PtrFileText t = asgn_text(asgnwriter::asgn_file({a}));
    EXPECT_FALSE(t.damaged);
    // Quote characters and non-ASCII bytes in names come out as \x escapes. The display line keeps
    // its embedded zero bytes, escaped, while its trailing blanks are only counted.
    EXPECT_EQ(t.text,
              "a: 1 assignment\n"
              "  1: printer \"Cprt\", index -1\n"
              "     custom name \"My \\x22Caf\\xE9\\x22\"\n"
              "     destination \"Hall\", kind 4 (suite, lp)\n"
              "     method suite (ZTApp); application 1, spooler 0, spool indirect 0, from "
              "settings 1, remove 1\n"
              "     spool options \"-o x\"\n"
              "     description \"lp\"\n"
              "     display line \"Cprt(C)" +
                  std::string(35, ' ') + "Hall" + zeros(22) + "\" and 40 blanks\n");
}

TEST(PtrDump, ARecordOfTheSuiteFiles) {
    // The name field holds 16-bit units; the expected text below shows 'L' as itself and each
    // wider unit as its high and low byte in braces.
    const Dest d{.destination = "lp0",
                 .kind = 11,
                 .spool_options = "-d x",
                 .printer = "Laser",
                 .name = {'L', 0x061F, 0x0129},
                 .switched = 1};
    const PtrFileText t = dest_text(asgnwriter::dest_file({d}), true);
    EXPECT_FALSE(t.damaged);
    EXPECT_EQ(t.text,
              "d: 1 record\n"
              "  1: printer \"Laser\", name \"L{06:1F}{01:29}\"\n"
              "     destination \"lp0\", kind 11 (lp queue)\n"
              "     spool options \"-d x\"\n"
              "     language \"us\", switched 1\n");
}

// Each case must be flagged damaged and must name why in its text; a record cut short, a missing
// terminator or leftover bytes are reported instead of read through.
TEST(PtrDump, DamagedFiles) {
    // A full record whose spooler flag is set, used to build the cut-off file below.
    const std::string rec = asgnwriter::record({.printer = "P", .spooler = 1});
    std::string unterminated = asgnwriter::asgn_file({{.printer = "P"}});
    // Skips the 2-byte count, then overwrites a 41-byte field of the first record with non-zero
    // bytes so it has no terminator.
    unterminated.replace(2 + 112, 41, std::string(41, 'D'));
    // A record marked for both the application and the spooler is rejected as invalid.
    std::string both = asgnwriter::asgn_file({{.printer = "P", .application = 1, .spooler = 1}});
    const std::string drec = asgnwriter::dest_record({.printer = "P"});
    std::string no_end = drec;
    // Bytes 239 to 312 are the 74-byte name field; filling them leaves the name unterminated.
    for (std::size_t i = 239; i < 313; ++i) no_end[i] = 'n';
    struct Case {
        PtrFileText t;
        const char* says;
    } cases[] = {
        {asgn_text(""), "no count"},
        {asgn_text(asgnwriter::count(2) + rec + rec.substr(0, 599)), "holds 1 whole record"},
        {asgn_text(unterminated), "(no terminator)"},
        {asgn_text(both), "not a valid record"},
        {dest_text(asgnwriter::count(3) + drec, true), "holds 1 whole record"},
        {dest_text(asgnwriter::count(1) + drec + "xy", true), "2 bytes after the records"},
        {dest_text(drec + drec.substr(0, 10), false), "10 bytes after the records"},
        {dest_text(no_end, false), "(no terminator)"},
        {FormatPtrCountFile("c", reinterpret_cast<const std::uint8_t*>("abc"), 3), "3 bytes"},
    };
    // The dumped text is streamed on failure so a wrong diagnosis can be seen.
    for (const Case& c : cases) {
        EXPECT_TRUE(c.t.damaged) << c.t.text;
        EXPECT_NE(c.t.text.find(c.says), std::string::npos) << c.t.text;
    }
}

TEST_F(Area, TheFilesOfAnArea) {
    const Dest d{.destination = "q", .kind = 12, .printer = "P", .name = {'P'}};
    // The files agree: two spooler records plus zero destination records match the count of 2.
    put("shared/.ptr3c", asgnwriter::spool_file({d, d}));
    put("shared/.ptr1c", asgnwriter::count(2));
    put("shared/.ptrdestc.ins", asgnwriter::dest_file({}));
    // The assignment path is made a directory, which the dumper reports but does not count as
    // damage.
    tree_.dir("shared/.asgn");
    PtrAreaText t = FormatPrinterFiles(tree_.root());
    EXPECT_FALSE(t.damaged);
    // Unreadable is set by the directory, while damaged stays false because the count is borne
    // out.
    EXPECT_TRUE(t.unreadable);
    // Compares only the file lines before the first record line; graphical-suite files come first,
    // then the character suite's, each listed even when absent.
    EXPECT_EQ(t.text.substr(0, t.text.find("  1:")),
              "shared/.asgn: not a regular file\n"
              "shared/.ptrdestg.ins: absent\n"
              "shared/.ptr3g: absent\n"
              "shared/.ptr1g: absent\n"
              "shared/.ptrdestc.ins: 0 records\n"
              "shared/.ptr3c: 2 records\n");
    EXPECT_NE(t.text.find("shared/.ptr1c: count 2\n"), std::string::npos);

    // A count that the record files do not bear out, or a missing one.
    put("shared/.ptr1c", asgnwriter::count(3));
    // A count of 3 against 2 records makes the area damaged.
    t = FormatPrinterFiles(tree_.root());
    EXPECT_TRUE(t.damaged);
    EXPECT_NE(t.text.find("damaged: the record files hold 2 records"), std::string::npos);
    // With the count file gone the area is still damaged, not merely incomplete.
    std::remove(path("shared/.ptr1c").c_str());
    EXPECT_TRUE(FormatPrinterFiles(tree_.root()).damaged);
}

}  // namespace
