// The spooler list and its readers.  The lpr and AIX readers are pointed at
// fixture files through the state's file names; the system paths, and the
// lp directories, are exercised by the end-to-end tests.
#include "spool/spool.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/rt_tmp.h"

namespace {

// One list entry as plain values, so whole lists can be compared with one EXPECT_EQ; the defaulted
// == compares name, kind and class flag.
struct Listed {
    std::string name;
    int kind;
    int is_class;
    bool operator==(const Listed&) const = default;
};
// Lets gtest print Listed values in failure messages.
std::ostream& operator<<(std::ostream& os, const Listed& l) {
    return os << "{" << l.name << "," << l.kind << "," << l.is_class << "}";
}

// The list is 1-based: entries run from splptr[1] to splptr[splcnt], and element 0 is skipped.
std::vector<Listed> listed(const SpoolState& st) {
    std::vector<Listed> v;
    for (int i = 1; i <= st.splcnt; ++i)
        v.push_back({st.splptr[i].name, st.splptr[i].kind, st.splptr[i].is_class});
    return v;
}

std::vector<std::string> names(const SpoolState& st) {
    std::vector<std::string> v;
    for (int i = 1; i <= st.splcnt; ++i) v.push_back(st.splptr[i].name);
    return v;
}

// A state whose list is allocated, as GetSystemPrinters leaves it before
// running the readers.
struct ReaderState : SpoolState {
    // NewSpoolList allocates the list, so a reader can run on its own without GetSystemPrinters.
    ReaderState() { EXPECT_EQ(NewSpoolList(*this), ZT_OK); }
};

// Lines as wreadln hands them out, and the code that ended the reading.
std::pair<std::vector<std::string>, ZtioResult> read_lines(const std::string& path) {
    // Reads with wreadln until it stops returning ZT_OK, and returns the code that stopped it, so
    // a test can tell the end of the file from an error.
    ZtioFile f;
    EXPECT_EQ(ZtioOpen_(path.c_str(), O_RDONLY, &f, 1), ZTIO_OK);
    std::vector<std::string> lines;
    char buf[SPOOL_LINE_SIZE];
    ZtioResult r;
    while ((r = wreadln(&f, buf)) == ZT_OK) lines.emplace_back(buf);
    ZtioClose(&f);
    return {lines, r};
}

// Lines come back with their newline, and a last line without one is dropped. A line too long for
// the buffer keeps its first characters, its last character and the newline. For example, 299 'd's
// and a backslash come back as 253 'd's, the backslash and a newline, so a continuation backslash
// survives.
TEST(Wreadln, LinesLongLinesAndTheEnd) {
    const std::string l254(254, 'b');
    const std::string l255(255, 'c');
    const std::string l300 = std::string(299, 'd') + "\\";
    const std::string l5000 = std::string(4999, 'e') + ":";
    struct Case {
        std::string data;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"one\ntwo\n", {"one\n", "two\n"}},
        {"one\nlast without newline", {"one\n"}},
        {"\n\n", {"\n", "\n"}},
        {l254 + "\nx\n", {l254 + "\n", "x\n"}},
        // Lines that do not fit keep their beginning and their last character.
        {l255 + "\nx\n", {std::string(254, 'c') + "\n", "x\n"}},
        {l300 + "\nx\n", {std::string(253, 'd') + "\\\n", "x\n"}},
        {l5000 + "\nx\n", {std::string(253, 'e') + ":\n", "x\n"}},
        {l5000, {}},
        {std::string("a\0b\n", 4) + "c\n", {"a", "c\n"}},
    };
    TempTree t;
    for (const Case& c : cases) {
        auto [lines, r] = read_lines(t.file("f", c.data));
        EXPECT_EQ(lines, c.lines) << c.data.substr(0, 40);
        // Every file, including the empty one, ends with ZT_ERR_EOF and not another code.
        EXPECT_EQ(r, ZT_ERR_EOF);
    }
}

