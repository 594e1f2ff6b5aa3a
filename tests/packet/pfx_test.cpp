/*
 * Tests the prefix area and the packet files it is saved to and loaded from. The prefix area is an
 * in-memory table of numbered slots, each with a type, flags, use and hidden counts, and data.
 * Slots are taken with pfxnewPrefix, or at a chosen number with pfxforceNewPrefix, and are filled
 * and read through the data functions. Deleting a slot lowers its use count and follows its child
 * list. pfxsavePrefix writes an index of 14-byte entries at offset 512, followed by each slot's
 * data, and pfxloadFilePrefixes reads them back. The file functions read a file's packets
 * directly, or through an area attached to the file. Hostile indexes and failed saves must give
 * error codes and leave the area as it was.
 */
#include "packet/pfx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "packet_fixture.h"

namespace {

// An area freed at the end of the scope.
struct Area {
    // Each test gets a fresh area, which the destructor frees.
    PrefixArea* a = pfxnewPrefixArea();
    ~Area() { pfxfreePrefixArea(a); }
    std::uint16_t add(std::uint8_t type, const std::string& data, std::uint8_t flags = 0) {
        // The slot starts with size 0, and writing the whole string at offset 0 makes its size
        // equal to the data length.
        const std::uint16_t i = pfxnewPrefix(a, type, flags, 0);
        std::uint32_t w = 0;
        EXPECT_EQ(pfxwritePrefixData(a, i, 0, data.data(), static_cast<std::uint32_t>(data.size()), &w),
                  ZT_OK);
        return i;
    }
    std::string data(std::uint16_t i) {
        const std::int64_t n = pfxgetPrefixSize(a, i);
        if (n < 0) return "<none>";
        std::string s(static_cast<std::size_t>(n), '\0');
        EXPECT_EQ(pfxreadPrefixData(a, i, 0, s.data(), static_cast<std::uint32_t>(n)), n);
        return s;
    }
    // slots is an untyped pointer; it is indexed as an array of PrefixSlot by slot number so tests
    // can set counts directly.
    PrefixSlot& slot(std::uint16_t i) { return static_cast<PrefixSlot*>(a->slots)[i]; }
};

std::string child_list(std::vector<std::uint16_t> children) {
    // A child list is a 16-bit count followed by one 16-bit slot number per child; for example,
    // {5, 0} takes 6 bytes.
    std::string s(2 + 2 * children.size(), '\0');
    set16(s, 0, static_cast<std::uint16_t>(children.size()));
    for (std::size_t k = 0; k < children.size(); ++k) set16(s, 2 + 2 * k, children[k]);
    return s;
}

// The index of a saved file, decoded from its bytes.
std::vector<PrefixEntry> index_of(const std::string& file, std::uint32_t at = 512) {
    std::vector<PrefixEntry> v;
    PrefixEntry e;
    // The header entry's use_count holds the number of entries, itself included. The loop starts
    // at 0, so v[0] is the header decoded again, and each entry is 14 bytes further on.
    pfxfill_index(reinterpret_cast<const unsigned char*>(file.data()) + at, &e);
    for (std::uint32_t i = 0; i < e.use_count; ++i) {
        PrefixEntry x;
        pfxfill_index(reinterpret_cast<const unsigned char*>(file.data()) + at + 14 * i, &x);
        v.push_back(x);
    }
    return v;
}

// Loads a whole file into a fresh area.
void load(const std::string& path, Area& area, ZtioResult want = ZT_OK) {
    OpenPacketFile f(path);
    ASSERT_EQ(f.opened, want);
    // When a failure is expected, nothing is loaded.
    if (want) return;
    EXPECT_EQ(pfxloadFilePrefixes(area.a, &f.pf), area.a);
}

}  // namespace

TEST(PrefixArea, SlotsAreTakenAndTheAreaGrows) {
    Area area;
    // Slot 0 is never handed out, so slots 1 to 15 fill the initial 16, and taking slot 16 grows
    // the capacity to 32.
    EXPECT_EQ(area.a->capacity, 16);
    for (unsigned i = 1; i <= 15; ++i) EXPECT_EQ(pfxnewPrefix(area.a, 1, 0, 4), i);
    EXPECT_EQ(pfxnewPrefix(area.a, 1, 0, 4), 16);
    EXPECT_EQ(area.a->capacity, 32);
    EXPECT_EQ(area.slot(16).use_count, 1);
    EXPECT_EQ(area.data(16), std::string(4, '\0'));

    // Forcing slot 40 grows the capacity to 48, the next multiple of 16 above 40.
    EXPECT_EQ(pfxforceNewPrefix(area.a, 40, 2, 0, 0), 40);
    EXPECT_EQ(area.a->capacity, 48);
    EXPECT_EQ(pfxforceNewPrefix(area.a, 40, 2, 0, 0), 0);  // in use
    // Slots 0 and 0xFFFF are refused. 0xFFFE is accepted and raises the capacity to 0xFFFF.
    EXPECT_EQ(pfxforceNewPrefix(area.a, 0, 2, 0, 0), 0);   // never a packet
    EXPECT_EQ(pfxforceNewPrefix(area.a, 0xFFFF, 2, 0, 0), 0);
    EXPECT_EQ(pfxforceNewPrefix(area.a, 0xFFFE, 2, 0, 0), 0xFFFE);
    EXPECT_EQ(area.a->capacity, 0xFFFF);

    // a freed slot is taken again first
    EXPECT_EQ(pfxdeletePrefix(area.a, 3), 0);
    // After slot 3 is freed, the next new slot is 3 rather than a slot above those in use.
    EXPECT_EQ(pfxnewPrefix(area.a, 9, 0, 0), 3);
}

