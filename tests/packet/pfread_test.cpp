/*
 * Tests the reader of the older 5.x packet file format. pfopen reads the file header and the first
 * index block into the caller's buffer. pffind walks that index one chunk at a time and follows
 * each block's next-block offset into the following block, and pfread copies the data of the
 * packet it found out in pieces. The index and packet control blocks carry the position from one
 * call to the next, so each find must be set to restart or to continue. Test files are built with
 * the Legacy5x fixture, and hostile ones are made by patching its bytes.
 */
#include "packet/pfread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "packet_fixture.h"

namespace {

// A 5.x file opened with pfopen, closed at the end of the scope.
struct Opened {
    ZtioFile zf;
    EncFile enc;
    PfIndexControl icb;
    PfPacketControl pcb;
    std::vector<std::uint8_t> buffer;
    ZtioResult r;
    // pfopen is given the address of this counter; the password test expects it to read 1 after a
    // null answer ends the prompting.
    int cancelled = 0;
    // The default of 50 bytes holds five 10-byte index entries, which the first test reads back as
    // chunk_entries.
    Opened(const std::string& path, std::uint16_t buffer_size = 50) : buffer(buffer_size) {
        enc.password_source = scripted_password;
        r = pfopen(&enc, &zf, path.c_str(), &icb, buffer.data(), buffer_size, O_RDONLY,
                   &cancelled);
    }
    ~Opened() { pfclos(&enc); }
    // pffind from the start (restart) or on (continue).
    ZtioResult find(std::int16_t type, bool restart = true) {
        pcb.type = type;
        // pffind only scans from one of these two states; a finished find leaves the state at
        // PF_STATE_DONE, and calling it again from there scans nothing.
        pcb.state = restart ? PF_STATE_RESTART : PF_STATE_CONTINUE;
        return pffind(&enc, nullptr, &pcb, &icb);
    }
    // Each pfread copies at most max bytes into piece and lowers remaining, so the drop in
    // remaining is the length to append. For example, 22 bytes read with max 5 arrive as 5, 5, 5,
    // 5 and 2. A failing read ends the loop, so a short result shows up in the comparison.
    std::string read_all(std::uint16_t max) {
        std::string out;
        std::vector<std::uint8_t> piece(max);
        pcb.destination = piece.data();
        pcb.max_read = max;
        while (pcb.remaining) {
            const std::uint32_t before = pcb.remaining;
            if (pfread(&enc, nullptr, &pcb) != ZT_OK) break;
            out.append(reinterpret_cast<char*>(piece.data()), before - pcb.remaining);
        }
        return out;
    }
};

Legacy5x::Packet packet(std::uint16_t type, std::size_t size) {
    // The data pattern is seeded with the type, so each packet's bytes differ from the others.
    return {type, pattern(size, type)};
}

// A first block of 12 entries (11 packets) and a second block of 3.
Legacy5x two_blocks() {
    Legacy5x f;
    f.blocks.resize(2);
    // Packet t has 20 + t bytes, so packet 11 has 31; with its header entry the block holds 12
    // entries.
    for (std::uint16_t t = 1; t <= 11; ++t) f.blocks[0].push_back(packet(t, 20 + t));
    for (std::uint16_t t = 21; t <= 23; ++t) f.blocks[1].push_back(packet(t, t));
    return f;
}

}  // namespace

