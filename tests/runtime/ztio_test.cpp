/*
 * Tests the Ztio file layer against real files in temporary trees, pipes and child processes. Open
 * and create calls fill a ZtioFile with a descriptor and an allocated name block. Read, write,
 * seek, size, truncate and copy calls then work through that descriptor with 32-bit unsigned
 * offsets. Whole-file copy, move, delete, attribute and time calls take path strings, and the path
 * helpers build or split names in buffers of ZTIO_PATH_MAX + 1 bytes. Unique-name creation shares
 * a stamp in ZtioGlobalState, so each test that uses it resets that state before and after.
 */
#include "runtime/ztio.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

#include "runtime/rt_proc.h"
#include "runtime/rt_tmp.h"

namespace {
// Despite its name this opens nothing: it reads n bytes at off through ZtioRead and shrinks the
// string to the count reported. The result code is not looked at, so a short or failed read shows
// only as a shorter string.
std::string open_and_read(ZtioFile& f, std::uint32_t off, std::uint16_t n) {
    std::string buf(n, '\0');
    std::uint16_t got = 0;
    ZtioRead(&f, off, n, buf.data(), &got);
    buf.resize(got);
    return buf;
}
}  // namespace

// Each case maps an I/O result to the general code expected from ZtioToGeneral. Failures outside
// the table become the same general failure as the first table entry, while success and codes that
// are already general pass through unchanged.
TEST(ZtioCodes, ConversionToGeneralCodes) {
    struct {
        ZtioResult io, general;
    } cases[] = {
        {0x80000101, 0x01000017},
        {0x80000200, 0x00800001},
        {0x80000201, 0x00800002},
        {0x80000205, 0x00800006},
        {0x80000209, 0x0080000A},
        {0x8000020F, 0x01000010},
        {0x80000214, 0x00800055},
        {0x80000216, 0x00800057},
        // outside the table: a failure stays a failure
        {0x80000217, 0x00800001},
        {0x800002FF, 0x00800001},
        {0x80000102, 0x00800001},
        // already general, or success: unchanged
        {0, 0},
        {0x0080000A, 0x0080000A},
        {0x01000017, 0x01000017},
    };
    for (auto& c : cases) EXPECT_EQ(ZtioToGeneral(c.io), c.general) << std::hex << c.io;
    // The table entry at index 23 is expected to hold zero.
    EXPECT_EQ(offio_err_tbl[23], 0u);
}

// Every errno is checked twice: MapUnixError_ gives the ZtioResult and ioerr the older 16-bit
// code. Unlisted values such as EINVAL, and also 0, fall to the generic failure, which has code 13
// in the older scheme.
TEST(ZtioCodes, ErrnoMappings) {
    struct {
        int err;
        ZtioResult io;
        std::uint16_t old;
    } cases[] = {
        {ENOENT, 0x80000209, 12},     {EBADF, 0x80000202, 15},      {EACCES, 0x80000201, 4},
        {EMFILE, 0x8000020A, 9},      {EFAULT, 0x80000200, 4},      {EISDIR, 0x80000200, 4},
        {EROFS, 0x80000200, 4},       {ENFILE, 0x80000200, 9},      {EEXIST, 0x80000200, 10},
        {ENOTDIR, 0x80000200, 11},    {EFBIG, 0x80000200, 14},      {ENOSPC, 0x80000200, 14},
        {EPIPE, 0x80000200, 15},      {EAGAIN, 0x80000200, 0x2000}, {EDEADLK, 0x80000200, 0x2001},
        {ENOLCK, 0x80000200, 0x2001}, {EINVAL, 0x80000200, 13},     {0, 0x80000200, 13},
    };
    // The errno is streamed into each message so a failing row names itself.
    for (auto& c : cases) {
        EXPECT_EQ(MapUnixError_(c.err), c.io) << c.err;
        EXPECT_EQ(ioerr(c.err), c.old) << c.err;
    }
}

// A failed open must leave the ZtioFile empty, with descriptor -1 and no name block, and must
// create nothing. A successful open keeps the full path in a block sized to its length plus the
// terminator.
TEST(ZtioOpen, ModesAndTheNameBlock) {
    TempTree t;
    ZtioFile f;
    EXPECT_EQ(ZtioOpen_(t.path("missing").c_str(), O_RDONLY, &f, 1), ZTIO_ERR_NOENT);
    EXPECT_EQ(f.descriptor, -1);
    EXPECT_EQ(f.name, nullptr);
    EXPECT_FALSE(exists(t.path("missing")));

    // must_exist 0 creates, read-write
    std::string p = t.path("new");
    ASSERT_EQ(ZtioOpen_(p.c_str(), O_RDONLY, &f, 0), ZTIO_OK);
    EXPECT_STREQ(f.name, p.c_str());
    EXPECT_EQ(f.name_size, p.size() + 1);
    // ZtmmSize_ reports the allocation itself, so the name block is exactly strlen + 1 bytes and
    // not a fixed field.
    EXPECT_EQ(ZtmmSize_(f.name), p.size() + 1);
    std::uint16_t n = 0;
    EXPECT_EQ(ZtioWrite(&f, SEEK_SET, 0, 3, "abc", &n), ZTIO_OK);
    EXPECT_EQ(ZtioClose(&f), ZTIO_OK);
    EXPECT_EQ(slurp(p), "abc");

    // With an existing file, ZtioCreate_ keeps it but cuts it to empty, so "abc" from the write
    // above is gone.
    ASSERT_EQ(ZtioCreate_(p.c_str(), O_RDWR, 0, &f), ZTIO_OK);  // truncates
    ZtioClose(&f);
    EXPECT_EQ(slurp(p), "");

    // Creating modes count as must_exist 0, which opens read-write.
    struct {
        int mode;
        std::uint8_t must_exist;
    } creating[] = {
        {O_WRONLY, 0}, {O_RDONLY | O_CREAT, 1}, {O_WRONLY | O_APPEND, 1}, {O_RDONLY | O_TRUNC, 1}};
    // Each mode gets its own file name from its numeric value. The access mode read back with
    // F_GETFL must be read-write even for O_RDONLY or O_WRONLY requests.
    for (auto& c : creating) {
        std::string q = t.path("made" + std::to_string(c.mode));
        ASSERT_EQ(ZtioOpen_(q.c_str(), c.mode, &f, c.must_exist), ZTIO_OK) << c.mode;
        EXPECT_EQ(::fcntl(f.descriptor, F_GETFL) & O_ACCMODE, O_RDWR) << c.mode;
        ZtioClose(&f);
    }

    // A name far longer than any fixed field is held whole; one too long
    // for a name block is refused before anything is opened.
    std::string deep = t.root();
    while (deep.size() < 3000) deep += "/./.";
    // Each "/./." adds four bytes that resolve to the same directory, so the path passes 3000
    // bytes yet names t.root()/long.
    deep += "/long";
    ASSERT_EQ(ZtioOpen_(deep.c_str(), O_RDWR | O_CREAT | O_TRUNC, &f, 1), ZTIO_OK);
    EXPECT_EQ(std::string(f.name), deep);
    ZtioClose(&f);
    EXPECT_TRUE(exists(t.path("long")));
    // Over 70000 slashes reduce to root/x on the file system, but the string itself is too large
    // to store. It must fail and leave no file behind.
    std::string endless = t.root() + std::string(70000, '/') + "x";
    EXPECT_EQ(ZtioOpen_(endless.c_str(), O_RDWR | O_CREAT, &f, 0), ZTIO_ERR_FAIL);
    EXPECT_FALSE(exists(t.path("x")));
    // A null path or a null ZtioFile is answered with ZTIO_ERR_NOENT, not with a crash.
    EXPECT_EQ(ZtioOpen_(nullptr, O_RDONLY, &f, 1), ZTIO_ERR_NOENT);
    EXPECT_EQ(ZtioOpen_(p.c_str(), O_RDONLY, nullptr, 1), ZTIO_ERR_NOENT);
}

