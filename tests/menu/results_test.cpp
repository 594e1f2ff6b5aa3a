// Completing a menu, checking answers and writing the result files.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "menu/menu_fixture.h"
#include "runtime/rt_proc.h"

namespace menutest {
namespace {

// Four MultiSelect lines give a four-item list, so each seed or selection string below has exactly
// one position per item.
const std::string kFourItems = "MultiSelect=A\nMultiSelect=B\nMultiSelect=C\nMultiSelect=D\n";

// Each seed character sets the item at the same position, and only '1' selects. "11x1111" reads
// '1','1','x','1' for the four items, giving 1101 and a count of 3, and its last three characters
// are ignored. A short seed such as "1" leaves the remaining items clear, and an empty seed
// selects nothing.
TEST_F(MenuTest, SeedSelectsItemsInOrder) {
    struct Case {
        const char* seed;
        const char* selected;
        int count;
    };
    for (const Case& c : {Case{"0110", "0110", 2}, Case{"1", "1000", 1}, Case{"11x1111", "1101", 3},
                          Case{"", "0000", 0}}) {
        OtherMenu other;
        ASSERT_FALSE(other.run("s", kFourItems, true, c.seed));
        const MenuEngine& e = other.eng;
        std::string sel;
        // Walks the list from info_beg through next, writing one character per item, so a wrong
        // item count shows up as a length mismatch.
        for (const MenuItem* p = e.info_beg; p; p = p->next) sel.push_back(p->selected ? '1' : '0');
        EXPECT_EQ(sel, c.selected) << c.seed;
        EXPECT_EQ(e.cnt_sel, c.count) << c.seed;
    }
}

// A terminal record starts selected when PATTERN_DIR/<fourth field>.trs exists: vt100 and wy50
// have files, and the Wyse record's third field "wy" is not what is looked up. The middle record
// is selected only by the seed "01".
TEST_F(MenuTest, TerminalsWithADefinitionFileStartSelected) {
    write_file("l_trs", record_list({{"VT 100", "1", "vt100", "vt100", "t", "d", "g"},
                                     {"VT 220", "1", "vt220", "vt220", "t", "d", "g"},
                                     {"Wyse", "2", "wy", "wy50", "t", "d", "g"}}));
    write_file("trs/vt100.trs", "x");
    write_file("trs/wy50.trs", "x");
    ASSERT_FALSE(run("PATTERN_DIR=trs\nInputTrs=l_trs\n", {"01"}));
    EXPECT_EQ(selection(), "111");
    EXPECT_EQ(eng.cnt_sel, 3);  // one from the seed, two from the files
}

// The 90-character directory plus "/vt100.trs" gives a path the menu does not look up. The file
// exists, yet the item stays clear.
TEST_F(MenuTest, TerminalDefinitionPathThatDoesNotFitIsNotTested) {
    std::string dir(90, 'p');
    write_file(dir + "/vt100.trs", "x");
    write_file("l_trs", record_list({{"VT 100", "1", "vt100", "vt100", "t", "d", "g"}}));
    ASSERT_FALSE(run("PATTERN_DIR=" + dir + "\nInputTrs=l_trs\n"));
    EXPECT_EQ(selection(), "0");
}

// With no second argument newtrms stays empty. A 150-character argument is cut to its first 99
// characters.
TEST_F(MenuTest, InputValueFromTheSecondArgument) {
    ASSERT_FALSE(run("Input=Dir:\n"));
    EXPECT_EQ(eng.newtrms, "");
    ASSERT_FALSE(run("Input=Dir:\n", {std::string(150, 'd')}));
    EXPECT_EQ(eng.newtrms.view(), std::string(99, 'd'));
}

// A list file with "read" as the third run argument gives rb_flg 1. A menu with only a
// SingleSelect line and no list file leaves cb_flg at 0.
TEST_F(MenuTest, ListCompletionSetsTheSelectionKind) {
    write_file("l_plain", plain_list({"A", "B"}));
    ASSERT_FALSE(run("InputFile=l_plain\n", {}, "read"));
    EXPECT_EQ(eng.rb_flg, 1);
    OtherMenu other;
    ASSERT_FALSE(other.run("other", "SingleSelect=A\n", true));
    EXPECT_EQ(other.eng.cb_flg, 0) << "no list file: input_file is not called";
}

// One check_err case: rb picks the single-selection rule (cb_flg gets its opposite), ip enables
// the input-field rules, and the strings go into must_select, skip_entry, verify_num and infostr.
// rc and message are the expected return value and err_wrk.
struct CheckCase {
    const char* name;
    int rb, ip;
    const char *must, *skip, *verify, *answer;
    bool one_selected;
    int rc;
    const char* message;
};

// Traces of the table: in single mode (rb 1) nothing selected fails and one selected item passes.
// With must_select set, an empty selection fails unless skip_entry is also set. For an input field
// (ip 1), an empty answer fails as required unless skip_entry is set. With verify_num "yes" the
// answer must be non-zero and all digits: "0" and "00" fail as zero, "1a" fails as non-numeric. An
// empty answer with skip set still fails as zero. With verify_num "no", "abc" passes.
TEST_F(MenuTest, CheckErrRules) {
    const CheckCase cases[] = {
        {"single none", 1, 0, "", "", "", "", false, 1,
         "Error:  You must make at least one selection."},
        {"single one", 1, 0, "", "", "yes", "", true, 0, ""},
        {"must none", 0, 0, "yes", "", "", "", false, 1,
         "Error:  You must make at least one selection."},
        {"must skip", 0, 0, "yes", "yes", "", "", false, 0, ""},
        {"multi none", 0, 0, "", "", "", "", false, 0, ""},
        {"required", 0, 1, "", "", "yes", "", false, 1, "Error:  This is a required entry."},
        {"skip", 0, 1, "", "y", "", "", false, 0, ""},
        {"num ok", 0, 1, "", "", "yes", "12", false, 0, ""},
        {"num zero", 0, 1, "", "", "yes", "0", false, 1, "Error:  Input must be non-zero."},
        {"num zeros", 0, 1, "", "", "yes", "00", false, 1, "Error:  Input must be non-zero."},
        {"num alpha", 0, 1, "", "", "yes", "1a", false, 1,
         "Error:  Input must be numeric characters."},
        {"num empty", 0, 1, "", "y", "yes", "", false, 1, "Error:  Input must be non-zero."},
        {"num off", 0, 1, "", "", "no", "abc", false, 0, ""},
    };
    for (const CheckCase& c : cases) {
        // A fresh engine with a single item per case keeps flags and messages from one row out of
        // the next.
        MenuEngine e(log);
        MenuItem* it = e.new_item();
        it->selected = c.one_selected;
        e.info_beg = e.info_ptr = it;
        e.rb_flg = c.rb;
        e.cb_flg = !c.rb;
        e.ip_flg = c.ip;
        e.must_select = c.must;
        e.skip_entry = c.skip;
        e.verify_num = c.verify;
        e.infostr = c.answer;
        EXPECT_EQ(e.check_err(), c.rc) << c.name;
        EXPECT_EQ(e.err_wrk, c.message) << c.name;
    }
}

// With make_dir set, check_err creates every level of the answer, so "a/b//c/" yields a/b/c, and
// an absolute path works too. The answer with a semicolon becomes one directory of exactly that
// name and no second file appears, so the answer is not run as a command.
TEST_F(MenuTest, MakeDirCreatesTheTreeWithoutAShell) {
    eng.ip_flg = 1;
    eng.make_dir = "yes";
    eng.verify_num = "yes";  // not reached: MAKE_DIR decides
    eng.infostr = "a/b//c/";
    EXPECT_EQ(eng.check_err(), 0);
    EXPECT_TRUE(fs::is_directory("a/b/c"));

    eng.infostr = "x;touch pwned";
    EXPECT_EQ(eng.check_err(), 0);
    EXPECT_TRUE(fs::is_directory("x;touch pwned"));
    EXPECT_FALSE(fs::exists("pwned"));

    // dir.path() is the working directory here, which is why the absolute path can be checked
    // afterwards as the relative "abs/d".
    eng.infostr = (dir.path() / "abs" / "d").string();
    EXPECT_EQ(eng.check_err(), 0);
    EXPECT_TRUE(fs::is_directory("abs/d"));
}

// A path below a regular file cannot be created and is reported with the path in the message. An
// empty answer is a required-entry error. With skip_entry set, the empty answer goes on to
// creation and fails with nothing between "for" and the final period.
TEST_F(MenuTest, MakeDirReportsAPathThatCannotBeCreated) {
    write_file("plain", "x");
    eng.ip_flg = 1;
    eng.make_dir = "yes";
    eng.infostr = "plain/sub";
    EXPECT_EQ(eng.check_err(), 1);
    EXPECT_EQ(eng.err_wrk, "Error:  Permission denied for plain/sub.");
    eng.infostr = "";
    EXPECT_EQ(eng.check_err(), 1);
    EXPECT_EQ(eng.err_wrk, "Error:  This is a required entry.");
    eng.skip_entry = "yes";
    EXPECT_EQ(eng.check_err(), 1);
    EXPECT_EQ(eng.err_wrk, "Error:  Permission denied for .");
}

TEST_F(MenuTest, MakeDirReportsADirectoryThatCannotBeWritten) {
    // The owner has read and search but no write on "ro", so creating "ro/sub" must fail and leave
    // nothing behind; root bypasses those bits.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
    fs::create_directories("ro");
    fs::permissions("ro", fs::perms::owner_read | fs::perms::owner_exec);
    eng.ip_flg = 1;
    eng.make_dir = "yes";
    eng.infostr = "ro/sub";
    EXPECT_EQ(eng.check_err(), 1);
    EXPECT_EQ(eng.err_wrk, "Error:  Permission denied for ro/sub.");
    EXPECT_FALSE(fs::exists("ro/sub"));
}

// check_dir picks what check_warn looks for under the answer. warn_miss warns unless bin/acroread
// is present, and an empty answer also warns unless skip_entry is set. warn_inst warns when
// shlib10 exists, and warn_dir warns when the case's directory exists. An empty or unknown mode
// never warns.
TEST_F(MenuTest, CheckWarnByMode) {
    struct Case {
        const char* mode;
        const char* present;  // install-area directory made under the answer, or ""
        const char* skip;
        const char* answer;
        const char* warning;  // "" for none
    };
    const Case cases[] = {
        {"", "shlib", "", "area", ""},
        {"warn_miss", "", "", "area", "Warning: This is not an install area. Continue?"},
        {"warn_miss", "bin/acroread", "", "area", ""},
        {"warn_inst", "shlib10", "", "area", "Warning: Previous install exists. Continue?"},
        {"warn_inst", "", "", "area", ""},
        {"warn_dir", "xpdf", "", "area", "Warning: Permission Denied. Continue?"},
        {"warn_dir", "", "", "area", ""},
        {"warn_miss", "", "y", "", ""},
        {"warn_miss", "", "", "", "Warning: This is not an install area. Continue?"},
        {"other", "", "", "area", ""},
    };
    for (const Case& c : cases) {
        std::error_code ec;
        // Removing and recreating "area" each round keeps a directory made for one case from
        // changing the next case's result.
        fs::remove_all("area", ec);
        fs::create_directories("area");
        if (*c.present) fs::create_directories(fs::path("area") / c.present);
        MenuEngine e(log);
        e.ip_flg = 1;
        e.check_dir = c.mode;
        e.skip_entry = c.skip;
        e.infostr = c.answer;
        EXPECT_EQ(e.check_warn(), *c.warning ? 1 : 0) << c.mode << " " << c.present;
        if (*c.warning) {
            EXPECT_EQ(e.warn_wrk, c.warning) << c.mode;
        }
    }
}

// ck_prs writes a marker into warn_wrk by category length: 0 to 13 characters give " (C)", 14 to
// 22 give " (G)", and 23 or more give four blanks. With prsguifile empty, or a menu name other
// than "prnt", it writes an empty string even for the 40-character category.
TEST_F(MenuTest, PrinterMarkerByCategoryLength) {
    eng.set_menu_name("prnt");
    eng.prschrfile = "l_c";
    eng.prsguifile = "l_g";
    MenuItem it;
    for (auto [len, mark] : {std::pair{0, " (C)"},
                             {13, " (C)"},
                             {14, " (G)"},
                             {22, " (G)"},
                             {23, "    "},
                             {40, "    "}}) {
        it.category = std::string(static_cast<std::size_t>(len), 'c');
        eng.ck_prs(&it);
        EXPECT_EQ(eng.warn_wrk, mark) << len;
    }
    eng.prsguifile.clear();
    eng.ck_prs(&it);
    EXPECT_EQ(eng.warn_wrk, "");
    eng.prsguifile = "l_g";
    eng.set_menu_name("prn2");
    eng.ck_prs(&it);
    EXPECT_EQ(eng.warn_wrk, "");
}

// do_all(1) adds one to cnt_sel per item without clearing first, so the seed's one selection plus
// four gives 5. do_all(0) clears every item and zeroes the count.
TEST_F(MenuTest, DoAllSetsEveryItem) {
    ASSERT_FALSE(run(kFourItems, {"0100"}));
    eng.do_all(1);
    EXPECT_EQ(selection(), "1111");
    EXPECT_EQ(eng.cnt_sel, 5);  // adds per item, as the select-all key expects after clearing
    eng.do_all(0);
    EXPECT_EQ(selection(), "0000");
    EXPECT_EQ(eng.cnt_sel, 0);
}

// out_put writes the selection string plus a newline to .zttemp. For a plain list, .ztlist gets
// each selected item's 1-based position and a space per line: 0110 gives "2 " and "3 ".
TEST_F(MenuTest, ResultsOfAPlainList) {
    write_file("l_plain", plain_list({"A", "B", "C", "D"}));
    ASSERT_FALSE(run("InputFile=l_plain\n", {"0110"}));
    EXPECT_EQ(eng.out_put(), 0);
    EXPECT_EQ(read_file(".zttemp"), "0110\n");
    EXPECT_EQ(read_file(".ztlist"), "2 \n3 \n");
}

// Selecting records 1 and 3, which share the third field vt100, gives a line "vt100" and then one
// line with both fourth fields. The unselected middle record contributes nothing.
TEST_F(MenuTest, ResultsOfATerminalList) {
    write_file("l_trs", record_list({{"VT 100", "1", "vt100", "vt100", "t", "d", "g"},
                                     {"Other", "1", "xx", "yy", "t", "d", "g"},
                                     {"VT 100a", "1", "vt100", "vt100a", "t", "d", "g"}}));
    ASSERT_FALSE(run("InputTrs=l_trs\n", {"101"}));
    EXPECT_EQ(eng.out_put(), 0);
    EXPECT_EQ(read_file(".zttemp"), "101\n");
    EXPECT_EQ(read_file(".ztlist"), "vt100\nvt100 vt100a\n");
}

// The printer result file holds the selected names and categories in the list format, so reading
// it back as a PRINTERS_CHR file gives Ink then Dot with its category c3.
TEST_F(MenuTest, PrinterListResultsReadBackAsThePrinterList) {
    write_file("l_prs", record_list({{"Laser", "c1"}, {"Ink", "c2"}, {"Dot", "c3"}}));
    ASSERT_FALSE(run("PRINTERS_CHR=l_prs\n", {"011"}));
    EXPECT_EQ(eng.out_put(), 0);
    EXPECT_EQ(read_file(".ztlist"), "\x05\nInk\x12\nc2\x12\n\x05\nDot\x12\nc3\x12\n");

    fs::rename(".ztlist", "l_again");
    OtherMenu other;
    ASSERT_FALSE(other.run("again", "PRINTERS_CHR=l_again\n"));
    const MenuEngine& e = other.eng;
    ASSERT_NE(e.info_beg, nullptr);
    ASSERT_NE(e.info_beg->next, nullptr);
    EXPECT_EQ(e.info_beg->text, "Ink");
    EXPECT_EQ(*e.info_beg->next->category, "c3");
}

// For an Input menu, .zttemp holds infostr as is, with no newline, and .ztlist is empty. A menu
// with only a Comment writes both files empty.
TEST_F(MenuTest, ResultsOfAnInputMenuAndAnInformationScreen) {
    ASSERT_FALSE(run("Input=Dir:\n", {"/opt"}));
    eng.infostr = "/opt/zt";
    EXPECT_EQ(eng.out_put(), 0);
    EXPECT_EQ(read_file(".zttemp"), "/opt/zt");
    EXPECT_EQ(read_file(".ztlist"), "");

    OtherMenu other;
    ASSERT_FALSE(other.run("info", "Comment=All done.\n"));
    EXPECT_EQ(other.eng.out_put(), 0);
    EXPECT_EQ(read_file(".zttemp"), "");
    EXPECT_EQ(read_file(".ztlist"), "");
}

// A directory at a result name makes its open fail; out_put returns 1 and logs the name of the
// file it could not open.
TEST_F(MenuTest, ResultFileThatCannotBeOpenedIsReported) {
    fs::create_directories(".zttemp");
    EXPECT_EQ(eng.out_put(), 1);
    EXPECT_EQ(log.err_text, "Error:  Unable to open .zttemp.\n");
    fs::remove(".zttemp");
    fs::create_directories(".ztlist");
    log.err_text.clear();
    EXPECT_EQ(eng.out_put(), 1);
    EXPECT_EQ(log.err_text, "Error:  Unable to open .ztlist.\n");
}

// With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails instead of ending the process. With limit
// 0 nothing can be written, and with 5 only .zttemp's five bytes fit. In both cases out_put must
// return 1, leave both earlier files unchanged, and leave no extra directory entry.
TEST_F(MenuTest, AnAnswerThatCannotBeWrittenKeepsBothEarlierFiles) {
    write_file("l_plain", plain_list({"A", "B", "C", "D"}));
    ASSERT_FALSE(run("InputFile=l_plain\n", {"0110"}));
    write_file(".zttemp", "earlier temp");
    write_file(".ztlist", "earlier list");
    // The disk takes no byte, or .zttemp ("0110\n") but not .ztlist
    // ("2 \n3 \n"): neither file is replaced, and no temporary file stays.
    for (rlim_t limit : {0, 5}) {
        SCOPED_TRACE(limit);
        // in_child runs the lambda in a child process: the lambda lowers the hard limit too, which
        // an unprivileged process cannot raise again, so this keeps it out of the test process.
        const std::uint32_t r = in_child([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const struct rlimit rl = {limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &rl);
            return static_cast<std::uint32_t>(eng.out_put());
        });
        EXPECT_EQ(r, 1u);
        EXPECT_EQ(read_file(".zttemp"), "earlier temp");
        EXPECT_EQ(read_file(".ztlist"), "earlier list");
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{".ztlist", ".zttemp", "l_plain", "shared"}));
    }
    // The message names the file that could not be written.
    {
        // Here the limit is lowered in this process with the hard limit kept, so the limit and the
        // signal handler can both be restored. The 5-byte limit lets .zttemp through and makes
        // .ztlist fail, reported as a close error.
        const struct rlimit old = [] {
            struct rlimit rl;
            ::getrlimit(RLIMIT_FSIZE, &rl);
            return rl;
        }();
        auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit rl = {5, old.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &rl);
        EXPECT_EQ(eng.out_put(), 1);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, old_handler);
        EXPECT_EQ(log.err_text, "Error:  Unable to close .ztlist.\n");
    }
}

