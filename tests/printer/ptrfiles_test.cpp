// The printer configuration files: every file byte for byte against the
// writers of the test, which files are there, the assignment file written
// once, the name field, and what a write that fails leaves behind.
#include "printer/ptrfiles.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "model_fixture.h"

namespace {

using asgnwriter::Asgn;
using asgnwriter::Dest;
using asgnwriter::display;
using asgnwriter::units;

const char* const kSuiteFiles[] = {"shared/.ptrdestg.ins", "shared/.ptr1g", "shared/.ptr3g",
                                   "shared/.ptrdestc.ins", "shared/.ptr1c", "shared/.ptr3c"};

class Files : public Area {
  protected:
    void SetUp() override {
        Area::SetUp();
        queues({"lpq"}, {"aixq"});
        definitions({{"Room", 4}, {"Hall", 3}});
        printers({{"Bprt", kBoth}, {"Cprt", kChr}, {"Gprt", kGui}});
        ASSERT_EQ(m().GetDestinations("ztdest.def"), 0);
    }
    void assign(const std::string& printer, const std::string& destination) {
        const auto r =
            m().request_assignment(printer, m().find_printer(printer), dest(destination), "");
        ASSERT_EQ(r.status, PrinterModel::AssignStatus::Made);
    }
    // Four assignments, one of each kind of record:
    //   Bprt -> lpq   a spooler queue, both suites
    //   Bprt -> Room  a suite destination, both suites
    //   Cprt -> Hall  a suite destination switched to the spooler, custom name,
    //                 spooler options
    //   Gprt -> aixq  a queue switched to the suite's printing
    void four() {
        assign("Bprt", "lpq");
        assign("Bprt", "Room");
        assign("Cprt", "Hall");
        assign("Gprt", "aixq");
        std::size_t c = m().first_assignment("Cprt", "Hall");
        ASSERT_TRUE(m().set_method(c, false));
        m().asgn[c].custom_name = "Caf\xE9";
        m().asgn[c].spool_options = "-o x";
        ASSERT_TRUE(m().switch_method(m().first_assignment("Gprt", "aixq")));
    }
    static std::vector<Asgn> four_records() {
        return {
            {.custom_name = "Bprt",
             .printer = "Bprt",
             .destination = "lpq",
             .spooler = 1,
             .index = 0,
             .kind = 12,
             .display = display("Bprt", "", "lpq")},
            {.custom_name = "Bprt",
             .printer = "Bprt",
             .destination = "Room",
             .application = 1,
             .from_settings = 1,
             .index = 0,
             .kind = 4,
             .display = display("Bprt", "", "Room")},
            {.custom_name = "Caf\xE9",
             .printer = "Cprt",
             .destination = "Hall",
             .spooler = 1,
             .indirect = 1,
             .from_settings = 1,
             .index = 1,
             .spool_options = "-o x",
             .kind = 3,
             .display = display("Cprt", "(C)", "Hall")},
            {.custom_name = "Gprt",
             .printer = "Gprt",
             .destination = "aixq",
             .application = 1,
             .index = 2,
             .kind = 13,
             .display = display("Gprt", "(G)", "aixq")},
        };
    }
    void put_earlier_files() {
        put("shared/.asgn", "earlier assignments");
        for (const char* f : kSuiteFiles) put(f, std::string("earlier ") + f);
    }
    void expect_earlier_files() {
        EXPECT_EQ(get("shared/.asgn"), "earlier assignments");
        for (const char* f : kSuiteFiles) EXPECT_EQ(get(f), std::string("earlier ") + f) << f;
        expect_no_temporaries();
    }
    void expect_no_temporaries() {
        for (const auto& e : std::filesystem::directory_iterator(path("shared")))
            EXPECT_EQ(e.path().filename().string().rfind(".zt", 0), std::string::npos) << e.path();
    }
};

TEST_F(Files, EveryFileByteForByte) {
    four();
    put_earlier_files();
    const PtrWriteResult r = writefiles(m());
    ASSERT_TRUE(r.ok()) << r.file << " " << r.error_number;

    EXPECT_EQ(get("shared/.asgn"), asgnwriter::asgn_file(four_records()));
    const Dest room{.destination = "Room", .kind = 4, .printer = "Bprt", .name = units("Bprt")};
    const Dest lpq{.destination = "lpq", .kind = 12, .printer = "Bprt", .name = units("Bprt")};
    EXPECT_EQ(get("shared/.ptrdestg.ins"),
              asgnwriter::dest_file({room,
                                     {.destination = "aixq",
                                      .kind = 9,  // the suite's kind for AIX
                                      .printer = "Gprt",
                                      .name = units("Gprt"),
                                      .switched = 1}}));
    EXPECT_EQ(get("shared/.ptr3g"), asgnwriter::spool_file({lpq}));
    EXPECT_EQ(get("shared/.ptr1g"), asgnwriter::count(3));
    EXPECT_EQ(get("shared/.ptrdestc.ins"), asgnwriter::dest_file({room}));
    EXPECT_EQ(get("shared/.ptr3c"),
              asgnwriter::spool_file({lpq,
                                      {.destination = "Hall",
                                       .kind = 12,  // the spooler's kind for a suite lpr
                                       .spool_options = "-o x",
                                       .printer = "Cprt",
                                       .name = {'C', 'a', 'f', 0x0129}}}));
    EXPECT_EQ(get("shared/.ptr1c"), asgnwriter::count(3));
    expect_no_temporaries();

    // The assignment file is written once per process; the suites' files
    // every time.
    assign("Cprt", "lpq");
    ASSERT_TRUE(writefiles(m()).ok());
    EXPECT_EQ(get("shared/.asgn"), asgnwriter::asgn_file(four_records()));
    EXPECT_EQ(get("shared/.ptr1c"), asgnwriter::count(4));
}

TEST_F(Files, WhichFilesAreThere) {
    // Only the suite's own printing: no spooler file, the count file
    // repeats the header.
    assign("Cprt", "Room");
    put_earlier_files();
    ASSERT_TRUE(writefiles(m()).ok());
    for (const char* f :
         {"shared/.ptrdestg.ins", "shared/.ptr1g", "shared/.ptr3g", "shared/.ptr3c"})
        EXPECT_FALSE(there(f)) << f;
    EXPECT_EQ(get("shared/.ptrdestc.ins").substr(0, 2), asgnwriter::count(1));
    EXPECT_EQ(get("shared/.ptr1c"), asgnwriter::count(1));

    // No assignments: the six files go, the assignment file stays.
    fresh_model();
    put_earlier_files();
    ASSERT_TRUE(writefiles(m()).ok());
    for (const char* f : kSuiteFiles) EXPECT_FALSE(there(f)) << f;
    EXPECT_EQ(get("shared/.asgn"), "earlier assignments");
    EXPECT_TRUE(m().asgn_written);
}

TEST_F(Files, KindZeroPrintsThroughTheSpooler) {
    assign("Cprt", "Room");
    m().asgn[0].kind = 0;  // a port of the earlier settings
    ASSERT_TRUE(writefiles(m()).ok());
    Asgn before{.custom_name = "Cprt",
                .printer = "Cprt",
                .destination = "Room",
                .application = 1,
                .from_settings = 1,
                .index = 1,
                .kind = 0,
                .display = display("Cprt", "(C)", "Room")};
    EXPECT_EQ(get("shared/.asgn"), asgnwriter::asgn_file({before}));  // as it was before
    EXPECT_EQ(get("shared/.ptr3c"),
              asgnwriter::spool_file(
                  {{.destination = "Room", .kind = 0, .printer = "Cprt", .name = units("Cprt")}}));
    EXPECT_FALSE(there("shared/.ptrdestc.ins"));
    EXPECT_EQ(m().asgn[0].application, 0);
    EXPECT_EQ(m().asgn[0].spooler, 1);
}

TEST_F(Files, ThreeHundredRecordsCountedLowByteFirst) {
    std::vector<std::pair<std::string, std::string>> list;
    for (int i = 0; i < 300; ++i) list.emplace_back("P" + std::to_string(100 + i), kChr);
    printers(list);
    for (int i = 0; i < 300; ++i) assign("P" + std::to_string(100 + i), "Room");
    ASSERT_TRUE(writefiles(m()).ok());
    EXPECT_EQ(get("shared/.asgn").substr(0, 2), "\x2C\x01");
    EXPECT_EQ(get("shared/.ptrdestc.ins").substr(0, 2), "\x2C\x01");
    EXPECT_EQ(get("shared/.ptr1c"), "\x2C\x01");
    EXPECT_EQ(get("shared/.ptrdestc.ins").size(), 2u + 300u * 552u);

    // The next run reads them back (a hundred at a time).
    const auto before = pairs(m());
    fresh_model();
    printers(list);
    ASSERT_EQ(m().GetAssignments(), 0);
    EXPECT_EQ(pairs(m()), before);
    EXPECT_EQ(m().room(), 400u);
}

TEST(PtrNames, TheNameField) {
    const std::string n37(37, 'n');
    struct Case {
        std::string name;
        asgnwriter::Units want;
    } cases[] = {
        {"Caf\xE9", {'C', 'a', 'f', 0x0129}},
        {"a\xB7z", {'a', 0x061F, 'z'}},
        // Only the first middle dot (else the first e acute) is the printer
        // names' own; the others keep the general character.
        {"\xE9\xB7\xB7", {0x0129, 0x061F, 0x0101}},
        // Whatever precedes it: a wider character, a dropped control byte.
        {"\xE4\xB7", {0x011F, 0x061F}},
        {"\x01\xB7", {0x061F}},
        {n37, units(n37.substr(0, 36))},
        {std::string(200, 'x'), units(std::string(36, 'x'))},
        {std::string(35, 'y') + "\xB7\xB7", units(std::string(35, 'y'))},
    };
    cases[7].want.push_back(0x061F);  // the 36th character; the 37th is cut
    for (const Case& c : cases) {
        std::string rec(552, '\x5A');
        PtrNameField(c.name, reinterpret_cast<std::uint8_t*>(rec.data() + 239));
        const std::string want = asgnwriter::dest_record({.name = c.want}).substr(239, 74);
        EXPECT_EQ(rec.substr(239, 74), want) << c.name;
        EXPECT_EQ(rec.substr(313), std::string(552 - 313, '\x5A')) << c.name;  // untouched
    }
}

// A name of printable characters only is made without the conversion; a
// control byte, which the conversion drops, sends the same name the long
// way, and both must give the same field.
TEST(PtrNames, PrintableNamesGiveTheConvertedField) {
    std::string all;
    for (int c = 0x20; c <= 0x7E; ++c) all.push_back(static_cast<char>(c));
    std::vector<std::string> names = {"", "Printer model 0042", std::string(35, '~')};
    for (std::size_t i = 0; i < all.size(); i += 35) names.push_back(all.substr(i, 35));
    for (const std::string& name : names) {
        std::uint8_t direct[74], converted[74];
        std::memset(direct, 0x5A, sizeof direct);
        std::memset(converted, 0xA5, sizeof converted);
        PtrNameField(name, direct);
        PtrNameField(name + "\x01", converted);
        EXPECT_EQ(std::memcmp(direct, converted, sizeof direct), 0) << name;
        EXPECT_EQ(direct[2 * name.size()] | direct[2 * name.size() + 1], 0) << name;
    }
}

TEST(PtrNames, KindsBothWays) {
    const std::pair<int, int> suite[] = {{11, 4}, {12, 3}, {13, 9}, {4, 4}, {8, 8}, {255, 255}};
    for (auto [k, want] : suite) EXPECT_EQ(PtrSuiteKind(k), want) << k;
    const std::pair<int, int> spooler[] = {{4, 11},  {6, 11},  {3, 12}, {5, 12}, {9, 13},
                                           {10, 13}, {11, 11}, {8, 8},  {0, 0}};
    for (auto [k, want] : spooler) EXPECT_EQ(PtrSpoolerKind(k), want) << k;
}

// ---- failures --------------------------------------------------------------------

// writefiles in a child process whose files may not grow past `limit`
// bytes (a write beyond fails as on a full disk).
struct ChildResult {
    ZtioResult code = 0;
    int error_number = 0;
    std::string file;
};
ChildResult writefiles_limited(PrinterModel& m, rlim_t limit) {
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit rl{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &rl);
        const PtrWriteResult r = writefiles(m);
        const std::string msg =
            std::to_string(r.code) + " " + std::to_string(r.error_number) + " " + r.file;
        if (::write(fds[1], msg.data(), msg.size()) < 0) ::_exit(2);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string msg;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) msg.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ChildResult c;
    const std::size_t a = msg.find(' '), b = msg.find(' ', a + 1);
    c.code = static_cast<ZtioResult>(std::stoul(msg.substr(0, a)));
    c.error_number = std::stoi(msg.substr(a + 1, b - a - 1));
    c.file = msg.substr(b + 1);
    return c;
}

