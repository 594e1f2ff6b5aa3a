// The printer packet: reading it whole out of a settings file, and widening
// records of an older size.
#include "printer/ptrpck.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "ptrwriter.h"

namespace {

// Owns the buffer ReadPtrPacket returns and releases it with std::free. Length starts at a
// non-zero marker so the tests can see that every refusal or empty read resets it to 0.
struct Packet {
    ZtioResult result = 0;
    std::uint8_t* data = nullptr;
    std::uint32_t length = 0xDEAD;
    Packet(const std::string& dir, const char* name, std::uint8_t type = PTR_PACKET_TYPE) {
        result = ReadPtrPacket(type, &data, &length, dir.c_str(), name);
    }
    ~Packet() { std::free(data); }
    std::string bytes() const { return std::string(reinterpret_cast<char*>(data), length); }
};

// write_packet_file puts a type-7 packet holding "other" ahead of the printer packet, so each type
// must pick out its own packet, not the first one.
TEST(PrinterPacket, ReadsThePacketOfItsType) {
    TempTree t;
    const std::string packet = ptrwriter::printer_packet({{.name = ptrwriter::ws6("Laser")}});
    ASSERT_EQ(ptrwriter::write_packet_file(t.path(".ztc60.set"), packet), ZT_OK);
    Packet p(t.root(), ".ztc60.set");
    ASSERT_EQ(p.result, ZT_OK);
    EXPECT_EQ(p.bytes(), packet);
    Packet other(t.root(), ".ztc60.set", 7);
    ASSERT_EQ(other.result, ZT_OK);
    EXPECT_EQ(other.bytes(), "other");
}

// A missing file, a file with only a packet of another type and a file with no packets all succeed
// with a null buffer and length 0.
TEST(PrinterPacket, NothingToReadIsAnEmptySuccess) {
    TempTree t;
    ASSERT_EQ(make_packet_file(t.path("no_printers"), {{0, 5, 0, "x"}}), ZT_OK);
    ASSERT_EQ(make_packet_file(t.path("no_packets"), {}), ZT_OK);
    for (const char* name : {"missing", "no_printers", "no_packets"}) {
        SCOPED_TRACE(name);
        Packet p(t.root(), name);
        EXPECT_EQ(p.result, ZT_OK);
        EXPECT_EQ(p.length, 0u);
        EXPECT_EQ(p.data, nullptr);
    }
}

// Each damaged or protected file must fail with its own code and leave data null and length 0.
TEST(PrinterPacket, DamagedOrProtectedFilesAreRefused) {
    TempTree t;
    const std::string packet = ptrwriter::printer_packet({{}, {}});
    ASSERT_EQ(ptrwriter::write_packet_file(t.path("whole"), packet), ZT_OK);
    const std::string whole = slurp(t.path("whole"));
    // The file ends inside the printer packet.
    t.file("cut", whole.substr(0, whole.size() - 100));
    // The index header entry carries flags 3.
    std::string bad_index = whole;
    // Byte 512 is the index header entry's flags byte.
    bad_index[512] = 3;
    t.file("bad_index", bad_index);
    // The last argument sets a password, which makes the reader refuse the file.
    ASSERT_EQ(make_packet_file(t.path("enciphered"), {{0, 1, 0, packet}}, "secret"), ZT_OK);

    const std::pair<const char*, ZtioResult> cases[] = {
        {"cut", PTR_ERR_SHORT_PACKET},
        {"bad_index", PACKET_ERR_BAD_INDEX},
        {"enciphered", PACKET_ERR_PASSWORD},
    };
    for (auto [name, code] : cases) {
        SCOPED_TRACE(name);
        Packet p(t.root(), name);
        EXPECT_EQ(p.result, code);
        EXPECT_EQ(p.length, 0u);
        EXPECT_EQ(p.data, nullptr);
    }
}

// A 442-byte record, the form 2 and 4 size in ptrwriter's layouts, is copied as is and padded with
// zeros up to ptrrec::kSize; 442 + 433 = 875.
TEST(PrinterPacket, OlderRecordsAreWidenedWithZeros) {
    std::string old(442, '\0');
    // Values cycle from 1 to 251, so no copied byte is zero and copied bytes cannot be mistaken
    // for padding.
    for (std::size_t i = 0; i < old.size(); ++i) old[i] = static_cast<char>(i % 251 + 1);
    std::uint8_t out[ptrrec::kSize];
    // Filled with 0xEE so any byte the call leaves untouched would show.
    std::memset(out, 0xEE, sizeof out);
    CnvtP_EntryBuf(reinterpret_cast<const std::uint8_t*>(old.data()), 442, out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 442), old);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out) + 442, 433), std::string(433, '\0'));

    // A longer record of a later release: its first 875 bytes, nothing more.
    std::string later(900, 'L');
    // Sixteen guard bytes past kSize catch any write beyond the record.
    std::uint8_t guarded[ptrrec::kSize + 16];
    std::memset(guarded, 0xEE, sizeof guarded);
    CnvtP_EntryBuf(reinterpret_cast<const std::uint8_t*>(later.data()), 900, guarded);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(guarded), ptrrec::kSize),
              std::string(ptrrec::kSize, 'L'));
    // The first guard byte is intact, so a 900-byte input is cut to kSize bytes.
    EXPECT_EQ(guarded[ptrrec::kSize], 0xEE);
}

}  // namespace