// Symbolic links at the result names are replaced by regular files rather than followed: the
// target of the first link keeps its content, and the missing target of the second is never
// created.
TEST_F(MenuTest, ALinkAtAResultFileIsReplaced) {
    write_file("elsewhere/victim", "precious");
    fs::create_symlink("elsewhere/victim", ".zttemp");
    fs::create_symlink("elsewhere/new", ".ztlist");
    write_file("l_plain", plain_list({"A", "B"}));
    ASSERT_FALSE(run("InputFile=l_plain\n", {"01"}));
    EXPECT_EQ(eng.out_put(), 0);
    EXPECT_EQ(read_file("elsewhere/victim"), "precious");
    EXPECT_FALSE(fs::exists("elsewhere/new"));
    EXPECT_FALSE(fs::is_symlink(".zttemp"));
    EXPECT_EQ(read_file(".zttemp"), "01\n");
    EXPECT_EQ(read_file(".ztlist"), "2 \n");
}

// unlink_item detaches the second item and free_item releases it; the other items keep their order
// and texts.
TEST_F(MenuTest, FreedItemsLeaveTheRestIntact) {
    ASSERT_FALSE(run(kFourItems));
    MenuItem* second = eng.info_beg->next;
    ASSERT_TRUE(eng.unlink_item(second));
    eng.free_item(second);
    EXPECT_EQ(texts(eng.info_beg), (std::vector<std::string>{"1 . A", "3 . C", "4 . D"}));
}

}  // namespace
}  // namespace menutest
