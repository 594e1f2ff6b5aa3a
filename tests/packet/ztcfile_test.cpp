/*
 * Tests the ZTC packet file header through the functions that create, inspect, update and open
 * such files, reading the results back as raw bytes with the fixture's helpers. Creation writes a
 * 512-byte header: 26 fixed bytes, then filler that changes from one second to the next.
 * fioTestpass reports a version kind and must leave the file position where it was.
 * fioupdateFileHeader stores a size and a 128-byte key block, keeps that block inside the header,
 * and leaves too-small headers and unopened or null handles alone. A new file takes its name only
 * when closed, so abandoning it keeps the earlier file.
 */
#include "packet/ztcfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "packet/cipher.h"
#include "packet_fixture.h"


TEST(ZtcHeader, FreshHeaderFields) {
    TempTree t;
    const std::string path = t.path("h.ztc");
    {
        NewPacketFile c(path, 1, 10, 2, 7);
        ASSERT_EQ(c.r, ZT_OK);
        EXPECT_EQ(c.enc.header_size, 512);
        EXPECT_EQ(c.enc.cipher_kind, 768);
    }
    const std::string h = slurp(path);
    ASSERT_EQ(h.size(), 512u);
    // Bytes 8 to 11 are the product, type, major and minor passed in (1, 10, 2, 7); read low byte
    // first, the pairs at 14 and 24 give the 512 header size and 768 cipher kind checked above.
    const std::string fields("\xFF" "ZTC" "\x00\x02\x00\x00" "\x01\x0A\x02\x07" "\x00\x00"
                             "\x00\x02" "\x04\x00" "\x00\x00" "\x00\x00\x00\x00" "\x00\x03",
                             26);
    EXPECT_EQ(h.substr(0, 26), fields);
}

TEST(ZtcHeader, TestpassReportsTheKinds) {
    TempTree t;
    struct Case {
        std::uint8_t product, type, major, minor;
        std::uint32_t version;
    };
    // Only product 1 with type 10 reports a version: 2.0 gives 60, 1.0 gives 50, 1.1 gives 51; any
    // other product or type gives 0.
    const Case cases[] = {
        {1, 10, 2, 0, 60}, {1, 10, 1, 0, 50}, {1, 10, 1, 1, 51}, {1, 1, 0, 0, 0}, {2, 10, 2, 0, 0},
    };
    for (const Case& c : cases) {
        NewPacketFile f(t.path("k.ztc"), c.product, c.type, c.major, c.minor);
        ASSERT_EQ(f.r, ZT_OK);
        // Seeking to 100 first lets the test check that fioTestpass puts the position back.
        ASSERT_EQ(ZtioSeek(&f.zf, 100, SEEK_SET, nullptr), ZTIO_OK);
        std::uint32_t enc_kind = 99, version = 99;
        std::uint16_t word = 99;
        ASSERT_EQ(fioTestpass(&f.zf, &enc_kind, &word, &version), ZTIO_OK);
        EXPECT_EQ(enc_kind, 0u);
        EXPECT_EQ(word, 0u);
        EXPECT_EQ(version, c.version) << int(c.product) << " " << int(c.type);
        std::uint32_t pos = 0;
        ZtioTell(&f.zf, &pos);
        EXPECT_EQ(pos, 100u);  // the position is restored
    }
}

TEST(ZtcHeader, FillerDiffersFromSecondToSecond) {
    TempTree t;
    std::string first, second;
    // wait for a new second between the two headers, however long that is
    const std::time_t start = std::time(nullptr);
    {
        NewPacketFile c(t.path("a"), 1, 1, 0, 0);
        ASSERT_EQ(c.r, ZT_OK);
    }
    while (std::time(nullptr) == start) ::usleep(20000);
    {
        NewPacketFile c(t.path("b"), 1, 1, 0, 0);
        ASSERT_EQ(c.r, ZT_OK);
    }
    first = slurp(t.path("a"));
    second = slurp(t.path("b"));
    // The 26 field bytes match; the remaining 486 bytes (512 - 26) must differ and must not be all
    // zero.
    EXPECT_EQ(first.substr(0, 26), second.substr(0, 26));
    EXPECT_NE(first.substr(26), second.substr(26));
    EXPECT_NE(first.substr(26), std::string(486, '\0'));
}

