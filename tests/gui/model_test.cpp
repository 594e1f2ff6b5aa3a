// The graphical installer's screen logic without an X server: rows,
// sensitivity, search, help file names, terminal information and the
// progress screen's picture changes.
#include "gui/model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Items {
    explicit Items(const std::vector<std::string>& texts) : eng(log) {
        eng.chr_ver = 0;
        for (const auto& t : texts) {
            eng.line_info = t;
            eng.addrec();
        }
    }
    MessageLog log;
    MenuEngine eng;
};

TEST(GuiRows, MarksTextsAndPrinterMarkers) {
    Items l({"apple", "|minus"});
    EXPECT_EQ(ztg::row_text(l.eng, *l.eng.info_beg, true), "* apple");
    EXPECT_EQ(ztg::row_text(l.eng, *l.eng.info_beg->next, false), "  -minus");
    EXPECT_EQ(ztg::switch_mark("* apple"), "  apple");
    EXPECT_EQ(ztg::switch_mark("  apple"), "* apple");

    // The printer menu with both printer lists shows each printer's class.
    l.eng.menu_file = "shared/m_prnt";
    l.eng.prschrfile = "c";
    l.eng.prsguifile = "g";
    l.eng.info_beg->category = std::string(13, 'x');
    l.eng.info_beg->next->category = std::string(23, 'x');
    EXPECT_EQ(ztg::row_text(l.eng, *l.eng.info_beg, false), "  apple (C)");
    EXPECT_EQ(ztg::row_text(l.eng, *l.eng.info_beg->next, false), "  -minus    ");
}

// A printer with two destinations has two rows of one item: both go when
// the item leaves the list, and the widget hears the positions last first.
TEST(GuiRows, RowsFollowTheItemList) {
    Items l({"laser", "ink", "dot"});
    MenuItem* laser = l.eng.info_beg;
    MenuItem* ink = laser->next;
    MenuItem* dot = ink->next;
    ztg::ListRows rows;
    std::vector<int> removed;
    rows.on_removed = [&](int pos) { removed.push_back(pos); };
    rows.add(laser, "  laser");
    rows.add(ink, "  ink      lp0");
    rows.add(ink, "  ink      lp1");
    rows.add(dot, "  dot");
    l.eng.add_watcher(&rows);
    l.eng.remove_item(ink);
    l.eng.remove_watcher(&rows);
    EXPECT_EQ(rows.texts, (std::vector<std::string>{"  laser", "  dot"}));
    EXPECT_EQ(rows.items, (std::vector<MenuItem*>{laser, dot}));
    EXPECT_EQ(removed, (std::vector<int>{3, 2}));
}

TEST(GuiRows, Sensitivity) {
    struct Case {
        int highlighted, cnt_sel, rows;
        bool select, list, all;
    };
    const Case cases[] = {
        {0, 0, 3, false, false, true}, {1, 0, 3, true, false, true},   {2, 3, 3, true, true, false},
        {0, 1, 3, false, true, true},  {0, 0, 0, false, false, false},
    };
    for (const auto& c : cases) {
        ztg::Sensitivity s = ztg::sensitivity(c.highlighted, c.cnt_sel, c.rows);
        EXPECT_EQ(s.select, c.select);
        EXPECT_EQ(s.info, c.select);
        EXPECT_EQ(s.list, c.list);
        EXPECT_EQ(s.none, c.list);
        EXPECT_EQ(s.all, c.all);
    }
}

TEST(GuiSearch, TopRow) {
    Items l({"apple", "banana", "cherry", "date"});
    struct Case {
        const char* typed;
        int top;
    };
    const Case cases[] = {
        {"c", 2},       // cherry is the first not less: banana above it on top
        {"C", 2},       // case-blind
        {"a", 1},       // nothing less: still row 1
        {"", 1},        //
        {"zzz", 4},     // everything less
        {"banana", 1},  // an exact match is not less
    };
    for (const auto& c : cases)
        EXPECT_EQ(ztg::search_top(l.eng.info_beg, c.typed), c.top) << c.typed;

    // A '+' in an item reads as a blank unless typed; a leading '-' as '|'.
    Items p({"a+c", "a+d", "|x", "|y"});
    EXPECT_EQ(ztg::search_top(p.eng.info_beg, "a c"), 1);
    EXPECT_EQ(ztg::search_top(p.eng.info_beg, "a+d"), 1);  // a typed '+' keeps "a+c" less
    EXPECT_EQ(ztg::search_top(p.eng.info_beg, "-y"), 3);
}

TEST(GuiHelp, FileNamesAndTitles) {
    Items l({"one", "two", "three"});
    l.eng.set_menu_name("inst");
    EXPECT_EQ(ztg::help_file_name(l.eng), "shared/h_inst");
    EXPECT_STREQ(ztg::help_title(l.eng), "Help Information");
    l.eng.set_menu_name("read");
    l.eng.help_reads = "rd";
    EXPECT_EQ(ztg::help_file_name(l.eng), "shared/h_rd");
    l.eng.info_beg->next->next->selected = 1;
    EXPECT_EQ(ztg::help_file_name(l.eng), "shared/h_rd3");
    EXPECT_STREQ(ztg::help_title(l.eng), "README Information");
    l.eng.set_menu_name("agre");
    EXPECT_STREQ(ztg::help_title(l.eng), "License Information");
    EXPECT_STREQ(ztg::main_title("stat"), "Installing Files...");
    EXPECT_STREQ(ztg::main_title("read"), "README Review");
    EXPECT_STREQ(ztg::main_title("agre"), "Install Configuration");
}