TEST(LegacyReader, ChunksOfTheFirstBlockThenTheNext) {
    TempTree t;
    const Legacy5x file = two_blocks();
    const std::string path = t.path("two");
    put_file(path, file.build());
    Opened o(path);
    ASSERT_EQ(o.r, ZT_OK);
    // A 50-byte buffer holds 5 entries of 10 bytes each, and the 12-entry block is 120 bytes long.
    EXPECT_EQ(o.icb.chunk_entries, 5);
    EXPECT_EQ(o.icb.chunk_length, 50);
    EXPECT_EQ(o.icb.block_entries, 12);
    EXPECT_EQ(o.icb.block_length, 120);
    EXPECT_EQ(o.icb.current, 1);
    EXPECT_EQ(o.icb.next_block, file.block_offsets()[1]);

    // the last packet of the first block lies in the chunk of entries 10 to 14
    ASSERT_EQ(o.find(11), ZT_OK);
    // Entry 11 is in the third chunk (entries 10 to 14). current is the entry after the match, and
    // the position is the block start 16 plus three 50-byte chunks.
    EXPECT_EQ(o.icb.current, 12);
    EXPECT_EQ(o.icb.position, 16u + 150);
    EXPECT_EQ(o.pcb.state, PF_STATE_DONE);
    EXPECT_EQ(o.read_all(64), pattern(31, 11));

    // a packet of the second block: the chain is followed
    ASSERT_EQ(o.find(22), ZT_OK);
    EXPECT_EQ(o.icb.block_offset, file.block_offsets()[1]);
    EXPECT_EQ(o.pcb.remaining, 22u);
    EXPECT_EQ(o.read_all(5), pattern(22, 22));

    EXPECT_EQ(o.find(99), PACKET_ERR_BAD_INDEX);  // no further block
    // A restart goes back to the first block after the chain was followed; packet 4 is 24 bytes
    // long.
    EXPECT_EQ(o.find(4), ZT_OK);
    EXPECT_EQ(o.pcb.remaining, 24u);
}

TEST(LegacyReader, AnyTypeReturnsHeaderEntriesToo) {
    TempTree t;
    const std::string path = t.path("any");
    Legacy5x file = two_blocks();
    file.end_marker = true;
    put_file(path, file.build());
    Opened o(path);
    ASSERT_EQ(o.r, ZT_OK);
    std::vector<std::uint16_t> seen;
    // PF_TYPE_ANY also matches each block's header entry, which reads back as 0xFFFB before that
    // block's packets; the end marker is never returned.
    ZtioResult r = o.find(PF_TYPE_ANY);
    while (r == ZT_OK) {
        seen.push_back(static_cast<std::uint16_t>(o.pcb.type));
        r = o.find(PF_TYPE_ANY, false);
    }
    EXPECT_EQ(r, PACKET_ERR_BAD_INDEX);
    const std::vector<std::uint16_t> want = {0xFFFB, 1,  2,  3,      4,  5,  6,  7,
                                             8,      9,  10, 11,     0xFFFB, 21, 22, 23};
    EXPECT_EQ(seen, want);
    // When the scan ends, pcb.type is set back to 0.
    EXPECT_EQ(o.pcb.type, 0);
}

TEST(LegacyReader, FindWithoutAResetStateScansNothing) {
    TempTree t;
    const std::string path = t.path("s");
    put_file(path, two_blocks().build());
    Opened o(path);
    ASSERT_EQ(o.r, ZT_OK);
    ASSERT_EQ(o.find(3), ZT_OK);
    o.pcb.type = 5;
    // The state is still PF_STATE_DONE from the find above, so the call returns that state and
    // leaves the type as it was set.
    EXPECT_EQ(pffind(&o.enc, nullptr, &o.pcb, &o.icb), PF_STATE_DONE);
    EXPECT_EQ(o.pcb.type, 5);
}

TEST(LegacyReader, ReadsInPiecesOfTheMaximum) {
    TempTree t;
    Legacy5x file;
    file.blocks = {{packet(7, 700)}};
    const std::string path = t.path("r");
    put_file(path, file.build());
    Opened o(path);
    ASSERT_EQ(o.r, ZT_OK);
    ASSERT_EQ(o.find(7), ZT_OK);
    std::vector<std::uint8_t> buf(634);
    o.pcb.destination = buf.data();
    o.pcb.max_read = 634;
    // The first read copies 634 of the 700 bytes. The second copies the remaining 66 to the start
    // of buf, and a third read with nothing left still returns ZT_OK.
    EXPECT_EQ(pfread(&o.enc, nullptr, &o.pcb), ZT_OK);
    EXPECT_EQ(o.pcb.remaining, 66u);
    EXPECT_EQ(pfread(&o.enc, nullptr, &o.pcb), ZT_OK);
    EXPECT_EQ(o.pcb.remaining, 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf.data()), 66), pattern(700, 7).substr(634));
    EXPECT_EQ(pfread(&o.enc, nullptr, &o.pcb), ZT_OK);  // nothing left
}

