// List files: plain, printer and terminal lists and their field reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "menu/menu_fixture.h"

namespace menutest {
namespace {

// In character mode each plain-list field becomes an item headed by its mnemonic, so "Alpha" turns
// into "1 . Alpha". A leading '-' is shown as '|', and the test expects byte 0xA9 to be read as
// '-'. The recorder must see one mnemonic call per item and then a single input_file call. A plain
// list also raises cb_flg, as a multi-select menu would.
TEST_F(MenuTest, PlainListItemsGetLettersAndABarForALeadingMinus) {
    write_file("l_plain", plain_list({"Alpha", "-Other", "x\xA9y"}));
    // run returns a StopRequest; a false one means process and update1 both ran without asking to
    // stop.
    ASSERT_FALSE(run("InputFile=l_plain\n"));
    EXPECT_EQ(texts(eng.info_beg),
              (std::vector<std::string>{"1 . Alpha", "2 . |Other", "3 . x-y"}));
    EXPECT_EQ(eng.item_cnt, 3);
    EXPECT_EQ(eng.file_cnt, 1);
    EXPECT_EQ(eng.cb_flg, 1);
    EXPECT_EQ(eng.trsflag + eng.prsflag, 0);
    EXPECT_FALSE(item(0)->category);
    EXPECT_EQ(fe.calls,
              (std::vector<std::string>{"mnemonic", "mnemonic", "mnemonic", "input_file"}));
}

// The graphical front end adds no mnemonic prefix, but it still turns the leading '-' into '|'.
TEST_F(MenuTest, PlainListInTheGraphicalFrontEndKeepsTheField) {
    use_gui();
    write_file("l_plain", plain_list({"Alpha", "-Other"}));
    ASSERT_FALSE(run("InputFile=l_plain\n"));
    EXPECT_EQ(texts(eng.info_beg), (std::vector<std::string>{"Alpha", "|Other"}));
}

// Everything before the first ENQ record end is header, even lines that end in DC2. Of each
// record, the first field becomes the text and the second the category. Fields after the second
// are skipped, so "extra" and "more" never become items. PRINTERS_BTH names one file for both the
// character and the graphical printer list.
TEST_F(MenuTest, PrinterListSkipsHeaderAndRestOfRecord) {
    write_file("l_prs", record_list({{"-Laser 4", "short", "extra", "more"}, {"Ink 2", "cat"}},
                                    "header\x12\nwith fields\x12\n"));
    ASSERT_FALSE(run("PRINTERS_BTH=l_prs\n"));
    EXPECT_EQ(texts(eng.info_beg), (std::vector<std::string>{"|Laser 4", "Ink 2"}));
    EXPECT_EQ(*item(0)->category, "short");
    EXPECT_EQ(*item(1)->category, "cat");
    EXPECT_FALSE(item(0)->list_name);
    EXPECT_EQ(eng.prsflag, 1);
    EXPECT_EQ(eng.prschrfile, "l_prs");
    EXPECT_EQ(eng.prsguifile, "l_prs");
    EXPECT_EQ(eng.item_cnt, 2);
}

// Each key reads its own file, so the two files count separately in file_cnt while item_cnt counts
// their two records.
TEST_F(MenuTest, PrinterListKeysNameTheirFiles) {
    write_file("l_c", record_list({{"P", "c"}}));
    write_file("l_g", record_list({{"Q", "g"}}));
    ASSERT_FALSE(run("PRINTERS_CHR=l_c\nPRINTERS_GUI=l_g\n"));
    EXPECT_EQ(eng.prschrfile, "l_c");
    EXPECT_EQ(eng.prsguifile, "l_g");
    // A second list file is appended after the first one's items.
    EXPECT_EQ(texts(eng.info_beg), (std::vector<std::string>{"P", "Q"}));
    EXPECT_EQ(eng.file_cnt, 2);
    EXPECT_EQ(eng.item_cnt, 2);
}

// The first seven fields fill text, category, list_name, variable, template_, detail and graphics
// in that order. The eighth field is dropped before the next ENQ.
TEST_F(MenuTest, TerminalListRecordsHaveSevenFields) {
    write_file("l_trs", record_list({{"A", "B", "C", "D", "E", "F", "G", "ignored"},
                                     {"vt100", "1", "vt100", "vt100a", "t", "Line1\rLine2", "g"}}));
    ASSERT_FALSE(run("InputTrs=l_trs\n"));
    ASSERT_EQ(texts(eng.info_beg), (std::vector<std::string>{"A", "vt100"}));
    const MenuItem* a = item(0);
    EXPECT_EQ(*a->category, "B");
    EXPECT_EQ(*a->list_name, "C");
    EXPECT_EQ(*a->variable, "D");
    EXPECT_EQ(*a->template_, "E");
    EXPECT_EQ(*a->detail, "F");
    EXPECT_EQ(*a->graphics, "G");
    // A carriage return inside a field is kept as it is, so a detail can span several lines.
    EXPECT_EQ(*item(1)->detail, "Line1\rLine2");
    EXPECT_EQ(eng.trsflag, 1);
    EXPECT_EQ(item(0)->selected, 0);
}

// The limits seen here are 59 for text and category and 2999 for detail. An over-long field is cut
// to its limit, and the rest of it is skipped up to its own DC2. That keeps list_name, graphics
// and the whole second record in their places.
TEST_F(MenuTest, OverlongFieldsAreCutWithoutShiftingTheRecord) {
    std::string long_text(100, 't'), long_cat(70, 'c'), long_detail(3500, 'd');
    write_file("l_trs", record_list({{long_text, long_cat, "C", "D", "E", long_detail, "G"},
                                     {"next", "n", "l", "v", "t", "d", "g"}}));
    ASSERT_FALSE(run("InputTrs=l_trs\n"));
    ASSERT_EQ(eng.item_cnt, 2);
    EXPECT_EQ(item(0)->text, std::string(59, 't'));
    EXPECT_EQ(*item(0)->category, std::string(59, 'c'));
    EXPECT_EQ(*item(0)->list_name, "C");
    EXPECT_EQ(*item(0)->detail, std::string(2999, 'd'));
    EXPECT_EQ(*item(0)->graphics, "G");
    EXPECT_EQ(item(1)->text, "next");
}

// A list file that can't be opened stops the run with status 0 and no pause. The OK_BUTTON line
// after it is never parsed, so the character default label stays in place.
TEST_F(MenuTest, MissingUnreadableOrDirectoryListFileStops) {
    fs::create_directories("l_dir");
    write_file("l_locked", plain_list({"A"}));
    fs::permissions("l_locked", fs::perms::none);
    // Permissions don't bind root, so the locked file would open and the case would prove nothing.
    const bool root = ::geteuid() == 0;
    for (std::string name : {"l_none", "l_dir", "l_locked"}) {
        if (name == "l_locked" && root) continue;  // root reads anything
        log.err_text.clear();
        StopRequest stop = run("InputFile=" + name + "\nOK_BUTTON=Never\n");
        ASSERT_TRUE(stop) << name;
        EXPECT_EQ(stop->status, 0);
        EXPECT_EQ(stop->pause_seconds, 0u);
        EXPECT_EQ(log.err_text, "Error:  Unable to open " + name + "\n");
        EXPECT_EQ(eng.ok_button, "o = OK        ") << "parsing must stop at the list file";
    }
}

// An empty list yields no items, yet still raises cb_flg as a list would.
TEST_F(MenuTest, EmptyAndTruncatedListFiles) {
    write_file("l_empty", "");
    ASSERT_FALSE(run("InputFile=l_empty\n"));
    EXPECT_EQ(eng.info_beg, nullptr);
    EXPECT_EQ(eng.cb_flg, 1);

    // A last field without its end is not an item; a record cut short
    // leaves its later fields empty.
    write_file("l_trs", "hdr" + ENQ + "A" + DC2 + "B" + DC2 + "C");
    // This runs in a second engine with its own state, so its one record is not appended to
    // anything the first run left.
    OtherMenu other;
    ASSERT_FALSE(other.run("t", "InputTrs=l_trs\n"));
    const MenuEngine& e2 = other.eng;
    ASSERT_NE(e2.info_beg, nullptr);
    EXPECT_EQ(e2.info_beg->text, "A");
    EXPECT_EQ(*e2.info_beg->list_name, "C");
    EXPECT_EQ(*e2.info_beg->graphics, "");
    EXPECT_EQ(e2.info_beg->next, nullptr);
}

// fgetr(buf, size, fp) stores at most size bytes plus a NUL. It returns 1 when a field ends and 0
// at end of file, keeping any partial text in the buffer. In these cases DC2 ends a field and the
// byte after it is consumed whatever it is, which is how "X" vanishes. A newline after ENQ ends
// the field but keeps the ENQ, even in the last slot of a cut field ("ab\x05"). NUL bytes stay
// inside a field.
TEST(Fgetr, FieldEnds) {
    struct Case {
        std::string bytes;
        std::size_t size;
        std::vector<std::pair<int, std::string>> fields;  // result and field, in order
    };
    const Case cases[] = {
        {"ab\x12\ncd\x12\n", 10, {{1, "ab"}, {1, "cd"}, {0, ""}}},
        {"ab\x05\ncd", 10, {{1, "ab\x05"}, {0, "cd"}}},
        {"a\xA9\xA9\x12X", 10, {{1, "a--"}, {0, ""}}},
        {"abcdef\x12\nxy\x12\n", 3, {{1, "abc"}, {1, "xy"}}},
        {"abcdef\x05\nxy\x12\n", 3, {{1, "ab\x05"}, {1, "xy"}}},
        {"abc\x12\nz\x12\n", 3, {{1, "abc"}, {1, "z"}}},
        {std::string("a\0b\x12\n", 5), 10, {{1, std::string("a\0b", 3)}}},
        {"", 10, {{0, ""}}},
    };
    for (const Case& c : cases) {
        std::FILE* fp = std::tmpfile();
        ASSERT_NE(fp, nullptr);
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), fp);
        std::rewind(fp);
        for (const auto& [rc, text] : c.fields) {
            // The buffer is prefilled with 'Q' and is one byte longer than size. The later check
            // of buf[n] therefore proves that fgetr wrote the terminator itself.
            std::vector<char> buf(c.size + 1, 'Q');
            EXPECT_EQ(MenuEngine::fgetr(buf.data(), c.size, fp), rc) << c.bytes;
            std::size_t n = text.size();
            EXPECT_EQ(std::string(buf.data(), n), text) << c.bytes;
            EXPECT_EQ(buf[n], '\0') << c.bytes;
        }
        std::fclose(fp);
    }
}

}  // namespace
}  // namespace menutest
