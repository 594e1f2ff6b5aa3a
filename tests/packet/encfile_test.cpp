/*
 * Tests the enciphered file layer end to end through the packet fixtures. Files are created with
 * fiocreateZTCFile, made kind 60 with fioaddEncryption6, written and read through encWrite and
 * encRead, finished with fioupdateFileHeader, and reopened by encVerifyOpen, which asks the
 * scripted password source. The tests pin down the password checks and letter case for cipher
 * kinds 512 and 768, and how writes round out to 512-byte blocks after a plain 512-byte header.
 * They also cover reads past the end or into a cut block, the key-block flags, and the older
 * kind-50 stream.
 */
#include "packet/encfile.h"

#include <gtest/gtest.h>

#include <string>

#include "packet/cipher.h"
#include "packet_fixture.h"

namespace {

// A fresh kind-60 file (header only, password "Pass word"), open read-write.
struct Kind60 : NewPacketFile {
    // Enciphering runs only when creation succeeded, so r holds the first failure of the two and a
    // test checks just f.r.
    explicit Kind60(const std::string& path, const char* password = "Pass word")
        : NewPacketFile(path) {
        if (!r) r = encipher(password);
    }
    // Reads n bytes at absolute offset at, checks the result code against want, and trims the
    // string to the count reported. A read past the end therefore returns fewer bytes.
    std::string read(std::uint32_t at, std::uint16_t n, ZtioResult want = ZT_OK) {
        std::string s(n, '\0');
        std::uint16_t got = 0;
        EXPECT_EQ(encRead(&enc, at, n, s.data(), &got), want);
        s.resize(got);
        return s;
    }
    // Returns the count encWrite reports, which, as the tests below show, is the bytes put on
    // disk. That means header bytes as they are plus whole 512-byte blocks, so 28 bytes at 512
    // report 512.
    std::uint16_t write(std::uint32_t at, std::string data) {
        std::uint16_t count = 0;
        EXPECT_EQ(encWrite(&enc, SEEK_SET, at, static_cast<std::uint16_t>(data.size()), data.data(),
                           &count),
                  ZT_OK);
        return count;
    }
    // The size on disk can differ from encSize. After the unaligned write below, encSize is 2588
    // while the file holds 2560.
    std::uint32_t file_size() {
        std::uint32_t n = 0;
        ZtioSize(&zf, &n);
        return n;
    }
};

// Finishes a Kind60 file's header so that it can be opened again.
void finish(Kind60& f) {
    // The length written into the header is encSize, for example 512 + 3072 in the reopen test.
    ASSERT_EQ(fioupdateFileHeader(&f.enc, encSize(&f.enc)), ZT_OK);
}

}  // namespace

// The file was made without a password, so it must open as plain. The password source is never
// called, even though an answer is scripted.
TEST(EncFile, PlainFilesNeverAskForAPassword) {
    TempTree t;
    const std::string path = t.path("plain");
    ASSERT_EQ(make_packet_file(path, {{0, 1, 0, "data"}}), ZT_OK);
    script_passwords({"never"});
    OpenPacketFile f(path);
    EXPECT_EQ(f.opened, ZT_OK);
    EXPECT_EQ(f.enc.encryption_kind, ENC_KIND_PLAIN);
    EXPECT_EQ(g_script.asked, 0u);
}