// The tree root is opened to 0755 so the directory does not refuse the lookup. Only the file's
// 0600 mode can deny the child's read.
TEST(ZtioOpen, PermissionDenied) {
    TempTree t;
    ::chmod(t.root().c_str(), 0755);
    std::string p = t.file("secret", "x");
    ::chmod(p.c_str(), 0600);
    // The open runs in a child through in_child, and its result is returned to the parent for the
    // check.
    ZtioResult r = in_child(
        [&] {
            ZtioFile f;
            return ZtioOpen_(p.c_str(), O_RDONLY, &f, 1);
        },
        true);
    EXPECT_EQ(r, ZTIO_ERR_ACCESS);
}

// Position trace on "0123456789": reading 3 at 2 gives "234" and leaves the position at 5, so a
// current read of 2 gives "56". Reading 5 at 8 finds only "89" and reports EOF with a count of 2.
// A further current read at 10 returns 0 bytes.
TEST(ZtioTransfer, ReadWriteAndPositions) {
    TempTree t;
    std::string p = t.file("f", "0123456789");
    ZtioFile f;
    ASSERT_EQ(ZtioOpen_(p.c_str(), O_RDWR, &f, 1), ZTIO_OK);
    char buf[16] = {};
    std::uint16_t n = 99;
    EXPECT_EQ(ZtioRead(&f, 2, 3, buf, &n), ZTIO_OK);
    EXPECT_EQ(std::string(buf, n), "234");
    EXPECT_EQ(ZtioRead(&f, ZTIO_CURRENT, 2, buf, &n), ZTIO_OK);  // goes on from 5
    EXPECT_EQ(std::string(buf, n), "56");
    EXPECT_EQ(ZtioRead(&f, 8, 5, buf, &n), ZTIO_ERR_EOF);
    EXPECT_EQ(std::string(buf, n), "89");
    EXPECT_EQ(ZtioRead(&f, ZTIO_CURRENT, 5, buf, &n), ZTIO_ERR_EOF);
    EXPECT_EQ(n, 0);

    // Writes: "ab" appended at the end makes 12 bytes, X lands at 1, Y at 2 right after it, and
    // SEEK_CUR +2 skips 3 and 4 to put Z at 5.
    EXPECT_EQ(ZtioWrite(&f, SEEK_END, 0, 2, "ab", &n), ZTIO_OK);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(ZtioWrite(&f, SEEK_SET, 1, 1, "X", &n), ZTIO_OK);
    EXPECT_EQ(ZtioWrite(&f, SEEK_CUR, 0, 1, "Y", &n), ZTIO_OK);  // right behind X
    EXPECT_EQ(ZtioWrite(&f, SEEK_CUR, 2, 1, "Z", &n), ZTIO_OK);  // 2 beyond
    EXPECT_EQ(slurp(p), "0XY34Z6789ab");

    std::uint32_t pos = 0;
    // 12 - 3 = 9, and both the seek result and ZtioTell report it.
    EXPECT_EQ(ZtioSeek(&f, -3, SEEK_END, &pos), ZTIO_OK);
    EXPECT_EQ(pos, 9u);
    EXPECT_EQ(ZtioTell(&f, &pos), ZTIO_OK);
    EXPECT_EQ(pos, 9u);
    // A target before the start of the file is refused. The next checks show the position stays at
    // 9.
    EXPECT_NE(ZtioSeek(&f, -100, SEEK_SET, &pos), ZTIO_OK);
    std::uint32_t size = 0;
    EXPECT_EQ(ZtioSize(&f, &size), ZTIO_OK);
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(ZtioTell(&f, &pos), ZTIO_OK);
    EXPECT_EQ(pos, 9u);  // measuring leaves the position alone
    EXPECT_EQ(ZtioFlush(&f), ZTIO_OK);
    ZtioClose(&f);

    // Descriptor 1000 is assumed not to be open. Both a current read and a positioned read must
    // answer BADF, the latter because the seek fails first.
    ZtioFile bad;
    bad.descriptor = 1000;
    EXPECT_EQ(ZtioRead(&bad, ZTIO_CURRENT, 1, buf, &n), ZTIO_ERR_BADF);
    EXPECT_EQ(ZtioRead(&bad, 5, 1, buf, &n), ZTIO_ERR_BADF);  // positioning fails
    EXPECT_EQ(ZtioWrite(&bad, SEEK_CUR, 0, 1, "x", &n), ZTIO_ERR_BADF);
}

// A pipe has no length: unix_filelength answers -1 and ZtioSize fails. Transfers at the current
// position still work because they need no seek.
TEST(ZtioTransfer, PipesHaveNoLength) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    EXPECT_EQ(unix_filelength(fds[0]), -1);
    ZtioFile w;
    w.descriptor = fds[1];
    std::uint16_t n = 0;
    EXPECT_EQ(ZtioWrite(&w, SEEK_CUR, 0, 4, "pipe", &n), ZTIO_OK);
    ZtioFile r;
    r.descriptor = fds[0];
    char buf[4];
    EXPECT_EQ(ZtioRead(&r, ZTIO_CURRENT, 4, buf, &n), ZTIO_OK);
    EXPECT_EQ(std::string(buf, 4), "pipe");
    std::uint32_t size;
    EXPECT_NE(ZtioSize(&r, &size), ZTIO_OK);
    ::close(fds[0]);
    ::close(fds[1]);
}