TEST(PrefixArea, LookUpByType) {
    Area area;
    pfxforceNewPrefix(area.a, 5, 3, 0, 0);
    pfxforceNewPrefix(area.a, 7, 4, 0, 0);
    pfxforceNewPrefix(area.a, 9, 3, 0, 0);
    pfxforceNewPrefix(area.a, 2, 0, 0, 0);  // in use, but no type
    area.slot(6) = PrefixSlot{0, 3, 0, 1, nullptr};  // hidden only: no use count
    struct Case {
        std::uint8_t type;
        std::uint16_t start, found;
    };
    // The start slot is searched itself: type 3 from 0 finds 5, and from 6 it skips the slot 6
    // that has no use count and finds 9. PFX_TYPE_ANY skips slot 2, whose type is 0, but a search
    // for type 0 finds it. Starts at or beyond the capacity of 16 find nothing.
    const Case cases[] = {{PFX_TYPE_ANY, 0, 5}, {3, 0, 5}, {3, 6, 9}, {4, 0, 7}, {0, 0, 2},
                          {8, 0, 0},           {3, 10, 0}, {3, 16, 0}, {3, 1000, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(pfxgetPrefix(area.a, c.type, c.start), c.found) << int(c.type) << " " << c.start;
    // Slot 6 is set back to an empty slot before the destructor frees the area.
    area.slot(6) = PrefixSlot{};
}

TEST(PrefixArea, DataOfASlot) {
    Area area;
    const std::uint16_t i = area.add(1, "0123456789", 0x41);
    char buf[16] = {};
    // A read returns what lies between the offset and the end: 10 - 4 = 6 bytes, although 100 were
    // asked for. An offset equal to the size gives 0.
    EXPECT_EQ(pfxreadPrefixData(area.a, i, 4, buf, 100), 6);
    EXPECT_EQ(std::string(buf, 6), "456789");
    EXPECT_EQ(pfxreadPrefixData(area.a, i, 10, buf, 5), 0);
    EXPECT_EQ(pfxreadPrefixData(area.a, i, 2, buf, 3), 3);
    std::uint32_t w = 0;
    // Writing at 12 past the size of 10 fills bytes 10 and 11 with zeros and grows the size to 14.
    EXPECT_EQ(pfxwritePrefixData(area.a, i, 12, "ab", 2, &w), ZT_OK);
    EXPECT_EQ(w, 2u);
    EXPECT_EQ(area.data(i), std::string("0123456789\0\0ab", 14));
    // Shrinking to 3 returns the new size and drops the rest of the data.
    EXPECT_EQ(pfxsetPrefixSize(area.a, i, 3), 3);
    EXPECT_EQ(area.data(i), "012");
    EXPECT_EQ(pfxgetPrefixType(area.a, i), 1);
    EXPECT_EQ(pfxgetPrefixFlags(area.a, i), 0x41);

    // Slot 0 is reserved, 5 was never taken, 16 equals the capacity and 300 lies beyond it; each
    // accessor gives its failure value for all four.
    for (std::uint16_t bad : {0, 5, 16, 300}) {
        EXPECT_EQ(pfxgetPrefixSize(area.a, bad), -1) << bad;
        EXPECT_EQ(pfxsetPrefixSize(area.a, bad, 4), -1);
        EXPECT_EQ(pfxgetPrefixType(area.a, bad), 0);
        EXPECT_EQ(pfxgetPrefixFlags(area.a, bad), 0);
        EXPECT_EQ(pfxreadPrefixData(area.a, bad, 0, buf, 4), -1);
        EXPECT_EQ(pfxwritePrefixData(area.a, bad, 0, "x", 1, &w), PFX_BAD);
    }
    EXPECT_EQ(pfxdeletePrefix(area.a, 0), -1);
    EXPECT_EQ(pfxdeletePrefix(area.a, 16), -1);
    EXPECT_EQ(pfxdeletePrefix(area.a, 5), 0);  // a free slot: nothing to do
    // Offset 0xFFFFFFFF plus 2 bytes cannot be held; the write gives ZT_ERR_NOMEM and leaves the
    // data as it was.
    EXPECT_EQ(pfxwritePrefixData(area.a, i, 0xFFFFFFFF, "xy", 2, &w), ZT_ERR_NOMEM);
    EXPECT_EQ(area.data(i), "012");
}

TEST(PrefixArea, MemoryFiles) {
    MemoryFile* m = pfxmemOpen(0);
    ASSERT_NE(m, nullptr);
    std::uint32_t w = 0;
    // Mode 0 with offset 2 writes "abc" at bytes 2 to 4, leaves zeros before them, sets the size
    // to 5 and moves the position to 3.
    EXPECT_EQ(pfxmemWrite(m, 0, 2, "abc", 3, &w), ZT_OK);
    EXPECT_EQ(m->size, 5u);
    EXPECT_EQ(m->position, 3u);  // advanced by the length
    EXPECT_EQ(pfxmemWrite(m, 1, 0, "de", 2, &w), ZT_OK);  // at position 3
    EXPECT_EQ(pfxmemWrite(m, 2, 1, "Z", 1, &w), ZT_OK);   // at size - 1
    // "de" overwrote bytes 3 and 4, then "Z" replaced byte 4, giving zero, zero, a, d, Z.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m->data), m->size), std::string("\0\0adZ", 5));
    // Offset 6 from the end of the 5 bytes, and an unknown mode 3, are both refused.
    EXPECT_EQ(pfxmemWrite(m, 2, 6, "x", 1, &w), ZT_ERR_UNSUPPORTED);
    EXPECT_EQ(pfxmemWrite(m, 3, 0, "x", 1, &w), ZT_ERR_UNSUPPORTED);
    // Resizing to 0 releases the data pointer.
    EXPECT_EQ(pfxresizeMemoryFile(m, 0), 0);
    EXPECT_EQ(m->data, nullptr);
    EXPECT_EQ(m->size, 0u);
    pfxmemClose(m);
    pfxmemClose(nullptr);
}

TEST(PrefixArea, DeletingCountsUsesAndFollowsChildren) {
    Area area;
    // With PFX_FLAG_KEEP_ONE, a delete at a use count of 1 leaves the slot in place.
    const std::uint16_t keep = area.add(1, "k", PFX_FLAG_KEEP_ONE);
    EXPECT_EQ(pfxdeletePrefix(area.a, keep), 0);
    EXPECT_EQ(area.slot(keep).use_count, 1);  // never below 1
    area.slot(keep).use_count = 3;
    EXPECT_EQ(pfxdeletePrefix(area.a, keep), 0);
    EXPECT_EQ(area.slot(keep).use_count, 2);

    const std::uint16_t shared = area.add(1, "s");  // 2
    // With a use count of 2, a delete lowers the count to 1 and keeps the data.
    area.slot(shared).use_count = 2;
    EXPECT_EQ(pfxdeletePrefix(area.a, shared), 0);
    EXPECT_EQ(area.slot(shared).use_count, 1);
    EXPECT_EQ(area.data(shared), "s");

    // a parent whose list names packets 5 and 0
    pfxforceNewPrefix(area.a, 5, 2, 0, 0);
    pfxforceNewPrefix(area.a, 6, 2, 0, 0);
    // PFX_FLAG_CHILDREN makes a delete read the slot's data as a child list. Child 5 is deleted
    // and its memory released, 0 is passed over, and 6, not on the list, stays.
    const std::uint16_t parent = area.add(3, child_list({5, 0}), PFX_FLAG_CHILDREN);
    EXPECT_EQ(pfxdeletePrefix(area.a, parent), 0);
    EXPECT_EQ(pfxgetPrefixType(area.a, parent), 0);
    EXPECT_EQ(pfxgetPrefixType(area.a, 5), 0);
    EXPECT_EQ(pfxgetPrefixType(area.a, 6), 2);
    EXPECT_EQ(area.slot(5).mem, nullptr);
}

TEST(PrefixArea, ChildListsThatLoopOrBreakOff) {
    Area area;
    // 1 names itself; 2 and 3 name each other; 4 -> 5 -> 6 -> 4
    pfxforceNewPrefix(area.a, 1, 1, PFX_FLAG_CHILDREN, 0);
    std::uint32_t w;
    // A list that names slot 1 twice: its count is 2, followed by 1 and 1.
    const std::string self = child_list({1, 1});
    pfxwritePrefixData(area.a, 1, 0, self.data(), static_cast<std::uint32_t>(self.size()), &w);
    const std::vector<std::pair<std::uint16_t, std::uint16_t>> links = {
        {2, 3}, {3, 2}, {4, 5}, {5, 6}, {6, 4}};
    for (auto [from, to] : links) {
        pfxforceNewPrefix(area.a, from, 1, PFX_FLAG_CHILDREN, 0);
        const std::string list = child_list({to});
        // Only 4 bytes are written: the count and the one child.
        pfxwritePrefixData(area.a, from, 0, list.data(), 4, &w);
    }
    // Each delete must end despite the cycles; deleting 1, 2 and 4 clears all six slots.
    for (std::uint16_t i : {1, 2, 4}) EXPECT_EQ(pfxdeletePrefix(area.a, i), 0) << i;
    for (std::uint16_t i = 1; i <= 6; ++i) EXPECT_EQ(pfxgetPrefixType(area.a, i), 0) << i;

    // a list longer than its packet: nothing is deleted
    pfxforceNewPrefix(area.a, 7, 1, 0, 0);
    pfxforceNewPrefix(area.a, 8, 1, PFX_FLAG_CHILDREN, 0);
    // A count of 3 needs 8 bytes, but only 5 are written, so the delete fails and child 7 stays.
    std::string cut = child_list({7, 7, 7});
    cut.resize(5);
    pfxwritePrefixData(area.a, 8, 0, cut.data(), 5, &w);
    EXPECT_EQ(pfxdeletePrefix(area.a, 8), -1);
    EXPECT_EQ(pfxgetPrefixType(area.a, 7), 1);
    // a child beyond the area fails the deletion, the others still go
    const std::string far = child_list({7, 900});
    pfxforceNewPrefix(area.a, 9, 1, PFX_FLAG_CHILDREN, 0);
    pfxwritePrefixData(area.a, 9, 0, far.data(), static_cast<std::uint32_t>(far.size()), &w);
    EXPECT_EQ(pfxdeletePrefix(area.a, 9), -1);
    EXPECT_EQ(pfxgetPrefixType(area.a, 7), 0);
    // the slot left behind by the failure is reused and its memory freed
    EXPECT_EQ(pfxforceNewPrefix(area.a, 8, 2, 0, 0), 8);
}

TEST(PrefixArea, DiskSizeAndFreeing) {
    Area area;
    // An empty area still writes its header entry of 14 bytes.
    EXPECT_EQ(pfxdiskPrefixSize(area.a), 14);
    area.add(1, pattern(100, 1));
    pfxforceNewPrefix(area.a, 3, 2, 0, 7);
    pfxforceNewPrefix(area.a, 4, 0, 0, 50);  // no type: no data on disk
    // Entries run from the header through slot 4, free slot 2 included: 5 × 14 = 70, plus 100 + 7
    // bytes of data. The 50 bytes of the untyped slot 4 are not counted.
    EXPECT_EQ(pfxdiskPrefixSize(area.a), 14 * 5 + 100 + 7);

    // A zero-initialised area is refused by both calls.
    PrefixArea broken{};
    EXPECT_EQ(pfxfreePrefixArea(&broken), -1);
    EXPECT_EQ(pfxdiskPrefixSize(&broken), -1);
    EXPECT_EQ(pfxfreePrefixArea(nullptr), -1);
}

TEST(PrefixFile, SaveWritesIndexAndDataInOrder) {
    TempTree t;
    const std::string path = t.path("s");
    // Slot 1 gets type 5, flags 0x40 and "first"; slot 3 gets type 6 and "third!". Slot 2 is left
    // empty.
    ASSERT_EQ(make_packet_file(path, {{1, 5, 0x40, "first"}, {3, 6, 0, "third!"}}), ZT_OK);
    const std::string file = slurp(path);
    const std::vector<PrefixEntry> idx = index_of(file);
    ASSERT_EQ(idx.size(), 4u);
    EXPECT_EQ(idx[0].flags, PFX_FLAG_HEADER);
    EXPECT_EQ(idx[0].type | idx[0].hidden_count | idx[0].size | idx[0].offset, 0u);
    // Data begins right after the four entries: 512 + 56 = 568, and the third packet follows the 5
    // bytes of the first, at 573.
    EXPECT_EQ(idx[1].offset, 512u + 14 * 4);
    EXPECT_EQ(idx[1].flags, 0x40);
    EXPECT_EQ(idx[1].type, 5);
    EXPECT_EQ(idx[1].use_count, 1);
    EXPECT_EQ(idx[2].type | idx[2].flags | idx[2].size | idx[2].offset | idx[2].use_count, 0u);
    EXPECT_EQ(idx[3].offset, idx[1].offset + 5);
    EXPECT_EQ(file.substr(idx[1].offset, 11), "firstthird!");
    // The 32-bit word at offset 4 holds the end of the packet data, which is also the end of the
    // file.
    EXPECT_EQ(get32(file, 4), idx[3].offset + 6);  // the document area offset
    EXPECT_EQ(file.size(), idx[3].offset + 6);
}

TEST(PrefixFile, EmptyAreasAndFilesWithoutIndex) {
    TempTree t;
    const std::string path = t.path("e");
    {
        // a new file ends after its header: no index, no packet
        NewPacketFile f(path);
        ASSERT_EQ(f.r, ZT_OK);
        PrefixFile& pf = f.pf;
        PrefixIndex* index = nullptr;
        // A new file holds only its header, so reading an index runs past the end.
        EXPECT_EQ(pfxreadFilePrefixIndex(&pf, &index), ZT_ERR_EOF);
        EXPECT_EQ(pfxgetFilePrefix(&pf, PFX_TYPE_ANY, 0), 0);
        Area area;
        pfxloadFilePrefixes(area.a, &pf);
        EXPECT_EQ(pfxgetPrefix(area.a, PFX_TYPE_ANY, 0), 0);
        EXPECT_EQ(pfxdiskPrefixSize(area.a), 14);
        // saved anyway: a header-only index
        EXPECT_EQ(pfxsavePrefix(area.a, &pf), ZT_OK);
        EXPECT_EQ(pf.index, nullptr);  // dropped after the save
        EXPECT_EQ(iopfxClose(&pf), ZT_OK);
    }
    const std::string file = slurp(path);
    // 512 + 14: the header entry is the only index entry written.
    EXPECT_EQ(file.size(), 526u);
    EXPECT_EQ(get32(file, 4), 526u);
    EXPECT_EQ(index_of(file).size(), 1u);
}

TEST(PrefixFile, LoadingResetsTheCounts) {
    TempTree t;
    const std::string path = t.path("c");
    {
        Area area;
        const std::uint16_t i = area.add(1, "abc", 0x08);
        // The counts are saved as set, 3 and 2, but the load below resets them to 1 and 0 and
        // keeps the flags.
        area.slot(i).use_count = 3;
        area.slot(i).hidden_count = 2;
        NewPacketFile f(path);
        ASSERT_EQ(f.r, ZT_OK);
        ASSERT_EQ(pfxsavePrefix(area.a, &f.pf), ZT_OK);
    }
    EXPECT_EQ(index_of(slurp(path))[1].use_count, 3);
    EXPECT_EQ(index_of(slurp(path))[1].hidden_count, 2);
    Area area;
    load(path, area);
    EXPECT_EQ(area.slot(1).use_count, 1);
    EXPECT_EQ(area.slot(1).hidden_count, 0);
    EXPECT_EQ(area.slot(1).flags, 0x08);
    EXPECT_EQ(area.data(1), "abc");
}

TEST(PrefixFile, RoundTripPlainAndEnciphered) {
    TempTree t;
    std::vector<PacketSpec> packets;
    for (std::uint8_t k = 1; k <= 6; ++k)
        packets.push_back({0, k, 0, pattern(k == 3 ? 0 : 300 * k + k, k)});
    // Slot 20 of type 9 carries a child list naming slots 2 and 4, with flags 0x01.
    packets.push_back({20, 9, 0x01, child_list({2, 4})});
    for (const char* password : {static_cast<const char*>(nullptr), "a Password"}) {
        const std::string path = t.path(password ? "enc" : "plain");
        ASSERT_EQ(make_packet_file(path, packets, password), ZT_OK);
        if (password) {
            const std::string raw = slurp(path);
            // The first 32 bytes of packet 1 must not appear in the enciphered file as they are.
            EXPECT_EQ(raw.find(pattern(300, 1).substr(0, 32)), std::string::npos);
            EXPECT_EQ(get16(raw, 12), 15u);
        }
        // The plain file never asks, so the scripted answer is left unused.
        script_passwords({password ? password : "unused"});
        OpenPacketFile f(path);
        ASSERT_EQ(f.opened, ZT_OK);
        Area area;
        pfxloadFilePrefixes(area.a, &f.pf);
        for (std::uint16_t i = 1; i <= 6; ++i) {
            EXPECT_EQ(pfxgetPrefixType(area.a, i), i);
            EXPECT_EQ(area.data(i), packets[i - 1].data) << i;
            // the same through the file functions
            const std::int64_t size = pfxgetFilePrefixSize(&f.pf, i);
            ASSERT_EQ(size, static_cast<std::int64_t>(packets[i - 1].data.size()));
            std::string s(static_cast<std::size_t>(size), '\0');
            EXPECT_EQ(pfxreadFilePrefixData(&f.pf, i, 0, s.data(), static_cast<std::uint32_t>(size)),
                      size);
            EXPECT_EQ(s, packets[i - 1].data);
        }
        EXPECT_EQ(area.data(20), packets.back().data);
        EXPECT_EQ(pfxgetPrefixFlags(area.a, 20), 0x01);
        EXPECT_EQ(pfxgetFilePrefix(&f.pf, 9, 0), 20);
    }
    // "a password" differs from the saved password only in case and is refused, while the kind-50
    // test accepts any case.
    script_passwords({"a password"});
    OpenPacketFile wrong(t.path("enc"));
    EXPECT_EQ(wrong.opened, PACKET_ERR_PASSWORD);
}

TEST(PrefixFile, RoundTripKind50) {
    // A packet file of the older stream kind: a plain one made here, put
    // through the stream with its password's check value in the header.
    TempTree t;
    const std::string path = t.path("k50");
    const std::vector<PacketSpec> packets = {{0, 1, 0, pattern(700, 1)}, {0, 2, 0, "second"}};
    ASSERT_EQ(make_packet_file(path, packets), ZT_OK);
    std::string bytes = slurp(path);
    // stream50 turns the plain file into the stream kind, and the header word at 12 then receives
    // the password's check value.
    Legacy5x::stream50(bytes, "STREAM");
    set16(bytes, 12, Legacy5x::check_value("STREAM"));
    put_file(path, bytes);

    for (const char* typed : {"stream", "Stream"}) {
        script_passwords({typed});
        Area area;
        load(path, area);
        EXPECT_TRUE(area.data(1) == packets[0].data) << typed;
        EXPECT_EQ(area.data(2), "second");
    }
    script_passwords({"streams"});
    Area none;
    // "streams" is refused, and load returns before loading anything.
    load(path, none, PACKET_ERR_PASSWORD);
    EXPECT_TRUE(refused_without_source(path));
    {
        // changed and saved through the stream, it reads back
        script_passwords({"stream"});
        OpenPacketFile f(path, O_RDWR);
        ASSERT_EQ(f.opened, ZT_OK);
        Area area;
        pfxloadFilePrefixes(area.a, &f.pf);
        area.add(3, "third");
        ASSERT_EQ(pfxsavePrefix(area.a, &f.pf), ZT_OK);
        // After the save, the file header is rewritten with the stream's size from encSize.
        ASSERT_EQ(fioupdateFileHeader(&f.enc, encSize(&f.enc)), ZT_OK);
    }
    script_passwords({"stream"});
    Area area;
    load(path, area);
    EXPECT_EQ(area.data(3), "third");
    EXPECT_EQ(area.data(2), "second");
}

TEST(PrefixFile, ResavingAnOpenedFile) {
    // read a packet file, change it in the area, save it over itself
    TempTree t;
    const std::string path = t.path("r");
    ASSERT_EQ(make_packet_file(path, {{0, 1, 0, pattern(900, 1)}, {0, 2, 0, "two"}}, "pw"), ZT_OK);
    {
        script_passwords({"pw"});
        OpenPacketFile f(path, O_RDWR);
        ASSERT_EQ(f.opened, ZT_OK);
        Area area;
        pfxloadFilePrefixes(area.a, &f.pf);
        // Packet type 1 is deleted and a 2000-byte type 3 is added before the file is saved over
        // itself.
        ASSERT_EQ(pfxdeletePrefix(area.a, pfxgetPrefix(area.a, 1, 0)), 0);
        area.add(3, pattern(2000, 3));
        ASSERT_EQ(pfxsavePrefix(area.a, &f.pf), ZT_OK);
        ASSERT_EQ(fioupdateFileHeader(&f.enc, encSize(&f.enc)), ZT_OK);
    }
    script_passwords({"pw"});
    Area area;
    load(path, area);
    EXPECT_EQ(pfxgetPrefix(area.a, 1, 0), 0);
    EXPECT_EQ(area.data(pfxgetPrefix(area.a, 2, 0)), "two");
    EXPECT_TRUE(area.data(pfxgetPrefix(area.a, 3, 0)) == pattern(2000, 3));
}

TEST(PrefixFile, FileFunctionsWithoutAnArea) {
    TempTree t;
    const std::string path = t.path("f");
    ASSERT_EQ(make_packet_file(path, {{0, 4, 0x10, "0123456789"}}), ZT_OK);
    OpenPacketFile f(path, O_RDWR);
    ASSERT_EQ(f.opened, ZT_OK);
    // Starting the search at 2 passes slot 1, the only packet, so nothing is found.
    EXPECT_EQ(pfxgetFilePrefix(&f.pf, 4, 0), 1);
    EXPECT_EQ(pfxgetFilePrefix(&f.pf, 4, 2), 0);
    EXPECT_EQ(pfxgetFilePrefixType(&f.pf, 1), 4);
    EXPECT_EQ(pfxgetFilePrefixFlags(&f.pf, 1), 0x10);
    // The file has no slot 2, so its size is -1.
    EXPECT_EQ(pfxgetFilePrefixSize(&f.pf, 2), -1);
    ASSERT_NE(pfxwGetFilePrefix(&f.pf), nullptr);
    char buf[10];
    // Reading from offset 6 of 10 bytes returns 4, although 10 were asked for.
    EXPECT_EQ(pfxreadFilePrefixData(&f.pf, 1, 6, buf, 10), 4);
    EXPECT_EQ(std::string(buf, 4), "6789");
    EXPECT_EQ(pfxreadFilePrefixData(&f.pf, 1, 10, buf, 10), 0);
    EXPECT_EQ(pfxreadFilePrefixData(&f.pf, 7, 0, buf, 10), -1);
    std::string data = "AB";
    std::int64_t written = 0;
    // The write at offset 3 replaces bytes 3 and 4 in place, and the size stays 10.
    EXPECT_EQ(pfxwriteFilePrefixData(&f.pf, 1, 3, data.data(), 2, &written), ZT_OK);
    EXPECT_EQ(written, 2);
    EXPECT_EQ(pfxreadFilePrefixData(&f.pf, 1, 0, buf, 10), 10);
    EXPECT_EQ(std::string(buf, 10), "012AB56789");
    // An absent slot gives PACKET_ERR_BAD_PACKET and sets written to -1.
    EXPECT_EQ(pfxwriteFilePrefixData(&f.pf, 9, 0, data.data(), 2, &written), PACKET_ERR_BAD_PACKET);
    EXPECT_EQ(written, -1);

    // an attached area stands in for the file
    PrefixArea* area = pfxnewPrefixArea();
    pfxforceNewPrefix(area, 2, 8, 0, 3);
    pfxwSetFilePrefixArea(&f.pf, area);
    EXPECT_EQ(pfxwGetFilePrefixArea(&f.pf), area);
    // Once an area is attached, pfxwGetFilePrefix returns null and lookups use the area's slot 2,
    // not the file's slot 1.
    EXPECT_EQ(pfxwGetFilePrefix(&f.pf), nullptr);
    EXPECT_EQ(pfxgetFilePrefix(&f.pf, PFX_TYPE_ANY, 0), 2);
    EXPECT_EQ(pfxgetFilePrefixSize(&f.pf, 2), 3);
    EXPECT_EQ(pfxwriteFilePrefixData(&f.pf, 2, 0, data.data(), 2, &written), ZT_OK);
    EXPECT_EQ(iopfxClose(&f.pf), ZT_OK);  // frees the attached area
    EXPECT_EQ(f.pf.area, nullptr);
    EXPECT_EQ(f.pf.index, nullptr);
}

TEST(PrefixFile, IndexAtSixteenAndFlushing) {
    // the identifier with a prefix area offset of 16: the index is read there
    TempTree t;
    // A 16-byte header followed directly by the index at offset 16.
    std::string bytes = "\xFFZTC" + std::string(12, '\0');
    std::string entries(28, '\0');
    entries[0] = PFX_FLAG_HEADER;
    // The header entry's count is 2: the header itself and one packet.
    set16(entries, 2, 2);
    entries[15] = 7;        // type
    set16(entries, 16, 1);  // use count
    set32(entries, 20, 3);  // size
    // Offset 44 is 16 plus the 28 bytes of the index, where "xyz" begins.
    set32(entries, 24, 44);
    bytes += entries + "xyz";
    set16(bytes, 14, 5);  // 15 or less means 16
    const std::string path = t.path("16");
    put_file(path, bytes);
    Area area;
    load(path, area);
    EXPECT_EQ(area.data(1), "xyz");
    EXPECT_EQ(pfxgetPrefixType(area.a, 1), 7);

    OpenPacketFile f(path, O_RDWR);
    ASSERT_EQ(f.opened, ZT_OK);
    std::uint32_t written = 7;
    // No index is held yet, so nothing is written and written drops from 7 to 0.
    EXPECT_EQ(pfxflushFilePrefix(&f.pf, 16, &written), ZT_OK);  // no index held
    EXPECT_EQ(written, 0u);
    // The index created here holds only the header entry. Flushing it writes 14 bytes at offset
    // 16, so the count word at 18 reads 1.
    PrefixIndex* index = pfxcreatePrefixIndex(&f.pf);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->count, 1);
    EXPECT_EQ(pfxflushFilePrefix(&f.pf, 16, &written), ZT_OK);
    EXPECT_EQ(written, 14u);
    EXPECT_EQ(get16(slurp(path), 18), 1u);  // the count of the header entry at 16
}

TEST(PrefixFile, HostileIndexesGiveCodes) {
    TempTree t;
    const std::string good_path = t.path("good");
    ASSERT_EQ(make_packet_file(good_path, {{0, 1, 0, "abcdef"}, {0, 2, 0, "ghij"}}), ZT_OK);
    const std::string good = slurp(good_path);
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        int width;
        ZtioResult index;     // reading the index
        unsigned packets;     // packets loaded
    };
    // Fields are relative to the index at 512: flags at +0, type at +1, count at +2, size at +6
    // and offset at +10, with the next entries at +14 and +28. 4682 entries of 14 bytes make 65548
    // bytes. Bad sizes or offsets still let the index read, but the load stops at the first bad
    // entry and keeps only those before it (one packet when the second entry is bad).
    const Case cases[] = {
        {"header flags 3", 512, 3, 1, PACKET_ERR_BAD_INDEX, 0},
        {"header type 1", 513, 1, 1, PACKET_ERR_BAD_INDEX, 0},
        {"count 0", 514, 0, 2, PACKET_ERR_BAD_INDEX, 0},
        {"count past the file", 514, 40, 2, PACKET_ERR_BAD_INDEX, 0},
        {"count past one transfer", 514, 4682, 2, PACKET_ERR_BAD_INDEX, 0},
        {"count of all 16 bits", 514, 0xFFFF, 2, PACKET_ERR_BAD_INDEX, 0},
        {"size past the end", 512 + 14 + 6, 7000, 4, ZT_OK, 0},
        {"size of 4 GiB", 512 + 14 + 6, 0xFFFFFFFF, 4, ZT_OK, 0},
        {"offset past the end", 512 + 14 + 10, 0xFFFFFFF0, 4, ZT_OK, 0},
        {"second offset past the end", 512 + 28 + 10, 600, 4, ZT_OK, 1},
        {"prefix offset past the end", 14, 9000, 2, ZT_ERR_EOF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bad = good;
        if (c.width == 1) bad[c.at] = static_cast<char>(c.value);
        if (c.width == 2) set16(bad, c.at, static_cast<std::uint16_t>(c.value));
        if (c.width == 4) set32(bad, c.at, c.value);
        const std::string path = t.path("bad");
        put_file(path, bad);
        OpenPacketFile f(path);
        ASSERT_EQ(f.opened, ZT_OK);
        PrefixIndex* index = nullptr;
        EXPECT_EQ(pfxreadFilePrefixIndex(&f.pf, &index), c.index);
        Area area;
        pfxloadFilePrefixes(area.a, &f.pf);
        unsigned n = 0;
        for (std::uint16_t i = pfxgetPrefix(area.a, PFX_TYPE_ANY, 0); i;
             i = pfxgetPrefix(area.a, PFX_TYPE_ANY, static_cast<std::uint16_t>(i + 1)))
            ++n;
        EXPECT_EQ(n, c.packets);
    }
    // Entries that each lie inside the file but together claim more than
    // it holds: the load stops before the packet that would go beyond.
    // (Otherwise thousands of entries naming the whole file would hold it
    // in memory thousands of times.)
    {
        std::string bad = good;
        // The third entry (packet 2) is given the whole file's size at offset 0: each entry lies
        // inside the file, but together they claim more than it holds.
        set32(bad, 512 + 28 + 6, static_cast<std::uint32_t>(good.size()));
        set32(bad, 512 + 28 + 10, 0);
        const std::string over = t.path("over");
        put_file(over, bad);
        OpenPacketFile f(over);
        ASSERT_EQ(f.opened, ZT_OK);
        Area area;
        pfxloadFilePrefixes(area.a, &f.pf);
        EXPECT_EQ(pfxgetPrefix(area.a, PFX_TYPE_ANY, 0), 1);
        EXPECT_EQ(pfxgetPrefix(area.a, PFX_TYPE_ANY, 2), 0);
        EXPECT_EQ(area.data(1), "abcdef");
    }
    // a file that ends inside the index
    const std::string path = t.path("cut");
    // The 532 bytes end partway through the first packet entry.
    put_file(path, good.substr(0, 512 + 20));
    OpenPacketFile f(path);
    PrefixIndex* index = nullptr;
    EXPECT_EQ(pfxreadFilePrefixIndex(&f.pf, &index), PACKET_ERR_BAD_INDEX);
}

TEST(PrefixFile, SaveFailuresLeaveTheAreaAsItWas) {
    TempTree t;
    Area area;
    area.add(1, "keep me");
    PrefixFile pf;
    // A default PrefixFile has no file, so the save gives ZT_ERR_NOENT.
    EXPECT_EQ(pfxsavePrefix(area.a, &pf), ZT_ERR_NOENT);  // no file
    PrefixArea broken{};
    EXPECT_EQ(pfxsavePrefix(&broken, &pf), ZT_ERR_NOMEM);

    // a file opened read-only cannot take the index
    const std::string path = t.path("ro");
    ASSERT_EQ(make_packet_file(path, {}), ZT_OK);
    OpenPacketFile f(path, O_RDONLY);
    ASSERT_EQ(f.opened, ZT_OK);
    // The read-only file refuses the index with PACKET_ERR_BAD_PACKET, holds no index afterwards,
    // and the area keeps its data.
    EXPECT_EQ(pfxsavePrefix(area.a, &f.pf), PACKET_ERR_BAD_PACKET);
    EXPECT_EQ(f.pf.index, nullptr);
    EXPECT_EQ(area.data(1), "keep me");
}