// The same file is opened with the right password, a wrong one and a null answer. Each open is in
// its own scope, so the file is closed between them.
TEST(EncFile, Kind60PasswordChecks) {
    TempTree t;
    const std::string path = t.path("k60");
    ASSERT_EQ(make_packet_file(path, {{0, 1, 0, pattern(700, 1)}}, "Right one"), ZT_OK);
    {
        script_passwords({"Right one"});
        OpenPacketFile f(path);
        EXPECT_EQ(f.opened, ZT_OK);
        EXPECT_EQ(f.enc.encryption_kind, ENC_KIND_60);
        EXPECT_EQ(f.enc.cipher_kind, 768);
        EXPECT_EQ(f.enc.block_size, 512);
        EXPECT_EQ(f.enc.header_size, 512);
        EXPECT_EQ(f.enc.version_kind, 0u);  // product 1, file type 1
    }
    {
        // a wrong password (in another case: kind 768 takes it as typed)
        script_passwords({"RIGHT ONE"});
        // A wrong password is not a cancel. The file stays open, is treated as plain and has no
        // cipher, whereas a null answer below sets cancelled and closes the descriptor.
        OpenPacketFile f(path);
        EXPECT_EQ(f.opened, PACKET_ERR_PASSWORD);
        EXPECT_EQ(f.cancelled, 0);
        EXPECT_GE(f.zf.descriptor, 0);  // still open, and plain
        EXPECT_EQ(f.enc.encryption_kind, ENC_KIND_PLAIN);
        EXPECT_EQ(f.enc.cipher, nullptr);
    }
    {
        script_passwords({nullptr});
        OpenPacketFile f(path);
        EXPECT_EQ(f.opened, PACKET_ERR_PASSWORD);
        EXPECT_EQ(f.cancelled, 1);
        EXPECT_EQ(f.zf.descriptor, -1);  // closed again
    }
    // no password source at all counts as no password
    EXPECT_TRUE(refused_without_source(path));
}

// 28 bytes at offset 512 fill one whole 512-byte block. The reported count, encSize and the size
// on disk all come to 1024.
TEST(EncFile, WriteOfAFewBytesFillsOneBlock) {
    TempTree t;
    Kind60 f(t.path("w"));
    ASSERT_EQ(f.r, ZT_OK);
    EXPECT_EQ(f.write(512, pattern(28, 2)), 512);
    EXPECT_EQ(encSize(&f.enc), 1024u);
    EXPECT_EQ(f.file_size(), 1024u);
    EXPECT_EQ(f.read(512, 14), pattern(28, 2).substr(0, 14));
    // the block on disk is enciphered
    EXPECT_EQ(f.bytes().substr(512, 28).find(pattern(28, 2).substr(0, 8)), std::string::npos);
}

// The first write fills the four blocks from 512 to 2560. The 2000 bytes at 540 end at 2540, so
// they touch all four blocks, and the count is 2048. The bytes 512..540 and 2540..2560 around them
// must survive.
TEST(EncFile, UnalignedWriteMergesItsEdgeBlocks) {
    TempTree t;
    Kind60 f(t.path("m"));
    ASSERT_EQ(f.r, ZT_OK);
    const std::string before = pattern(2560 - 512, 3);
    ASSERT_EQ(f.write(512, before), 2048);
    const std::string data = pattern(2000, 4);
    std::string copy = data;
    std::uint16_t count = 0;
    ASSERT_EQ(encWrite(&f.enc, SEEK_SET, 540, 2000, copy.data(), &count), ZT_OK);
    EXPECT_EQ(count, 2048);
    EXPECT_EQ(encSize(&f.enc), 2588u);
    EXPECT_EQ(f.file_size(), 2560u);
    // the written bytes, and the bytes around them kept by the merges
    EXPECT_EQ(f.read(540, 2000), data);
    EXPECT_EQ(f.read(512, 28), before.substr(0, 28));
    // Offset 2540 is 2028 bytes past 512, hence before.substr(2028).
    EXPECT_EQ(f.read(2540, 20), before.substr(2028, 20));
    // reads at the current position go on where the last one stopped
    ASSERT_EQ(ZtioSeek(&f.zf, 530, SEEK_SET, nullptr), ZTIO_OK);
    std::string piece(20, '\0');
    std::uint16_t n = 0;
    ASSERT_EQ(encRead(&f.enc, ENC_CURRENT, 10, piece.data(), &n), ZT_OK);
    ASSERT_EQ(encRead(&f.enc, ENC_CURRENT, 10, piece.data() + 10, &n), ZT_OK);
    EXPECT_EQ(piece, before.substr(18, 10) + data.substr(0, 10));
    // whence 1 and 2: from the current position, from the end
    ASSERT_EQ(ZtioSeek(&f.zf, 600, SEEK_SET, nullptr), ZTIO_OK);
    copy = "xyz";
    ASSERT_EQ(encWrite(&f.enc, SEEK_CUR, 10, 3, copy.data(), &count), ZT_OK);
    copy = "END";
    ASSERT_EQ(encWrite(&f.enc, SEEK_END, 0, 3, copy.data(), &count), ZT_OK);
    EXPECT_EQ(f.read(610, 3), "xyz");
    EXPECT_EQ(f.read(2560, 3), "END");
}

