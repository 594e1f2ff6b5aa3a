// ztptrcfg, the command that prints an install area's printer
// configuration files, run on areas made by the test writers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "asgnwriter.h"
#include "runtime/rt_tmp.h"

// Passed to posix_spawn so the child runs with the test process's own environment.
extern char** environ;

namespace {

// One run's outcome. status stays -1 when the spawn fails or the child does not exit normally, for
// example when a signal kills it.
struct ToolRun {
    int status = -1;
    std::string out, err;
};

// Runs ztptrcfg with the arguments in `cwd`.
ToolRun ztptrcfg(const std::vector<std::string>& args, const std::string& cwd) {
    // The capture files live in their own temporary tree. Both are read back before the tree goes
    // out of scope at return.
    TempTree io;
    const std::string out = io.path("out"), err = io.path("err");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child alone starts in cwd, so a relative AREA argument, or no argument at all, resolves
    // against it. The test process keeps its own working directory.
    posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    // The child's stdout and stderr are opened onto the capture files. O_TRUNC gives each run an
    // empty file.
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // argv[0] is the tool's own path. The const_casts only satisfy posix_spawn's char* const[]
    // parameter. args outlives the spawn call, so the pointers stay valid, and the list ends with
    // the required null.
    std::vector<char*> argv{const_cast<char*>(ZTPTRCFG)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ToolRun r;
    pid_t pid;
    if (posix_spawn(&pid, ZTPTRCFG, &fa, nullptr, argv.data(), environ) == 0) {
        int st = 0;
        ::waitpid(pid, &st, 0);
        // WEXITSTATUS is only meaningful after WIFEXITED.
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    // Destroyed whether or not the spawn succeeded.
    posix_spawn_file_actions_destroy(&fa);
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

// An area holding one graphical assignment and one matching record, with no character-suite files.
class Tool : public ::testing::Test {
  protected:
    void SetUp() override {
        tree_.dir("area/shared");
        // put prefixes "area/", so these files land under the area directory.
        put("shared/.asgn",
            asgnwriter::asgn_file({{.custom_name = "Laser",
                                    .printer = "Laser",
                                    .destination = "lp0",
                                    .spooler = 1,
                                    .kind = 12,
                                    .display = asgnwriter::display("Laser", "(G)", "lp0")}}));
        // The spool record agrees with the assignment: the same printer, destination "lp0" and
        // kind 12.
        put("shared/.ptr3g", asgnwriter::spool_file({{.destination = "lp0",
                                                      .kind = 12,
                                                      .printer = "Laser",
                                                      .name = asgnwriter::units("Laser")}}));
        // A count of 1 matches the one record. ExitStatuses overwrites it with 2 to make the area
        // damaged.
        put("shared/.ptr1g", asgnwriter::count(1));
    }
    void put(const std::string& rel, const std::string& bytes) { tree_.file("area/" + rel, bytes); }
    TempTree tree_;
};

// The whole expected listing. Kind 12 is named "lpr queue", padding bytes in the display line are
// shown as \0 escapes, and its trailing blanks are counted rather than printed.
const char kPrinted[] =
    "shared/.asgn: 1 assignment\n"
    "  1: printer \"Laser\", index 0\n"
    "     custom name \"Laser\"\n"
    "     destination \"lp0\", kind 12 (lpr queue)\n"
    "     method spooler; application 0, spooler 1, spool indirect 0, from settings 0, remove 0\n"
    "     spool options \"\"\n"
    "     description \"\"\n"
    "     display line \"Laser(G)                                  "
    "lp0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\" and 40 blanks\n"
    "shared/.ptrdestg.ins: absent\n"
    "shared/.ptr3g: 1 record\n"
    "  1: printer \"Laser\", name \"Laser\"\n"
    "     destination \"lp0\", kind 12 (lpr queue)\n"
    "     spool options \"\"\n"
    "     language \"us\", switched 0\n"
    "shared/.ptr1g: count 1\n"
    "shared/.ptrdestc.ins: absent\n"
    "shared/.ptr3c: absent\n"
    "shared/.ptr1c: absent\n";

TEST_F(Tool, PrintsTheAreaGivenOrTheCurrentDirectory) {
    ToolRun r = ztptrcfg({"area"}, tree_.root());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kPrinted);
    EXPECT_EQ(r.err, "");
    // With no argument the tool prints the current directory, which here is the area itself.
    r = ztptrcfg({}, tree_.path("area"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kPrinted);
}

// Status 2 means a damaged area, still listed on stdout. Status 1 means a usage or path error,
// reported on stderr. Status 0 covers help and version.
TEST_F(Tool, ExitStatuses) {
    put("shared/.ptr1g", asgnwriter::count(2));  // one record fewer than counted
    ToolRun r = ztptrcfg({"area"}, tree_.root());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("damaged: the record files hold 1 record\n"), std::string::npos);

    r = ztptrcfg({"a", "b"}, tree_.root());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Usage:  ztptrcfg [AREA]\n");
    r = ztptrcfg({"missing"}, tree_.root());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ztptrcfg: missing: No such file or directory\n");
    // A path that exists but is a regular file is rejected like a missing one, with its own
    // message.
    r = ztptrcfg({"area/shared/.asgn"}, tree_.root());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ztptrcfg: area/shared/.asgn: not a directory\n");

    r = ztptrcfg({"--help"}, tree_.root());
    EXPECT_EQ(r.status, 0);
    // rfind(s, 0) == 0 checks that the output starts with s.
    EXPECT_EQ(r.out.rfind("Usage:  ztptrcfg [AREA]\n", 0), 0u);
    r = ztptrcfg({"--version"}, tree_.root());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("ztptrcfg ", 0), 0u);
}

}  // namespace
