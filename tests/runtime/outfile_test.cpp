/*
 * Tests the output file that writes into a temporary in the target's directory and puts the result
 * at the name only on commit, and the one-call ZtioReplaceFile built on it. Each test works in its
 * own TempTree and checks contents, mode bits and the count of directory entries, so a temporary
 * left behind shows up as an extra entry. The calls run in the order create, write, then commit,
 * close, keep or discard. A failure recorded by fail() sticks and is answered by each later call.
 * Further cases cover links at the name, devices and FIFOs written in place, kRemoveFirst, cleanup
 * on fatal signals, and OpenDirBeneath's walk below a base directory.
 */
#include "runtime/outfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>

#include "runtime/rt_tmp.h"
#include "runtime/ztio.h"

namespace {

// Counts the names in dir. directory_iterator never yields "." or "..", so an empty directory
// gives 0.
int entries(const std::string& dir) {
    int n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

// Permission bits plus the set-id and sticky bits, read with lstat so a link's own mode is seen
// and not its target's; 0 when the name is missing.
mode_t bits(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// True only when the name itself is a symbolic link, since lstat does not follow it.
bool is_link(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The directory's inode, to tell which directory a descriptor is open on.
ino_t inode(int fd, const char* name = ".") {
    // Flags 0 make fstatat follow links, and a relative name is resolved against fd, so "." gives
    // fd's own directory. Answers 0 when the stat fails.
    struct stat st;
    return ::fstatat(fd, name, &st, 0) == 0 ? st.st_ino : 0;
}

}  // namespace

TEST(OutputFile, NewFileAppearsOnlyAtCommit) {
    TempTree t;
    CwdGuard cwd(t.root());
    OutputFile out;
    // A relative name is resolved against the working directory, which CwdGuard has set to the
    // tree's root.
    ASSERT_EQ(out.create("result"), 0u);
    // Until commit the written data lives only in the temporary, so the target name must not exist
    // yet.
    EXPECT_FALSE(exists(t.path("result")));
    EXPECT_EQ(out.write("abc", 3), 0u);
    EXPECT_EQ(out.write("de", 2), 0u);
    EXPECT_EQ(out.commit(), 0u);
    EXPECT_EQ(slurp(t.path("result")), "abcde");
    EXPECT_EQ(entries(t.root()), 1);  // no temporary file left
}

// The victim sits in a separate tree, so writing through a link would show up as a changed victim
// or as a new file outside.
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
        // Each case gets its own name (out0, out1, out2) so that one case's result cannot satisfy
        // the next; dir() is repeated harmlessly because create_directories accepts an existing
        // directory.
        std::string at = t.path("shared/out" + std::to_string(i++));
        t.dir("shared");
        c.plant(at);
        ASSERT_EQ(ZtioReplaceFile(at.c_str(), "answer", 6), 0u);
        struct stat st;
        ASSERT_EQ(::lstat(at.c_str(), &st), 0);
        // lstat does not follow links, so a regular file here proves the planted link was replaced
        // rather than written through.
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(slurp(at), "answer");
        // For the hard link the victim shares the inode, so any write into the existing file would
        // have changed it too.
        EXPECT_EQ(slurp(victim), "precious");
        EXPECT_FALSE(exists(outside.path("new")));
    }
}

TEST(OutputFile, AnExistingFileKeepsItsBitsAndANewOneGetsTheMode) {
    TempTree t;
    std::string old = t.file("old", "x");
    ASSERT_EQ(::chmod(old.c_str(), 0640), 0);
    // The 0600 passed in is ignored for an existing file; its 0640 stays.
    ASSERT_EQ(ZtioReplaceFile(old.c_str(), "y", 1, 0600), 0u);
    EXPECT_EQ(bits(old), 0640u);
    // With umask 022, the requested 0666 becomes 0666 & ~022 = 0644. The old umask is restored
    // before the check.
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
        // The write's result is ignored; leaving the scope without commit must drop the temporary.
        out.write("new", 3);
    }
    EXPECT_EQ(slurp(old), "earlier");
    {  // a failure recorded by the caller
        OutputFile out;
        ASSERT_EQ(out.create(old.c_str()), 0u);
        out.write("new", 3);
        // Records ENOSPC as the failure. The later write is refused with the mapped code, commit
        // answers the same code, and error_number keeps the raw errno.
        out.fail(ENOSPC);
        EXPECT_EQ(out.write("more", 4), ZTIO_ERR_NOSPACE);
        EXPECT_EQ(out.commit(), ZTIO_ERR_NOSPACE);
        EXPECT_EQ(out.error_number(), ENOSPC);
    }
    EXPECT_EQ(slurp(old), "earlier");
    // a directory at the name: the rename fails
    t.dir("adir");
    // The name is a directory, so putting a file there fails and the directory is left as it was.
    EXPECT_NE(ZtioReplaceFile(t.path("adir").c_str(), "x", 1), 0u);
    // a missing directory
    EXPECT_EQ(ZtioReplaceFile(t.path("nodir/f").c_str(), "x", 1), ZTIO_ERR_NOENT);
    // Two entries, "keep" and "adir", so no temporary survived any of the failures above.
    EXPECT_EQ(entries(t.root()), 2);
}