// Lines that straddle the reader's buffer, lines longer than it, and going
// back to a line read before the buffer was read afresh.
TEST(Wreadln, ThroughTheReadersBuffer) {
    // B is the reader's own buffer size; the cases put line ends on, just past and well beyond its
    // edges.
    const std::size_t B = SpoolReader::kBufferSize;
    // A line of n characters as wreadln gives it back.
    auto as_read = [](const std::string& line) {
        // Mirrors the rule above: a line fits when its length plus the newline is below
        // SPOOL_LINE_SIZE. Otherwise the first SPOOL_LINE_SIZE - 3 characters, the last character
        // and a newline fill the buffer with its terminator.
        if (line.size() + 1 < SPOOL_LINE_SIZE) return line + "\n";
        return line.substr(0, SPOOL_LINE_SIZE - 3) + line.back() + "\n";
    };
    struct Case {
        const char* what;
        std::vector<std::size_t> lengths;  // of the lines, newline not counted
    } cases[] = {
        {"short lines over several buffers", std::vector<std::size_t>(3000, 20)},
        {"a line ending on the buffer's last byte", {B - 1, 5}},
        {"a line ending just past the buffer", {B - 200, 300, 7}},
        {"the cut-off window across the buffer's end", {B - 100, 254, 255, 256, 3}},
        {"lines longer than the buffer", {2 * B + 17, B, 1, 3 * B}},
    };
    TempTree t;
    for (const Case& c : cases) {
        std::string data;
        std::vector<std::string> lines;
        std::vector<std::uint64_t> starts;
        for (std::size_t i = 0; i < c.lengths.size(); ++i) {
            // Each line is made of a letter chosen by its index and ends in the capital letter, so
            // a wrong line or a lost last character shows.
            std::string line(c.lengths[i], static_cast<char>('a' + i % 26));
            if (!line.empty()) line.back() = static_cast<char>('A' + i % 26);
            // The byte offset where each line starts, compared with tell and used later by seek.
            starts.push_back(data.size());
            data += line + "\n";
            lines.push_back(as_read(line));
        }
        // An unterminated tail of 10 bytes, which wreadln consumes without handing out.
        data += "no newline";
        ZtioFile f;
        ASSERT_EQ(ZtioOpen_(t.file("f", data).c_str(), O_RDONLY, &f, 1), ZTIO_OK);
        SpoolReader in;
        in.start(f.descriptor);
        char buf[SPOOL_LINE_SIZE];
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(wreadln(in, buf), ZT_OK) << c.what << " line " << i;
            EXPECT_EQ(buf, lines[i]) << c.what << " line " << i;
            // tell gives the offset just past the line read, which is the next line's start; after
            // the last full line it is where the 10-byte tail begins.
            EXPECT_EQ(in.tell(), i + 1 < starts.size() ? starts[i + 1] : data.size() - 10);
        }
        // The tail ends the reading with ZT_ERR_EOF, an empty buffer and tell at the file's end.
        EXPECT_EQ(wreadln(in, buf), ZT_ERR_EOF) << c.what;
        EXPECT_STREQ(buf, "");
        EXPECT_EQ(in.tell(), data.size());
        // Back to the first line and to the middle one.
        for (std::size_t i : {std::size_t{0}, lines.size() / 2}) {
            // Seeking to a recorded start must work even when those bytes are no longer in the
            // buffer; the line then reads the same as before.
            in.seek(starts[i]);
            ASSERT_EQ(wreadln(in, buf), ZT_OK) << c.what;
            EXPECT_EQ(buf, lines[i]) << c.what << " again, line " << i;
        }
        ZtioClose(&f);
    }
}