// 100 bytes at 500 span the header's last 12 bytes and the first block. The count is those 12
// bytes plus one whole block, and the 12 header bytes on disk equal the data unchanged.
TEST(EncFile, HeaderBytesStayPlainInAnEncipheredFile) {
    TempTree t;
    Kind60 f(t.path("h"));
    ASSERT_EQ(f.r, ZT_OK);
    const std::string data = pattern(100, 5);
    EXPECT_EQ(f.write(500, data), 12 + 512);
    EXPECT_EQ(f.read(500, 100), data);
    EXPECT_EQ(f.bytes().substr(500, 12), data.substr(0, 12));
}

// After the truncation to 1300, the block 1024..1536 is cut. Reads and writes that touch it answer
// ZT_ERR_UNSUPPORTED, while the longer read still delivers the intact block 512..1024.
TEST(EncFile, ReadsPastTheEndAndDamagedBlocks) {
    TempTree t;
    const std::string path = t.path("d");
    {
        Kind60 f(path);
        ASSERT_EQ(f.r, ZT_OK);
        ASSERT_EQ(f.write(512, pattern(1024, 6)), 1024);
        // a read that runs past the last block delivers what there is
        EXPECT_EQ(f.read(1000, 1000, ZT_ERR_EOF), pattern(1024, 6).substr(488));
        EXPECT_EQ(f.read(1536, 10, ZT_ERR_EOF), "");
        EXPECT_EQ(f.read(512, 1024), pattern(1024, 6));
        // a file that ends inside a block cannot be deciphered there
        ASSERT_EQ(ZtioTruncate(&f.zf, 1300), ZTIO_OK);
        EXPECT_EQ(f.read(1100, 10, ZT_ERR_UNSUPPORTED), "");
        EXPECT_EQ(f.read(512, 1024, ZT_ERR_UNSUPPORTED), pattern(1024, 6).substr(0, 512));
        std::string one = "x";
        std::uint16_t count = 0;
        EXPECT_EQ(encWrite(&f.enc, SEEK_SET, 1030, 1, one.data(), &count), ZT_ERR_UNSUPPORTED);
        // With encryption kind 7, both reading and writing answer ZT_ERR_UNSUPPORTED. The kind is
        // set back before the fixture's destructor closes the file.
        f.enc.encryption_kind = 7;
        EXPECT_EQ(f.read(512, 4, ZT_ERR_UNSUPPORTED), "");
        EXPECT_EQ(encWrite(&f.enc, SEEK_SET, 512, 1, one.data(), &count), ZT_ERR_UNSUPPORTED);
        f.enc.encryption_kind = ENC_KIND_60;
    }
}

// 3000 bytes at 512 take 3072 on disk. After reopening with the same password they read back
// unchanged, and the header holds 15 at offset 12 and 512 + 3072 at offset 20.
TEST(EncFile, Kind60FileReopenedReadsBack) {
    TempTree t;
    const std::string path = t.path("r");
    const std::string data = pattern(3000, 7);
    {
        Kind60 f(path, "again");
        ASSERT_EQ(f.r, ZT_OK);
        ASSERT_EQ(f.write(512, data), 3072);
        finish(f);
    }
    script_passwords({"again"});
    OpenPacketFile f(path, O_RDWR);
    ASSERT_EQ(f.opened, ZT_OK);
    std::string got(3000, '\0');
    std::uint16_t n = 0;
    EXPECT_EQ(encRead(&f.enc, 512, 3000, got.data(), &n), ZT_OK);
    EXPECT_EQ(got, data);
    const std::string h = slurp(path).substr(0, 512);
    EXPECT_EQ(get16(h, 12), 15u);
    EXPECT_EQ(get32(h, 20), 512u + 3072u);
}

