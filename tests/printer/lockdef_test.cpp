// The lock-file protocol against real second processes: a writer holding
// its lock, other readers, and lock files that cannot be made.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "runtime/rt_proc.h"
#include "ztport_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// A second process that creates the writer lock, tells the test, and keeps
// the lock for `hold` seconds (and, with `until_told`, until the test says
// so as well), then removes it.
class Writer {
  public:
    Writer(const std::string& lock, double hold, bool until_told = false) {
        int ready[2], done[2];
        if (::pipe(ready) != 0 || ::pipe(done) != 0) std::abort();
        pid_ = ::fork();
        if (pid_ < 0) std::abort();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(done[1]);
            int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            ::close(fd);
            if (::write(ready[1], "r", 1) != 1) ::_exit(1);
            ::usleep(static_cast<useconds_t>(hold * 1e6));
            char c;
            if (until_told) (void)::read(done[0], &c, 1);
            ::unlink(lock.c_str());
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(done[0]);
        done_ = done[1];
        char c;
        if (::read(ready[0], &c, 1) != 1) std::abort();
        ::close(ready[0]);
    }
    ~Writer() {
        ::close(done_);
        int status;
        ::waitpid(pid_, &status, 0);
    }

  private:
    pid_t pid_;
    int done_;
};

class DefLocking : public DefFiles {
  protected:
    void SetUp() override {
        DefFiles::SetUp();
        path_ = write("ztdest.def", defwriter::file(defwriter::Form::Current,
                                                    {defwriter::named("Laser", "/dev/lp0"),
                                                     defwriter::named("Queues", "q1|q2", 12)}));
    }
    std::string path_;
};

TEST_F(DefLocking, ReaderWaitsForAWriterOfOneSecond) {
    Writer w(writer_lock("ztdest.def"), 1.0);
    auto t0 = Clock::now();
    Read r(path_);
    EXPECT_EQ(r.result, ZT_OK);
    EXPECT_EQ(r.count, 2);
    EXPECT_GE(seconds_since(t0), 0.9);
    EXPECT_FALSE(exists(reader_lock("ztdest.def")));
}

TEST_F(DefLocking, ReaderGivesUpAfterThreeLooks) {
    Writer w(writer_lock("ztdest.def"), 4.0, true);
    auto t0 = Clock::now();
    Read r(path_);
    EXPECT_EQ(r.result, PORT_ERR_LOCKED);
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.defs, nullptr);
    EXPECT_GE(seconds_since(t0), 2.9);
    EXPECT_FALSE(exists(reader_lock("ztdest.def")));
    EXPECT_TRUE(exists(writer_lock("ztdest.def")));  // the writer's lock is its own
}

TEST_F(DefLocking, ReadersInTurnAndSideBySide) {
    // One reader process after the other.
    for (int i = 0; i < 2; ++i) {
        std::uint32_t r = in_child([&] { return Read(path_).result; });
        EXPECT_EQ(r, ZT_OK);
        EXPECT_FALSE(exists(reader_lock("ztdest.def")));
    }
    // Two readers at once: the shared reader lock never stops a reader.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        for (int i = 0; i < 200; ++i)
            if (Read(path_).result != ZT_OK) ::_exit(1);
        ::_exit(0);
    }
    for (int i = 0; i < 200; ++i) ASSERT_EQ(Read(path_).count, 2);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(exists(reader_lock("ztdest.def")));
}

TEST_F(DefLocking, ReaderLockWhileOpenAndAfterwards) {
    ZtioFile f;
    ASSERT_EQ(OpenZtport(&f, 0, path_.c_str()), ZT_OK);
    struct stat st;
    ASSERT_EQ(::stat(reader_lock("ztdest.def").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u);
    EXPECT_EQ(st.st_size, 0);
    ZtioClose(&f);
    // Another reader's lock left behind is used and removed by the next.
    Read r(path_);
    EXPECT_EQ(r.result, ZT_OK);
    EXPECT_FALSE(exists(reader_lock("ztdest.def")));
}

TEST_F(DefLocking, LockFileThatCannotBeMade) {
    // The lock directory is missing.
    std::strcpy(getztpath(ZT_PATH_PORT), tree_.path("no/such/dir").c_str());
    {
        Read r(path_);
        EXPECT_EQ(r.result, PORT_ERR_LOCKFILE);
        EXPECT_EQ(r.count, 0);
    }
    std::strcpy(getztpath(ZT_PATH_PORT), locks_.c_str());

    // A directory stands at the reader lock's name.
    ASSERT_EQ(::mkdir(reader_lock("ztdest.def").c_str(), 0755), 0);
    {
        Read r(path_);
        EXPECT_EQ(r.result, PORT_ERR_LOCKFILE);
    }
    EXPECT_TRUE(exists(reader_lock("ztdest.def")));
}

TEST_F(DefLocking, LinkPlantedAtTheReaderLock) {
    // A link (or a FIFO) at the lock's name is no reader's lock: it is
    // replaced by the lock, never followed or truncated through, and the
    // definitions are read.  The file it leads to keeps its bytes and mode, a dangling
    // link's target is not made.
    std::string victim = write("victim", "precious");
    ::chmod(victim.c_str(), 0600);
    const std::string lock = reader_lock("ztdest.def");
    const std::string away = tree_.path("away");
    struct Plant {
        const char* what;
        int (*make)(const char* victim, const char* away, const char* at);
    };
    const Plant plants[] = {
        {"symbolic link",
         [](const char* v, const char*, const char* at) { return ::symlink(v, at); }},
        {"dangling link",
         [](const char*, const char* a, const char* at) { return ::symlink(a, at); }},
        {"hard link", [](const char* v, const char*, const char* at) { return ::link(v, at); }},
        {"FIFO", [](const char*, const char*, const char* at) { return ::mkfifo(at, 0666); }},
    };
    for (const Plant& p : plants) {
        SCOPED_TRACE(p.what);
        ASSERT_EQ(p.make(victim.c_str(), away.c_str(), lock.c_str()), 0);
        ZtioFile f;
        ASSERT_EQ(OpenZtport(&f, 0, path_.c_str()), ZT_OK);
        struct stat st;
        ASSERT_EQ(::lstat(lock.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_nlink, 1u);
        EXPECT_EQ(st.st_mode & 0777, 0666u);
        ZtioClose(&f);
        ::unlink(lock.c_str());
        EXPECT_EQ(slurp(victim), "precious");
        ASSERT_EQ(::stat(victim.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_nlink, 1u);
        EXPECT_FALSE(exists(away));
    }
    ASSERT_EQ(::symlink(victim.c_str(), lock.c_str()), 0);
    Read r(path_);
    EXPECT_EQ(r.result, ZT_OK);
    EXPECT_EQ(r.count, 2);
    EXPECT_FALSE(exists(lock));
    EXPECT_EQ(slurp(victim), "precious");
}

TEST_F(DefLocking, AnOrdinaryUserReadsAndLocks) {
    // Run as nobody, with the lock directory open to everyone as installs
    // keep it.
    ::chmod(tree_.root().c_str(), 0755);
    ::chmod(locks_.c_str(), 01777);
    ::chmod(path_.c_str(), 0644);
    std::uint32_t r = in_child([&] { return Read(path_).result; }, true);
    EXPECT_EQ(r, ZT_OK);
    EXPECT_FALSE(exists(reader_lock("ztdest.def")));
}

}  // namespace