TEST(OutputFile, FullDiskIsReported) {
    // The test depends on the /dev/full device, which gives ENOSPC on each write, so it is skipped
    // where that device cannot be written.
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP();
    // /dev/full is no directory entry we can rename over, so write through
    // a descriptor check: a write to it fails with ENOSPC.
    OutputFile out;
    TempTree t;
    ASSERT_EQ(out.create(t.path("f").c_str()), 0u);
    int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    // dup2 swaps /dev/full in under the temporary's descriptor number, so the next write through
    // the output file fails with ENOSPC.
    ASSERT_EQ(::dup2(full, out.descriptor()), out.descriptor());
    ::close(full);
    EXPECT_EQ(out.write("x", 1), ZTIO_ERR_NOSPACE);
    // A commit after a failed write must not rename anything, so the name stays absent.
    EXPECT_NE(out.commit(), 0u);
    EXPECT_FALSE(exists(t.path("f")));
}

TEST(OutputFile, ADirectoryAtTheNameIsRefusedAtCreation) {
    TempTree t;
    t.dir("d/inner");
    OutputFile out;
    // Creation fails before any temporary is made, and the ZtioResult is the EISDIR mapping; the
    // single entry counted next is "d".
    EXPECT_EQ(out.create(t.path("d").c_str()), MapUnixError_(EISDIR));
    EXPECT_EQ(out.error_number(), EISDIR);
    EXPECT_FALSE(out.is_open());
    EXPECT_EQ(entries(t.root()), 1);
    // a link to a directory is a link: replaced like any other
    ASSERT_EQ(::symlink("d", t.path("ld").c_str()), 0);
    // "ld" is a link to "d", and the link itself is replaced by a regular file while d/inner
    // survives.
    ASSERT_EQ(ZtioReplaceFile(t.path("ld").c_str(), "f", 1), 0u);
    EXPECT_EQ(slurp(t.path("ld")), "f");
    EXPECT_TRUE(exists(t.path("d/inner")));
}

TEST(OutputFile, OwnBitsAndReadWrite) {
    TempTree t;
    std::string old = t.file("old", "x");
    ASSERT_EQ(::chmod(old.c_str(), 0644), 0);
    OutputFile out;
    // kOwnBits applies the 0600 passed in instead of the existing file's 0644, in contrast to the
    // 0640 kept earlier. kReadWrite opens the temporary for reading too, which is why pread works.
    ASSERT_EQ(out.create(old.c_str(), 0600, OutputFile::kOwnBits | OutputFile::kReadWrite), 0u);
    EXPECT_EQ(out.write("hello", 5), 0u);
    char back[5] = {};
    // pread reads at offset 0 without moving the descriptor's file position.
    EXPECT_EQ(::pread(out.descriptor(), back, 5, 0), 5);
    EXPECT_EQ(std::string(back, 5), "hello");
    EXPECT_EQ(out.commit(), 0u);
    EXPECT_EQ(bits(old), 0600u);
    EXPECT_EQ(slurp(old), "hello");
}