// The file stays sparse, so offsets near 4 GiB cost no disk. Each write is checked with pread at
// the same offset as a 64-bit off_t, so an offset taken as negative or wrapped would land
// elsewhere and fail the compare.
TEST(ZtioTransfer, OffsetsBeyondTwoGigabytes) {
    TempTree t;
    std::string p = t.file("sparse");
    ZtioFile f;
    ASSERT_EQ(ZtioOpen_(p.c_str(), O_RDWR, &f, 1), ZTIO_OK);
    struct {
        std::uint32_t offset;
        const char* data;
    } cases[] = {{0x7FFFFFF0, "edge"}, {0x80000000, "past"}, {0xFFFFFFF0, "near4G"}};
    std::uint16_t n = 0;
    for (auto& c : cases) {
        auto len = static_cast<std::uint16_t>(std::strlen(c.data));
        ASSERT_EQ(ZtioWrite(&f, SEEK_SET, c.offset, len, c.data, &n), ZTIO_OK) << c.offset;
        char check[16] = {};
        // The unsigned offset is widened to off_t before pread, so 0x80000000 stays positive.
        ASSERT_EQ(::pread(f.descriptor, check, len, static_cast<off_t>(c.offset)), len);
        EXPECT_EQ(std::string(check, len), c.data);
    }
    for (auto& c : cases) {
        auto len = static_cast<std::uint16_t>(std::strlen(c.data));
        EXPECT_EQ(open_and_read(f, c.offset, len), c.data) << c.offset;
    }
    // Reading on at the current position past 4 GiB - 16.
    EXPECT_EQ(ZtioRead(&f, 0, 2, nullptr, &n), ZTIO_ERR_NOENT);
    char two[2];
    // Reads "ne" from "near4G" at 0xFFFFFFF0, leaving the position at 0xFFFFFFF2, so the next
    // current read gets the remaining "ar4G".
    ASSERT_EQ(ZtioRead(&f, 0xFFFFFFF0, 2, two, &n), ZTIO_OK);
    EXPECT_EQ(open_and_read(f, ZTIO_CURRENT, 4), "ar4G");
    // From the end, an unsigned distance forward.
    EXPECT_EQ(ZtioWrite(&f, SEEK_END, 0x80000000u, 1, "E", &n), ZTIO_OK);
    struct stat st;
    ASSERT_EQ(::fstat(f.descriptor, &st), 0);
    // The end after "near4G" is 0xFFFFFFF0 + 6 = 0xFFFFFFF6. Writing one byte 0x80000000 beyond it
    // gives a size of that sum plus 1, past 4 GiB.
    EXPECT_EQ(st.st_size, 0xFFFFFFF6LL + 0x80000000LL + 1);
    // The very last 32-bit offset, reached in three steps.
    ASSERT_EQ(ZtioWrite(&f, SEEK_SET, 0xFFFFFFFFu, 1, "L", &n), ZTIO_OK);
    char last = 0;
    ASSERT_EQ(::pread(f.descriptor, &last, 1, 0xFFFFFFFFLL), 1);
    EXPECT_EQ(last, 'L');
    std::uint32_t pos = 0;
    // After one byte written at 0xFFFFFFFF the position is 0x100000000, which ZtioTell cannot
    // return in 32 bits and so reports as a failure.
    EXPECT_EQ(ZtioTell(&f, &pos), ZTIO_ERR_FAIL);  // 0x100000000 has no 32-bit offset
    ZtioClose(&f);
}

// A 16-byte write at 0x8FFFFFF0 ends exactly at 0x90000000, which must come back from ZtioSize
// unchanged, not as a negative or clipped value.
TEST(ZtioTransfer, LengthsPastTwoAndFourGigabytes) {
    TempTree t;
    std::string p = t.file("sparse");
    ZtioFile f, g;
    ASSERT_EQ(ZtioOpen_(p.c_str(), O_RDWR, &f, 1), ZTIO_OK);
    std::uint16_t n = 0;
    ASSERT_EQ(ZtioWrite(&f, SEEK_SET, 0x8FFFFFF0u, 16, "0123456789abcdef", &n), ZTIO_OK);
    std::uint32_t size = 0, pos = 0;
    EXPECT_EQ(ZtioSize(&f, &size), ZTIO_OK);
    EXPECT_EQ(size, 0x90000000u);

    // A partial copy between offsets past 2 GiB.
    ASSERT_EQ(ZtioOpen_(t.path("copy").c_str(), O_RDWR, &g, 0), ZTIO_OK);
    std::uint32_t copied = 0;
    // Source offset 0x8FFFFFF4 is byte 4 of "0123456789abcdef", so 8 bytes give "456789ab". They
    // land in the new copy file at 0x80000001.
    EXPECT_EQ(ZtioCopyPartial(&f, 0x8FFFFFF4u, 8, &g, 0x80000001u, &copied), ZTIO_OK);
    EXPECT_EQ(copied, 8u);
    char got[8] = {};
    ASSERT_EQ(::pread(g.descriptor, got, 8, 0x80000001LL), 8);
    EXPECT_EQ(std::string(got, 8), "456789ab");
    ZtioClose(&g);

    // Truncation there, and past the end (nothing cut, position set).
    EXPECT_EQ(ZtioTruncate(&f, 0x8FFFFFF8u), ZTIO_OK);
    EXPECT_EQ(ZtioTell(&f, &pos), ZTIO_OK);
    EXPECT_EQ(pos, 0x8FFFFFF8u);
    // Truncating beyond the current end cuts nothing and reports ZTIO_ERR_TRUNC_PAST. The size
    // stays 0x8FFFFFF8, but the position still moves to the requested 0xA0000000.
    EXPECT_EQ(ZtioTruncate(&f, 0xA0000000u), ZTIO_ERR_TRUNC_PAST);
    EXPECT_EQ(ZtioSize(&f, &size), ZTIO_OK);
    EXPECT_EQ(size, 0x8FFFFFF8u);
    EXPECT_EQ(ZtioTell(&f, &pos), ZTIO_OK);
    EXPECT_EQ(pos, 0xA0000000u);

    // A file past 4 GiB has no 32-bit length: it is neither measured short
    // nor copied short.
    ASSERT_EQ(::ftruncate(f.descriptor, 0x100000010LL), 0);
    // At 0x100000010 bytes the size does not fit 32 bits, so it is refused rather than reported as
    // 0x10. The whole-file copy fails for the same reason and leaves no destination.
    EXPECT_EQ(ZtioSize(&f, &size), ZTIO_ERR_FAIL);
    ZtioClose(&f);
    EXPECT_EQ(ZtioCopy(p.c_str(), O_RDONLY, t.path("huge").c_str(), O_RDWR), ZTIO_ERR_FAIL);
    EXPECT_FALSE(exists(t.path("huge")));
}

// The same truncate rules on a 10-byte file: 20 is past the end, so data is kept but the position
// becomes 20, while 4 cuts to "0123" with the position at 4.
TEST(ZtioTransfer, Truncate) {
    TempTree t;
    std::string p = t.file("f", "0123456789");
    ZtioFile f;
    ASSERT_EQ(ZtioOpen_(p.c_str(), O_RDWR, &f, 1), ZTIO_OK);
    std::uint32_t pos = 0;
    EXPECT_EQ(ZtioTruncate(&f, 20), ZTIO_ERR_TRUNC_PAST);
    EXPECT_EQ(slurp(p), "0123456789");
    ZtioTell(&f, &pos);
    EXPECT_EQ(pos, 20u);
    EXPECT_EQ(ZtioTruncate(&f, 4), ZTIO_OK);
    EXPECT_EQ(slurp(p), "0123");
    ZtioTell(&f, &pos);
    EXPECT_EQ(pos, 4u);
    ZtioClose(&f);
    ASSERT_EQ(ZtioOpen_(p.c_str(), O_RDONLY, &f, 1), ZTIO_OK);
    // The descriptor was opened O_RDONLY, so ftruncate-style cutting is refused and the content
    // stays.
    EXPECT_NE(ZtioTruncate(&f, 2), ZTIO_OK);  // a read-only descriptor cannot be cut
    EXPECT_EQ(slurp(p), "0123");
    ZtioClose(&f);
}

