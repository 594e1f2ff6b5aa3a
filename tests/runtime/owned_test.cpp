// The ownership guard: what it owns is given back once, on every way out.
#include "runtime/owned.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "runtime/rt_tmp.h"

namespace {

bool is_open(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

int releases = 0;
void count_release(int*) {
    ++releases;
}

TEST(Owned, ReleasesOnceOnEveryWayOut) {
    int thing = 0;
    releases = 0;
    { Owned<int, count_release> g(&thing); }
    EXPECT_EQ(releases, 1);

    try {
        Owned<int, count_release> g(&thing);
        throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(releases, 2);

    // Handed on: the new owner gives it back, the old one does nothing.
    {
        Owned<int, count_release> g(&thing);
        int* taken = g.release();
        EXPECT_EQ(taken, &thing);
    }
    EXPECT_EQ(releases, 2);
    { Owned<int, count_release> empty; }
    EXPECT_EQ(releases, 2);
}

TEST(Owned, ClosesFilesAndFreesBlocks) {
    TempTree t;
    const std::string path = t.file("f", "abc");

    int fd = -1;
    {
        OwnedStream s(std::fopen(path.c_str(), "r"));
        ASSERT_TRUE(s);
        fd = fileno(s.get());
        EXPECT_TRUE(is_open(fd));
    }
    EXPECT_FALSE(is_open(fd));

    {
        ZtioFile f;
        OwnedZtioFile guard(&f);
        ASSERT_EQ(ZtioOpen_(path.c_str(), O_RDONLY, &f, 1), ZTIO_OK);
        fd = f.descriptor;
        EXPECT_TRUE(is_open(fd));
    }
    EXPECT_FALSE(is_open(fd));

    {
        ZtioFile never_opened;
        OwnedZtioFile guard(&never_opened);  // nothing to close: no harm
    }

    // (A block left unfreed would show in the sanitizer build.)
    OwnedBlock<char[]> block(static_cast<char*>(std::malloc(4)));
    ASSERT_TRUE(block);
    std::memcpy(block.get(), "abc", 4);
    EXPECT_STREQ(block.get(), "abc");
}

}  // namespace
