/*
 * Tests the directory search that turns a shell wildcard into an anchored regular expression and
 * walks a directory with it, answering one full path and an attribute byte per call. The search
 * helper calls ZtioFileFindFirstPattern or ZtioFileFindFirst, then ZtioFileFindNext until a code
 * other than ZTIO_OK, and collects the paths in a set so the directory's order does not matter. It
 * also reports the ending code, ZTIO_ERR_NO_MORE when the entries ran out. Cases cover the pattern
 * translation, escapes, the attribute bits that admit directories and dot entries, the directory
 * string passed in, failure codes, paths past the length limit, and names with every byte value.
 */
#include "runtime/ztfind.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <set>
#include <string>

#include "runtime/rt_proc.h"
#include "runtime/rt_tmp.h"

namespace {

std::string expr_of(const char* pattern) {
    char out[256];
    // shell_to_expr answers its input pointer and writes the expression into out; 256 bytes is
    // ample for the short patterns used here.
    EXPECT_EQ(shell_to_expr(pattern, out), pattern);
    return out;
}

struct Hit {
    std::string path;
    std::uint8_t attr;
    bool operator<(const Hit& o) const { return path < o.path; }
};

// Every entry a search answers, and the code that ended it.
std::set<std::string> search(const std::string& dir, const char* pattern, std::uint16_t attr,
                             ZtioResult* end = nullptr, bool first_form = false) {
    std::set<std::string> got;
    ZtioFind f;
    char out[ZTIO_PATH_MAX + 1];
    std::uint8_t a = 0;
    ZtioResult r = first_form ? ZtioFileFindFirst(dir.c_str(), attr, &f, out, &a)
                              : ZtioFileFindFirstPattern(dir.c_str(), pattern, attr, &f, out, &a);
    // The cap of 100000 calls turns a search that never ends into a failed test instead of a hang.
    for (int guard = 0; r == ZTIO_OK && guard < 100000; ++guard) {
        got.insert(out);
        r = ZtioFileFindNext(&f, out, &a);
    }
    if (end) *end = r;
    return got;
}

// The names of a search's answers, without the directory.
std::set<std::string> names(const std::set<std::string>& paths) {
    std::set<std::string> n;
    // When a path has no slash, rfind answers npos and npos + 1 wraps to 0, so the whole string is
    // kept.
    for (const auto& p : paths) n.insert(p.substr(p.rfind('/') + 1));
    return n;
}

}  // namespace

TEST(FindPattern, WildcardsBecomeAnchoredExpressions) {
    struct {
        const char *in, *out;
    } cases[] = {
        {"*", "^.*$"},        {"a*.c", "^a.*\\.c$"},  {"?x", "^.x$"},   {"$^.", "^\\$\\^\\.$"},
        {"[ab]x", "^[ab]x$"}, {"(){}+|", "^(){}+|$"}, {"\\*", "^\\*$"}, {"\\?", "^?$"},
        {"", "^$"},           {"a\\b", "^a\\b$"},     {"**", "^.*.*$"}, {"\xe9*", "^\xe9.*$"},
    };
    // "*" becomes ".*" and "?" becomes ".", and the expression characters $, ^ and . are escaped.
    // Brackets, parentheses, braces, + and | pass through unchanged, as do bytes above 0x7F.
    for (auto& c : cases) EXPECT_EQ(expr_of(c.in), c.out) << c.in;
}