// Each case writes a new key block over a fresh Kind60 file with the given flags, finishes it, and
// reopens it. Flags 2 give kind 60, 0 gives a plain file, and 2 with 0x10 is refused as
// unsupported and left plain.
TEST(EncFile, KeyBlockFlagsDecideWhatTheFileIs) {
    TempTree t;
    struct Case {
        std::uint16_t flags;  // given to fioaddEncryption6, which adds 0x28
        ZtioResult open;
        std::uint32_t kind;
    };
    const Case cases[] = {
        {2, ZT_OK, ENC_KIND_60},
        {0, ZT_OK, ENC_KIND_PLAIN},  // not enciphered after all
        {2 | 0x10, ZT_ERR_UNSUPPORTED, ENC_KIND_PLAIN},
    };
    for (const Case& c : cases) {
        // All cases reuse one path, and each case creates the file anew.
        const std::string path = t.path("f");
        {
            Kind60 f(path, "pw");
            ASSERT_EQ(f.r, ZT_OK);
            ASSERT_EQ(fioaddEncryption6(&f.enc, c.flags, 1, 2, 3), CIPHER_OK);
            finish(f);
        }
        script_passwords({"pw"});
        OpenPacketFile f(path);
        EXPECT_EQ(f.opened, c.open) << c.flags;
        EXPECT_EQ(f.enc.encryption_kind, c.kind) << c.flags;
    }
    // a key block whose block size is not fixed
    const std::string path = t.path("g");
    {
        Kind60 f(path, "pw");
        ASSERT_EQ(f.r, ZT_OK);
        // The password goes in the 16-bit form, each character followed by a zero byte, so "pw"
        // takes four bytes.
        const unsigned char pw[] = {'p', 0, 'w', 0};
        ASSERT_EQ(jrbuffirstZTcode(768, 4, 0, CIPHER_FLAG_ENCIPHERED, nullptr, pw, f.enc.key_block,
                                   f.enc.cipher),
                  CIPHER_OK);
        finish(f);
    }
    script_passwords({"pw"});
    OpenPacketFile f(path);
    EXPECT_EQ(f.opened, ZT_ERR_UNSUPPORTED);
}

// Two files are compared. One has a key block of cipher kind 512, written with the password in
// upper case. The other is an ordinary kind-768 file with "Sesame". Kind 512 accepts the right
// word in any letter case; kind 768 only as typed.
TEST(EncFile, CipherKinds512And768TakeLetterCaseDifferently) {
    TempTree t;
    // A kind-60 file whose key block is of cipher kind 512, as older
    // programs made them: the password goes in upper case.
    const std::string path512 = t.path("c512");
    {
        Kind60 f(path512, "x");
        ASSERT_EQ(f.r, ZT_OK);
        // The 768 context from Kind60 is released and replaced by a 512 one. The key block and the
        // data block written next then use kind 512.
        jrbufscanZTcharex(768, f.enc.cipher);
        f.enc.cipher = jrbuflength(512);
        f.enc.cipher_kind = 512;
        const unsigned char pw[] = {'S', 0, 'E', 0, 'S', 0, 'A', 0, 'M', 0, 'E', 0};
        ASSERT_EQ(jrbuffirstZTcode(512, sizeof pw, 512, 0x0A, nullptr, pw, f.enc.key_block,
                                   f.enc.cipher),
                  CIPHER_OK);
        ASSERT_EQ(f.write(512, "old data"), 512);
        finish(f);
        // Only after finishing is the header word at offset 24 set to 512, which is the same word
        // the unknown-kind test sets to 600.
        ASSERT_EQ(poke16(f.zf, 24, 512), ZTIO_OK);
    }
    const std::string path768 = t.path("c768");
    {
        Kind60 f(path768, "Sesame");
        ASSERT_EQ(f.r, ZT_OK);
        finish(f);
    }
    struct Case {
        const std::string* path;
        const char* password;
        ZtioResult want;
    };
    const Case cases[] = {
        {&path512, "sesame", ZT_OK},         {&path512, "SeSaMe", ZT_OK},
        {&path512, "sesam", PACKET_ERR_PASSWORD}, {&path768, "Sesame", ZT_OK},
        {&path768, "sesame", PACKET_ERR_PASSWORD}, {&path768, "SESAME", PACKET_ERR_PASSWORD},
    };
    for (const Case& c : cases) {
        script_passwords({c.password});
        OpenPacketFile f(*c.path);
        EXPECT_EQ(f.opened, c.want) << *c.path << " " << c.password;
        // A zero result means the open succeeded. Only then is the 512 file's data block expected
        // to decipher back to "old data".
        if (c.path == &path512 && !c.want) {
            std::string s(8, '\0');
            std::uint16_t n;
            EXPECT_EQ(encRead(&f.enc, 512, 8, s.data(), &n), ZT_OK);
            EXPECT_EQ(s, "old data");
        }
    }
}