// GetFirstName keeps the text before the first '|', quoted when it contains a blank; a leading '|'
// gives an empty name.
TEST(SpoolHelpers, FirstNameBlanksAndCopies) {
    struct {
        const char* names;
        const char* first;
    } cases[] = {{"lp|ps|Laser printer", "lp"},
                 {"Laser printer|lp", "\"Laser printer\""},
                 {"lp", "lp"},
                 {"|lp", ""},
                 {"a b", "\"a b\""}};
    for (auto& c : cases) {
        SpoolName out;
        GetFirstName(out, c.names);
        EXPECT_EQ(out.view(), c.first) << c.names;
    }
    // skipwhite skips spaces and tabs at the front only; the trailing blank stays.
    EXPECT_STREQ(skipwhite(" \t x "), "x ");
    EXPECT_STREQ(skipwhite(""), "");

    char* s = nullptr;
    EXPECT_EQ(CopyNewString(&s, "abc"), ZT_OK);
    EXPECT_STREQ(s, "abc");
    // CopyNewString replaces the target with a new copy of the source; a null source leaves the
    // target as it was.
    EXPECT_EQ(CopyNewString(&s, nullptr), ZT_OK);  // none: nothing changes
    EXPECT_STREQ(s, "abc");
    EXPECT_EQ(CopyNewString(&s, "de"), ZT_OK);
    EXPECT_STREQ(s, "de");
    // The test releases the copy with std::free.
    std::free(s);
}

TEST(SpoolList, OtherTypesAndComparison) {
    const int pairs[][2] = {{3, 5}, {5, 3}, {4, 6}, {6, 4},  {9, 10}, {10, 9},
                            {0, 0}, {1, 0}, {7, 0}, {11, 0}, {12, 0}, {255, 0}};
    // Kinds 3 and 5, 4 and 6, and 9 and 10 map to each other; every other value tried maps to 0.
    for (auto& p : pairs) EXPECT_EQ(GetOtherType(p[0]), p[1]) << p[0];

    SpoolState st;
    char a[] = "a", b[] = "b", hi[] = "\xe9";
    SpoolEntry lpr{a, SPOOL_KIND_LPR, 0}, aix{a, SPOOL_KIND_AIX, 0}, other{b, SPOOL_KIND_LP, 0};
    SpoolEntry three{a, 3, 0}, five{a, 5, 0}, high{hi, SPOOL_KIND_LP, 0};
    // Names are compared first, so the kinds do not matter for different names.
    EXPECT_LT(SplCmp(&lpr, &other, st), 0);
    EXPECT_GT(SplCmp(&high, &other, st), 0);  // bytes compare unsigned
    EXPECT_EQ(SplCmp(&lpr, &aix, st), 0);     // one spooler: names alone
    // With mixed set, equal names are ordered by kind, LPR before AIX. Kinds 3 and 5 still compare
    // equal in both orders.
    st.mixed = 1;
    EXPECT_EQ(SplCmp(&lpr, &aix, st), -1);
    EXPECT_EQ(SplCmp(&aix, &lpr, st), 1);
    EXPECT_EQ(SplCmp(&lpr, &lpr, st), 0);
    EXPECT_EQ(SplCmp(&three, &five, st), 0);
    EXPECT_EQ(SplCmp(&five, &three, st), 0);
}

TEST(SpoolList, GrowsByFiftyAndStopsAtTheLastCount) {
    ReaderState st;
    for (int i = 1; i <= 120; ++i) {
        ASSERT_EQ(AddSpoolEntry(st, std::to_string(i).c_str(), SPOOL_KIND_LP, 0), ZT_OK);
        // room starts at SPOOL_FIRST_ROOM and grows by 50 for every 50 entries. For example, entry
        // 51 gives (51 - 1) / 50 * 50 = 50 extra, and entries 101 to 120 give 100.
        EXPECT_EQ(st.room, SPOOL_FIRST_ROOM + (i - 1) / 50 * 50u) << i;
    }
    for (int i = 1; i <= 120; ++i) EXPECT_EQ(st.splptr[i].name, std::to_string(i));
    EXPECT_EQ(st.splptr[0].name, nullptr);  // element 0 is never used
    while (st.splcnt < SPOOL_MAX_ENTRIES) ASSERT_EQ(AddSpoolEntry(st, "q", 12, 0), ZT_OK);
    // Once the list holds SPOOL_MAX_ENTRIES, further entries are dropped while the call still
    // returns ZT_OK, and the last entry is kept.
    EXPECT_EQ(AddSpoolEntry(st, "past", 12, 0), ZT_OK);
    EXPECT_EQ(st.splcnt, SPOOL_MAX_ENTRIES);
    EXPECT_STREQ(st.splptr[SPOOL_MAX_ENTRIES].name, "q");
    // FreeSpoolList leaves a count of 0 and a null list, so the state can be filled again.
    FreeSpoolList(st);
    EXPECT_EQ(st.splcnt, 0);
    EXPECT_EQ(st.splptr, nullptr);
}

