// The item list operations: inserting, unlinking and freeing items, with
// every pointer into the list kept valid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/engine.h"

namespace {

// A list of one-letter items, the first one current.
struct Letters {
    MessageLog log;
    MenuEngine eng{log};

    explicit Letters(std::string_view names) {
        eng.chr_ver = 0;
        for (char c : names) {
            eng.line_info = std::string(1, c);
            eng.addrec();
        }
        eng.info_ptr = eng.info_beg;
    }
    MenuItem* at(char name) const {
        for (MenuItem* p = eng.info_beg; p; p = p->next)
            if (p->text[0] == name) return p;
        return nullptr;
    }
    static std::string name(const MenuItem* p) { return p ? p->text : "-"; }
    // The names from the head on; the same list read backwards through the
    // links to the item before must give them in reverse.
    std::string order() const {
        std::string fwd, back;
        const MenuItem* last = nullptr;
        for (const MenuItem* p = eng.info_beg; p; p = p->next) {
            EXPECT_EQ(p->prev, last) << p->text;
            fwd += p->text;
            last = p;
        }
        for (const MenuItem* p = last; p; p = p->prev) back.insert(0, p->text);
        EXPECT_EQ(fwd, back);
        return fwd;
    }
};

TEST(ItemList, InsertAfterAnItemOrFirst) {
    Letters l("ABC");
    MenuItem* x = l.eng.new_item();
    x->text = "X";
    l.eng.insert_item(l.at('A'), x);
    EXPECT_EQ(l.order(), "AXBC");

    MenuItem* y = l.eng.new_item();
    y->text = "Y";
    l.eng.insert_item(l.at('C'), y);  // after the last
    MenuItem* z = l.eng.new_item();
    z->text = "Z";
    l.eng.insert_item(nullptr, z);  // as the first
    EXPECT_EQ(l.order(), "ZAXBCY");
    EXPECT_EQ(l.eng.info_ptr, l.at('A')) << "inserting moves no cursor";

    // An item goes on being appended after the last one, whatever came in
    // between.
    l.eng.line_info = "W";
    l.eng.addrec();
    EXPECT_EQ(l.order(), "ZAXBCYW");

    Letters empty("");
    MenuItem* only = empty.eng.new_item();
    only->text = "O";
    empty.eng.insert_item(nullptr, only);
    EXPECT_EQ(empty.order(), "O");
}

// Unlinking repairs the head, the current item and every registered cursor
// (here the first row shown), as the delete key of a list needs it.
TEST(ItemList, UnlinkKeepsEveryPointerValid) {
    struct Case {
        const char* list;
        char gone, current, shown;
        const char* rest;
        char current_after, shown_after;
    };
    const Case cases[] = {
        {"ABCD", 'A', 'A', 'A', "BCD", 'B', 'B'},  // the first: its successor everywhere
        {"ABCD", 'C', 'C', 'B', "ABD", 'D', 'B'},  // the successor becomes current
        {"ABCD", 'D', 'D', 'C', "ABC", 'C', 'C'},  // the last: its predecessor
        {"ABCD", 'D', 'D', 'D', "ABC", 'C', 'C'},  // ... shown on top as well
        {"ABCD", 'B', 'C', 'B', "ACD", 'C', 'C'},  // the top row, not the current one
        {"ABCD", 'C', 'A', 'A', "ABD", 'A', 'A'},  // elsewhere: nothing moves
        {"A", 'A', 'A', 'A', "", '-', '-'},        // the only one
    };
    for (const Case& c : cases) {
        Letters l(c.list);
        MenuItem* shown = l.at(c.shown);
        l.eng.add_cursor(&shown);
        l.eng.info_ptr = l.at(c.current);
        MenuItem* gone = l.at(c.gone);
        ASSERT_TRUE(l.eng.unlink_item(gone)) << c.list << " " << c.gone;
        EXPECT_EQ(gone->next, nullptr);
        EXPECT_EQ(gone->prev, nullptr);
        l.eng.free_item(gone);
        EXPECT_EQ(l.order(), c.rest) << c.list << " " << c.gone;
        EXPECT_EQ(Letters::name(l.eng.info_ptr), std::string(1, c.current_after)) << c.gone;
        EXPECT_EQ(Letters::name(shown), std::string(1, c.shown_after)) << c.gone;
        l.eng.remove_cursor(&shown);
    }
}

TEST(ItemList, AnItemInNoListIsNotUnlinked) {
    Letters l("AB");
    MenuItem* loose = l.eng.new_item();
    EXPECT_FALSE(l.eng.unlink_item(loose));
    EXPECT_FALSE(l.eng.unlink_item(nullptr));
    ASSERT_TRUE(l.eng.unlink_item(l.at('B')));
    EXPECT_EQ(l.order(), "A");
}

TEST(ItemList, WatchersHearBeforeTheItemLeaves) {
    struct Recorder : ItemWatcher {
        std::vector<std::string> heard;
        void item_leaving(const MenuItem& item) override {
            // Still linked: the neighbours are known.
            heard.push_back(Letters::name(item.prev) + item.text + Letters::name(item.next));
        }
    } rec;
    Letters l("ABC");
    l.eng.add_watcher(&rec);
    l.eng.remove_item(l.at('B'));
    l.eng.remove_item(l.at('A'));
    l.eng.remove_watcher(&rec);
    l.eng.remove_item(l.at('C'));
    EXPECT_EQ(rec.heard, (std::vector<std::string>{"ABC", "-AC"}));
    EXPECT_EQ(l.order(), "");
}

TEST(ItemList, FreeingNeedsNoSearchAndSparesTheRest) {
    Letters l("ABCDE");
    // Freed in an order that moves the others around in the engine's store.
    for (char c : std::string("BEA")) l.eng.remove_item(l.at(c));
    EXPECT_EQ(l.order(), "CD");
    MenuItem* loose = l.eng.new_item();
    loose->text = "L";
    l.eng.free_item(loose);
    MenuItem stranger;  // not the engine's: left alone
    l.eng.free_item(&stranger);
    EXPECT_EQ(l.order(), "CD");
    EXPECT_EQ(l.at('C')->text, "C");
    EXPECT_EQ(l.at('D')->text, "D");
}

TEST(ItemList, LinesAreCutToAMenuLineValue) {
    MessageLog log;
    MenuEngine eng(log);
    MenuItem *head = nullptr, *tail = nullptr;
    eng.append_line(head, tail, "first");
    MenuItem* second = eng.append_line(head, tail, std::string(100, 'x'));
    EXPECT_EQ(second->text, std::string(79, 'x'));
    EXPECT_EQ(second->prev, head);
    EXPECT_EQ(tail, second);
    EXPECT_EQ(eng.info_beg, nullptr) << "not the item list";
}

}  // namespace
