#include "runtime/ztfind.h"

#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>

#include "runtime/wsys.h"

ZtioFind::~ZtioFind() {
    ZtioFileFindClose(this);
}

const char* shell_to_expr(const char* pattern, char* out) {
    char* o = out;
    *o++ = '^';
    for (const char* p = pattern; p && *p; ++p) {
        char c = *p;
        bool escaped = o > out + 1 && o[-1] == '\\';
        switch (c) {
            case '$':
            case '.':
            case '^':
                *o++ = '\\';
                *o++ = c;
                break;
            case '*':
                if (!escaped) *o++ = '.';
                *o++ = '*';
                break;
            case '?':
                // A basic expression reads "\?" as an operator; a plain "?"
                // is the literal question mark the backslash asked for.
                if (escaped)
                    o[-1] = '?';
                else
                    *o++ = '.';
                break;
            default:
                *o++ = c;
                break;
        }
    }
    *o++ = '$';
    *o = '\0';
    return pattern;
}

namespace {

// Names are matched byte by byte, whatever locale the program set: in a
// multibyte locale the expression would not match a name that is not a
// valid character string there, and such an entry would silently vanish
// from the search.
class ByteLocale {
  public:
    ByteLocale() {
        static const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", locale_t{});
        old_ = c_locale ? ::uselocale(c_locale) : locale_t{};
    }
    ~ByteLocale() {
        if (old_) ::uselocale(old_);
    }
    ByteLocale(const ByteLocale&) = delete;
    ByteLocale& operator=(const ByteLocale&) = delete;