struct ReaderCase {
    const char* what;
    std::string text;
    std::vector<std::string> queues;
    // A case expects ZT_OK unless it names another code.
    ZtioResult result = ZT_OK;
};

// Points the state's file name at a fixture and runs one reader. It checks the result, the names,
// that every entry has the kind of that reader, and that both readers' descriptors are -1
// afterwards.
void run_reader(const ReaderCase& c, bool aix) {
    TempTree t;
    ReaderState st;
    std::string path = t.file("conf", c.text);
    (aix ? st.qconfig : st.printcap) = path.c_str();
    ZtioResult r = aix ? GetAIXPrinters(st) : GetLprPrinters(st);
    EXPECT_EQ(r, c.result) << c.what;
    EXPECT_EQ(names(st), c.queues) << c.what;
    for (int i = 1; i <= st.splcnt; ++i)
        EXPECT_EQ(st.splptr[i].kind, aix ? SPOOL_KIND_AIX : SPOOL_KIND_LPR);
    EXPECT_EQ(st.pcap_io.descriptor, -1);  // closed on every path
    EXPECT_EQ(st.qfig_io.descriptor, -1);
}

// Each printcap entry contributes its first name. Comment and blank lines between entries are
// skipped, and lines ending in a backslash continue the entry.
TEST(PrintcapReader, Entries) {
    // About 40 long continuation lines make this entry far larger than 2048 bytes; it still counts
    // as one entry, and the next one is found.
    const std::string long_entry = "big|Big one:\\\n" + [] {
        std::string s;
        for (int i = 0; i < 40; ++i) s += "\t:xx=" + std::string(90, 'v') + ":\\\n";
        return s;
    }() + "\t:end:\n";
    // One 400-character line is cut by wreadln but keeps its last backslash, so the entry still
    // continues.
    const std::string long_line = "wide:\\\n\t:if=" + std::string(400, '/') + ":\\\n\t:sd=/x:\n";
    const ReaderCase cases[] = {
        {"a BSD entry with continuation lines",
         "# printcap\n\nlp|ps|Laser printer:\\\n\t:lp=/dev/lp0:\\\n\t:sd=/var/spool/lpd/lp:\n"
         "  \n# between entries\n\t\nremote|rm:\\\n\t:rm=host:rp=lp:\n",
         {"lp", "remote"}},
        {"a first name with a blank",
         "Laser printer|lp:\\\n\t:lp=/dev/lp0:\n",
         {"\"Laser printer\""}},
        {"one-line entries as a scheduler writes them",
         "# generated\nq1|Office printer:rm=host:rp=q1:\nq2|Hall:rm=host:rp=q2:\n",
         {"q1", "q2"}},
        {"a comment inside an entry continues it", "a:\\\n# inside\n\t:sd=/x:\nb:\n", {"a", "b"}},
        {"an indented '#' inside an entry is no comment and ends it",
         "a:\\\n\t:sd=/x:\\\n\t# text\nb:\n",
         {"a", "b"}},
        {"the last line without a newline is lost", "a:\nb:", {"a"}},
        {"a continuation into the end of the file", "a:\nb:\\\n", {"a", "b"}},
        {"an entry without a name ends the file", "a:\n:sd=/x:\nb:\n", {"a"}},
        {"names up to the end of the line", "plain\n", {"plain"}},
        {"an entry past 2048 bytes", long_entry + "after:\n", {"big", "after"}},
        {"a line past 255 bytes keeps its continuation", long_line + "next:\n", {"wide", "next"}},
        {"binary bytes", std::string("\x01\xff|x:\n\0\0zz:\n\x80q:\n", 16), {"\x01\xff", "\x80q"}},
        {"empty file", "", {}},
    };
    for (const ReaderCase& c : cases) run_reader(c, false);
}