TEST(ZtcHeader, UpdateStoresSizeAndKeyBlock) {
    TempTree t;
    const std::string path = t.path("e.ztc");
    {
        NewPacketFile c(path, 1, 1, 0, 0);
        ASSERT_EQ(c.r, ZT_OK);
        for (unsigned i = 0; i < 128; ++i) c.enc.key_block[i] = static_cast<unsigned char>(i + 1);
        c.enc.encryption_kind = ENC_KIND_60;
        ASSERT_EQ(fioupdateFileHeader(&c.enc, 0x01020304), ZT_OK);
    }
    const std::string h = slurp(path);
    // After the update, the word at 12 reads 15, the key block offset at 18 is 28, and the size
    // passed in sits at 20.
    EXPECT_EQ(get16(h, 12), 15u);
    EXPECT_EQ(get16(h, 18), 28u);
    EXPECT_EQ(get32(h, 20), 0x01020304u);
    for (unsigned i = 0; i < 128; ++i) ASSERT_EQ(static_cast<unsigned char>(h[28 + i]), i + 1);
    EXPECT_EQ(h.size(), 512u);
}

TEST(ZtcHeader, UpdateKeepsTheKeyBlockInsideTheHeader) {
    // a key block offset that would run past the header goes to 28
    TempTree t;
    const std::string path = t.path("k.ztc");
    NewPacketFile c(path, 1, 1, 0, 0);
    ASSERT_EQ(c.r, ZT_OK);
    // An offset of 500 plus the 128-byte block would pass the 512-byte header, so the update must
    // put it back to 28 without growing the file.
    ASSERT_EQ(poke16(c.zf, 18, 500), ZTIO_OK);
    c.enc.encryption_kind = ENC_KIND_60;
    EXPECT_EQ(fioupdateFileHeader(&c.enc, 9), ZT_OK);
    std::uint32_t size = 0;
    ZtioSize(&c.zf, &size);
    EXPECT_EQ(size, 512u);
    EXPECT_EQ(get16(c.bytes(), 18), 28u);
}

TEST(ZtcHeader, UpdateLeavesSmallHeadersAndMissingFilesAlone) {
    TempTree t;
    // A 32-byte file whose header size at 14 is 20 has no room for a key block at 28, so its bytes
    // must come back unchanged.
    std::string bytes = "\xFFZTC" + std::string(28, '\x11');
    set16(bytes, 14, 20);
    const std::string path = t.path("small");
    put_file(path, bytes);
    ZtioFile zf;
    EncFile enc;
    enc.file = &zf;
    ASSERT_EQ(ZtioOpen_(path.c_str(), O_RDWR, &zf, 1), ZTIO_OK);
    enc.encryption_kind = ENC_KIND_60;
    EXPECT_EQ(fioupdateFileHeader(&enc, 1234), ZT_OK);
    ZtioClose(&zf);
    EXPECT_EQ(slurp(path), bytes);

    EXPECT_EQ(fioupdateFileHeader(nullptr, 1), ZT_OK);
    EncFile unopened;
    EXPECT_EQ(fioupdateFileHeader(&unopened, 1), ZT_OK);
    // zf was closed above; the update still returns ZT_OK.
    enc.file = &zf;  // closed
    EXPECT_EQ(fioupdateFileHeader(&enc, 1), ZT_OK);
}

TEST(ZtcHeader, UpdateOfAHeaderLongerThanTheFileIsShort) {
    TempTree t;
    const std::string path = t.path("cut");
    NewPacketFile c(path, 1, 1, 0, 0);
    ASSERT_EQ(c.r, ZT_OK);
    // A header size of 600 is larger than the 512-byte file, so reading the whole header falls
    // short.
    ASSERT_EQ(poke16(c.zf, 14, 600), ZTIO_OK);  // the file holds only 512 bytes
    EXPECT_EQ(fioupdateFileHeader(&c.enc, 1), PACKET_ERR_SHORT);
}