  private:
    locale_t old_;
};

void close_search(ZtioFind* f) {
    if (f->dir) {
        ::closedir(f->dir);
        f->dir = nullptr;
    }
    if (f->compiled) {
        ::regfree(&f->expr);
        f->compiled = false;
    }
}

// The expression as the regular-expression library reads it.  Its basic
// expressions take a backslash before "+", "?", "|", a letter or an angle
// bracket as an operator of their own ("a\|b" would match every name that
// starts with a); in the expressions of the directory search a backslash
// gives a meaning only to the characters below, and before any other it
// leaves that character plain.  Bracket expressions are copied as they are:
// a backslash inside one is an ordinary member.
std::string plain_escapes(const std::string& e) {
    static constexpr char kEscaped[] = "(){}123456789.*[]^$\\";
    std::string out;
    const std::size_t n = e.size();
    std::size_t i = 0;
    while (i < n) {
        char c = e[i];
        if (c == '[') {
            // "]" first (after an optional "^") is a member; "[:", "[." and
            // "[=" open a class, element or equivalence that runs to its
            // own closing pair.
            std::size_t j = i + 1;
            if (j < n && e[j] == '^') ++j;
            if (j < n && e[j] == ']') ++j;
            while (j < n && e[j] != ']') {
                if (e[j] == '[' && j + 1 < n && std::strchr(":.=", e[j + 1])) {
                    std::size_t close = e.find(std::string{e[j + 1], ']'}, j + 2);
                    j = close == std::string::npos ? n : close + 2;
                } else {
                    ++j;
                }
            }
            j = j < n ? j + 1 : n;  // unbalanced: the library refuses it whole
            out.append(e, i, j - i);
            i = j;
        } else if (c == '\\' && i + 1 < n) {
            if (std::strchr(kEscaped, e[i + 1])) out += c;
            out += e[i + 1];
            i += 2;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

bool copy_path(char* dst, const std::string& s) {
    if (s.size() > ZTIO_PATH_MAX) return false;
    std::memcpy(dst, s.c_str(), s.size() + 1);
    return true;
}

}  // namespace

int Find1(const char* pattern_path, ZtioFind* find) {
    if (!find || !pattern_path || !*pattern_path) return EINVAL;
    close_search(find);  // a record may be used again for a new search
    std::string work = pattern_path;
    if (work.find('/') == std::string::npos) {
        char cwd[1024];
        if (!::getcwd(cwd, sizeof cwd)) return errno;
        work = std::string(cwd) + "/" + work;
    }
    if (!copy_path(find->work_path, work)) return ENAMETOOLONG;
    std::size_t slash = work.rfind('/');
    std::string name = work.substr(slash + 1);
    std::string dir = work.substr(0, slash);
    if (name.empty()) name = "*";
    if (dir.empty()) dir = "/";
    copy_path(find->dir_path, dir);
    errno = 0;
    find->dir = ::opendir(find->dir_path);
    if (!find->dir) return errno ? errno : ENOENT;
    std::string expr(2 * name.size() + 3, '\0');
    shell_to_expr(name.c_str(), expr.data());
    int bad;
    {
        ByteLocale bytes;
        bad = ::regcomp(&find->expr, plain_escapes(expr.c_str()).c_str(), 0);
    }
    if (bad != 0) {
        close_search(find);
        errno = EINVAL;
        return EINVAL;
    }
    find->compiled = true;
    // "^.*$" matches every name (a dot matches any byte, newlines too), so
    // the expression need not be run for it.
    find->match_all = name.find_first_not_of('*') == std::string::npos;
    return Find2(find);
}

int Find2(ZtioFind* find) {
    if (!find || !find->dir) {
        errno = 0;  // the search has already ended
        return ENOENT;
    }
    std::size_t dlen = std::strlen(find->dir_path);
    bool root = std::strcmp(find->dir_path, "/") == 0;
    ByteLocale bytes;
    for (;;) {
        errno = 0;
        struct dirent* ent = ::readdir(find->dir);
        if (!ent) {
            int err = errno;
            close_search(find);
            errno = err;
            return err ? err : ENOENT;
        }
        if (!find->match_all && ::regexec(&find->expr, ent->d_name, 0, nullptr, 0) != 0) continue;
        std::size_t nlen = std::strlen(ent->d_name);
        std::size_t total = dlen + (root ? 0 : 1) + nlen;
        if (total > ZTIO_PATH_MAX) {
            errno = ENAMETOOLONG;
            return ENAMETOOLONG;
        }
        char* w = find->work_path;
        std::size_t at = dlen;
        std::memcpy(w, find->dir_path, dlen);
        if (!root) w[at++] = '/';
        std::memcpy(w + at, ent->d_name, nlen + 1);
        // The status is asked for relative to the open directory: the same
        // entry as the work path names, without walking the path again.
        int dfd = ::dirfd(find->dir);
        if (wfstatat(dfd, ent->d_name, &find->status, 0) != 0) {
            // a symbolic link that leads nowhere is answered as the link
            if ((errno != ENOENT && errno != ELOOP) ||
                wfstatat(dfd, ent->d_name, &find->status, AT_SYMLINK_NOFOLLOW) != 0)
                return errno;
        }
        if (S_ISDIR(find->status.st_mode) && !(find->kind & ZTIO_FIND_DIRS)) continue;
        std::memcpy(find->entry_name, ent->d_name, nlen + 1);
        return 0;
    }
}

namespace {

ZtioResult step_result(int r) {
    if (r == ENOENT && errno == 0) return ZTIO_ERR_NO_MORE;
    if (r == ENAMETOOLONG) return ZTIO_ERR_PATH_LONG;
    return MapUnixError_(r);
}

bool is_dots(const char* name) {
    return !std::strcmp(name, ".") || !std::strcmp(name, "..");
}

// Skip "." and ".." when asked to; answers the step's result.
int next_wanted(ZtioFind* find, int r) {
    while (r == 0 && find->skip_dots && is_dots(find->entry_name)) r = Find2(find);
    return r;
}

ZtioResult answer(ZtioFind* find, const char* dir, char* out_path, std::uint8_t* out_attr) {
    char* cursor = out_path;
    if (ZtioResult r = ZtioPathJoin_(out_path, &cursor, dir)) {
        *cursor = '\0';
        return r;
    }
    ZtioResult r = ZtioPathJoin_(out_path, &cursor, find->entry_name);
    *cursor = '\0';
    if (r) return r;
    if (out_attr) *out_attr = ZtioAttributeAt_(::dirfd(find->dir), find->entry_name, &find->status);
    return ZTIO_OK;
}

ZtioResult find_first(const char* directory, const char* pattern, std::uint16_t attr,
                      ZtioFind* find, char* out_path, std::uint8_t* out_attr, bool skip_dots) {
    if (!directory || !find || !out_path) return ZTIO_ERR_NOENT;
    if (!pattern || !*pattern) pattern = "*";
    // The joined path is built here rather than in the caller's buffer.
    char joined[ZTIO_PATH_MAX + 1];
    char* cursor = joined;
    ZtioResult jr = ZtioPathJoin_(joined, &cursor, directory);
    if (!jr) jr = ZtioPathJoin_(joined, &cursor, pattern);
    if (jr) return jr;
    *cursor = '\0';
    // The directory is kept before the first step: when that step fails on
    // an entry the search stays open, and the next calls answer with it.
    std::memmove(find->caller_dir, directory, std::strlen(directory) + 1);
    find->kind = (attr & ZTIO_ATTR_DIR) ? ZTIO_FIND_DIRS : 0;
    find->skip_dots = skip_dots;
    int r = next_wanted(find, Find1(joined, find));
    if (r) return step_result(r);
    return answer(find, find->caller_dir, out_path, out_attr);
}

}  // namespace

ZtioResult ZtioFileFindFirst(const char* directory, std::uint16_t attr, ZtioFind* find,
                             char* out_path, std::uint8_t* out_attr) {
    return find_first(directory, "*", attr, find, out_path, out_attr, (attr & ZTIO_ATTR_DIR) != 0);
}

ZtioResult ZtioFileFindFirstPattern(const char* directory, const char* pattern, std::uint16_t attr,
                                    ZtioFind* find, char* out_path, std::uint8_t* out_attr) {
    return find_first(directory, pattern, attr, find, out_path, out_attr, false);
}

ZtioResult ZtioFileFindNext(ZtioFind* find, char* out_path, std::uint8_t* out_attr) {
    if (!find || !out_path) return ZTIO_ERR_NOENT;
    int r = next_wanted(find, Find2(find));
    if (r) return step_result(r);
    return answer(find, find->caller_dir, out_path, out_attr);
}

ZtioFind* ZtioFileFindClose(ZtioFind* find) {
    if (find) close_search(find);
    return find;
}