// The allocator refuses any request above limit. The expected sizes fit a first request of
// min(length, 0xFF00) that halves after each refusal. For example 0xFF00, then 0x7F80, then 0x3FC0
// fits a 0x4000 limit. With limit 509 the step after 510 would be 255, which is refused outright,
// as is 150 after 300 with limit 299.
TEST(ZtioCopy, BufferShrinksWhenMemoryIsShort) {
    // The limit is static so the capture-less lambda can read it and still convert to the function
    // pointer ZtioCopyBuffer_ takes.
    static std::uint32_t limit;
    auto alloc = [](std::uint32_t n) -> void* { return n <= limit ? ZtmmAlloc_(n) : nullptr; };
    struct {
        std::uint32_t length, limit, want;  // want 0: refused
    } cases[] = {
        {0x20000, 0xFFFB, 0xFF00},
        {0xFF00, 0xFFFB, 0xFF00},
        {100, 0xFFFB, 100},
        {0x20000, 0x4000, 0x3FC0},
        {0x20000, 510, 510},
        {0x20000, 509, 0},
        {300, 299, 0},
        {600, 300, 300},
    };
    for (auto& c : cases) {
        limit = c.limit;
        std::uint32_t size = 0;
        void* buf = ZtioCopyBuffer_(c.length, &size, alloc);
        EXPECT_EQ(buf != nullptr, c.want != 0) << c.length << " " << c.limit;
        if (buf) {
            EXPECT_EQ(size, c.want) << c.length << " " << c.limit;
        }
        // Called for refused buffers too, so ZtmmFree_ is expected to accept null.
        ZtmmFree_(buf);
    }
}

TEST(ZtioCopy, PartialCopies) {
    TempTree t;
    std::string big(200000, '\0');
    // The byte pattern mixes i * 7 with i / 251, so it does not repeat at common block sizes and a
    // chunk copied to the wrong place would show.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
    std::string src = t.file("src", big);
    std::string dst = t.file("dst", "HEAD");
    ZtioFile s, d;
    ASSERT_EQ(ZtioOpen_(src.c_str(), O_RDONLY, &s, 1), ZTIO_OK);
    ASSERT_EQ(ZtioOpen_(dst.c_str(), O_RDWR, &d, 1), ZTIO_OK);
    std::uint32_t copied = 99;
    // A zero length copies nothing and still sets the count to 0, overwriting the 99.
    EXPECT_EQ(ZtioCopyPartial(&s, 0, 0, &d, 0, &copied), ZTIO_OK);
    EXPECT_EQ(copied, 0u);
    // 150000 bytes from offset 10 go after "HEAD". That is more than one 0xFF00 buffer, so several
    // passes are joined.
    EXPECT_EQ(ZtioCopyPartial(&s, 10, 150000, &d, 4, &copied), ZTIO_OK);
    EXPECT_EQ(copied, 150000u);
    EXPECT_EQ(slurp(dst), "HEAD" + big.substr(10, 150000));
    // Running off the end of the source: what was written is counted.
    EXPECT_EQ(ZtioCopyPartial(&s, 100000, 0x20000, &d, 0, &copied), ZTIO_ERR_TRANSFER);
    EXPECT_EQ(copied, 0xFF00u);
    ZtioFile bad;
    bad.descriptor = 1000;
    // Positioning the destination fails on descriptor 1000, reported as ZTIO_ERR_COPY_SEEK.
    EXPECT_EQ(ZtioCopyPartial(&s, 0, 10, &bad, 0, &copied), ZTIO_ERR_COPY_SEEK);
    ZtioClose(&s);
    ZtioClose(&d);
}