// Setting the cipher-kind word at offset 24 to 600 makes a protected file unsupported even with
// the right password, and it stays plain.
TEST(EncFile, UnknownCipherKindIsUnsupported) {
    TempTree t;
    const std::string path = t.path("u");
    ASSERT_EQ(make_packet_file(path, {{0, 1, 0, "x"}}, "pw"), ZT_OK);
    std::string bytes = slurp(path);
    set16(bytes, 24, 600);
    put_file(path, bytes);
    script_passwords({"pw"});
    OpenPacketFile f(path);
    EXPECT_EQ(f.opened, ZT_ERR_UNSUPPORTED);
    EXPECT_EQ(f.enc.encryption_kind, ENC_KIND_PLAIN);
}

TEST(EncFile, AddingEncryptionRefusesWhatItCannotKeep) {
    TempTree t;
    {
        // a source that gives no password: no file only the empty password opens
        Kind60 f(t.path("a"), nullptr);
        // Both refusals leave the file plain, with no cipher attached.
        EXPECT_EQ(f.r, PACKET_ERR_PASSWORD);
        EXPECT_EQ(f.enc.encryption_kind, ENC_KIND_PLAIN);
        EXPECT_EQ(f.enc.cipher, nullptr);
    }
    {
        // 33 characters are 66 bytes of the 16-bit form
        Kind60 f(t.path("b"), "123456789012345678901234567890123");
        EXPECT_EQ(f.r, CIPHER_PASSWORD_TOO_LONG);
        EXPECT_EQ(f.enc.encryption_kind, ENC_KIND_PLAIN);
    }
    const std::string path = t.path("c");
    {
        // without a source the password is empty, and that opens it
        NewPacketFile f(path);
        ASSERT_EQ(f.r, ZT_OK);
        // NewPacketFile sets no password source, so the key block is made for the empty password.
        // The header size becomes 512 and version_kind 60.
        ASSERT_EQ(fioaddEncryption6(&f.enc, 2, 0, 0, 0), ZT_OK);
        EXPECT_EQ(f.enc.header_size, 512);
        EXPECT_EQ(f.enc.version_kind, 60u);
        ASSERT_EQ(fioupdateFileHeader(&f.enc, 512), ZT_OK);
    }
    {
        script_passwords({""});
        OpenPacketFile f(path);
        EXPECT_EQ(f.opened, ZT_OK);
        EXPECT_EQ(f.enc.encryption_kind, ENC_KIND_60);
    }
}