TEST(LegacyReader, EndOfIndexAndNotAPrefixFile) {
    TempTree t;
    Legacy5x file;
    file.blocks = {{packet(1, 3), packet(2, 3)}};
    file.end_marker = true;
    const std::string path = t.path("end");
    put_file(path, file.build());
    {
        Opened o(path);
        ASSERT_EQ(o.r, ZT_OK);
        EXPECT_EQ(o.find(9), PACKET_ERR_BAD_INDEX);
        EXPECT_EQ(o.pcb.type, 0);
    }
    struct Case {
        const char* what;
        std::string bytes;
        std::uint16_t buffer;
        ZtioResult want;
    };
    std::string wrong_type = file.build();
    // The first index entry begins at offset 16. Its type word is replaced here, and the block's
    // entry count at 18 is set to 0 below.
    set16(wrong_type, 16, 0xFFFA);
    std::string no_entries = file.build();
    set16(no_entries, 18, 0);
    // Each of these opens must fail and close the file again. A 9-byte buffer cannot hold one
    // 10-byte entry, and the cuts at 20 and 40 bytes end inside the first entry and inside the
    // first chunk.
    const Case cases[] = {
        {"not a header entry", wrong_type, 50, PACKET_ERR_NOT_PREFIX},
        {"a buffer too small for one entry", file.build(), 9, PACKET_ERR_NOT_PREFIX},
        {"a block of no entries", no_entries, 50, PACKET_ERR_NOT_PREFIX},
        {"under 10 bytes", "\xFFZTC\0", 50, PF_SHORT_FILE},
        {"ends inside the first entry", file.build().substr(0, 20), 50, ZT_ERR_EOF},
        {"ends inside the first chunk", file.build().substr(0, 40), 50, ZT_ERR_EOF},
    };
    for (const Case& c : cases) {
        put_file(path, c.bytes);
        Opened o(path, c.buffer);
        EXPECT_EQ(o.r, c.want) << c.what;
        EXPECT_EQ(o.zf.descriptor, -1) << c.what;  // closed again
    }
}

TEST(LegacyReader, HostileChains) {
    TempTree t;
    Legacy5x file = two_blocks();
    std::string bytes = file.build();
    const std::uint32_t second = file.block_offsets()[1];
    // the second block's next offset points back at the first
    set32(bytes, second + 6, 16);
    const std::string path = t.path("loop");
    put_file(path, bytes);
    {
        Opened o(path);
        ASSERT_EQ(o.r, ZT_OK);
        EXPECT_EQ(o.find(99), PACKET_ERR_BAD_INDEX);
    }
    // A block that names itself as the next, with a few entries and with
    // many: each round of the second loop reads thousands of chunks, so the
    // scan must end after looking at about as many entries as the file
    // holds, not after as many rounds.
    Legacy5x big;
    big.blocks.resize(1);
    // 20000 one-byte packets, so one block spans thousands of 5-entry chunks.
    for (unsigned i = 0; i < 20000; ++i) big.blocks[0].push_back(packet(7, 1));
    const struct {
        const Legacy5x& file;
        std::int16_t present;
    } selves[] = {{file, 3}, {big, 7}};
    for (const auto& self : selves) {
        bytes = self.file.build();
        // The first block's next-block field, 6 bytes into the block, names the block itself.
        set32(bytes, 16 + 6, 16);
        put_file(path, bytes);
        Opened o(path);
        ASSERT_EQ(o.r, ZT_OK);
        EXPECT_EQ(o.find(99), PACKET_ERR_BAD_INDEX);
        // After the failed scan, a restart still finds a packet that is present.
        EXPECT_EQ(o.find(self.present), ZT_OK);
    }
    // a next block past the end of the file
    bytes = file.build();
    // A next-block offset far past the file ends the scan with ZT_ERR_EOF rather than BAD_INDEX.
    set32(bytes, 16 + 6, 0x7FFFFFF0);
    put_file(path, bytes);
    {
        Opened o(path);
        ASSERT_EQ(o.r, ZT_OK);
        EXPECT_EQ(o.find(99), ZT_ERR_EOF);
        EXPECT_EQ(o.pcb.type, 0);
    }
}