// The copy's mode follows the source's 0640 masked by the requested access: write-only keeps only
// 0200, read-only only 0440. Both times are carried over from the source as well.
TEST(ZtioCopy, WholeFiles) {
    TempTree t;
    std::string src = t.file("src", "payload");
    ::chmod(src.c_str(), 0640);
    // Access time first and modification time second, as utimensat takes them.
    struct timespec times[2] = {{1000000000, 0}, {1100000000, 0}};
    struct {
        int mode;
        mode_t perm;
    } modes[] = {{O_RDWR, 0640}, {O_WRONLY, 0200}, {O_RDONLY, 0440}};
    for (auto& m : modes) {
        std::string dst = t.path("dst" + std::to_string(m.mode));
        ::utimensat(AT_FDCWD, src.c_str(), times, 0);  // reading moves the access time
        ASSERT_EQ(ZtioCopy(src.c_str(), O_RDONLY, dst.c_str(), m.mode), ZTIO_OK);
        struct stat st;
        ASSERT_EQ(::stat(dst.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, m.perm) << m.mode;
        EXPECT_EQ(st.st_mtime, 1100000000);
        EXPECT_EQ(st.st_atime, 1000000000);
        EXPECT_EQ(slurp(dst), "payload");
    }
    std::string empty = t.file("empty");
    // An empty source still produces an empty destination file.
    EXPECT_EQ(ZtioCopy(empty.c_str(), O_RDONLY, t.path("empty2").c_str(), O_RDWR), ZTIO_OK);
    EXPECT_TRUE(exists(t.path("empty2")));
    EXPECT_EQ(slurp(t.path("empty2")), "");

    // A missing source leaves no destination, and an existing one untouched.
    EXPECT_EQ(ZtioCopy(t.path("none").c_str(), O_RDONLY, t.path("out").c_str(), O_RDWR),
              ZTIO_ERR_NOENT);
    EXPECT_FALSE(exists(t.path("out")));
    std::string keep = t.file("keep", "precious");
    EXPECT_EQ(ZtioCopy(t.path("none").c_str(), O_RDONLY, keep.c_str(), O_RDWR), ZTIO_ERR_NOENT);
    EXPECT_EQ(slurp(keep), "precious");
    // Onto itself (also through another name): refused, data kept.
    EXPECT_EQ(ZtioCopy(keep.c_str(), O_RDONLY, keep.c_str(), O_RDWR), ZTIO_ERR_TRANSFER);
    ASSERT_EQ(::link(keep.c_str(), t.path("alias").c_str()), 0);
    EXPECT_EQ(ZtioCopy(keep.c_str(), O_RDONLY, t.path("alias").c_str(), O_RDWR), ZTIO_ERR_TRANSFER);
    EXPECT_EQ(slurp(keep), "precious");
    // The destination's directory does not exist, so the destination cannot be opened.
    EXPECT_EQ(ZtioCopy(src.c_str(), O_RDONLY, t.path("no/dir/x").c_str(), O_RDWR),
              ZTIO_ERR_DEST_OPEN);
    // A directory as the source cannot be read: the half-made copy goes.
    EXPECT_EQ(ZtioCopy(t.dir("adir").c_str(), O_RDONLY, t.path("fromdir").c_str(), O_RDWR),
              ZTIO_ERR_TRANSFER);
    // The copy was already made when reading the directory failed, and it must have been removed.
    EXPECT_FALSE(exists(t.path("fromdir")));
}

// Within one file system the move is a rename. To /dev/shm it must copy, keep the 0604 mode and
// remove the source. The test stops if both trees share a device, since the second path would not
// be exercised.
TEST(ZtioCopy, MoveWithinAndAcrossFileSystems) {
    TempTree t;
    TempTree shm("/dev/shm");
    std::string a = t.file("a", "moved data");
    EXPECT_EQ(ZtioMove(a.c_str(), t.path("b").c_str()), ZTIO_OK);
    EXPECT_FALSE(exists(a));
    EXPECT_EQ(slurp(t.path("b")), "moved data");

    struct stat st1, st2;
    ASSERT_EQ(::stat(t.root().c_str(), &st1), 0);
    ASSERT_EQ(::stat(shm.root().c_str(), &st2), 0);
    ASSERT_NE(st1.st_dev, st2.st_dev) << "needs two file systems";
    ::chmod(t.path("b").c_str(), 0604);
    EXPECT_EQ(ZtioMove(t.path("b").c_str(), shm.path("c").c_str()), ZTIO_OK);
    EXPECT_FALSE(exists(t.path("b")));
    EXPECT_EQ(slurp(shm.path("c")), "moved data");
    ASSERT_EQ(::stat(shm.path("c").c_str(), &st2), 0);
    EXPECT_EQ(st2.st_mode & 0777, 0604u);

    // A directory cannot be copied across: the source stays.
    std::string d = t.dir("d");
    t.file("d/inner", "x");
    // A directory cannot be copied across devices, so the move fails. The source stays and no
    // partial target is left.
    EXPECT_EQ(ZtioMove(d.c_str(), shm.path("d").c_str()), ZTIO_ERR_TRANSFER);
    EXPECT_TRUE(exists(t.path("d/inner")));
    EXPECT_FALSE(exists(shm.path("d")));
    EXPECT_EQ(ZtioMove(t.path("missing").c_str(), t.path("x").c_str()), ZTIO_ERR_NOENT);
}

// Directories are made and removed only through the Dir calls: ZtioDelete refuses one, and a
// second create or remove reports the state already reached. ZtioExist accepts a directory too.
TEST(ZtioFiles, DeleteDirectoriesExistAttributes) {
    TempTree t;
    std::string f = t.file("f", "x");
    std::string d = t.path("d");
    EXPECT_EQ(ZtioDirCreate(d.c_str()), ZTIO_OK);
    EXPECT_EQ(ZtioDirCreate(d.c_str()), ZTIO_ERR_FAIL);  // EEXIST
    EXPECT_EQ(ZtioDelete(d.c_str()), ZTIO_ERR_FAIL);
    EXPECT_TRUE(exists(d));
    EXPECT_EQ(ZtioExist(d.c_str()), ZTIO_OK);
    std::uint8_t attr = 0xFF;
    EXPECT_EQ(ZtioGetAttribute(d.c_str(), &attr), ZTIO_OK);
    EXPECT_EQ(attr, ZTIO_ATTR_DIR);
    EXPECT_EQ(ZtioGetAttribute(f.c_str(), &attr), ZTIO_OK);
    EXPECT_EQ(attr, ZTIO_ATTR_RW);
    EXPECT_EQ(ZtioGetAttribute(t.path("nope").c_str(), &attr), ZTIO_ERR_NOENT);
    EXPECT_EQ(ZtioDirRemove(d.c_str()), ZTIO_OK);
    EXPECT_EQ(ZtioDirRemove(d.c_str()), ZTIO_ERR_NOENT);
    EXPECT_EQ(ZtioDelete(f.c_str()), ZTIO_OK);
    EXPECT_EQ(ZtioExist(f.c_str()), ZTIO_ERR_NOENT);
    EXPECT_EQ(ZtioDelete(f.c_str()), ZTIO_ERR_NOENT);

    ::chmod(t.root().c_str(), 0755);
    std::string ro = t.file("ro", "x"), none = t.file("none", "x");
    ::chmod(ro.c_str(), 0644);
    ::chmod(none.c_str(), 0600);
    // In a child the attributes are read for a 0644 and a 0600 file. Packing a1 above a2 returns
    // both in one value, and the starting 9s would show if a call left its output unset. The
    // expected read-only and zero values depend on how in_child runs the child.
    std::uint32_t got = in_child(
        [&] {
            std::uint8_t a1 = 9, a2 = 9;
            ZtioGetAttribute(ro.c_str(), &a1);
            ZtioGetAttribute(none.c_str(), &a2);
            return static_cast<std::uint32_t>(a1 << 8 | a2);
        },
        true);
    EXPECT_EQ(got, static_cast<std::uint32_t>(ZTIO_ATTR_RO << 8 | 0));
}

TEST(ZtioFiles, FileTimes) {
    TempTree t;
    std::string f = t.file("f");
    // A null zone means no offset, so the stamp written is the one read back.
    EXPECT_EQ(ZtioSetFileGMT(f.c_str(), nullptr, 1234567890), ZTIO_OK);
    std::uint32_t s = 0;
    EXPECT_EQ(ZtioGetFileGMT(f.c_str(), nullptr, &s), ZTIO_OK);
    EXPECT_EQ(s, 1234567890u);
    ZtdZone z;
    z.offset = 3600;
    // With a zone offset of 3600, reading subtracts it from the file's stamp. Setting 1234567890
    // through the same zone also stores 1234567890 - 3600, in both times.
    EXPECT_EQ(ZtioGetFileGMT(f.c_str(), &z, &s), ZTIO_OK);
    EXPECT_EQ(s, 1234567890u - 3600);
    EXPECT_EQ(ZtioSetFileGMT(f.c_str(), &z, 1234567890), ZTIO_OK);
    struct stat st;
    ::stat(f.c_str(), &st);
    EXPECT_EQ(st.st_mtime, 1234567890 - 3600);
    EXPECT_EQ(st.st_atime, 1234567890 - 3600);
    EXPECT_EQ(ZtioGetFileGMT(t.path("none").c_str(), nullptr, &s), ZTIO_ERR_NOENT);
    // Dates without 32-bit unsigned seconds are refused, not wrapped round.
    for (time_t out_of_range : {time_t{-1}, time_t{0x100000005LL}}) {
        struct timespec ts[2] = {{out_of_range, 0}, {out_of_range, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), ts, 0), 0);
        s = 7;
        EXPECT_EQ(ZtioGetFileGMT(f.c_str(), nullptr, &s), ZTIO_ERR_FAIL) << out_of_range;
        EXPECT_EQ(s, 7u);
    }
}

