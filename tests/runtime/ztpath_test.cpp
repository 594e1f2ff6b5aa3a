/*
 * Tests the path layer through its public calls: the table of path slots and its descriptor,
 * variable and home expansion, gpath's normalisation to absolute paths, lookup of programs on
 * PATH, and thin wrappers over stat, chdir, getcwd and chmod. Helpers set environment variables
 * for one scope and turn each gpath outcome into one comparable string, so every case is a single
 * comparison. Tests that read or write the home slot reset the global table first. Checks that
 * change the working directory or depend on permissions run inside in_child and fold their
 * outcomes into one returned code.
 */
#include "runtime/ztpath.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "runtime/rt_proc.h"
#include "runtime/rt_tmp.h"

namespace {
// Set an environment variable for one scope.
class EnvGuard {
  public:
    // Records whether the variable was set, and its old value, before changing it; a null value
    // unsets the variable instead of setting it to an empty string.
    EnvGuard(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Puts back exactly what the constructor found: the saved value, or no variable at all when
    // none was set before.
    ~EnvGuard() {
        if (had_)
            ::setenv(name_.c_str(), old_.c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

  private:
    std::string name_, old_;
    bool had_ = false;
};

// The output buffer is pre-filled with "untouched". On failure the result is "ERR <code>
// <buffer>", so an expected failure also proves that gpath left the buffer alone.
std::string gp(const std::string& in, ZtioResult* code = nullptr) {
    char out[ZT_GPATH_MAX + 1] = "untouched";
    ZtioResult r = gpath(in.c_str(), out);
    if (code) *code = r;
    return r == ZT_OK ? std::string(out) : "ERR " + std::to_string(r) + " " + out;
}
// The string gp gives for a failure that wrote nothing, used as an expected value.
std::string err(ZtioResult r) {
    return "ERR " + std::to_string(r) + " untouched";
}

// The real path of a temporary tree (its parents may be symbolic links).
std::string real(const std::string& p) {
    // If realpath fails, the input comes back unchanged, so a failing comparison still shows the
    // path.
    char b[4096];
    return ::realpath(p.c_str(), b) ? std::string(b) : p;
}
}  // namespace

// Slots 1 to 23 exist and start empty, while 0 and 24 give null. Each slot is distinct except 3
// and 7, which share storage. The descriptor's slot array is zero-based, so entry 0 is slot 1 and
// entry 21 is slot 22.
TEST(PathTable, SlotsAndDescriptor) {
    // Other tests write into slots, so the table is reset before checking that every slot starts
    // empty.
    ZtPathGlobal().reset();
    EXPECT_EQ(getztpath(0), nullptr);
    EXPECT_EQ(getztpath(24), nullptr);
    for (int id = 1; id <= 23; ++id) {
        ASSERT_NE(getztpath(id), nullptr) << id;
        EXPECT_STREQ(getztpath(id), "") << id;
        for (int other = id + 1; other <= 23; ++other) {
            bool shared = (id == 3 && other == 7);
            EXPECT_EQ(getztpath(id) == getztpath(other), shared) << id << " " << other;
        }
    }
    const ZtPathTableDesc* d = getpathtab();
    EXPECT_EQ(d->first, 1);
    EXPECT_EQ(d->count, 23);
    EXPECT_EQ(d->zero[0] | d->zero[1], 0);
    EXPECT_EQ(d->slots, getpathtbl());
    EXPECT_EQ(getpathtbl()[0], getztpath(1));
    EXPECT_EQ(getpathtbl()[21], getztpath(22));
}

TEST(PathEnv, ExpandVariables) {
    EnvGuard a("ZT_T_A", "/h");
    EnvGuard u("ZT_T_UNSET", nullptr);
    // The name holds a backslash and a brace; the case "a${ZT_T_B\}}z" shows that "\}" inside
    // braces belongs to the name rather than closing it.
    EnvGuard b("ZT_T_B\\}", "braced");
    struct {
        const char *in, *want;
        std::size_t size;
    } cases[] = {
        {"$ZT_T_UNSET/x", "/x", 64},
        {"$ZT_T_A/x", "/h/x", 64},
        {"${ZT_T_A}x", "/hx", 64},
        {"$ZT_T_A.b/x", "/x", 64},  // name runs to the slash
        {"a${ZT_T_B\\}}z", "abracedz", 64},
        {"tail$", "tail", 64},
        {"${ZT_T_A", "/h", 64},
        {"no variables", "no variables", 64},
        {"$ZT_T_A/abcdef", "/h/a", 5},
        {"abc", "", 1},
    };
    for (auto& c : cases) {
        char out[64];
        // Filling with 'x' exposes bytes that are never written. The size column is the capacity
        // including the terminator: with 5, "/h/abcdef" is cut to "/h/a", and with 1 only the
        // terminator fits.
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(expand_env(c.in, out, c.size), out);
        EXPECT_STREQ(out, c.want) << c.in;
    }
}

// getusrhome appends the user's home and a slash to what buf already holds and returns 0. For an
// unknown user, or when the result would not fit the given size, it returns 1 and buf keeps its
// text. With size 6, "keep/root/" would need 10 characters plus the terminator.
TEST(PathEnv, UserHomes) {
    char buf[64] = "";
    EXPECT_EQ(getusrhome("root", buf), 0);
    EXPECT_STREQ(buf, "/root/");
    std::strcpy(buf, "x");
    EXPECT_EQ(getusrhome("root", buf), 0);
    EXPECT_STREQ(buf, "x/root/");
    std::strcpy(buf, "keep");
    EXPECT_EQ(getusrhome("zt-no-such-user", buf), 1);
    EXPECT_STREQ(buf, "keep");
    EXPECT_EQ(getusrhome("root", buf, 6), 1);  // would not fit
    EXPECT_STREQ(buf, "keep");
}

// T goes through realpath because gpath answers with real paths. The cases show that "." and ".."
// steps and doubled slashes collapse, a trailing slash stays, control characters are removed
// before steps are read, and ".." stops at "/". A missing last component is accepted only when its
// parent directory exists.
TEST(PathNormalise, StepsSlashesAndNewNames) {
    TempTree tt;
    std::string T = real(tt.root());
    tt.dir("a/b");
    tt.dir("a/c");
    tt.file("f");
    ZtPathGlobal().reset();
    struct {
        std::string in, want;
    } cases[] = {
        {T + "/a/b/../c", T + "/a/c"},
        {T + "/a/..", T},
        {T + "/a/./b", T + "/a/b"},
        {T + "//a//b", T + "/a/b"},
        {T + "/a/b/", T + "/a/b/"},
        {T + "/a/b/.", T + "/a/b"},
        {T + "/a/\x01"
             "b\x1f",
         T + "/a/b"},
        {T + "/a/b/.\x01./c", T + "/a/c"},  // a control character hides no step
        {T + "/a/../../" + T.substr(T.rfind('/') + 1) + "/a", T + "/a"},
        {"/", "/"},
        {"/.", "/"},
        {"/..", "/"},
        {"/../tmp/..", "/"},
        {T + "/a/new", T + "/a/new"},
        {T + "/x/new", err(ZT_ERR_UNUSABLE)},
        {T + "/a/new/more", err(ZT_ERR_UNUSABLE)},
        {T + "/f/new", err(ZT_ERR_UNUSABLE)},
        // A new name of 255 characters is a name (the result is then too
        // long to answer); one of 256 is not.
        {T + "/a/" + std::string(255, 'n'), err(ZT_ERR_TOO_LONG)},
        {T + "/a/" + std::string(256, 'n'), err(ZT_ERR_EMPTY)},
        {T + "/a/" + std::string(300, 'n'), err(ZT_ERR_EMPTY)},
        {T + "/" + std::string(300, 'n') + "/a", err(ZT_ERR_UNUSABLE)},  // not the last one
        {"~", err(ZT_ERR_NO_HOME)},
        {"~/a", err(ZT_ERR_NO_HOME)},
        {"~zt-no-such-user/a", err(ZT_ERR_UNUSABLE)},
        {"~root", "/root/"},
        {"~root/.", "/root"},
    };
    // Each expected failure is written with err, so it also requires the output buffer to be
    // untouched.
    for (auto& c : cases) EXPECT_EQ(gp(c.in), c.want) << c.in;
    // A new name directly under "/" shows that the parent check also works at the root.
    EXPECT_EQ(gp("/new-in-root"), "/new-in-root");
}

TEST(PathNormalise, RelativeTildeAndVariables) {
    TempTree tt;
    std::string T = real(tt.root());
    tt.dir("a/b");
    {
        CwdGuard cwd(T);
        // Relative paths resolve against the working directory that CwdGuard sets for this block.
        EXPECT_EQ(gp("a"), T + "/a");
        EXPECT_EQ(gp("a/b/../b"), T + "/a/b");
        // The empty path and "." both give the directory itself, without a trailing slash.
        EXPECT_EQ(gp(""), T);
        EXPECT_EQ(gp("."), T);
    }
    {
        CwdGuard cwd("/");
        EXPECT_EQ(gp("tmp"), "/tmp");
    }
    ZtPathGlobal().reset();
    // Writing T and a slash into the home slot lets "~" resolve without the environment;
    // ZT_PATH_DIR_SIZE bounds the write.
    std::snprintf(getztpath(ZT_PATH_HOME), ZT_PATH_DIR_SIZE, "%s/", T.c_str());
    EXPECT_EQ(gp("~/a"), T + "/a");
    EXPECT_EQ(gp("~"), T);
    // Resetting again keeps this home from leaking into later tests.
    ZtPathGlobal().reset();

    EnvGuard h("ZT_T_HOME", T.c_str());
    EXPECT_EQ(gp("$ZT_T_HOME/a"), T + "/a");
    // "${ZT_T_HOME}a" joins to T followed by "a", a name that does not exist in T's parent
    // directory, so gpath accepts it as a new name.
    EXPECT_EQ(gp("${ZT_T_HOME}a"), T + "a");  // a new name beside the tree
}

TEST(PathNormalise, LengthLimits) {
    TempTree tt;
    std::string T = real(tt.root());
    // Directories whose full paths are exactly 160 and 161 characters.
    std::string p160 = T + "/" + std::string(160 - T.size() - 1, 'p');
    // Subtracting T.size() + 1 for T and its slash makes the full paths exactly 160 and 161
    // characters; 160 is the longest result accepted.
    std::string p161 = T + "/" + std::string(161 - T.size() - 1, 'q');
    ASSERT_EQ(::mkdir(p160.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(p161.c_str(), 0755), 0);
    ASSERT_EQ(p160.size(), 160u);
    EXPECT_EQ(gp(p160), p160);
    EXPECT_EQ(gp(p161), err(ZT_ERR_TOO_LONG));
    // The expanded path has to fit 1023 characters, even when it comes
    // down to a short one; past that it is refused, never cut.
    std::string fits = T + (T.size() % 2 ? "" : "/");
    while (fits.size() < 1023) fits += "/.";
    // fits starts as T, plus a slash when T's length is even, so that adding two-character "/."
    // steps can land exactly on 1023. For example, a 20-character T gives 21, then 23, and so on
    // up to 1023. It normalises back to T.
    ASSERT_EQ(fits.size(), 1023u);
    EXPECT_EQ(gp(fits), T);
    // One more slash makes the same input 1024 characters long, which is refused even though it
    // would normalise to T.
    EXPECT_EQ(gp(T + "/" + fits.substr(T.size())), err(ZT_ERR_TOO_LONG));
    EnvGuard env("ZT_T_LONG", (T + std::string(1100, '/')).c_str());
    // After expansion this is T followed by 1100 slashes; the text is over the limit before any
    // slashes are collapsed.
    EXPECT_EQ(gp("$ZT_T_LONG"), err(ZT_ERR_TOO_LONG));
    EXPECT_EQ(gp("/" + std::string(5000, 'z')), err(ZT_ERR_TOO_LONG));
}

TEST(PathNormalise, NamesWithEveryByteValue) {
    TempTree tt;
    std::string T = real(tt.root());
    // Every byte except NUL and '/' is tried in the middle of a three-character file name that
    // exists in T.
    for (int b = 1; b < 256; ++b) {
        if (b == '/') continue;
        std::string name = std::string("n") + static_cast<char>(b) + "x";
        tt.file(name);
        std::string want = T + "/" + name;
        // Without its control byte, "nx" is a file that does not exist, accepted as a new name.
        if (b < 0x20) want = T + "/nx";  // control characters are dropped: a new name
        if (b == '$') want = T + "/n";   // "$x" is a variable, unset here
        EXPECT_EQ(gp(T + "/" + name), want) << b;
    }
}

TEST(PathNormalise, WorkingDirectoryPastTheLimit) {
    TempTree tt;
    std::string T = real(tt.root());
    std::string deep = T;
    while (deep.size() < 1100) deep += "/" + std::string(100, 'w');
    std::filesystem::create_directories(deep);
    // A child changes into it step by step (no single path that long is
    // needed) and asks for it.
    std::uint32_t codes = in_child([&] {
        if (::chdir(T.c_str()) != 0) return 0u;
        // Each step moves 101 characters, past one component and the slash after it, so no single
        // chdir argument is long.
        for (std::size_t at = T.size() + 1; at < deep.size(); at += 101)
            if (::chdir(deep.substr(at, 100).c_str()) != 0) return 0u;
        char buf[1024];
        char out[ZT_GPATH_MAX + 1];
        // Bit 1 means wgetcwd reported ZT_ERR_NO_CWD, bit 2 means a relative gpath did too, and
        // bit 4 means an absolute path still resolved; 7 means all three held.
        return (wgetcwd(buf, sizeof buf) == ZT_ERR_NO_CWD ? 1u : 0u) |
               (gpath("x", out) == ZT_ERR_NO_CWD ? 2u : 0u) |
               (gpath((T + "/x").c_str(), out) == ZT_OK ? 4u : 0u);
    });
    EXPECT_EQ(codes, 7u);
}

TEST(PathNormalise, PermissionDenied) {
    TempTree tt;
    std::string T = real(tt.root());
    ::chmod(T.c_str(), 0755);
    std::string secret = tt.dir("secret");
    ::chmod(secret.c_str(), 0700);
    // The child is started with in_child's second argument true; a path below the 0700 directory
    // must then fail with ZT_ERR_PERM.
    ZtioResult r = in_child(
        [&] {
            char out[ZT_GPATH_MAX + 1];
            return gpath((secret + "/x/y").c_str(), out);
        },
        true);
    EXPECT_EQ(r, ZT_ERR_PERM);
}

// ngetexepath returns the directory, with a trailing slash, of the first PATH element that holds a
// file of that name. A name containing a slash is checked where it points instead of being
// searched. An empty PATH element stands for the working directory, and with PATH unset nothing is
// found.
TEST(PathExe, SearchPathAndNames) {
    TempTree tt;
    std::string T = real(tt.root());
    tt.dir("bin1");
    tt.dir("bin2/prog");  // a directory of that name does not count
    tt.file("bin3/prog", "#!/bin/sh\n");
    {
        EnvGuard p("PATH", (T + "/bin1:" + T + "/bin2:" + T + "/bin3").c_str());
        const char* r = ngetexepath("prog");
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(std::string(r), T + "/bin3/");
        EXPECT_EQ(ngetexepath("absent"), nullptr);
        r = ngetexepath((T + "/bin3/prog").c_str());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(std::string(r), T + "/bin3/");
        EXPECT_EQ(ngetexepath((T + "/bin2/prog").c_str()), nullptr);
    }
    {
        CwdGuard cwd(T + "/bin3");
        EnvGuard p("PATH", (T + "/bin1::/nowhere").c_str());  // empty element: "."
        const char* r = ngetexepath("prog");
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(std::string(r), T + "/bin3/");
        r = ngetexepath("./prog");
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(std::string(r), T + "/bin3/");
    }
    EnvGuard none("PATH", nullptr);
    EXPECT_EQ(ngetexepath("prog"), nullptr);
}

TEST(PathWrappers, StatSeparatorDirectoriesModes) {
    TempTree tt;
    std::string T = real(tt.root());
    std::string f = tt.file("f");
    struct stat st;
    // RetrieveFileStat returns 0 or an errno value; a path through a regular file gives ENOTDIR.
    EXPECT_EQ(RetrieveFileStat(f.c_str(), &st), 0);
    EXPECT_EQ(RetrieveFileStat((T + "/none").c_str(), &st), ENOENT);
    EXPECT_EQ(RetrieveFileStat((f + "/x").c_str(), &st), ENOTDIR);

    struct {
        const char* path;
        int at;
    } seps[] = {{"a/b/c", 3}, {"abc", -1}, {"/", 0}, {"", -1}};
    // wfindsep gives the index of the last slash: "a/b/c" gives 3, "/" gives 0, and no slash or an
    // empty string gives -1.
    for (auto& s : seps) EXPECT_EQ(wfindsep(s.path), s.at) << s.path;

    char cwd[1024];
    {
        CwdGuard guard(T);
        // The empty path succeeds without moving, as the getcwd that follows shows.
        EXPECT_EQ(wchdir(""), ZT_OK);
        ASSERT_EQ(wgetcwd(cwd, sizeof cwd), ZT_OK);
        EXPECT_EQ(std::string(cwd), T);
        EXPECT_EQ(wchdir((T + "/none").c_str()), ZT_ERR_UNUSABLE);
        EXPECT_EQ(wchdir(f.c_str()), ZT_ERR_UNUSABLE);
        EXPECT_EQ(wchdir("/"), ZT_OK);
        ASSERT_EQ(wgetcwd(cwd, sizeof cwd), ZT_OK);
        EXPECT_STREQ(cwd, "/");
    }

    EXPECT_EQ(wchmod(f.c_str(), 0640), ZT_OK);
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The empty path, a missing file and a path through a file get three different codes.
    EXPECT_EQ(wchmod("", 0644), ZT_ERR_EMPTY);
    EXPECT_EQ(wchmod((T + "/none").c_str(), 0644), ZT_ERR_NOT_FOUND);
    EXPECT_EQ(wchmod((f + "/x").c_str(), 0644), ZT_ERR_UNUSABLE);

    ::chmod(T.c_str(), 0755);
    std::string locked = tt.dir("locked");
    ::chmod(locked.c_str(), 0700);
    std::string mine = tt.file("mine");
    std::uint32_t codes = in_child(
        [&] {
            ZtioResult sticky = wchmod("/tmp", 01777);
            ZtioResult other = wchmod(mine.c_str(), 0600);  // owned by someone else
            ZtioResult cd = wchdir(locked.c_str());
            // Bits 1, 2 and 4 record a ZT_ERR_PERM from each of the three calls, so 7 means all
            // three were refused.
            return static_cast<std::uint32_t>(
                (sticky == ZT_ERR_PERM) | (other == ZT_ERR_PERM) << 1 | (cd == ZT_ERR_PERM) << 2);
        },
        true);
    EXPECT_EQ(codes, 7u);
}