TEST(OutputFile, CloseThenCommitAndKeepAfterAFailure) {
    TempTree t;
    std::string a = t.file("a", "old a");
    std::string b = t.file("b", "old b");
    OutputFile fa, fb;
    ASSERT_EQ(fa.create(a.c_str()), 0u);
    ASSERT_EQ(fb.create(b.c_str()), 0u);
    fa.write("new a", 5);
    fb.write("new b", 5);
    // close ends the writing but leaves the result in its temporary; commit must still follow.
    EXPECT_EQ(fa.close(), 0u);
    EXPECT_EQ(fb.close(), 0u);
    // written and closed, not yet in place
    EXPECT_EQ(slurp(a), "old a");
    // Four entries: a, b, and the two closed temporaries.
    EXPECT_EQ(entries(t.root()), 4);
    EXPECT_EQ(fa.commit(), 0u);
    EXPECT_EQ(fb.commit(), 0u);
    EXPECT_EQ(slurp(a) + slurp(b), "new anew b");
    EXPECT_EQ(entries(t.root()), 2);

    // keep(): the part written goes in place, the failure is answered
    OutputFile part;
    ASSERT_EQ(part.create(a.c_str()), 0u);
    part.write("par", 3);
    part.fail(ENOSPC);
    // keep renames the partial content into place and still answers the recorded failure.
    EXPECT_EQ(part.keep(), ZTIO_ERR_NOSPACE);
    EXPECT_EQ(slurp(a), "par");
    // Back to a and b only: keep consumed its temporary.
    EXPECT_EQ(entries(t.root()), 2);
}

TEST(OutputFile, InPlaceForDevicesFifosAndTheStandardStreams) {
    TempTree t;
    // a device: written where it stands, never replaced
    OutputFile dev;
    // With kInPlace a character device is opened and written directly, and commit has nothing to
    // rename.
    ASSERT_EQ(dev.create("/dev/null", 0666, OutputFile::kInPlace), 0u);
    EXPECT_TRUE(dev.in_place());
    EXPECT_EQ(dev.write("x", 1), 0u);
    EXPECT_EQ(dev.commit(), 0u);
    struct stat st;
    ASSERT_EQ(::lstat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    // a FIFO: in place with the flag, replaced without it
    std::string fifo = t.path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader is opened first, with O_NONBLOCK, so its open returns at once and a later open of
    // the FIFO for writing has a reader present.
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // Without kInPlace the FIFO is treated like any other name and replaced by a regular file.
    ASSERT_EQ(ZtioReplaceFile(fifo.c_str(), "q", 1), 0u);  // no flag: a new file
    EXPECT_EQ(slurp(fifo), "q");
    ::unlink(fifo.c_str());
    ::close(reader);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    OutputFile f;
    // This time the FIFO is opened in place, so the seven bytes travel through the pipe to the
    // reader and no file replaces it.
    ASSERT_EQ(f.create(fifo.c_str(), 0666, OutputFile::kInPlace), 0u);
    EXPECT_TRUE(f.in_place());
    f.write("through", 7);
    EXPECT_EQ(f.commit(), 0u);
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 7);
    ::close(reader);
    // Only the FIFO remains: in-place output makes no temporary.
    EXPECT_EQ(entries(t.root()), 1);

    // a link to a device that is not a standard stream: replaced
    std::string ln = t.path("tonull");
    ASSERT_EQ(::symlink("/dev/null", ln.c_str()), 0);
    OutputFile l;
    // kInPlace does not cover a link to a device: in_place() is false and the link is replaced by
    // a regular file.
    ASSERT_EQ(l.create(ln.c_str(), 0666, OutputFile::kInPlace), 0u);
    EXPECT_FALSE(l.in_place());
    l.write("y", 1);
    ASSERT_EQ(l.commit(), 0u);
    EXPECT_FALSE(is_link(ln));
    EXPECT_EQ(slurp(ln), "y");

    // a link to the standard output: the output the caller chose
    std::string captured = t.file("captured", "");
    // Standard output is pointed at "captured" for this case. The results are kept in locals and
    // checked only after the real standard output is restored, so the test framework's own output
    // is not redirected.
    int saved = ::dup(STDOUT_FILENO);
    int cap = ::open(captured.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(cap, 0);
    ASSERT_EQ(::dup2(cap, STDOUT_FILENO), STDOUT_FILENO);
    std::string so = t.path("so");
    // The link leads to the process's descriptor 1, so with kInPlace the output goes to whatever
    // standard output currently is, and the link stays.
    ASSERT_EQ(::symlink("/proc/self/fd/1", so.c_str()), 0);
    OutputFile s;
    ZtioResult r = s.create(so.c_str(), 0666, OutputFile::kInPlace);
    bool in_place = s.in_place();
    s.write("to stdout", 9);
    ZtioResult c = s.commit();
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(cap);
    EXPECT_EQ(r, 0u);
    EXPECT_TRUE(in_place);
    EXPECT_EQ(c, 0u);
    EXPECT_TRUE(is_link(so));
    EXPECT_EQ(slurp(captured), "to stdout");
}

TEST(OutputFile, TemporaryFilesGoWhenASignalEndsTheProcess) {
    TempTree t;
    struct Case {
        const char* what;
        void (*disposition)(int);
        bool dies;
    };
    // Each case forks a child, so the signal disposition and the fatal-signal handlers affect only
    // the child.
    for (const Case& c : {Case{"default action", SIG_DFL, true}, Case{"ignored", SIG_IGN, false}}) {
        SCOPED_TRACE(c.what);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::signal(SIGTERM, c.disposition);
            // Installed after the disposition is set; the two cases check that the child dies by
            // SIGTERM under the default action and keeps running when the signal is ignored.
            OutputFile::remove_temps_on_fatal_signals();
            OutputFile a, b;
            if (a.create(t.path("a").c_str()) != 0 || b.create(t.path("b").c_str()) != 0)
                ::_exit(3);
            a.write("a", 1);
            ::raise(SIGTERM);
            ::_exit(0);  // an ignored signal: the files still pending
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (c.dies) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
            // Zero entries: both pending temporaries (a written, b empty) were removed before the
            // process died.
            EXPECT_EQ(entries(t.root()), 0);
        } else {
            // _exit skips destructors, so the ignored-signal child leaves its temporaries; they
            // are removed here so the next case starts empty.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            for (auto& e : std::filesystem::directory_iterator(t.root()))
                std::filesystem::remove(e.path());
        }
    }
}

