#include "runtime/outfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "runtime/rt_tmp.h"
#include "runtime/ztio.h"

namespace {

int entries(const std::string& dir) {
    int n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

mode_t bits(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

TEST(OutputFile, NewFileAppearsOnlyAtCommit) {
    TempTree t;
    CwdGuard cwd(t.root());
    OutputFile out;
    ASSERT_EQ(out.create("result"), 0u);
    EXPECT_FALSE(exists(t.path("result")));
    EXPECT_EQ(out.write("abc", 3), 0u);
    EXPECT_EQ(out.write("de", 2), 0u);
    EXPECT_EQ(out.commit(), 0u);
    EXPECT_EQ(slurp(t.path("result")), "abcde");
    EXPECT_EQ(entries(t.root()), 1);  // no temporary file left
}

TEST(OutputFile, LinksAtTheNameAreReplacedNeverFollowed) {
    TempTree outside, t;
    std::string victim = outside.file("victim", "precious");
    struct Case {
        const char* what;
        std::function<void(const std::string&)> plant;
    };
    const Case cases[] = {
        {"symbolic link to a file",
         [&](const std::string& at) { ASSERT_EQ(::symlink(victim.c_str(), at.c_str()), 0); }},
        {"dangling symbolic link",
         [&](const std::string& at) {
             ASSERT_EQ(::symlink(outside.path("new").c_str(), at.c_str()), 0);
         }},
        {"hard link",
         [&](const std::string& at) { ASSERT_EQ(::link(victim.c_str(), at.c_str()), 0); }},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string at = t.path("shared/out" + std::to_string(i++));
        t.dir("shared");
        c.plant(at);
        ASSERT_EQ(ZtioReplaceFile(at.c_str(), "answer", 6), 0u);
        struct stat st;
        ASSERT_EQ(::lstat(at.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(slurp(at), "answer");
        EXPECT_EQ(slurp(victim), "precious");
        EXPECT_FALSE(exists(outside.path("new")));
    }
}

TEST(OutputFile, AnExistingFileKeepsItsBitsAndANewOneGetsTheMode) {
    TempTree t;
    std::string old = t.file("old", "x");
    ASSERT_EQ(::chmod(old.c_str(), 0640), 0);
    ASSERT_EQ(ZtioReplaceFile(old.c_str(), "y", 1, 0600), 0u);
    EXPECT_EQ(bits(old), 0640u);
    mode_t um = ::umask(022);
    ASSERT_EQ(ZtioReplaceFile(t.path("new").c_str(), "z", 1, 0666), 0u);
    ::umask(um);
    EXPECT_EQ(bits(t.path("new")), 0644u);
}

TEST(OutputFile, FailuresLeaveTheNameAsItWas) {
    TempTree t;
    std::string old = t.file("keep", "earlier");
    {  // dropped without commit
        OutputFile out;
        ASSERT_EQ(out.create(old.c_str()), 0u);
        out.write("new", 3);
    }
    EXPECT_EQ(slurp(old), "earlier");
    {  // a failure recorded by the caller
        OutputFile out;
        ASSERT_EQ(out.create(old.c_str()), 0u);
        out.write("new", 3);
        out.fail(ENOSPC);
        EXPECT_EQ(out.write("more", 4), ZTIO_ERR_NOSPACE);
        EXPECT_EQ(out.commit(), ZTIO_ERR_NOSPACE);
        EXPECT_EQ(out.error_number(), ENOSPC);
    }
    EXPECT_EQ(slurp(old), "earlier");
    // a directory at the name: the rename fails
    t.dir("adir");
    EXPECT_NE(ZtioReplaceFile(t.path("adir").c_str(), "x", 1), 0u);
    // a missing directory
    EXPECT_EQ(ZtioReplaceFile(t.path("nodir/f").c_str(), "x", 1), ZTIO_ERR_NOENT);
    EXPECT_EQ(entries(t.root()), 2);
}

TEST(OutputFile, FullDiskIsReported) {
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP();
    // /dev/full is no directory entry we can rename over, so write through
    // a descriptor check: a write to it fails with ENOSPC.
    OutputFile out;
    TempTree t;
    ASSERT_EQ(out.create(t.path("f").c_str()), 0u);
    int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    ASSERT_EQ(::dup2(full, out.descriptor()), out.descriptor());
    ::close(full);
    EXPECT_EQ(out.write("x", 1), ZTIO_ERR_NOSPACE);
    EXPECT_NE(out.commit(), 0u);
    EXPECT_FALSE(exists(t.path("f")));
}
