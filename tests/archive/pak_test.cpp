/*
 * Tests the pak archive reader. Each archive is built in memory from members, each a name line, a
 * decimal size line and then the data. The bytes go through a MemSource into a Reader, and member
 * data is copied into a string sink. The tests cover size parsing, name checks and escaping,
 * reading in order, skipping and seeking back, damaged input, and a sink that refuses writes.
 */
#include "archive/pak.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A write that would take the total past refuse_after returns false and appends nothing. With
// refuse_after 10, two writes of 4 succeed and a third write of 4 fails.
struct StrSink : pak::Sink {
    std::string data;
    std::size_t refuse_after = SIZE_MAX;
    bool write(const unsigned char* p, std::size_t n) override {
        if (data.size() + n > refuse_after) return false;
        data.append(reinterpret_cast<const char*>(p), n);
        return true;
    }
};

// The order of the fields is the order of construction. bytes is filled before src takes
// bytes.data(), and src exists before rd is given it. The Reader's second argument is 64 unless
// one is passed.
struct Archive {
    std::string bytes;
    pak::MemSource src;
    pak::Reader rd;
    explicit Archive(std::string b, std::size_t buffer = 64)
        : bytes(std::move(b)),
          src(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()),
          rd(src, buffer) {}
};

// The data is appended right after the header that pak::member_header makes for this name and
// length.
std::string member(const std::string& name, const std::string& data) {
    return pak::member_header(name, data.size()) + data;
}

}  // namespace

TEST(PakSize, DecimalLinesOnly) {
    struct Case {
        const char* line;
        bool ok;
        std::uint64_t size;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"12345678", true, 12345678},
        {"314572800", true, 314572800},
        {"  42", true, 42},
        {"42 \t", true, 42},
        {"999999999999999999", true, 999999999999999999ull},
        {"1000000000000000000", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"-5", false, 0},
        {"+5", false, 0},
        {"12x", false, 0},
        {"0x10", false, 0},
        {"1 2", false, 0},
    };
    for (const Case& c : cases) {
        // v starts at 7, so an accepted "0" shows that the parsed value was actually stored.
        std::uint64_t v = 7;
        EXPECT_EQ(pak::parse_size(c.line, v), c.ok) << '"' << c.line << '"';
        if (c.ok) {
            EXPECT_EQ(v, c.size) << c.line;
        }
    }
}

TEST(PakNames, UnsafeNamesAreRecognised) {
    // A ".." inside a component, a lone ".", and a trailing slash are all accepted.
    for (const char* ok : {"a", "dir/file", "a..b", "..a", "a/..b/c", ".", "./x", "x/"})
        EXPECT_TRUE(pak::safe_name(ok)) << ok;
    // Rejected: an empty name, a leading slash, a component that is exactly "..", and an empty
    // component as in "//x".
    for (const char* bad : {"", "/etc/passwd", "..", "../x", "a/../b", "a/..", "//x"})
        EXPECT_FALSE(pak::safe_name(bad)) << bad;
    // The length 8 keeps the embedded NUL in the view, so the check sees the bytes after it.
    EXPECT_FALSE(pak::safe_name(std::string_view("ok\0/../x", 8)));
    // The escape byte, the backslash and the newline each become a backslash and three octal
    // digits.
    EXPECT_EQ(pak::printable("a\x1b[2J\\b\n"), "a\\033[2J\\134b\\012");
}

TEST(PakReader, ReadsMembersInOrder) {
    std::string big(5000, 'q');
    // One member is empty, one name appears twice, and the 5000-byte member is far larger than the
    // Reader's argument of 64.
    Archive a(member("one", "1111") + member("empty", "") + member("big", big) +
              member("one", "second"));
    pak::Header h;
    StrSink s;
    std::vector<std::string> names;
    while (a.rd.next(h) == pak::Status::Ok) {
        names.push_back(h.name);
        pak::CopyResult r = a.rd.copy(h.size, s);
        ASSERT_EQ(r.status, pak::Status::Ok);
        ASSERT_EQ(r.copied, h.size);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"one", "empty", "big", "one"}));
    EXPECT_EQ(s.data, "1111" + big + "second");
    // Once the last member has been read, next() answers End rather than Ok.
    EXPECT_EQ(a.rd.next(h), pak::Status::End);
}