TEST(OpenDirBeneath, NeverThroughALinkNorOutOfTheBase) {
    TempTree outside, t;
    t.dir("a/b/c");
    t.file("f", "x");
    // "abs" leads outside the tree and "rel" stays inside. Both are refused with ELOOP below, so
    // any link in the path is refused, not only one that escapes.
    ASSERT_EQ(::symlink(outside.root().c_str(), t.path("abs").c_str()), 0);
    ASSERT_EQ(::symlink("a", t.path("rel").c_str()), 0);
    ASSERT_EQ(::symlink("b", t.path("a/lb").c_str()), 0);
    // The base is opened with O_PATH, a handle used only as the starting point of the lookups.
    int base = ::open(t.root().c_str(), O_PATH | O_DIRECTORY);
    ASSERT_GE(base, 0);
    struct Case {
        const char* path;
        const char* is;  // the directory it must open, or nullptr
        int err;
    };
    const Case cases[] = {
        {"a", "a", 0},
        {"a/b/c", "a/b/c", 0},
        {"a//b/./c/", "a/b/c", 0},
        {"./a", "a", 0},
        {"abs", nullptr, ELOOP},
        {"rel/b", nullptr, ELOOP},
        {"a/lb/c", nullptr, ELOOP},
        {"a/b/c/../..", nullptr, EXDEV},
        {"a/..", nullptr, EXDEV},
        {"a/..b", nullptr, ENOENT},
        {"/tmp", nullptr, EXDEV},
        {"a/nodir", nullptr, ENOENT},
        {"f/x", nullptr, ENOTDIR},
        {"f", nullptr, ENOTDIR},
    };
    // Every case runs under both settings of the OpenDirBeneathByComponents switch and must give
    // the same answers. The switch is set back to false at the end so later tests are not
    // affected.
    for (bool by_components : {false, true}) {
        OpenDirBeneathByComponents(by_components);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.path) + (by_components ? " (by components)" : ""));
            // Cleared so that a stale errno cannot satisfy the failure checks.
            errno = 0;
            int fd = OpenDirBeneath(base, c.path);
            if (c.is) {
                ASSERT_GE(fd, 0) << std::strerror(errno);
                // Comparing inodes shows the returned descriptor is the expected directory, opened
                // from base by its clean relative name.
                EXPECT_EQ(inode(fd), inode(base, c.is));
                ::close(fd);
            } else {
                EXPECT_EQ(fd, -1);
                EXPECT_EQ(errno, c.err) << std::strerror(errno);
            }
        }
    }
    OpenDirBeneathByComponents(false);
    ::close(base);
}

