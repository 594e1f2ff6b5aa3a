// The printer model at its edges: lp queues and the labels of every mix of
// spoolers, names longer than their fields, assignments built from the
// earlier settings byte for byte, and printer lists past the table.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "model_fixture.h"
#include "printer/ptrfiles.h"
#include "ptrsample.h"

namespace {

using asgnwriter::Asgn;
using asgnwriter::display;

// Runs `body` in a child process that sees an empty /etc of its own (a
// tmpfs in a private mount namespace), so lp queues can be made there
// without touching the machine's files.  The child's answer comes back as
// text; nullopt when no namespace can be had (not root).
std::optional<std::string> with_private_etc(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string out = "skip";
        if (::unshare(CLONE_NEWNS) == 0 &&
            ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            ::mount("tmpfs", "/etc", "tmpfs", 0, "size=16m,mode=0755") == 0)
            out = "ok\n" + body();
        if (::write(fds[1], out.data(), out.size()) < 0) ::_exit(2);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string msg;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) msg.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (msg.rfind("ok\n", 0) != 0) return std::nullopt;
    return msg.substr(3);
}

// lp printers as the lp spooler keeps them: a directory per printer.
void lp_queues(const std::vector<std::string>& names) {
    std::filesystem::remove_all("/etc/lp");
    if (names.empty()) return;
    std::filesystem::create_directories("/etc/lp/interfaces");
    std::filesystem::create_directories("/etc/lp/classes");
    for (const std::string& q : names) std::filesystem::create_directories("/etc/lp/printers/" + q);
}

class Edges : public Area {
  protected:
    // The destination list in short: the spooler label, then every entry
    // as name/kind/env/label.
    std::string destinations() {
        std::string s = std::string(m().LpLprAix.view()) + "\n";
        for (const PrinterDestination& d : m().diB)
            s += std::string(d.name.view()) + "/" + std::to_string(d.kind) + "/" +
                 std::to_string(d.env) + "/" + d.label + "\n";
        return s;
    }
};

TEST_F(Edges, LabelsOfEveryMixWithLpQueues) {
    struct Case {
        std::vector<std::string> lp, lpr, aix;
        std::string want;
    } cases[] = {
        {{"lp2", "lp1", "lp3"},
         {"r1"},
         {"x1"},
         "Lp/Lpr/AIX\n"
         "$LPDEST/11/1/$LPDEST (Lp/Lpr/AIX)\n"
         "$PRINTER/12/1/$PRINTER (Lp/Lpr/AIX)\n"
         "lp1/11/0/lp1 (Lp/Lpr/AIX)\n"
         "lp2/11/0/lp2 (Lp/Lpr/AIX)\n"
         "lp3/11/0/lp3 (Lp/Lpr/AIX)\n"
         "r1/12/0/r1 (Lp/Lpr/AIX)\n"
         "x1/13/0/x1 (Lp/Lpr/AIX)\n"
         "None/255/0/None\n"},
        {{"lp1"},
         {"r1"},
         {},
         "Lp/Lpr\n"
         "$LPDEST/11/1/$LPDEST (Lp/Lpr)\n"
         "$PRINTER/12/1/$PRINTER (Lp/Lpr)\n"
         "lp1/11/0/lp1 (Lp/Lpr)\n"
         "r1/12/0/r1 (Lp/Lpr)\n"
         "None/255/0/None\n"},
        {{"lp1"},
         {},
         {"x1", "x0"},
         "Lp/AIX\n"
         "$LPDEST/11/1/$LPDEST (Lp/AIX)\n"
         "$PRINTER/13/1/$PRINTER (Lp/AIX)\n"
         "lp1/11/0/lp1 (Lp/AIX)\n"
         "x0/13/0/x0 (Lp/AIX)\n"
         "x1/13/0/x1 (Lp/AIX)\n"
         "None/255/0/None\n"},
        {{"lp1", "an lp printer with a name past the label's room"},
         {},
         {},
         "Lp\n"
         "$LPDEST/11/1/$LPDEST (Lp)\n"
         "an lp printer with a name past the label's room/11/0/an lp printer with a name  (Lp)\n"
         "lp1/11/0/lp1 (Lp)\n"
         "None/255/0/None\n"},
    };
    const auto got = with_private_etc([&] {
        std::string out;
        for (const Case& c : cases) {
            std::remove(printcap_.c_str());
            std::remove(qconfig_.c_str());
            lp_queues(c.lp);
            queues(c.lpr, c.aix);
            fresh_model();
            const int r = m().GetDestinations("");
            out += std::to_string(r) + "\n" + destinations() + "--\n";
        }
        return out;
    });
    if (!got) GTEST_SKIP() << "no private mount namespace";
    std::string want;
    for (const Case& c : cases) want += "0\n" + c.want + "--\n";
    EXPECT_EQ(*got, want);
}