TEST(FindPattern, WholeNamesMatch) {
    TempTree t;
    for (const char* n : {"a.c", "abc.c", "xa.c", "a.cx", "aXc", "ax", "bx", "cx", "a?", "a*"})
        t.file(n);
    struct {
        const char* pattern;
        std::set<std::string> want;
    } cases[] = {
        {"a*.c", {"a.c", "abc.c"}}, {"a.c", {"a.c"}},  // a dot matches only a dot
        {"a?c", {"a.c", "aXc"}},    {"??", {"ax", "bx", "cx", "a?", "a*"}},
        {"[ab]x", {"ax", "bx"}},    {"a\\?", {"a?"}},
        {"a\\*", {"a*"}},           {"nothing*", {}},
    };
    for (auto& c : cases) {
        ZtioResult end = 0;
        // Attribute 1 admits files only; 0x20, used below, also admits directories.
        EXPECT_EQ(names(search(t.root(), c.pattern, 1, &end)), c.want) << c.pattern;
        EXPECT_EQ(end, ZTIO_ERR_NO_MORE) << c.pattern;
    }

    // A backslash makes no operator of the character behind it, except
    // where it always had a meaning; inside brackets it is a member.
    TempTree e;
    for (const char* n : {"a+", "aaa", "a|b", "b", "aw", "ab", "a\\", "a<", "a.", "a{"}) e.file(n);
    struct {
        const char* pattern;
        std::set<std::string> want;
    } escapes[] = {
        {"a\\+", {"a+"}},
        {"a\\|b", {"a|b"}},
        {"a\\w", {"aw"}},
        {"a\\b", {"ab"}},
        {"a\\<", {"a<"}},
        {"a[\\]", {"a\\"}},
        {"a[[:punct:]]", {"a+", "a\\", "a<", "a.", "a{"}},
        {"a[]w]", {"aw"}},
        {"a\\{", {}},  // an interval that does not close
    };
    for (auto& c : escapes) {
        ZtioResult end = 0;
        EXPECT_EQ(names(search(e.root(), c.pattern, 1, &end)), c.want) << c.pattern;
        // A pattern whose expression does not compile ends the search with ZTIO_ERR_FAIL instead
        // of ZTIO_ERR_NO_MORE.
        EXPECT_EQ(end, c.want.empty() ? ZTIO_ERR_FAIL : ZTIO_ERR_NO_MORE) << c.pattern;
    }
}

TEST(FindPattern, KindsDotsAndAttributes) {
    TempTree t;
    t.file("file", "x");
    t.dir("sub");
    ::symlink((t.root() + "/nowhere").c_str(), t.path("dangling").c_str());
    ::symlink("sub", t.path("tosub").c_str());
    // The dangling link cannot be followed, so it counts as a file, while "tosub" leads to a
    // directory and counts with "sub".
    std::set<std::string> files = {"file", "dangling"};
    std::set<std::string> all = {"file", "dangling", "sub", "tosub"};
    std::set<std::string> dots = {".", ".."};

    EXPECT_EQ(names(search(t.root(), "*", 1)), files);
    EXPECT_EQ(names(search(t.root(), nullptr, 1)), files);  // no pattern: every name
    // An empty pattern behaves like no pattern and answers every file.
    EXPECT_EQ(names(search(t.root(), "", 0)), files);
    std::set<std::string> with_dots = all;
    with_dots.insert(dots.begin(), dots.end());
    // 0x20 with a pattern also answers "." and ".."; the ZtioFileFindFirst form below steps over
    // them.
    EXPECT_EQ(names(search(t.root(), "*", 0x20)), with_dots);
    EXPECT_EQ(names(search(t.root(), nullptr, 0x20, nullptr, true)), all);  // dots stepped over
    EXPECT_EQ(names(search(t.root(), nullptr, 0, nullptr, true)), files);

    ZtioFind f;
    char out[ZTIO_PATH_MAX + 1];
    // Preset to 0xFF so the check shows the search overwrote it.
    std::uint8_t attr = 0xFF;
    ASSERT_EQ(ZtioFileFindFirstPattern(t.root().c_str(), "sub", 0x20, &f, out, &attr), ZTIO_OK);
    EXPECT_EQ(attr, ZTIO_ATTR_DIR);
    ASSERT_EQ(ZtioFileFindFirstPattern(t.root().c_str(), "file", 1, &f, out, &attr), ZTIO_OK);
    EXPECT_EQ(attr, ZTIO_ATTR_RW);
    // A link that leads nowhere is answered with the status of the link.
    ASSERT_EQ(ZtioFileFindFirstPattern(t.root().c_str(), "dangling", 1, &f, out, &attr), ZTIO_OK);
    // The status field holds the link's own lstat result, and the attribute byte is 0.
    EXPECT_TRUE(S_ISLNK(f.status.st_mode));
    EXPECT_STREQ(f.entry_name, "dangling");
    EXPECT_EQ(attr, 0);
    // ZtioFileFindClose answers the structure it was given and clears its dir handle.
    EXPECT_EQ(ZtioFileFindClose(&f), &f);
    EXPECT_EQ(f.dir, nullptr);

    TempTree empty;
    ZtioResult end = 0;
    // In an empty directory the first call already answers ZTIO_ERR_NO_MORE. The pattern form with
    // 0x20 finds only the dot entries.
    EXPECT_TRUE(search(empty.root(), nullptr, 0, &end, true).empty());
    EXPECT_EQ(end, ZTIO_ERR_NO_MORE);
    EXPECT_TRUE(search(empty.root(), nullptr, 0x20, &end, true).empty());
    EXPECT_EQ(end, ZTIO_ERR_NO_MORE);
    EXPECT_EQ(names(search(empty.root(), "*", 0x20)), dots);
}

