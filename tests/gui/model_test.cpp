// The graphical installer's screen logic without an X server: rows,
// sensitivity, search, the printer assignment screen's buttons, help file
// names, terminal information and the progress screen's picture changes.
#include "gui/model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "printer/ztinsta.h"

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

// --- the printer assignment screen ----------------------------------------

// A printer screen over a model of its own: the printers (items and printer
// table), the destinations lp1 (lp), lpq (lpr), $LPDEST, Room (a suite
// destination) and "None", and assignments made as the screens make them.
struct PrinterScreen {
    explicit PrinterScreen(const std::vector<std::string>& printers) : items(printers) {
        for (const std::string& p : printers) m.prsB.push_back({BoundedString<56>(p), 3});
        const struct {
            const char* name;
            std::uint8_t kind, application;
            std::int32_t env;
        } dests[] = {{"$LPDEST", 11, 0, 1},
                     {"lp1", 11, 0, 0},
                     {"lpq", 12, 0, 0},
                     {"Room", 4, 1, 0},
                     {"None", 255, 0, 0}};
        for (const auto& d : dests) {
            PrinterDestination x;
            x.name = d.name;
            x.kind = d.kind;
            x.application = d.application;
            x.env = d.env;
            m.diB.push_back(std::move(x));
        }
        m.LpLprAix = "Lp/Lpr";
    }
    std::size_t dest(std::string_view name) const { return m.find_destination(name); }
    // An assignment made before the screen is shown.
    void assigned(const std::string& printer, std::string_view destination) {
        ASSERT_EQ(
            m.request_assignment(printer, m.find_printer(printer), dest(destination), "").status,
            PrinterModel::AssignStatus::Made);
    }
    void show() { rows.build(items.eng, m); }
    std::vector<std::pair<std::string, std::string>> pairs() const {
        std::vector<std::pair<std::string, std::string>> v;
        for (const PrinterAssignment& a : m.asgn)
            v.emplace_back(std::string(a.printer.view()), std::string(a.destination.view()));
        return v;
    }
    // Each row as printer name and destination.
    std::vector<std::string> shown() const {
        std::vector<std::string> v;
        for (const ztg::PrinterRow& r : rows.rows)
            v.push_back(ztg::shown_text(*r.item) +
                        (r.destination.empty() ? "" : "/" + r.destination));
        return v;
    }

    Items items;
    PrinterModel m;
    ztg::PrinterRows rows;
};

std::string pad40(const std::string& name) {
    return name + std::string(40 - name.size(), ' ');
}

// A printer with two assignments starts as two rows, in the order of the
// assignment list; a printer without one as a row of its own.
TEST(GuiPrinterRows, OneRowPerAssignment) {
    const std::string long_name(45, 'P');
    PrinterScreen s({"Dot", "Ink", "|dash", long_name});
    s.assigned("Dot", "Room");
    s.assigned("Dot", "lp1");
    s.assigned("|dash", "lpq");
    s.assigned(long_name, "lpq");
    s.show();
    EXPECT_EQ(s.rows.texts,
              (std::vector<std::string>{pad40("Dot") + "lp1", pad40("Dot") + "Room", "Ink",
                                        pad40("-dash") + "lpq", long_name + " lpq"}));
    // An assignment whose destination the machine no longer offers is shown
    // as well: it is written with the others.
    s.m.asgn[0].destination = "gone";
    s.show();
    EXPECT_EQ(s.shown()[0], "Dot/gone");
}