TEST_F(Edges, ThousandsOfLpQueues) {
    const auto got = with_private_etc([&] {
        std::vector<std::string> many;
        for (int i = 0; i < 3500; ++i) many.push_back("q" + std::to_string(10000 + i));
        lp_queues(many);
        definitions({{"Room", 4}});
        const int r = m().GetDestinations("ztdest.def");
        const auto& d = m().diB;
        std::size_t lpdest = 0;
        for (const PrinterDestination& e : d) lpdest += e.name == "$LPDEST";
        return std::to_string(r) + " " + std::to_string(d.size()) + " " +
               std::string(d.front().name.view()) + " " + std::to_string(lpdest) + " " +
               std::string(d[d.size() - 2].name.view()) + " " + d.back().label;
    });
    if (!got) GTEST_SKIP() << "no private mount namespace";
    // "$LPDEST" once and first, the queues up to the table's end (less the
    // room of "None"), the definition beyond it dropped, "None" last.
    EXPECT_EQ(*got, "0 3000 $LPDEST 1 q12997 None");
}

// ---- names longer than their fields -------------------------------------------

class LongNames : public Area {
  protected:
    void SetUp() override {
        Area::SetUp();
        queues({"lpq", kQueue200});
        definitions({{"Room", 4}});
        printers({{"Alpha", kChr}, {kPrinter200, kChr}, {kPrinter50, kChr}});
        ASSERT_EQ(m().GetDestinations("ztdest.def"), 0);
        ASSERT_EQ(m().GetAssignments(), 0);
    }
    PrinterModel::AssignResult assign(const std::string& printer, const std::string& destination,
                                      const std::string& current = "") {
        return m().request_assignment(printer, m().find_printer(printer),
                                      m().find_destination(destination), current);
    }
    const std::string kPrinter200 = std::string(200, 'P');
    const std::string kPrinter50 = std::string(50, 'L');
    const std::string kQueue200 = std::string(200, 'q');
};

TEST_F(LongNames, RecordsCutToTheirFields) {
    ASSERT_TRUE(assign(kPrinter50, kQueue200).grew());
    // custom name the table's 50 characters, printer 36, destination 40;
    // the display line: the name, "(C)" after it, the destination's 26
    // bytes over it at column 42.
    EXPECT_EQ(encoded(m().asgn[0]),
              asgnwriter::record({.custom_name = kPrinter50,
                                  .printer = kPrinter50.substr(0, 36),
                                  .destination = kQueue200.substr(0, 40),
                                  .spooler = 1,
                                  .index = 2,
                                  .kind = SPOOL_KIND_LPR,
                                  .display = display(kPrinter50, "(C)", kQueue200)}));
    ASSERT_TRUE(assign(kPrinter200, "Room").grew());
    EXPECT_EQ(m().asgn[1].custom_name, kPrinter200.substr(0, 55));
    EXPECT_EQ(m().asgn[1].printer, kPrinter200.substr(0, 36));
}

TEST_F(LongNames, NoneFindsThePreviousDestination) {
    // The row's destination may be the list's whole name; the printer's
    // name may be longer than the request holds.
    struct Case {
        std::string printer, destination;
    } cases[] = {{"Alpha", kQueue200}, {kPrinter200, "lpq"}, {kPrinter200, kQueue200}};
    for (const Case& c : cases) {
        ASSERT_TRUE(assign(c.printer, c.destination).grew());
        const auto r = assign(c.printer, "None", c.destination);
        EXPECT_TRUE(r.shrank()) << c.printer.size() << " " << c.destination.size();
        EXPECT_EQ(m().assigncnt(), 0u);
        m().asgn.clear();
    }
}