// A 5.x file built by Legacy5x with stored password "SECRET" opens when "secret" is typed. The
// first 16 bytes read back as on disk, and later bytes read back as the plain build's bytes.
TEST(EncFile, Kind50ReadsAndWrites) {
    TempTree t;
    Legacy5x file;
    file.blocks = {{{7, pattern(40, 8)}}};
    file.password = "SECRET";
    const std::string path = t.path("k50");
    put_file(path, file.build());
    Legacy5x plain = file;
    plain.password.clear();
    const std::string clear = plain.build();

    script_passwords({"secret"});  // typed in small letters
    OpenPacketFile f(path, O_RDWR);
    ASSERT_EQ(f.opened, ZT_OK);
    EXPECT_EQ(f.enc.encryption_kind, ENC_KIND_50);
    std::string got(32, '\0');
    std::uint16_t n = 0;
    ASSERT_EQ(encRead(&f.enc, 0, 32, got.data(), &n), ZT_OK);
    EXPECT_EQ(got.substr(0, 16), slurp(path).substr(0, 16));  // the header as it is
    EXPECT_EQ(got.substr(16), clear.substr(16, 16));
    // After the seek, ENC_CURRENT reads go on from the file position, here covering 36..56.
    ASSERT_EQ(ZtioSeek(&f.zf, 36, SEEK_SET, nullptr), ZTIO_OK);
    ASSERT_EQ(encRead(&f.enc, ENC_CURRENT, 20, got.data(), &n), ZT_OK);
    EXPECT_EQ(got.substr(0, 20), clear.substr(36, 20));

    // a write goes through the stream (and comes back enciphered)
    std::string data = "new bytes";
    // encWrite enciphers the caller's buffer in place, so data changes afterwards. Reading 30..39
    // back still gives the plain text.
    ASSERT_EQ(encWrite(&f.enc, SEEK_SET, 30, 9, data.data(), &n), ZT_OK);
    EXPECT_NE(data, "new bytes");
    ASSERT_EQ(encRead(&f.enc, 30, 9, got.data(), &n), ZT_OK);
    EXPECT_EQ(got.substr(0, 9), "new bytes");

    // finishing the header keeps the file's password check
    ASSERT_EQ(fioupdateFileHeader(&f.enc, 99), ZT_OK);
    EXPECT_EQ(get16(slurp(path), 12), Legacy5x::check_value("SECRET"));

    // "secrets" differs from the stored word by more than letter case and is refused.
    script_passwords({"secrets"});
    OpenPacketFile wrong(path);
    EXPECT_EQ(wrong.opened, PACKET_ERR_PASSWORD);
}

// fioVerify50Pass answers 0 on a match. Worked example: for "AB", 'A' (0x41) rotated right one bit
// in 16 bits is 0x8020, then XOR 'B' gives 0x8062. The empty password gives 0, which is 15 or
// less, so it gains the top bit and becomes 0x8000.
TEST(EncFile, Kind50CheckValueAndStream) {
    const auto u = [](const char* s) { return reinterpret_cast<const std::uint8_t*>(s); };
    EXPECT_EQ(fioVerify50Pass(u(""), 0x8000), 0);
    EXPECT_EQ(fioVerify50Pass(u("\x05"), 0x8005), 0);  // 15 or less gets the top bit
    EXPECT_EQ(fioVerify50Pass(u("A"), 0x41), 0);
    EXPECT_EQ(fioVerify50Pass(u("AB"), 0x8000 ^ 0x20 ^ 0x42), 0);
    EXPECT_NE(fioVerify50Pass(u("AB"), 0x41), 0);

    TempTree t;
    const std::string path = t.file("s", std::string(64, '\0'));
    ZtioFile zf;
    ASSERT_EQ(ZtioOpen_(path.c_str(), O_RDONLY, &zf, 1), ZTIO_OK);
    // A real password and the empty one are both tried. In each case, bytes at file offset 16 and
    // beyond must change, and the second call must restore the buffer.
    for (const char* pw : {"KEY", ""}) {
        std::string buf = pattern(40, 9);
        ASSERT_EQ(ZtioSeek(&zf, 4, SEEK_SET, nullptr), ZTIO_OK);
        // From position 4, the first 12 bytes lie at offsets 4..15, below 16, and stay unchanged.
        ASSERT_EQ(fioWcrypt50(&zf, reinterpret_cast<std::uint8_t*>(buf.data()), 40, u(pw), 0),
                  ZTIO_OK);
        EXPECT_EQ(buf.substr(0, 12), pattern(40, 9).substr(0, 12));  // below offset 16
        EXPECT_NE(buf.substr(12), pattern(40, 9).substr(12));
        // after a read of 40 bytes from offset 4 the position is 44
        ASSERT_EQ(ZtioSeek(&zf, 44, SEEK_SET, nullptr), ZTIO_OK);
        // The second call, with last argument 1, starts at 44, the end of the first range, and
        // must turn the buffer back into the pattern.
        ASSERT_EQ(fioWcrypt50(&zf, reinterpret_cast<std::uint8_t*>(buf.data()), 40, u(pw), 1),
                  ZTIO_OK);
        EXPECT_EQ(buf, pattern(40, 9));
    }
    ZtioClose(&zf);
}