TEST(ZtcHeader, TinyFilesAndNonZtcFiles) {
    TempTree t;
    // Ten bytes hold no header: testpass reports kind 0 and leaves version untouched, and encSize
    // gives the full length.
    const std::string tiny = t.file("tiny", "0123456789");
    ZtioFile zf;
    ASSERT_EQ(ZtioOpen_(tiny.c_str(), O_RDONLY, &zf, 1), ZTIO_OK);
    std::uint32_t kind = 7, version = 77;
    std::uint16_t word = 0;
    EXPECT_EQ(fioTestpass(&zf, &kind, &word, &version), ZTIO_OK);
    EXPECT_EQ(kind, 0u);
    EXPECT_EQ(version, 77u);  // untouched
    ZtioClose(&zf);

    EncFile enc;
    EXPECT_EQ(encOpen(tiny.c_str(), O_RDONLY, &zf, &enc), ZT_OK);
    EXPECT_EQ(encSize(&enc), 10u);
    encClose(&enc);

    // the identifier with a prefix area offset below 24 is not a ZTC file
    std::string low = "\xFFZTC" + std::string(60, '\0');
    set16(low, 14, 16);
    set32(low, 20, 5);
    const std::string path = t.path("low");
    put_file(path, low);
    EXPECT_EQ(encOpen(path.c_str(), O_RDONLY, &zf, &enc), ZT_OK);
    EXPECT_EQ(encSize(&enc), 64u);
    encClose(&enc);
    set16(low, 14, 24);
    put_file(path, low);
    EXPECT_EQ(encOpen(path.c_str(), O_RDONLY, &zf, &enc), ZT_OK);
    EXPECT_EQ(encSize(&enc), 5u);
    encClose(&enc);
}

TEST(ZtcHeader, ANewFileReplacesItsNameOnlyWhenClosed) {
    TempTree outside, t;
    const std::string victim = outside.file("victim", "precious");
    const std::string path = t.path("p.ztc");
    // The name is a link to a file outside the tree; after close it must be a regular file while
    // the target keeps its bytes.
    ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0);
    {
        NewPacketFile f(path);
        ASSERT_EQ(f.r, ZT_OK);
        EXPECT_TRUE(exists(path));
        EXPECT_EQ(slurp(victim), "precious");  // the link is still the link
    }
    EXPECT_EQ(slurp(victim), "precious");
    struct stat st;
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    const std::string made = slurp(path);
    EXPECT_EQ(made.substr(0, 4), "\xFFZTC");
    // dropped: the name keeps the earlier file, no temporary file stays
    ZtioFile zf;
    EncFile enc;
    enc.file = &zf;
    // Abandoning the new file must leave the earlier contents and no extra entry in the directory.
    ASSERT_EQ(fiocreateZTCFile(path.c_str(), 2, 2, 0, 0, &enc), ZT_OK);
    EXPECT_EQ(ZtioAbandon(&zf), ZTIO_OK);
    encClose(&enc);
    EXPECT_TRUE(slurp(path) == made);
    int files = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(t.root())) ++files;
    EXPECT_EQ(files, 1);
}

TEST(ZtcHeader, ErrorsAreGeneralCodes) {
    TempTree t;
    ZtioFile zf;
    EncFile enc;
    enc.file = &zf;
    // A missing directory and an EncFile with no bound file both give ZT_ERR_NOENT.
    EXPECT_EQ(fiocreateZTCFile(t.path("no/such/dir/f").c_str(), 1, 1, 0, 0, &enc), ZT_ERR_NOENT);
    EncFile unbound;
    EXPECT_EQ(fiocreateZTCFile(t.path("f").c_str(), 1, 1, 0, 0, &unbound), ZT_ERR_NOENT);
    EXPECT_EQ(encOpen(t.path("missing").c_str(), O_RDONLY, &zf, &enc), ZT_ERR_NOENT);
}