// ---- assignments from the earlier settings -----------------------------------------

TEST_F(Edges, AssignmentsFromTheSettingsByteForByte) {
    ptrsample::write_environment(path(".ztset"));
    queues({"q1"});
    definitions({{"Room", 4}});
    const std::string n200(200, 'N');
    printers({{"Alpha", kBoth}, {"Beta", kGui}, {n200.substr(0, 59), kChr}});
    ASSERT_EQ(m().GetDestinations("ztdest.def"), 0);
    using ptrwriter::ws6;
    const std::string port(200, 'p');
    ASSERT_EQ(ptrwriter::write_packet_file(
                  path(".ztset/.ztc60.set"),
                  ptrwriter::printer_packet({
                      {.name = ws6(n200), .kind = 8, .destination = "nowhere"},  // no match needed
                      {.name = ws6("Beta"), .kind = 4, .destination = "room"},   // letters' case
                      {.name = ws6("Alpha"), .kind = 0, .destination = "ROOM", .port = port},
                      {.name = ws6("Gone"), .kind = 11, .destination = "q1"},    // not offered
                      {.name = ws6("Alpha"), .kind = 3, .destination = "Hall"},  // not defined
                  })),
              ZT_OK);
    m().read_set("", ".ztc60.set", true, {});
    ASSERT_EQ(m().ZTC_retcd, ZT_OK);
    ASSERT_EQ(m().GetAssignments(), 0);
    ASSERT_EQ(m().assigncnt(), 3u);

    const std::string n36 = n200.substr(0, 36);
    EXPECT_EQ(m().asgn[0].printer, n36);
    EXPECT_EQ(m().asgn[0].printer_index, 2);
    EXPECT_EQ(m().asgn[0].kind, 8);
    EXPECT_EQ(m().asgn[0].application, 1);
    EXPECT_EQ(std::string(m().asgn[0].display_line, 108), display(n36, "(C)", "nowhere"));
    EXPECT_EQ(encoded(m().asgn[1]),
              asgnwriter::record({.custom_name = "Beta",
                                  .printer = "Beta",
                                  .destination = "room",
                                  .description = "lp",  // not among the settings' definitions
                                  .application = 1,
                                  .from_settings = 1,
                                  .index = 1,
                                  .kind = 4,
                                  .display = display("Beta", "(G)", "room")}));
    // A port: the destination its first 39 characters, the spooler options
    // its first 159.
    EXPECT_EQ(encoded(m().asgn[2]),
              asgnwriter::record({.custom_name = "Alpha",
                                  .printer = "Alpha",
                                  .destination = port.substr(0, 39),
                                  .application = 1,
                                  .from_settings = 1,
                                  .index = 0,
                                  .spool_options = port.substr(0, 159),
                                  .kind = 0,
                                  .display = display("Alpha", "", port.substr(0, 39))}));
}

// ---- printer lists past the table ------------------------------------------------------

TEST_F(Edges, AssignmentFileWithPrintersPastTheTable) {
    std::vector<std::pair<std::string, std::string>> many;
    for (int i = 0; i < 3500; ++i) many.emplace_back("P" + std::to_string(10000 + i), kChr);
    printers(many);
    auto rec = [](const std::string& p, std::int32_t index) {
        return Asgn{.custom_name = p,
                    .printer = p,
                    .destination = "q",
                    .spooler = 1,
                    .index = index,
                    .kind = 12,
                    .display = display(p, "(C)", "q")};
    };
    put("shared/.asgn", asgnwriter::asgn_file({rec("P13499", 3499), rec("P12999", 3499),
                                               rec("P10000", 0), rec("P13000", 2999)}));
    ASSERT_EQ(m().GetAssignments(), 0);
    EXPECT_EQ(pairs(m()),
              (std::vector<std::pair<std::string, std::string>>{{"P12999", "q"}, {"P10000", "q"}}));
    EXPECT_EQ(m().asgn[0].printer_index, 2999);
    // An item past the table cannot be assigned.
    EXPECT_EQ(m().find_printer("P13499"), PrinterModel::npos);
    ASSERT_TRUE(writefiles(m()).ok());
    EXPECT_EQ(get("shared/.ptr1c"), asgnwriter::count(2));
}

}  // namespace