TEST(FindPattern, OutPathsAndTheCallersDirectory) {
    TempTree t;
    t.file("e");
    char dir[ZTIO_PATH_MAX + 1];
    for (const std::string& d : {t.root(), t.root() + "/"}) {
        std::snprintf(dir, sizeof dir, "%s", d.c_str());
        ZtioFind f;
        char out[ZTIO_PATH_MAX + 1];
        std::uint8_t attr;
        ASSERT_EQ(ZtioFileFindFirst(dir, 1, &f, out, &attr), ZTIO_OK);
        // With or without a trailing slash, the joined path has a single slash before the name.
        EXPECT_EQ(std::string(out), t.root() + "/e");
        EXPECT_EQ(std::string(dir), d);  // given back unchanged
        EXPECT_EQ(ZtioFileFindNext(&f, out, &attr), ZTIO_ERR_NO_MORE);
        EXPECT_EQ(ZtioFileFindNext(&f, out, &attr), ZTIO_ERR_NO_MORE);  // and stays ended
    }
    {
        CwdGuard cwd(t.root());
        // The directory string is kept as given, so "." yields "./e", while "" yields the bare
        // name.
        EXPECT_EQ(search(".", "e", 1), std::set<std::string>{"./e"});
        EXPECT_EQ(search("", "e", 1), std::set<std::string>{"e"});  // the working directory
    }
    // The root "/" is joined without doubling its slash.
    EXPECT_EQ(search("/", "tmp", 0x20), std::set<std::string>{"/tmp"});
}

TEST(FindPattern, Failures) {
    TempTree t;
    t.file("f");
    ZtioFind f;
    char out[ZTIO_PATH_MAX + 1];
    std::uint8_t attr;
    struct {
        const char* dir;
        const char* pattern;
        ZtioResult want;
    } cases[] = {
        {nullptr, "*", ZTIO_ERR_NOENT},
        {"/zt-surely/missing", "*", ZTIO_ERR_NOENT},
        {"/etc/passwd", "*", ZTIO_ERR_FAIL},     // ENOTDIR
        {t.root().c_str(), "[", ZTIO_ERR_FAIL},  // does not compile
    };
    for (auto& c : cases) {
        EXPECT_EQ(ZtioFileFindFirstPattern(c.dir, c.pattern, 1, &f, out, &attr), c.want)
            << (c.dir ? c.dir : "none") << " " << c.pattern;
    }
    // A null search structure is refused with ZTIO_ERR_NOENT.
    EXPECT_EQ(ZtioFileFindFirstPattern(t.root().c_str(), "*", 1, nullptr, out, &attr),
              ZTIO_ERR_NOENT);
    // Find1 takes the directory and pattern as one path and answers errno values: EINVAL for an
    // empty path, a null path, or a pattern that does not compile.
    EXPECT_EQ(Find1("", &f), EINVAL);
    EXPECT_EQ(Find1(nullptr, &f), EINVAL);
    EXPECT_EQ(Find1((t.root() + "/[").c_str(), &f), EINVAL);
    EXPECT_EQ(Find1((t.root() + "/f").c_str(), &f), 0);
    EXPECT_STREQ(f.entry_name, "f");
    // errno is preset to a nonzero value to show that Find2 clears it to 0 while answering ENOENT
    // once the entries are exhausted.
    errno = 99;
    EXPECT_EQ(Find2(&f), ENOENT);
    EXPECT_EQ(errno, 0);

    ::chmod(t.root().c_str(), 0755);
    std::string locked = t.dir("locked");
    ::chmod(locked.c_str(), 0700);
    // The child drops to an ordinary user when run as root. The root is opened to 0755 so that
    // user can reach "locked", whose 0700 mode then refuses it with ZTIO_ERR_ACCESS.
    ZtioResult r = in_child(
        [&] {
            ZtioFind g;
            char o[ZTIO_PATH_MAX + 1];
            std::uint8_t a;
            return ZtioFileFindFirstPattern(locked.c_str(), "*", 1, &g, o, &a);
        },
        true);
    EXPECT_EQ(r, ZTIO_ERR_ACCESS);
}

