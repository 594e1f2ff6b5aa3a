// Menu description files: keys, labels, line handling and the builders.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "menu/menu_fixture.h"

namespace menutest {
namespace {

using Field = std::function<std::string(const MenuEngine&)>;

// Wraps a pointer to a BoundedString member of any capacity in one Field signature, so a single
// table can check fields of different sizes.
template <std::size_t N>
Field field(BoundedString<N> MenuEngine::*m) {
    return [m](const MenuEngine& e) { return std::string((e.*m).view()); };
}

struct KeyCase {
    const char* line;
    Field get;
    const char* chr;  // stored value in the character front end
    const char* gui;  // stored value in the graphical front end
};

// The test parameter is an index into kKeys, so each key line runs as its own test.
class KeyTable : public MenuTest, public ::testing::WithParamInterface<int> {};

// In character form a button label is "<letter> = " plus the value, padded or cut to 14 characters
// ("o = ABCDEFGHIJ"). The graphical form keeps the bare value cut to 14 ("ABCDEFGHIJKLMN"). Find,
// Rename, Spool and Toggle keep the character form in both front ends. PREV_BUTTON ends empty in
// both, whatever its value. Other keys are cut to their field's capacity, for example 9 for
// HELP_READS and 4 for MUST_SELECT.
const KeyCase kKeys[] = {
    {"ALL_BUTTON=All", field(&MenuEngine::all_button), "a = All       ", "All"},
    {"ASSIGN_BUTTON=Assign", field(&MenuEngine::assign_button), "a = Assign    ", "Assign"},
    {"CANCEL_BUTTON=Quit", field(&MenuEngine::cancel_button), "c = Quit      ", "Quit"},
    {"CANCEL_BUTTON=", field(&MenuEngine::cancel_button), "", ""},
    {"COPY_BUTTON=Copy", field(&MenuEngine::copy_button), "n = Copy      ", "Copy"},
    {"DELETE_BUTTON=Delete", field(&MenuEngine::delete_button), "x = Delete    ", "Delete"},
    {"FIND_BUTTON=Find", field(&MenuEngine::find_button), "f = Find      ", "f = Find      "},
    {"HELP_BUTTON=Aid", field(&MenuEngine::help_button), "h = Aid       ", "Aid"},
    {"HELP_BUTTON=", field(&MenuEngine::help_button), "", ""},
    {"LIST_BUTTON=List", field(&MenuEngine::list_button), "l = List      ", "List"},
    {"INFO_BUTTON=Info", field(&MenuEngine::info_button), "i = Info      ", "Info"},
    {"NONE_BUTTON=None", field(&MenuEngine::none_button), "n = None      ", "None"},
    {"OK_BUTTON=Next", field(&MenuEngine::ok_button), "o = Next      ", "Next"},
    // An empty value is still formatted: only Cancel and Help treat it as "no button".
    {"OK_BUTTON=", field(&MenuEngine::ok_button), "o =           ", ""},
    {"OK_BUTTON=ABCDEFGHIJKLMNOPQ", field(&MenuEngine::ok_button), "o = ABCDEFGHIJ",
     "ABCDEFGHIJKLMN"},
    {"PREV_BUTTON=Back", field(&MenuEngine::prev_button), "", ""},
    {"PREV_BUTTON=", field(&MenuEngine::prev_button), "", ""},
    {"RENAME_BUTTON=Rename", field(&MenuEngine::rename_button), "r = Rename    ", "r = Rename    "},
    {"SELECT_BUTTON=Select", field(&MenuEngine::select_button), "s = Select    ", "Select"},
    {"SPOOL_BUTTON=Spool", field(&MenuEngine::spool_button), "s = Spool     ", "s = Spool     "},
    {"TOGGLE_BUTTON=Method", field(&MenuEngine::toggle_button), "t = Method    ", "t = Method    "},
    {"SETUP_BUTTON=Set up", field(&MenuEngine::setup_button), "Set up", "Set up"},
    {"CHECK_DIR=warn_inst", field(&MenuEngine::check_dir), "warn_inst", "warn_inst"},
    {"DEST_FILE=ztdest.def", field(&MenuEngine::dest_file), "ztdest.def", "ztdest.def"},
    {"HELP_READS=readme_entry", field(&MenuEngine::help_reads), "readme_en", "readme_en"},
    {"MAKE_DIR=yes", field(&MenuEngine::make_dir), "yes", "yes"},
    {"MUST_SELECT=yesyes", field(&MenuEngine::must_select), "yesy", "yesy"},
    {"PATTERN_DIR=lib/trs", field(&MenuEngine::pattern_dir), "lib/trs", "lib/trs"},
    {"SEARCH_LINE=Find what:", field(&MenuEngine::search_line), "Find what:", "Find what:"},
    {"SETTING_CHR=set.c", field(&MenuEngine::setting_chr), "set.c", "set.c"},
    {"SETTING_GUI=set.g", field(&MenuEngine::setting_gui), "set.g", "set.g"},
    {"SKIP_ENTRY=yes", field(&MenuEngine::skip_entry), "yes", "yes"},
    {"VERIFY_NUM=yes", field(&MenuEngine::verify_num), "yes", "yes"},
};

TEST_P(KeyTable, StoresTheValueInTheFormOfEachFrontEnd) {
    const KeyCase& c = kKeys[GetParam()];
    std::string menu = std::string(c.line) + "\n";

    ASSERT_FALSE(run(menu));
    EXPECT_EQ(c.get(eng), c.chr) << c.line << " (character)";
    // An empty out_text means no "Bad Line Option" report, so the key was recognised.
    EXPECT_EQ(log.out_text, "") << c.line;

    // This graphical engine re-reads the shared/m_x file that run just wrote. It runs process
    // only, and it skips chr_default_labels, so each field shows the graphical form. It shares the
    // fixture's log.
    MenuEngine g(log);
    RecordingFrontEnd gfe(g);
    gfe.gui = true;
    g.front_end = &gfe;
    g.chr_ver = 0;
    g.set_menu_name("x");
    ASSERT_FALSE(g.process(nullptr));
    EXPECT_EQ(c.get(g), c.gui) << c.line << " (graphical)";
}

INSTANTIATE_TEST_SUITE_P(AllKeys, KeyTable,
                         ::testing::Range(0, static_cast<int>(std::size(kKeys))));

// These labels come from chr_default_labels, which the fixture's constructor calls through
// use_chr. Find has no default.
TEST_F(MenuTest, DefaultLabelsOfTheCharacterFrontEnd) {
    EXPECT_EQ(eng.ok_button, "o = OK        ");
    EXPECT_EQ(eng.prev_button, "p = Prev      ");
    EXPECT_EQ(eng.cancel_button, "c = Cancel    ");
    EXPECT_EQ(eng.help_button, "h = Help      ");
    EXPECT_TRUE(eng.find_button.empty());
}

// A line without '=' is held and joined, newline included, to the next line's key. So "" plus
// "OK_BUTTON=Next" gives the unknown key "\nOK_BUTTON" and is reported whole, and ok_button keeps
// its default. Only the first '=' splits a line, which is why "v=w" stays the value.
TEST_F(MenuTest, LineWithoutEqualsSignBecomesPartOfTheNextKey) {
    ASSERT_FALSE(run("\nOK_BUTTON=Next\njunk line\nAlsoBad=v=w\n"));
    EXPECT_EQ(log.out_text,
              "Bad Line Option: \nOK_BUTTON=Next\n"
              "Bad Line Option: junk line\nAlsoBad=v=w\n");
    EXPECT_EQ(eng.ok_button, "o = OK        ");
}

TEST_F(MenuTest, KeysAreCaseSensitive) {
    ASSERT_FALSE(run("ok_button=Next\n"));
    EXPECT_EQ(log.out_text, "Bad Line Option: ok_button=Next\n");
    EXPECT_EQ(eng.ok_button, "o = OK        ");
}

// A reported key is cut to 19 characters and its value to 79. DEST_FILE is cut to 29. line_info
// keeps the last value read, cut to 79.
TEST_F(MenuTest, LongKeysAndValuesAreCut) {
    std::string long_key(40, 'K');
    std::string long_value(200, 'v');
    ASSERT_FALSE(run(long_key + "=" + long_value + "\nDEST_FILE=" + long_value + "\n"));
    EXPECT_EQ(log.out_text,
              "Bad Line Option: " + std::string(19, 'K') + "=" + std::string(79, 'v') + "\n");
    EXPECT_EQ(eng.dest_file.view(), std::string(29, 'v'));
    EXPECT_EQ(eng.line_info.view(), std::string(79, 'v'));
}

// This second run reuses the same engine and log. The empty out_text therefore covers both runs.
TEST_F(MenuTest, LastLineWithoutNewlineIsApplied) {
    ASSERT_FALSE(run("OK_BUTTON=Next\nDEST_FILE=d.def"));
    EXPECT_EQ(eng.dest_file, "d.def");
    // A trailing key without '=' is dropped silently.
    ASSERT_FALSE(run("OK_BUTTON=Go\nDANGLING"));
    EXPECT_EQ(eng.ok_button, "o = Go        ");
    EXPECT_EQ(log.out_text, "");
}

// The string length of 29 keeps the embedded NULs. A NUL ends the key at "OK_", yet the value
// after '=' is still read, which gives the report "OK_=x".
TEST_F(MenuTest, NulBytesEndTheKeyOrValue) {
    ASSERT_FALSE(run(std::string("DEST_FILE=ab\0cd\nOK_\0BUTTON=x\n", 29)));
    EXPECT_EQ(eng.dest_file, "ab");
    EXPECT_EQ(log.out_text, "Bad Line Option: OK_=x\n");
}

// Unlike a list file, a missing menu file stops with a 3-second pause. A directory in its place
// fails the same way.
TEST_F(MenuTest, MissingOrUnreadableMenuFileStopsWithPause) {
    StopRequest stop = run_existing();
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->status, 0);
    EXPECT_EQ(stop->pause_seconds, 3u);
    EXPECT_EQ(log.err_text, "Error:  Unable to open shared/m_x.\n");