TEST(LegacyReader, ScanGoesOnAfterAMatchOnABlocksLastEntry) {
    // the block's entries do not fit one chunk; after the match on its last
    // entry the scan stops at the block's end and goes to the next block
    TempTree t;
    const std::string path = t.path("c");
    put_file(path, two_blocks().build());
    Opened o(path);
    ASSERT_EQ(o.r, ZT_OK);
    ASSERT_EQ(o.find(11), ZT_OK);
    // Continuing from the match on entry 11 returns the second block's header entry next, and then
    // packet 21.
    ASSERT_EQ(o.find(PF_TYPE_ANY, false), ZT_OK);
    EXPECT_EQ(o.pcb.type, static_cast<std::int16_t>(0xFFFB));
    ASSERT_EQ(o.find(PF_TYPE_ANY, false), ZT_OK);
    EXPECT_EQ(o.pcb.type, 21);
}

TEST(LegacyReader, PasswordsAreAskedForUpToThreeTimes) {
    TempTree t;
    Legacy5x file;
    file.blocks = {{packet(5, 100)}};
    // The password is stored in upper case; the cases below show that answers typed in lower case
    // are accepted.
    file.password = "OPEN UP";
    const std::string path = t.path("pw");
    put_file(path, file.build());
    struct Case {
        std::vector<const char*> answers;
        ZtioResult want;
        unsigned asked;
        int cancelled;
    };
    // The fourth answer is never asked for. A null answer stops the prompting after two asks and
    // sets the cancelled flag.
    const Case cases[] = {
        {{"open up"}, ZT_OK, 1, 0},
        {{"wrong", "open up"}, ZT_OK, 2, 0},
        {{"wrong", "wrong", "open up"}, ZT_OK, 3, 0},
        {{"wrong", "wrong", "wrong", "open up"}, PACKET_ERR_PASSWORD, 3, 0},
        {{"wrong", nullptr}, PACKET_ERR_PASSWORD, 2, 1},
    };
    for (const Case& c : cases) {
        script_passwords(c.answers);
        Opened o(path);
        EXPECT_EQ(o.r, c.want);
        EXPECT_EQ(g_script.asked, c.asked);
        EXPECT_EQ(o.cancelled, c.cancelled);
        // A nonzero result is a failure, and the file must have been closed again.
        if (c.want) {
            EXPECT_EQ(o.zf.descriptor, -1);
            continue;
        }
        ASSERT_EQ(o.find(5), ZT_OK);
        EXPECT_EQ(o.read_all(64), pattern(100, 5));  // through the stream
    }
}

TEST(LegacyReader, AnOpenFileIsUsedAsItIs) {
    TempTree t;
    const std::string path = t.path("open");
    put_file(path, two_blocks().build());
    ZtioFile zf;
    // An already-open ZtioFile is handed to pfopen. pfopen uses it as it is (enc.file points at
    // it), and pfclos closes it.
    ASSERT_EQ(ZtioOpen_(path.c_str(), O_RDONLY, &zf, 1), ZTIO_OK);
    EncFile enc;
    PfIndexControl icb;
    std::uint8_t buffer[100];
    EXPECT_EQ(pfopen(&enc, &zf, path.c_str(), &icb, buffer, sizeof buffer, O_RDONLY, nullptr),
              ZT_OK);
    EXPECT_EQ(enc.file, &zf);
    // A 100-byte buffer gives 10 entries per chunk.
    EXPECT_EQ(icb.chunk_entries, 10);
    EXPECT_EQ(pfclos(&enc), ZT_OK);
    EXPECT_EQ(zf.descriptor, -1);
}

TEST(LegacyReader, HeaderTemplate) {
    // pfclr returns its first argument and writes both arguments into the global 16-byte template
    // pfblk, at offsets 10 and 11.
    EXPECT_EQ(pfclr(3, 4), 3);
    const std::uint8_t want[16] = {0xFF, 'Z', 'T', 'C', 16, 0, 0, 0, 1, 10, 3, 4, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(pfblk, want, 16), 0);
    EXPECT_EQ(sizeof pfiblk, 50u);
}