TEST(GuiPrinterRows, AssignAndCopy) {
    using K = ztg::RowEdit::Kind;
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> before;  // assignments
        std::vector<std::size_t> highlighted;
        std::vector<std::string> destinations;
        std::vector<std::string> rows;                 // after
        std::vector<std::pair<K, std::size_t>> edits;  // for the widget
    };
    const Case cases[] = {
        {"two at once to a printer without destination: the first takes its row",
         {},
         {0},
         {"lp1", "Room"},
         {"Dot/lp1", "Dot/Room", "Ink"},
         {{K::kReplace, 0}, {K::kInsert, 1}}},
        {"one more for a row with a destination: a row right below it",
         {{"Dot", "Room"}},
         {0},
         {"lpq"},
         {"Dot/Room", "Dot/lpq", "Ink"},
         {{K::kInsert, 1}}},
        {"a destination the printer has already is skipped",
         {{"Dot", "lp1"}},
         {0},
         {"lp1", "lpq"},
         {"Dot/lp1", "Dot/lpq", "Ink"},
         {{K::kInsert, 1}}},
        {"None takes the row's destination away",
         {{"Dot", "lp1"}, {"Dot", "lpq"}},
         {1},
         {"None"},
         {"Dot/lp1", "Dot", "Ink"},
         {{K::kReplace, 1}}},
        {"None on a row without destination changes nothing",
         {},
         {1},
         {"None"},
         {"Dot", "Ink"},
         {}},
        {"two rows at once: the second row moves down by the rows put in above it",
         {},
         {0, 1},
         {"lp1", "lpq"},
         {"Dot/lp1", "Dot/lpq", "Ink/lp1", "Ink/lpq"},
         {{K::kReplace, 0}, {K::kInsert, 1}, {K::kReplace, 2}, {K::kInsert, 3}}},
        {"three at once: the rows in the order chosen",
         {},
         {1},
         {"$LPDEST", "lp1", "Room"},
         {"Dot", "Ink/$LPDEST", "Ink/lp1", "Ink/Room"},
         {{K::kReplace, 1}, {K::kInsert, 2}, {K::kInsert, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrinterScreen s({"Dot", "Ink"});
        for (const auto& [p, d] : c.before) s.assigned(p, d);
        s.show();
        std::vector<std::size_t> dests;
        for (const std::string& d : c.destinations) dests.push_back(s.dest(d));
        const std::vector<ztg::RowEdit> edits =
            ztg::assign_destinations(s.m, s.rows, c.highlighted, dests);
        EXPECT_EQ(s.shown(), c.rows);
        std::vector<std::pair<K, std::size_t>> got;
        for (const ztg::RowEdit& e : edits) {
            got.emplace_back(e.kind, e.at);
            EXPECT_EQ(e.text.substr(0, 3), ztg::shown_text(*s.rows.rows[e.at].item));
        }
        EXPECT_EQ(got, c.edits);
        // The rows are what a new start would show (but the row that "None"
        // left, which stays until the printer gets a destination again).
        if (c.destinations == std::vector<std::string>{"None"}) continue;
        ztg::PrinterRows again;
        again.build(s.items.eng, s.m);
        std::vector<std::string> want = s.rows.texts, reloaded = again.texts;
        std::sort(want.begin(), want.end());
        std::sort(reloaded.begin(), reloaded.end());
        EXPECT_EQ(reloaded, want);
    }

    // A printer past the printer table cannot be assigned.
    PrinterScreen s({"Dot", "Ink"});
    s.m.prsB.pop_back();
    s.show();
    EXPECT_TRUE(ztg::assign_destinations(s.m, s.rows, {1}, {s.dest("lp1")}).empty());
    EXPECT_TRUE(s.m.asgn.empty());
}

TEST(GuiPrinterRows, Delete) {
    PrinterScreen s({"Dot", "Ink", "Laser"});
    s.assigned("Dot", "lp1");
    s.assigned("Dot", "lpq");
    s.assigned("Laser", "Room");
    s.show();
    ASSERT_EQ(s.shown(), (std::vector<std::string>{"Dot/lp1", "Dot/lpq", "Ink", "Laser/Room"}));
    // Rows without destination go as well; the answer is last first.
    EXPECT_EQ(ztg::delete_rows(s.m, s.rows, {0, 2, 3}), (std::vector<std::size_t>{3, 2, 0}));
    EXPECT_EQ(s.shown(), (std::vector<std::string>{"Dot/lpq"}));
    EXPECT_EQ(s.pairs(), (std::vector<std::pair<std::string, std::string>>{{"Dot", "lpq"}}));

    // An assignment file may hold one assignment twice: two rows, both go.
    PrinterScreen d({"Dot"});
    d.assigned("Dot", "lp1");
    d.m.asgn.push_back(d.m.asgn[0]);
    d.show();
    ztg::delete_rows(d.m, d.rows, {0, 1});
    EXPECT_TRUE(d.m.asgn.empty());
    EXPECT_EQ(d.rows.size(), 0u);
}

TEST(GuiPrinterRows, SensitivitySetupLineAndTarget) {
    PrinterScreen s({"Dot", "|dash"});
    s.assigned("Dot", "lpq");
    s.show();  // Dot/lpq, -dash
    struct Case {
        std::vector<std::size_t> highlighted;
        bool any, setup;
    };
    const Case cases[] = {
        {{}, false, false}, {{1}, true, false}, {{0}, true, true}, {{1, 0}, true, true}};
    for (const Case& c : cases) {
        const ztg::PrinterSensitivity got = ztg::printer_sensitivity(s.rows, c.highlighted);
        EXPECT_EQ(got.assign, c.any);
        EXPECT_EQ(got.remove, c.any);
        EXPECT_EQ(got.copy, c.any);
        EXPECT_EQ(got.setup, c.setup);
    }
    s.m.asgn[0].custom_name = "Front";
    s.m.asgn[0].spool_options = "-o raw";
    EXPECT_EQ(ztg::printer_setup_line(s.m, s.rows, 0),
              "Front                         Lpr       -o raw                        ");
    EXPECT_EQ(ztg::printer_setup_line(s.m, s.rows, 1), "-dash");

    // The set-up dialog is for the first highlighted row with an assignment.
    EXPECT_FALSE(ztg::setup_target(s.m, s.rows, {1}));
    const auto t = ztg::setup_target(s.m, s.rows, {1, 0});
    ASSERT_TRUE(t);
    EXPECT_EQ(t->row, 0u);
    EXPECT_EQ(t->assignment, 0u);
}

// What the set-up dialog's OK does with the texts typed in it: an emptied
// field clears, any text (the dialog's own marker text as well) replaces,
// an untouched field keeps its value.
TEST(GuiPrinterRows, SetupTexts) {
    struct Case {
        std::vector<std::string> typed;  // the field's texts, one per change
        const char* after;
    };
    const Case cases[] = {{{}, "Dot"},
                          {{"Do", ""}, ""},
                          {{"Front Desk"}, "Front Desk"},
                          {{"abc123"}, "abc123"},
                          {{"", "Back"}, "Back"}};
    for (const Case& c : cases) {
        PrinterAssignment a;
        a.custom_name = "Dot";
        a.spool_options = "-o raw";
        ztg::SetupEdits e;
        for (const std::string& t : c.typed) e.custom_name(t);
        e.apply(a);
        EXPECT_EQ(a.custom_name.view(), c.after);
        EXPECT_EQ(a.spool_options.view(), "-o raw");
    }
    PrinterAssignment a;
    a.spool_options = "-o raw";
    ztg::SetupEdits e;
    e.spool_options("");
    e.apply(a);
    EXPECT_TRUE(a.spool_options.empty());
}

TEST(GuiPrinterRows, SearchFindsTheFirstRowOfAPrinter) {
    PrinterScreen s({"apple", "banana", "cherry", "date"});
    s.assigned("apple", "lp1");
    s.assigned("apple", "lpq");
    s.assigned("banana", "lp1");
    s.assigned("banana", "lpq");
    s.show();  // apple x2, banana x2, cherry, date
    EXPECT_EQ(ztg::printer_search_top(s.rows, s.items.eng.info_beg, "c"), 3);  // banana's first
    EXPECT_EQ(ztg::printer_search_top(s.rows, s.items.eng.info_beg, "a"), 1);
    EXPECT_EQ(ztg::printer_search_top(s.rows, s.items.eng.info_beg, "zzz"), 6);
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