// A missing file or a directory in place of the file is no error for either reader: each returns
// ZT_OK and lists nothing.
TEST(PrintcapReader, MissingOrNotAFile) {
    TempTree t;
    ReaderState st;
    std::string missing = t.path("none"), dir = t.dir("d");
    for (const std::string* p : {&missing, &dir}) {
        st.printcap = p->c_str();
        EXPECT_EQ(GetLprPrinters(st), ZT_OK);
        st.qconfig = p->c_str();
        EXPECT_EQ(GetAIXPrinters(st), ZT_OK);
        EXPECT_EQ(st.splcnt, 0);
    }
}

// Queue lp0, followed by its device stanza, which has the same name; only the queue is listed.
const char kQueue[] =
    "lp0:\n\tdevice = lp0\n\tup = TRUE\nlp0:\n\tfile = /dev/lp0\n\tbackend = "
    "/usr/lib/lpd/piobe\n\n";
// A block between Ztdest start and end marker lines, holding queue ztq1 and its device; the reader
// leaves such blocks out.
const char kSuiteBlock[] =
    "* Ztdest Start Entry For: laser\nztq1:\n\tdevice = ztd1\nztd1:\n\tfile = /dev/null\n"
    "\tbackend = /usr/lib/ztpr\n* Ztdest End Entry For: laser\n";

// A queue stanza is a name line followed by a device line. The stanzas named by its devices come
// after it and are not listed, and lines starting with '*' inside a stanza do not end it. A queue
// without its device line stops the reading with ZT_ERR_BAD_STANZA and keeps the queues found
// before it. A nameless stanza at the start ends the file without an error.
TEST(QconfigReader, Stanzas) {
    const std::string big = "big:\n\tdevice = bd\n" + std::string(30, '*') + "\n" + [] {
        std::string s;
        for (int i = 0; i < 40; ++i)
            s += "\tx" + std::to_string(i) + " = " + std::string(80, 'v') + "\n";
        return s;
    }() + "bd:\n\tfile = /dev/x\n";
    const ReaderCase cases[] = {
        {"two queues with their devices",
         std::string("* qconfig\n\n") + kQueue +
             "bsh:\n\tdiscipline = fcfs\n\tdevice = bshdev\nbshdev:\n\tbackend = /usr/bin/bsh\n",
         {"lp0", "bsh"}},
        {"a queue of two devices",
         "multi:\n\tdevice = d1, d2\nd1:\n\tfile = a\nd2:\n\tfile = b\nnext:\n\tdevice = n\nn:\n",
         {"multi", "next"}},
        {"a trailing comma is no device",
         "q:\n\tdevice = d1,\nd1:\nr:\n\tdevice = e\ne:\n",
         {"q", "r"}},
        {"the suite's block is left out",
         std::string(kQueue) + kSuiteBlock + "after:\n\tdevice = a\na:\n",
         {"lp0", "after"}},
        {"the older markers too",
         std::string("* Ztport Start Entry For: x\nztq9:\n\tdevice = zp\nzp:\n\tfile = f\n"
                     "* Ztport End Entry For: x\n") +
             kQueue,
         {"lp0"}},
        {"a block at the end of the file, followed by blank lines",
         std::string(kQueue) + kSuiteBlock + "\n\n",
         {"lp0"}},
        {"a whole block is left out whatever its queue's name",
         "* Ztdest Start Entry For: x\nmine:\n\tdevice = md\nmd:\n\tfile = f\n"
         "* Ztdest End Entry For: x\n",
         {}},
        {"the suite's queue without an end marker, before another queue",
         "* Ztdest Start Entry For: x\nztq2:\n\tdevice = zd\nzd:\n\tfile = f\nother:\n"
         "\tdevice = od\nod:\n",
         {"other"}},
        {"another queue without an end marker is listed",
         "* Ztdest Start Entry For: x\nmine:\n\tdevice = md\nmd:\n\tfile = f\nother:\n"
         "\tdevice = od\nod:\n",
         {"mine", "other"}},
        {"a block cut short by another start marker is listed",
         "* Ztdest Start Entry For: x\nztq3:\n\tdevice = zd\n* Ztdest Start Entry For: y\n"
         "ztq4:\n\tdevice = ze\nze:\n\tfile = g\n* Ztdest End Entry For: y\n",
         {"ztq3", "ztq4"}},
        {"a block that never ends is listed",
         "* Ztdest Start Entry For: x\nztq5:\n\tdevice = zd\n",
         {"ztq5"}},
        {"a device name past 15 characters",
         "* Ztdest Start Entry For: x\nztq1:\n\tdevice = " + std::string(40, 'k') + "\n" +
             std::string(40, 'k') + ":\n\tfile = f\n* Ztdest End Entry For: x\nq:\n\tdevice = d\n",
         {"q"}},
        {"a stanza past 2048 bytes", big + kQueue, {"big", "lp0"}},
        {"a queue without its device line is bad, the queues before it stay",
         std::string(kQueue) + "bad:\n\tfile = x\nlater:\n\tdevice = l\n",
         {"lp0"},
         ZT_ERR_BAD_STANZA},
        {"a ':' line before the device line", "q:\n:\n\tdevice = d\n", {}, ZT_ERR_BAD_STANZA},
        {"a stanza without a name ends the file", ":\n\tdevice = d\nq:\n\tdevice = e\n", {}},
        {"a last stanza cut by the end of the file", "q:\n\tdevice = d", {"q"}},
        {"binary bytes", std::string("\xff\x01:\n\tdevice = \x80\x00\n\x80:\n", 20), {"\xff\x01"}},
    };
    // Without an end marker the outcome depends on the case: ztq2, followed by another queue, is
    // left out, while mine, ztq3 and ztq5 are listed.
    for (const ReaderCase& c : cases) run_reader(c, true);
}