// The four parts are joined with one '/' between present, non-empty parts, with no doubling after
// a part that already ends in '/'. A part that starts with '/' is kept as is, giving "d//f".
TEST(ZtioPaths, Build) {
    char out[ZTIO_PATH_MAX + 1];
    struct {
        const char *p1, *p2, *p3, *p4, *want;
    } cases[] = {
        {nullptr, nullptr, "", "f", "f"},     {nullptr, nullptr, "d", "f", "d/f"},
        {nullptr, nullptr, "d/", "f", "d/f"}, {"a", nullptr, "b", nullptr, "a/b"},
        {"d", "", nullptr, nullptr, "d/"},    {"d", "/f", nullptr, nullptr, "d//f"},
        {"/", "f", nullptr, nullptr, "/f"},   {nullptr, nullptr, nullptr, nullptr, ""},
    };
    for (auto& c : cases) {
        EXPECT_EQ(ZtioPathBuild(c.p1, c.p2, c.p3, c.p4, out), ZTIO_OK);
        EXPECT_STREQ(out, c.want);
    }
    std::string d(1000, 'd'), n(23, 'n');
    // 1000 + 1 separator + 23 = 1024 characters exactly fits; one more name byte is refused. Even
    // then the output stays terminated within 1024 characters.
    EXPECT_EQ(ZtioPathBuild(d.c_str(), n.c_str(), nullptr, nullptr, out), ZTIO_OK);
    EXPECT_EQ(std::strlen(out), 1024u);
    n += 'x';
    EXPECT_EQ(ZtioPathBuild(d.c_str(), n.c_str(), nullptr, nullptr, out), ZTIO_ERR_PATH_LONG);
    EXPECT_LE(std::strlen(out), 1024u);
    std::string huge(5000, 'h');
    EXPECT_EQ(ZtioPathBuild(huge.c_str(), nullptr, nullptr, nullptr, out), ZTIO_ERR_PATH_LONG);
    // A null output buffer is answered with ZTIO_ERR_NOENT.
    EXPECT_EQ(ZtioPathBuild("a", "b", nullptr, nullptr, nullptr), ZTIO_ERR_NOENT);

    EXPECT_EQ(ZtioPathModify("dir", "sub", "f", out), ZTIO_OK);
    EXPECT_STREQ(out, "dir/sub/f");
    EXPECT_EQ(ZtioPathModify("dir/", nullptr, "f", out), ZTIO_OK);
    EXPECT_STREQ(out, "dir/f");
    EXPECT_EQ(ZtioPathModify(nullptr, "a", "b", out), ZTIO_ERR_NOENT);
    EXPECT_EQ(ZtioPathModify(huge.c_str(), nullptr, nullptr, out), ZTIO_ERR_PATH_LONG);
    EXPECT_EQ(ZtioPathCopy("copy/me", out), ZTIO_OK);
    EXPECT_STREQ(out, "copy/me");
    // ZtioPathCopy does not fail on a long source but stops at 1024 characters.
    EXPECT_EQ(ZtioPathCopy(huge.c_str(), out), ZTIO_OK);  // cut, never overrun
    EXPECT_EQ(std::strlen(out), 1024u);
}

// The last '/' splits a path into directory and name, neither keeping the separator, so "/f"
// yields an empty directory. A null name buffer is allowed when only the directory is wanted.
TEST(ZtioPaths, ReduceAndExtract) {
    char dir[ZTIO_PATH_MAX + 1], name[ZTIO_PATH_MAX + 1];
    struct {
        const char *path, *dir, *name;
    } cases[] = {
        {"a/b/f", "a/b", "f"}, {"f", "", "f"}, {"/f", "", "f"}, {"a/b/", "a/b", ""}, {"/", "", ""}};
    for (auto& c : cases) {
        EXPECT_EQ(ZtioPathReduce(c.path, dir, name), ZTIO_OK);
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
    }
    EXPECT_EQ(ZtioPathReduce("x/y", dir, nullptr), ZTIO_OK);
    EXPECT_STREQ(dir, "x");
    std::string huge = "d/" + std::string(1100, 'n');
    // The name part alone is 1100 bytes, over the limit, so both the split and the name extraction
    // refuse it.
    EXPECT_EQ(ZtioPathReduce(huge.c_str(), dir, name), ZTIO_ERR_PATH_LONG);
    EXPECT_EQ(ZtioExtractName(nullptr, huge.c_str(), name), ZTIO_ERR_PATH_LONG);
    EXPECT_EQ(ZtioPathReduce("", dir, name), ZTIO_ERR_EMPTY_PATH);
    EXPECT_EQ(ZtioPathReduce(nullptr, dir, name), ZTIO_ERR_FAIL);
    EXPECT_EQ(ZtioPathReduce("a", nullptr, name), ZTIO_ERR_FAIL);

    struct {
        const char *path, *name;
    } names[] = {{"a:b/c", "c"}, {"a:b", "b"}, {"/x/y", "y"}, {"plain", "plain"}, {"d/", ""}};
    for (auto& c : names) {
        EXPECT_EQ(ZtioExtractName(nullptr, c.path, name), ZTIO_OK);
        EXPECT_STREQ(name, c.name);
    }
    TempTree t;
    ZtioFile f;
    ASSERT_EQ(ZtioOpen_(t.path("stored").c_str(), O_RDWR | O_CREAT, &f, 0), ZTIO_OK);
    // With a file given, its stored name is used and the path argument is ignored.
    EXPECT_EQ(ZtioExtractName(&f, "ignored/other", name), ZTIO_OK);
    EXPECT_STREQ(name, "stored");
    ZtioClose(&f);
    EXPECT_EQ(ZtioExtractName(nullptr, nullptr, name), ZTIO_ERR_BADF);
    ZtioFile unnamed;
    // A ZtioFile that was never opened has no stored name to extract from.
    EXPECT_EQ(ZtioExtractName(&unnamed, "a/b", name), ZTIO_ERR_FAIL);
}

// With the stamp at zero the first name comes from the clock, as eight hex digits that also become
// the new stamp. A stamp ahead of the clock then just counts up by one per call, carrying across
// 0xF234FFFF into 0xF2350000.
TEST(ZtioUnique, NamesFollowTheStamp) {
    ZtioGlobalState() = ZtioState{};
    char name[16];
    ZtioUniqueName_(nullptr, 0, name);
    std::uint32_t now = static_cast<std::uint32_t>(std::strtoul(name, nullptr, 16));
    EXPECT_EQ(std::strlen(name), 8u);
    EXPECT_EQ(ZtioGlobalState().unique_stamp, now);

    ZtioGlobalState().unique_stamp = 0xF234FFFE;  // ahead of the clock
    struct {
        const char* ext;
        char first;
        const char* want;
    } cases[] = {{nullptr, 0, "F234FFFF"},   {nullptr, 0, "F2350000"},
                 {"txt", 0, "F2350001.txt"}, {"abcdef", 0, "F2350002.abc"},
                 {"ab", 0, "F2350003.ab"},   {nullptr, 'Q', "Q2350004"}};
    for (auto& c : cases) {
        ZtioUniqueName_(c.ext, c.first, name);
        EXPECT_STREQ(name, c.want);
    }
    // The shared state is reset again so later tests start from a clock-based stamp.
    ZtioGlobalState() = ZtioState{};
}