TEST(OutputFile, RemoveFirstMakesTheFileAtItsName) {
    TempTree outside, t;
    std::string victim = outside.file("victim", "precious");
    // kRemoveFirst removes whatever is at the name and makes the new file there directly, so no
    // temporary name is used and the file is visible as soon as create returns.
    const unsigned remove_first = OutputFile::kRemoveFirst;
    ASSERT_EQ(::symlink(victim.c_str(), t.path("link").c_str()), 0);
    std::string old = t.file("old", "old");
    ASSERT_EQ(::chmod(old.c_str(), 0640), 0);
    ASSERT_EQ(::symlink(outside.path("target").c_str(), t.path("dangling").c_str()), 0);
    // The names cover a link to a file, a dangling link, an existing file with mode 0640, and a
    // name not yet used.
    for (const char* name : {"link", "dangling", "old", "new"}) {
        SCOPED_TRACE(name);
        OutputFile f;
        ASSERT_EQ(f.create(t.path(name).c_str(), 0666, remove_first), 0u);
        EXPECT_TRUE(f.made_at_name());
        EXPECT_TRUE(f.temp_name().empty());
        EXPECT_TRUE(exists(t.path(name)));  // seen at once
        f.write("n", 1);
        ASSERT_EQ(f.commit(), 0u);
        EXPECT_FALSE(is_link(t.path(name)));
        EXPECT_EQ(slurp(t.path(name)), "n");
    }
    // Removing a link removes only the link: the victim is untouched, and the dangling link's
    // target was never created.
    EXPECT_EQ(slurp(victim), "precious");
    EXPECT_FALSE(exists(outside.path("target")));
    EXPECT_EQ(bits(old), 0640u);
    // Four entries, one regular file for each name in the loop.
    EXPECT_EQ(entries(t.root()), 4);

    // a failed commit and a drop remove the file made; keep() leaves it
    OutputFile f, g, h;
    ASSERT_EQ(f.create(t.path("f").c_str(), 0666, remove_first), 0u);
    f.fail(ENOSPC);
    // A failed commit removes the file it made at the name.
    EXPECT_EQ(f.commit(), ZTIO_ERR_NOSPACE);
    ASSERT_EQ(g.create(t.path("new").c_str(), 0666, remove_first), 0u);
    // "new" was made in the loop above; the discard removes it.
    g.discard();
    ASSERT_EQ(h.create(t.path("h").c_str(), 0666, remove_first), 0u);
    h.write("part", 4);
    h.fail(ENOSPC);
    // keep leaves the partly written file at the name and answers the recorded failure.
    EXPECT_EQ(h.keep(), ZTIO_ERR_NOSPACE);
    EXPECT_FALSE(exists(t.path("f")));
    EXPECT_FALSE(exists(t.path("new")));  // the old file is not brought back
    EXPECT_EQ(slurp(t.path("h")), "part");
    // never a directory; a device with kInPlace is written where it stands
    t.dir("d");
    OutputFile d, dev;
    // Even in remove-first mode a directory at the name is refused with EISDIR, not removed.
    EXPECT_EQ(d.create(t.path("d").c_str(), 0666, remove_first), MapUnixError_(EISDIR));
    // Together with kInPlace, a device is written where it stands, not removed, and it is still a
    // character device afterwards.
    ASSERT_EQ(dev.create("/dev/null", 0666, remove_first | OutputFile::kInPlace), 0u);
    EXPECT_TRUE(dev.in_place());
    EXPECT_EQ(dev.commit(), 0u);
    struct stat st;
    ASSERT_EQ(::lstat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}