TEST(PakReader, SkipsAndSeeksBack) {
    std::string big(100'000, 'z');
    // The 100000-byte middle member is stepped over by skip() without ever being copied.
    Archive a(member("a", "AA") + member("big", big) + member("c", "CCC"), 4096);
    pak::Header h, first;
    ASSERT_EQ(a.rd.next(first), pak::Status::Ok);
    ASSERT_EQ(a.rd.skip(first.size), pak::Status::Ok);
    ASSERT_EQ(a.rd.next(h), pak::Status::Ok);
    ASSERT_EQ(a.rd.skip(h.size), pak::Status::Ok);
    ASSERT_EQ(a.rd.next(h), pak::Status::Ok);
    EXPECT_EQ(h.name, "c");
    // data_offset records where the first member's data begins, so seeking there lets that data be
    // copied again after later headers were read.
    EXPECT_EQ(a.rd.seek(first.data_offset), pak::Status::Ok);
    StrSink s;
    EXPECT_EQ(a.rd.copy(first.size, s).status, pak::Status::Ok);
    EXPECT_EQ(s.data, "AA");
}

TEST(PakReader, DamagedArchives) {
    struct Case {
        const char* what;
        std::string bytes;
        pak::Status header;  // what next() answers for the first member
    };
    const Case cases[] = {
        {"nothing", "", pak::Status::End},
        {"name without newline", "abc", pak::Status::Truncated},
        {"no size line", "abc\n", pak::Status::Truncated},
        {"size without newline", "abc\n12", pak::Status::Truncated},
        {"size not decimal", "abc\n12a\nxxxxxxxxxxxxxx", pak::Status::BadSize},
        {"negative size", "abc\n-1\n", pak::Status::BadSize},
        {"size line too long", "abc\n" + std::string(40, '1') + "\n", pak::Status::BadSize},
        {"name line too long", std::string(pak::kMaxName + 1, 'n') + "\n1\nx",
         pak::Status::BadName},
    };
    for (const Case& c : cases) {
        Archive a(c.bytes);
        pak::Header h;
        EXPECT_EQ(a.rd.next(h), c.header) << c.what;
    }
    // The longest name accepted.
    Archive ok(member(std::string(pak::kMaxName, 'n'), "x"));
    pak::Header h;
    EXPECT_EQ(ok.rd.next(h), pak::Status::Ok);
    EXPECT_EQ(h.name.size(), pak::kMaxName);
    // Data cut short: what there is is copied, and the cut is reported.
    Archive cut("m\n10\nabc");
    ASSERT_EQ(cut.rd.next(h), pak::Status::Ok);
    StrSink s;
    pak::CopyResult r = cut.rd.copy(h.size, s);
    EXPECT_EQ(r.status, pak::Status::Truncated);
    EXPECT_EQ(s.data, "abc");
    Archive cut2("m\n10\nabc");
    ASSERT_EQ(cut2.rd.next(h), pak::Status::Ok);
    // skip() past the end of the data reports Truncated, and the reader then answers End.
    EXPECT_EQ(cut2.rd.skip(h.size), pak::Status::Truncated);
    EXPECT_EQ(cut2.rd.next(h), pak::Status::End);
}

// The sink refuses at 10 of 1000 bytes. copy() still answers Ok and flags sink_failed, and the
// reader ends up past the data, so the next header is "b".
TEST(PakReader, FailedSinkStillStepsOverTheData) {
    Archive a(member("a", std::string(1000, 'a')) + member("b", "bb"));
    pak::Header h;
    ASSERT_EQ(a.rd.next(h), pak::Status::Ok);
    StrSink s;
    s.refuse_after = 10;
    pak::CopyResult r = a.rd.copy(h.size, s);
    EXPECT_TRUE(r.sink_failed);
    EXPECT_EQ(r.status, pak::Status::Ok);
    ASSERT_EQ(a.rd.next(h), pak::Status::Ok);
    EXPECT_EQ(h.name, "b");
}