TEST(ZtioUnique, CreateAndRename) {
    TempTree t;
    ZtioGlobalState() = ZtioState{};
    ZtioGlobalState().unique_stamp = 0xA0000000;
    char buf[ZTIO_PATH_MAX + 1];
    // Trailing blanks on the directory are dropped before '/' and the generated name are appended,
    // and the result is written back into buf.
    std::snprintf(buf, sizeof buf, "%s  ", t.root().c_str());  // trailing blanks go
    ZtioFile f;
    ASSERT_EQ(ZtioPath31CreatePrim(buf, "tmp", O_RDWR, &f, 0, nullptr, 0, ZtioCreateUnique_),
              ZTIO_OK);
    EXPECT_EQ(std::string(buf), t.root() + "/A0000001.tmp");
    EXPECT_TRUE(exists(buf));
    ZtioClose(&f);
    // An existing name is never reused: the create step refuses it.
    ZtioGlobalState().unique_stamp = 0xA0000000;
    std::snprintf(buf, sizeof buf, "%s/", t.root().c_str());
    ASSERT_EQ(ZtioPath31CreatePrim(buf, "tmp", O_RDWR, &f, 0, nullptr, 0, ZtioCreateUnique_),
              ZTIO_OK);
    EXPECT_EQ(std::string(buf), t.root() + "/A0000002.tmp");
    ZtioClose(&f);
    // This create step counts its calls through the pointer passed where a ZtioFile would go, and
    // always fails.
    auto refuse = [](const char*, int, std::uint16_t, void* calls, void*) -> ZtioResult {
        ++*static_cast<int*>(calls);
        return ZTIO_ERR_FAIL;
    };
    int calls = 0;
    EXPECT_EQ(ZtioPath31CreatePrim(buf, nullptr, 0, &calls, 0, nullptr, 0, refuse),
              ZTIO_ERR_NO_UNIQUE_FILE);
    // Ten refused creates end the search with ZTIO_ERR_NO_UNIQUE_FILE.
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(ZtioPath31CreatePrim(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, refuse),
              ZTIO_ERR_NOENT);
    // No room left in a path buffer for a name.
    std::string full = "/" + std::string(ZTIO_PATH_MAX - 12, 'd');
    std::snprintf(buf, sizeof buf, "%s", full.c_str());
    calls = 0;
    EXPECT_EQ(ZtioPath31CreatePrim(buf, "tmp", 0, &calls, 0, nullptr, 0, refuse),
              ZTIO_ERR_PATH_LONG);
    EXPECT_EQ(calls, 0);
    std::snprintf(buf, sizeof buf, "%s", full.c_str());
    EXPECT_EQ(ZtioRename31Unique_("a", buf, "tmp", 0, 1), ZTIO_ERR_PATH_LONG);

    std::string from = t.file("sub/old", "data");
    ZtioGlobalState().unique_stamp = 0xB0000000;
    t.file("sub/B0000001");  // the first name is taken: it must not be replaced
    char out[ZTIO_PATH_MAX + 1];
    // With the last argument 0 the new name lands beside the source in sub/. B0000001 is taken
    // there, so B0000002 is used and the existing empty file is not replaced.
    ASSERT_EQ(ZtioRename31Unique_(from.c_str(), out, nullptr, 0, 0), ZTIO_OK);
    EXPECT_EQ(std::string(out), t.root() + "/sub/B0000002");
    EXPECT_EQ(slurp(out), "data");
    EXPECT_EQ(slurp(t.path("sub/B0000001")), "");
    std::snprintf(out, sizeof out, "%s", t.dir("into").c_str());
    std::string moved = t.root() + "/sub/B0000002";
    // With the last argument 1 the directory held in out receives the file. 'Z' and "dat" give
    // Z0000003.dat, and the result path is written back into out.
    ASSERT_EQ(ZtioRename31Unique_(moved.c_str(), out, "dat", 'Z', 1), ZTIO_OK);
    EXPECT_EQ(std::string(out), t.root() + "/into/Z0000003.dat");
    EXPECT_EQ(ZtioRename31Unique_(t.path("gone").c_str(), out, nullptr, 0, 0), ZTIO_ERR_NOENT);
    EXPECT_EQ(ZtioRename31Unique_(nullptr, out, nullptr, 0, 0), ZTIO_ERR_NOENT);
    ZtioGlobalState() = ZtioState{};
}

// The child holds the lock and reports over ready; the parent then tries once without waiting and
// must be refused at once. After done the child holds on one second and unlocks, so the parent's
// five-second wait is granted.
TEST(ZtioLock, RecordLockAgainstAnotherProcess) {
    TempTree t;
    std::string p = t.file("db", "record");
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ZtioFile f;
        // Any failure in the child ends it with status 1, which the parent's waitpid check sees.
        if (ZtioOpen_(p.c_str(), O_RDWR, &f, 1) || ZtioDBLock(&f, 0)) ::_exit(1);
        char c = 'r';
        if (::write(ready[1], &c, 1) != 1) ::_exit(1);
        if (::read(done[0], &c, 1) != 1) ::_exit(1);
        ::sleep(1);  // hold on a while after the parent started to wait
        ::_exit(ZtioDBUnlock(&f) == ZTIO_OK ? 0 : 1);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ZtioFile f;
    ASSERT_EQ(ZtioOpen_(p.c_str(), O_RDWR, &f, 1), ZTIO_OK);
    std::time_t start = std::time(nullptr);
    EXPECT_EQ(ZtioDBLock(&f, 0), ZTIO_ERR_LOCK_TIMEOUT);
    EXPECT_LE(std::time(nullptr) - start, 1);  // one attempt, no waiting
    ASSERT_EQ(::write(done[1], "g", 1), 1);
    EXPECT_EQ(ZtioDBLock(&f, 5), ZTIO_OK);  // granted once the other lets go
    EXPECT_EQ(ZtioDBUnlock(&f), ZTIO_OK);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ZtioClose(&f);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);

    // Unlocking descriptor -1 fails with ZTIO_ERR_UNLOCK. Locking it reports BADF at once instead
    // of waiting the 3 seconds.
    EXPECT_EQ(ZtioDBUnlock_(-1), ZTIO_ERR_UNLOCK);
    EXPECT_EQ(ZtioDBLock_(-1, 3), ZTIO_ERR_BADF);  // nothing to wait for
    ZtioDisableFileLocking();
    EXPECT_EQ(ZtioGlobalState().file_locking_off, 1);
    ZtioEnableFileLocking();
    EXPECT_EQ(ZtioGlobalState().file_locking_off, 0);
}