// GetSystemPrinters runs the readers into one list sorted by name. With both spoolers present
// mixed is set, and "shared" appears once for each kind, in the order SplCmp gives.
TEST(SystemPrinters, SameNameFromTwoSpoolersKeepsBoth) {
    TempTree t;
    SpoolState st;
    std::string pc = t.file("printcap", "zeta:\nshared:\\\n\t:sd=/x:\nalpha:\n");
    std::string qc = t.file("qconfig", "shared:\n\tdevice = d\nd:\nbeta:\n\tdevice = e\ne:\n");
    st.printcap = pc.c_str();
    st.qconfig = qc.c_str();
    void* p = &st;
    // The pointer passed in through the first argument is set to null on return.
    ASSERT_EQ(GetSystemPrinters(&p, st), ZT_OK);
    EXPECT_EQ(p, nullptr);
    // (on a machine with an lp spooler its queues would be listed as well)
    std::vector<Listed> want = {
        {"alpha", 12, 0}, {"beta", 13, 0}, {"shared", 12, 0}, {"shared", 13, 0}, {"zeta", 12, 0}};
    std::vector<Listed> got;
    for (const Listed& l : listed(st))
        if (l.kind != SPOOL_KIND_LP) got.push_back(l);
    EXPECT_EQ(got, want);
    EXPECT_EQ(st.mixed, 1);

    // A second call starts from nothing.
    const std::uint16_t first_count = st.splcnt;
    // A second call rebuilds the list instead of adding to it, so the count stays the same.
    ASSERT_EQ(GetSystemPrinters(nullptr, st), ZT_OK);
    EXPECT_EQ(st.splcnt, first_count);

    // The first failure of a reader is the answer.
    std::string bad = t.file("bad", "q:\n:\n");
    st.qconfig = bad.c_str();
    // The qconfig fixture has a ':' line before its device line, so the AIX reader fails and its
    // code is the result.
    EXPECT_EQ(GetSystemPrinters(nullptr, st), ZT_ERR_BAD_STANZA);
}

}  // namespace