TEST(FindPattern, PathsPastTheLimit) {
    TempTree t;
    // A directory whose path, joined to "*", passes 1024 characters.
    std::string d = t.root();
    while (d.size() < 1030) d += "/" + std::string(200, 'd');
    // The shell's mkdir -p builds every 200-character level in one call.
    ASSERT_EQ(std::system(("mkdir -p '" + d + "'").c_str()), 0);
    ZtioFind f;
    char out[ZTIO_PATH_MAX + 1];
    std::uint8_t attr;
    // The directory joined to "*" is already past the limit, so the first call answers
    // ZTIO_ERR_PATH_LONG.
    EXPECT_EQ(ZtioFileFindFirstPattern(d.c_str(), "*", 1, &f, out, &attr), ZTIO_ERR_PATH_LONG);

    // A directory of 1000 characters: an entry whose path would pass 1024 is
    // refused, and the search goes on with the next one, even when the
    // refused one is the first (long names made before and after the short
    // one, so that the first entry read is a long one in either order; a
    // memory file system reads its entries in the order they were made or
    // its reverse).
    TempTree m("/dev/shm");
    std::string e = m.root();
    while (e.size() < 1000 - 201) e += "/" + std::string(200, 'e');
    e += "/" + std::string(1000 - e.size() - 1, 'e');
    ASSERT_EQ(e.size(), 1000u);
    ASSERT_EQ(std::system(("mkdir -p '" + e + "'").c_str()), 0);
    // "/" plus 30 characters gives 1031 characters, past 1024, while "/short" gives 1006.
    m.file(e.substr(m.root().size() + 1) + "/" + std::string(30, 'L'));
    m.file(e.substr(m.root().size() + 1) + "/short");
    m.file(e.substr(m.root().size() + 1) + "/" + std::string(30, 'M'));
    std::set<std::string> got;
    ZtioFind fresh;
    ZtioResult r = ZtioFileFindFirstPattern(e.c_str(), "*", 1, &fresh, out, &attr);
    // The first entry read is a long one, yet the search stays usable and ZtioFileFindNext goes on
    // to the next entry.
    EXPECT_EQ(r, ZTIO_ERR_PATH_LONG);
    std::set<ZtioResult> codes;
    // At most 5 calls; the codes seen must be only ZTIO_OK and ZTIO_ERR_PATH_LONG.
    for (int i = 0; i < 5 && r != ZTIO_ERR_NO_MORE; ++i) {
        codes.insert(r);
        if (r == ZTIO_OK) got.insert(out);
        r = ZtioFileFindNext(&fresh, out, &attr);
    }
    EXPECT_EQ(got, std::set<std::string>{e + "/short"});
    EXPECT_EQ(codes, (std::set<ZtioResult>{ZTIO_OK, ZTIO_ERR_PATH_LONG}));
}

TEST(FindPattern, NamesWithEveryByteValueInAnyLocale) {
    TempTree t;
    std::set<std::string> all;
    // Byte 0 would end the C string and '/' separates path components, so neither can appear in a
    // name.
    for (int b = 1; b < 256; ++b) {
        if (b == '/') continue;
        std::string n = std::string("n") + static_cast<char>(b) + "x";
        t.file(n);
        all.insert(n);
    }
    // The current locale is saved and restored at the end so later tests run in it.
    const char* old = std::setlocale(LC_ALL, nullptr);
    std::string saved = old ? old : "C";
    for (const char* loc : {"C", "C.UTF-8"}) {
        // A locale the system lacks is skipped.
        if (!std::setlocale(LC_ALL, loc)) continue;
        SCOPED_TRACE(loc);
        EXPECT_EQ(names(search(t.root(), "*", 1)), all);
        // "?" must match each single byte, including bytes that do not form a valid character in
        // the UTF-8 locale.
        EXPECT_EQ(names(search(t.root(), "n?x", 1)), all);
        // Each name as its own pattern finds that name alone (the wildcards,
        // brackets and the backslash aside).
        for (int b = 1; b < 256; ++b) {
            // Characters with a meaning in the wildcard syntax are left out, since their names
            // would not match themselves literally.
            if (std::strchr("/*?[]\\", b)) continue;
            std::string n = std::string("n") + static_cast<char>(b) + "x";
            ASSERT_EQ(names(search(t.root(), n.c_str(), 1)), std::set<std::string>{n}) << b;
        }
    }
    std::setlocale(LC_ALL, saved.c_str());
}