namespace {
// A signal whose handler tells the test that it ran; installed without
// SA_RESTART, so a blocked read or write fails with EINTR.
int g_told = -1;
// Tells the parent through the told pipe. Exit status 3 marks a lost message.
void on_usr1(int) {
    char c = 's';
    if (::write(g_told, &c, 1) != 1) ::_exit(3);
}

// Waits until process pid is blocked in the system call nr.
bool blocked_in(pid_t pid, long nr) {
    std::string path = "/proc/" + std::to_string(pid) + "/syscall";
    for (int i = 0; i < 20000; ++i) {
        std::string s = slurp(path);
        // "running" while on a processor, else the call's number first
        if (!s.empty() && std::isdigit(static_cast<unsigned char>(s[0])) &&
            std::strtol(s.c_str(), nullptr, 10) == nr)
            return true;
        ::usleep(1000);
    }
    return false;
}

// Waits up to ten seconds for fd to have something to read.
bool readable(int fd) {
    struct pollfd p = {fd, POLLIN, 0};
    return ::poll(&p, 1, 10000) == 1;
}

// What a transfer in the child answered.
struct Outcome {
    // A result not produced by a transfer, so a child that never reported is told apart from one
    // that failed.
    ZtioResult r = 0xDEADDEAD;
    std::uint16_t count = 0;
    char data[16] = {};
};

// Runs fn in a child process that is interrupted once with a signal as
// soon as it is blocked in the system call nr; then after_signal runs here
// (it answers whether it saw what it should).  Answers fn's outcome.
template <class F, class G>
Outcome interrupted(long nr, F fn, G after_signal) {
    int told[2], result[2];
    if (::pipe(told) != 0 || ::pipe(result) != 0) std::abort();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(60);  // a transfer that went wrong must not leave it waiting
        // sa_flags stays zero, with no SA_RESTART, so the interrupted system call fails with EINTR
        // and ZtioRead or ZtioWrite must repeat it themselves.
        struct sigaction sa {};
        sa.sa_handler = on_usr1;
        ::sigemptyset(&sa.sa_mask);
        ::sigaction(SIGUSR1, &sa, nullptr);
        g_told = told[1];
        Outcome o = fn();
        ::_exit(::write(result[1], &o, sizeof o) == sizeof o ? 0 : 1);
    }
    char c;
    bool signalled = blocked_in(pid, nr) && ::kill(pid, SIGUSR1) == 0 && readable(told[0]) &&
                     ::read(told[0], &c, 1) == 1;
    EXPECT_TRUE(signalled);
    if (signalled) {
        EXPECT_TRUE(after_signal());
    }
    Outcome o;
    if (!readable(result[0]) || ::read(result[0], &o, sizeof o) != sizeof o) ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    for (int fd : {told[0], told[1], result[0], result[1]}) ::close(fd);
    return o;
}
}  // namespace

// The pipe is empty when the read blocks. "after" is written only after the signal, so receiving
// it proves the read was repeated after EINTR rather than returned short.
TEST(ZtioTransfer, InterruptedTransfersAreRestarted) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ZtioFile rd, wr;
    rd.descriptor = fds[0];
    wr.descriptor = fds[1];
    Outcome o = interrupted(
        SYS_read,
        [&] {
            Outcome got;
            got.r = ZtioRead(&rd, ZTIO_CURRENT, 5, got.data, &got.count);
            return got;
        },
        [&] { return ::write(fds[1], "after", 5) == 5; });
    EXPECT_EQ(o.r, ZTIO_OK);
    EXPECT_EQ(std::string(o.data, o.count), "after");

    // A write into a full pipe: everything arrives once, in order.
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    std::string fill;
    char chunk[4096];
    std::memset(chunk, 'f', sizeof chunk);
    for (ssize_t w; (w = ::write(fds[1], chunk, sizeof chunk)) > 0;) fill.append(chunk, w);
    ::fcntl(fds[1], F_SETFL, 0);
    std::string data(40000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + i % 26);
    o = interrupted(
        SYS_write,
        [&] {
            Outcome put;
            put.r = ZtioWrite(&wr, SEEK_CUR, 0, 40000, data.data(), &put.count);
            return put;
        },
        [&] {
            std::string all;
            char b[8192];
            // Draining lets the blocked write go on. The comparison checks that each byte of the
            // fill and the data arrives once, in order, with nothing lost or repeated around the
            // interruption.
            while (all.size() < fill.size() + data.size() && readable(fds[0])) {
                ssize_t got = ::read(fds[0], b, sizeof b);
                if (got <= 0) break;
                all.append(b, got);
            }
            return all == fill + data;
        });
    EXPECT_EQ(o.r, ZTIO_OK);
    EXPECT_EQ(o.count, 40000);
    ::close(fds[0]);
    ::close(fds[1]);
}

// Every byte except '/' and the terminator is tried inside a name, through open, write, name
// extraction, copy, a move across file systems and delete. ':' is a separator for ZtioExtractName,
// so the name read back is just "x".
TEST(ZtioFiles, NamesWithEveryByteValue) {
    TempTree t;
    TempTree shm("/dev/shm");
    for (int b = 1; b < 256; ++b) {
        if (b == '/') continue;
        std::string name = std::string("n") + static_cast<char>(b) + "x";
        std::string p = t.path(name), copy = p + ".c", moved = shm.path(name);
        SCOPED_TRACE(b);
        ZtioFile f;
        ASSERT_EQ(ZtioOpen_(p.c_str(), O_RDWR | O_CREAT | O_TRUNC, &f, 0), ZTIO_OK);
        EXPECT_EQ(std::string(f.name), p);
        std::uint16_t n = 0;
        ASSERT_EQ(ZtioWrite(&f, SEEK_SET, 0, 3, name.data(), &n), ZTIO_OK);
        char out[ZTIO_PATH_MAX + 1];
        ASSERT_EQ(ZtioExtractName(&f, nullptr, out), ZTIO_OK);
        EXPECT_EQ(std::string(out), b == ':' ? "x" : name);
        ZtioClose(&f);
        EXPECT_EQ(ZtioCopy(p.c_str(), O_RDONLY, copy.c_str(), O_RDWR), ZTIO_OK);
        EXPECT_EQ(ZtioMove(copy.c_str(), moved.c_str()), ZTIO_OK);
        EXPECT_EQ(slurp(moved), name);
        EXPECT_EQ(ZtioExist(p.c_str()), ZTIO_OK);
        EXPECT_EQ(ZtioDelete(p.c_str()), ZTIO_OK);
        EXPECT_EQ(ZtioDelete(moved.c_str()), ZTIO_OK);
        EXPECT_FALSE(exists(p));
        EXPECT_FALSE(exists(copy));
    }
}