TEST(GuiInfo, TerminalInformation) {
    MenuItem t;
    t.text = "VT100";
    t.category = "Supported";
    t.variable = "vt100";
    t.graphics = "none";
    t.template_ = "std";
    t.detail = "first\rsecond";
    EXPECT_EQ(ztg::terminal_info(t),
              "Support category:  Supported\nZTTERM52 variable: vt100\n"
              "Graphics type:     none\nTemplate:          std\n\nfirst\nsecond");
    MenuItem bare;
    EXPECT_EQ(ztg::terminal_info(bare),
              "Support category:  \nZTTERM52 variable: \n"
              "Graphics type:     \nTemplate:          \n\n");
}

// Ticks until the next picture change; -1 when none comes in `limit`.
int ticks_to_change(ztg::Progress& p, long size, int limit = 100) {
    for (int i = 1; i <= limit; ++i)
        if (p.tick(size).show != 0) return i;
    return -1;
}

TEST(GuiProgress, FourPictures) {
    ztg::Progress p(4);
    EXPECT_EQ(p.step(), 25);
    EXPECT_EQ(p.extra(), 0);
    // The first change comes after seven ticks and shows the first picture again.
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(p.tick(0).show, 0) << i;
    EXPECT_EQ(p.tick(0).show, 1);
    EXPECT_EQ(p.threshold(), 25);
    // Below the threshold nothing changes, however long it waits.
    EXPECT_EQ(ticks_to_change(p, 24), -1);
    ztg::Progress::Tick t = p.tick(25);
    EXPECT_EQ(t.show, 2);
    EXPECT_EQ(ticks_to_change(p, 50), 7);
    EXPECT_EQ(ticks_to_change(p, 75), 7);
    EXPECT_EQ(ticks_to_change(p, 100), -1);  // no fifth picture
    EXPECT_TRUE(p.tick(101).finished);
}

TEST(GuiProgress, ThresholdsWithExtraCounts) {
    struct Case {
        int pictures, step, extra;
        std::vector<int> thresholds;
    };
    const Case cases[] = {
        {8, 12, 2, {13, 26, 38, 50}}, {3, 33, 0, {33, 66, 99}},
        {7, 14, 0, {14, 28}},  // 100 mod 7 = 2: no extra
        {6, 16, 2, {17, 34, 50}},     {1, 100, 0, {100}},
        {150, 0, 98, {1, 2}},  // more pictures than percents
    };
    for (const auto& c : cases) {
        ztg::Progress p(c.pictures);
        EXPECT_EQ(p.step(), c.step) << c.pictures;
        EXPECT_EQ(p.extra(), c.extra) << c.pictures;
        for (int want : c.thresholds) {
            ASSERT_NE(ticks_to_change(p, 100), -1) << c.pictures;
            EXPECT_EQ(p.threshold(), want) << c.pictures;
        }
    }
}

TEST(GuiProgress, NoPicturesAndRedraws) {
    ztg::Progress p(0);  // an empty picture list changes nothing and divides by nothing
    EXPECT_EQ(ticks_to_change(p, 50), -1);
    ztg::Progress q(2);
    EXPECT_TRUE(q.tick(0).redraw);  // 0 is drawn every time
    EXPECT_TRUE(q.tick(0).redraw);
    EXPECT_TRUE(q.tick(5).redraw);
    EXPECT_FALSE(q.tick(5).redraw);
    EXPECT_EQ(ztg::percent_text(5), "  5% Complete");
    EXPECT_EQ(ztg::percent_text(100), "100% Complete");
}

TEST(GuiFiles, NameList) {
    auto path =
        std::filesystem::temp_directory_path() / ("ztg-names-" + std::to_string(::getpid()));
    std::ofstream(path) << "one.xpm2\ntwo.xpm2\nthree";
    std::vector<std::string> names;
    bool close_failed = true;
    ASSERT_TRUE(ztg::read_name_list(path.c_str(), names, close_failed));
    EXPECT_FALSE(close_failed);
    EXPECT_EQ(names, (std::vector<std::string>{"one.xpm2", "two.xpm2", "three"}));
    std::filesystem::remove(path);
    EXPECT_FALSE(ztg::read_name_list(path.c_str(), names, close_failed));
}

TEST(GuiLabels, Defaults) {
    MessageLog log;
    MenuEngine eng(log);
    eng.all_button = "x";
    ztg::gui_default_labels(eng);
    EXPECT_EQ(eng.ok_button, "  OK  ");
    EXPECT_EQ(eng.prev_button, " Prev ");
    EXPECT_EQ(eng.cancel_button, " Cancel ");
    EXPECT_EQ(eng.help_button, " Help ");
    EXPECT_TRUE(eng.all_button.empty());
}

}  // namespace