    fs::create_directories("shared/m_d");
    log.err_text.clear();
    stop = run_existing({}, "d");
    ASSERT_TRUE(stop);
    EXPECT_EQ(log.err_text, "Error:  Unable to open shared/m_d.\n");
}

// Both file names use the menu name cut to 10 characters.
TEST_F(MenuTest, MenuNameIsCutToFitTheFileNames) {
    eng.set_menu_name("abcdefghijklmnop");
    EXPECT_EQ(eng.menu_file, "shared/m_abcdefghij");
    EXPECT_EQ(eng.help_file, "shared/h_abcdefghij");
    // The special menus are told by the name as it fits.
    EXPECT_EQ(eng.menu_name().name, "abcdefghij");
    eng.set_menu_name("read");
    EXPECT_TRUE(eng.menu_name().is_readme());
    MenuEngine unnamed(log);
    EXPECT_EQ(unnamed.menu_name().name, "");
}

// Each comment value gets a newline. "DONE" becomes an empty line. A 90-character value is cut to
// 79 with no newline added.
TEST_F(MenuTest, CommentsGoToTheCommentList) {
    ASSERT_FALSE(run("Comment=Hello\nComment=DONE\nComment=" + std::string(90, 'c') + "\n"));
    EXPECT_EQ(eng.cm_flg, 1);
    EXPECT_EQ(texts(eng.comm_beg),
              (std::vector<std::string>{"Hello\n", "\n", std::string(79, 'c')}));
    EXPECT_EQ(eng.comm_end->next, nullptr);
    EXPECT_EQ(eng.info_beg, nullptr);
    // Comments alone raise none of the item-kind flags.
    EXPECT_EQ(eng.rb_flg + eng.cb_flg + eng.ip_flg, 0);
}

TEST_F(MenuTest, LetteredItemsInTheCharacterFrontEnd) {
    ASSERT_FALSE(run("MultiSelect=A\nMultiSelect=B\nMultiSelect=C\n"));
    EXPECT_EQ(texts(eng.info_beg), (std::vector<std::string>{"1 . A", "2 . B", "3 . C"}));
    EXPECT_EQ(eng.cb_flg, 1);
    EXPECT_EQ(eng.rb_flg, 0);
    EXPECT_EQ(eng.item_cnt, 0);  // counts only list-file items
    // info_ptr is left on the last item added.
    EXPECT_EQ(eng.info_ptr, item(2));
}

// rb_flg is set only when no MultiSelect came earlier. In the second menu the MultiSelect turns
// the whole menu into check boxes.
TEST_F(MenuTest, SingleSelectIsSingleOnlyWithoutMultiSelectBefore) {
    ASSERT_FALSE(run("SingleSelect=A\nSingleSelect=B\n"));
    EXPECT_EQ(eng.rb_flg, 1);
    EXPECT_EQ(eng.cb_flg, 0);

    OtherMenu other;
    ASSERT_FALSE(other.run("y", "MultiSelect=A\nSingleSelect=B\n"));
    EXPECT_EQ(other.eng.rb_flg, 0);
    EXPECT_EQ(other.eng.cb_flg, 1);
}

// Items 1 to 9 get digits and items 10 to 31 get letters ending at 'z'. After the 31st mnemonic
// the slot is left blank and mne_cnt stops at 31.
TEST_F(MenuTest, ItemsPastTheThirtyFirstGetNoLetter) {
    std::string menu;
    for (int i = 1; i <= 33; ++i) menu += "MultiSelect=v" + std::to_string(i) + "\n";
    ASSERT_FALSE(run(menu));
    std::vector<std::string> t = texts(eng.info_beg);
    ASSERT_EQ(t.size(), 33u);
    EXPECT_EQ(t[9], "a . v10");
    EXPECT_EQ(t[30], "z . v31");
    EXPECT_EQ(t[31], "  . v32");
    EXPECT_EQ(t[32], "  . v33");
    EXPECT_EQ(eng.mne_cnt, 31);
}

TEST_F(MenuTest, GraphicalItemsKeepTheValue) {
    use_gui();
    ASSERT_FALSE(run("MultiSelect=A\nMultiSelect=B\n"));
    EXPECT_EQ(texts(eng.info_beg), (std::vector<std::string>{"A", "B"}));
}

// Each item takes the next character of "101" as its initial toggle state. The fourth item, past
// the end of the seed, starts unset. tog_cnt counts the three characters used, and tog_wrk is left
// at kTogEnd.
TEST_F(MenuTest, InitialTogglesComeFromTheSecondArgument) {
    use_gui();
    ASSERT_FALSE(run("SingleSelect=A\nSingleSelect=B\nSingleSelect=C\nSingleSelect=D\n", {"101"}));
    EXPECT_EQ(fe.toggles, "1010");
    EXPECT_EQ(eng.tog_cnt, 3);
    EXPECT_EQ(eng.tog_wrk, kTogEnd);
}

TEST_F(MenuTest, NoTogglesWithoutSecondArgument) {
    use_gui();
    ASSERT_FALSE(run("MultiSelect=A\nMultiSelect=B\n"));
    EXPECT_EQ(fe.toggles, "00");
    EXPECT_EQ(eng.tog_cnt, 0);
    EXPECT_EQ(eng.tog_wrk, 0);
}

// The seed becomes newtrms. No mnemonic call appears, because an input menu has no items.
TEST_F(MenuTest, InputMenuKeepsTheLastValueAsPrompt) {
    ASSERT_FALSE(run("Comment=Where to?\nInput=Directory:\n", {"/opt/zt"}));
    EXPECT_EQ(eng.ip_flg, 1);
    EXPECT_EQ(eng.line_info, "Directory:");
    EXPECT_EQ(eng.newtrms, "/opt/zt");
    EXPECT_EQ(fe.calls, (std::vector<std::string>{"com_ment", "in_put"}));
}

// The fixed byte pattern makes the test repeatable. Parsing must neither stop nor lose the valid
// key that follows.
TEST_F(MenuTest, BinaryGarbageIsReportedAndSurvived) {
    std::string menu;
    for (int i = 0; i < 4096; ++i) menu.push_back(static_cast<char>((i * 7919) % 256));
    menu += "\n=x\nOK_BUTTON=Next\n";  // "=x" ends whatever line the garbage left open
    ASSERT_FALSE(run(menu));
    EXPECT_EQ(eng.ok_button, "o = Next      ");
}

}  // namespace
}  // namespace menutest
