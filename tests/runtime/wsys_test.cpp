/*
 * Checks wrappers over system and C library calls: status calls that answer 0 or -1 with errno
 * set, wunlink answering its own small error numbers, effective ids cut to 16 bits, a user-name
 * cache with a pluggable lookup, a byte compare and a binary search whose counts are cut to 16
 * bits, a key/value table lookup, and a block allocator whose blocks report their own length.
 */
#include "runtime/wsys.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "runtime/rt_proc.h"
#include "runtime/rt_tmp.h"

TEST(WStat, StatusCallsAnswerZeroOrMinusOne) {
    TempTree t;
    std::string f = t.file("f", "abc");
    ASSERT_EQ(::symlink((t.root() + "/nowhere").c_str(), t.path("dangling").c_str()), 0);
    struct stat st;
    errno = 0;
    EXPECT_EQ(wstat(t.path("missing").c_str(), &st), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(wstat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 3);
    EXPECT_EQ(wstat(t.path("dangling").c_str(), &st), -1);
    EXPECT_EQ(wlstat(t.path("dangling").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    int fd = ::open(f.c_str(), O_RDONLY);
    EXPECT_EQ(wfstat(fd, &st), 0);
    // ftruncate needs a descriptor open for writing, so it fails on this read-only one.
    EXPECT_EQ(wftruncate(fd, 0), -1);  // read-only descriptor
    ::close(fd);
    // The descriptor was closed just above, so fstat on it fails.
    EXPECT_EQ(wfstat(fd, &st), -1);
}

TEST(WUnlink, AnswersOldStyleNumbers) {
    TempTree t;
    std::string f = t.file("f");
    EXPECT_EQ(wunlink(f.c_str()), 0);
    EXPECT_FALSE(exists(f));
    EXPECT_EQ(wunlink(f.c_str()), 12);                     // ENOENT
    EXPECT_EQ(wunlink(t.dir("d").c_str()), 4);             // EISDIR
    EXPECT_EQ(wunlink((t.file("g") + "/x").c_str()), 11);  // ENOTDIR
}

TEST(WIds, EffectiveIdsAreCutTo16Bits) {
    // The wrappers answer only the low 16 bits of each id.
    EXPECT_EQ(wgeteuid(), static_cast<std::uint16_t>(::geteuid()));
    EXPECT_EQ(wgetegid(), static_cast<std::uint16_t>(::getegid()));
    if (::geteuid() == 0) {
        // Runs only as root, in a child so the parent's ids are untouched. The gid is changed
        // first because a non-root effective uid could no longer change it.
        std::uint32_t ids = in_child([] {
            // Answering 0 when an id cannot be set makes the comparison below fail.
            if (::setegid(70001) != 0 || ::seteuid(70000) != 0) return 0u;
            return static_cast<std::uint32_t>(wgeteuid()) << 16 | wgetegid();
        });
        // 70000 - 65536 = 4464 and 70001 - 65536 = 4465; the uid sits in the high half and the gid
        // in the low half.
        EXPECT_EQ(ids, 4464u << 16 | 4465u);
    }
    EXPECT_GT(wtime(), 1700000000);
    EXPECT_STREQ(wgetenv("ZT_SURELY_UNSET_VARIABLE"), nullptr);
    // wsystem answers a wait status, so WEXITSTATUS extracts the shell's exit code.
    EXPECT_EQ(WEXITSTATUS(wsystem("exit 3")), 3);
}

namespace {
// How many times the lookup was asked for each uid; an unchanged count shows an answer came from
// the cache.
std::map<std::uint32_t, int> g_asked;
bool fake_lookup(std::uint32_t uid, char* name) {
    ++g_asked[uid];
    // Both ids count as unknown users, so the cache's not-found path is reached.
    if (uid == 999999 || uid == WUserCache::kNoEntry) return false;
    std::snprintf(name, WUserCache::kNameSize, "user%u", static_cast<unsigned>(uid));
    return true;
}
}  // namespace

TEST(WGetUsr, CachesFifteenNamesOldestOutFirst) {
    g_asked.clear();
    WUserCache cache(fake_lookup);
    char name[32];
    EXPECT_EQ(cache.get(100, name), 0);
    EXPECT_STREQ(name, "user100");
    EXPECT_EQ(cache.get(100, name), 0);
    EXPECT_EQ(g_asked[100], 1);
    // uid 100 plus ids 1 to 14 fill all 15 slots, after which the write position wraps to slot 0.
    for (std::uint32_t id = 1; id <= 14; ++id) ASSERT_EQ(cache.get(id, name), 0);
    EXPECT_EQ(cache.next, 0);  // wrapped after 15 entries
    EXPECT_EQ(cache.get(100, name), 0);
    EXPECT_EQ(g_asked[100], 1);         // still cached: 15 entries in all
    // Slot 0 held uid 100, the oldest, so 100 is evicted and the next get asks the lookup again,
    // raising its count to 2.
    EXPECT_EQ(cache.get(15, name), 0);  // overwrites the oldest, 100
    EXPECT_EQ(cache.get(100, name), 0);
    EXPECT_EQ(g_asked[100], 2);

    std::strcpy(name, "keep");
    // An unknown user answers 1 and leaves the caller's buffer untouched.
    EXPECT_EQ(cache.get(999999, name), 1);
    EXPECT_STREQ(name, "keep");
    // -1 marks the empty entries; it is no user's name.
    WUserCache fresh(fake_lookup);
    // A fresh cache still answers 1 for kNoEntry and leaves the buffer untouched.
    EXPECT_EQ(fresh.get(WUserCache::kNoEntry, name), 1);
    EXPECT_STREQ(name, "keep");
}

TEST(WGetUsr, ReadsThePasswordDatabase) {
    char name[32];
    // Reads the real system database, where uid 0 is named root; the large uid below is taken to
    // have no entry.
    ASSERT_EQ(wgetusr(0, name), 0);
    EXPECT_STREQ(name, "root");
    std::strcpy(name, "keep");
    EXPECT_EQ(wgetusr(0x7FFFFFF0u, name), 1);
    EXPECT_STREQ(name, "keep");
}

// Bytes compare as unsigned, so 0x01 is less than 0xFF. The count is cut to 16 bits: 0x10000
// becomes 0 and compares equal, and 0x10004 becomes 4 and reaches 'd' against 'e'.
TEST(WMemcmp, ComparesUnsignedBytesWithA16BitCount) {
    struct Case {
        const char* a;
        const char* b;
        std::uint32_t n;
        int want;
    } cases[] = {
        {"\x01", "\xFF", 1, -1},       {"\xFF", "\x01", 1, 1},  {"\x01", "\xFF", 0, 0},
        {"abcd", "abce", 3, 0},        {"abcd", "abce", 4, -1}, {"abcd", "abce", 0x10000, 0},
        {"abcd", "abce", 0x10004, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(unix_memcmp(c.a, c.b, c.n), c.want) << c.a << " " << c.n;
}

TEST(WTables, PairLookupAndSearches) {
    // Key/value pairs ending at the key 0xFFFF, whose value is the answer for any key not found:
    // key 3 gives 99.
    const std::uint16_t table[] = {1, 10, 2, 20, 0xFFFF, 99};
    EXPECT_EQ(uw_uw_witrp(table, 2), 20);
    EXPECT_EQ(uw_uw_witrp(table, 3), 99);
    EXPECT_EQ(uw_uw_witrp(table, 1), 10);
    const std::uint16_t only_end[] = {0xFFFF, 7};
    // Asking for the end key itself also lands on the end entry and gives its value.
    EXPECT_EQ(uw_uw_witrp(only_end, 0xFFFF), 7);

    int items[] = {5, 3, 9, 1, 7};
    auto cmp = [](const void* a, const void* b) {
        return *static_cast<const int*>(a) - *static_cast<const int*>(b);
    };
    // After sorting, the array is 1 3 5 7 9, so 7 is at index 3 and 4 is absent.
    wqsort(items, 5, sizeof(int), cmp);
    EXPECT_EQ(items[0], 1);
    EXPECT_EQ(items[4], 9);
    int key = 7;
    EXPECT_EQ(ztbsearch(&key, items, 5, sizeof(int), cmp), &items[3]);
    key = 4;
    EXPECT_EQ(ztbsearch(&key, items, 5, sizeof(int), cmp), nullptr);
    key = 9;
    EXPECT_EQ(ztbsearch(&key, items, 0x10004, sizeof(int), cmp), nullptr);  // count cut to 4
    // 0x10005 is cut to 5, so the last element, 9, is reachable this time.
    EXPECT_EQ(ztbsearch(&key, items, 0x10005, sizeof(int), cmp), &items[4]);
}

TEST(VBlocks, LengthInTheHeaderAndZeroFill) {
    // 3 × 4 = 12 bytes, all zero; the reported size is the requested byte count.
    auto* z = static_cast<unsigned char*>(vcalloc(3, 4));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(vmalloc_size(z), 12u);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(z[i], 0);
    std::memcpy(z, "hello world", 12);
    // Growing keeps the first 12 bytes, including the string's terminator.
    auto* r = static_cast<char*>(vrealloc(z, 100));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(vmalloc_size(r), 100u);
    EXPECT_STREQ(r, "hello world");
    EXPECT_EQ(vlock(r), r);
    vunlock(r);
    // A size of -1 is refused, and the old block keeps its contents and length.
    EXPECT_EQ(vrealloc(r, -1), nullptr);  // refused, r still valid
    EXPECT_EQ(vmalloc_size(r), 100u);
    vfree(r);

    EXPECT_EQ(vmalloc(-1), nullptr);
    // A zero-length request still answers a block, with length 0.
    void* empty = vmalloc(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(vmalloc_size(empty), 0u);
    vfree(empty);
    // Given null, vrealloc allocates a fresh block.
    void* fresh = vrealloc(nullptr, 5);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(vmalloc_size(fresh), 5u);
    vfree(fresh);
    EXPECT_EQ(vcalloc(0x10000, 0x10000), nullptr);  // product past 32 bits
    // A negative count is refused as well.
    EXPECT_EQ(vcalloc(-1, 4), nullptr);
}