TEST_F(Files, AFullDiskChangesNothing) {
    four();
    // 1000 bytes: the first suite-destination file does not fit; 1500: only
    // the assignment file does not (in either call).
    const std::pair<rlim_t, const char*> cases[] = {{1000, "shared/.ptrdestg.ins"},
                                                    {1500, "shared/.asgn"}};
    for (auto [limit, file] : cases) {
        put_earlier_files();
        const ChildResult r = writefiles_limited(m(), limit);
        EXPECT_NE(r.code, ZT_OK);
        EXPECT_EQ(r.error_number, EFBIG);
        EXPECT_EQ(r.file, path(file));
        expect_earlier_files();
    }
}

TEST_F(Files, ACountFileThatCannotBeMadeLeavesItsSuiteAsItWas) {
    four();
    put_earlier_files();
    std::remove(path("shared/.ptr1g").c_str());
    tree_.file("shared/.ptr1g/in the way");  // a directory: the count file cannot go there
    const PtrWriteResult r = writefiles(m());
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.file, path("shared/.ptr1g"));
    // Refused before anything of the suite was put in place: its earlier
    // records stay, so no count promises records that are not there.
    EXPECT_EQ(get("shared/.ptr3g"), "earlier shared/.ptr3g");
    EXPECT_EQ(get("shared/.ptrdestg.ins"), "earlier shared/.ptrdestg.ins");
    // The character suite's call went on, and wrote the assignment file.
    EXPECT_EQ(get("shared/.ptr1c"), asgnwriter::count(3));
    EXPECT_EQ(get("shared/.asgn"), asgnwriter::asgn_file(four_records()));
    expect_no_temporaries();
}

TEST_F(Files, NoSharedDirectory) {
    four();
    std::filesystem::remove_all(path("shared"));
    const PtrWriteResult r = writefiles(m());
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error_number, ENOENT);
    EXPECT_EQ(r.file, path("shared/.ptr3g"));
    EXPECT_FALSE(m().asgn_written);
}

}  // namespace
