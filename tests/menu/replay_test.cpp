// Menus answered from a response file: an answer recorded by the character
// front end replayed without a screen (as either installer), a file edited
// by hand, every way a file can fail to answer a menu, and the printer
// assignment screen brought to the recorded assignments, byte for byte.
#include "menu/replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_fixture.h"
#include "printer/defwriter.h"
#include "printer_menu.h"

namespace menutest {
namespace {

// A replayed run of the menu `name` in the current directory, from the
// response file `file`, as replay_menu runs it for the programs.
struct Replayed {
    int status = -1;
    std::string err;
    std::string temp, list;  // the result files ("-" when there is none)
};

Replayed replay(const std::string& name, const std::string& file = "resp",
                Installer installer = Installer::Graphical, PrinterModel* model = nullptr,
                const char* record = nullptr) {
    fs::remove(".zttemp");
    fs::remove(".ztlist");
    MessageLog log;
    MenuEngine eng(log);
    eng.printer_model = model;
    eng.set_menu_name(name);
    EngineStop stop;
    Replayed r;
    r.status = replay_menu(eng, installer, file.c_str(), record, &stop);
    r.err = log.err_text;
    r.temp = fs::exists(".zttemp") ? read_file(".zttemp") : "-";
    r.list = fs::exists(".ztlist") ? read_file(".ztlist") : "-";
    return r;
}

// Menus with every kind of list.
const std::string kLetters =
    "Comment=Pick.\nMUST_SELECT=yes\nMultiSelect=Alpha\nMultiSelect=-Beta\nMultiSelect=Gamma\n";
const std::string kSingle = "SingleSelect=One\nSingleSelect=Two\nSingleSelect=Three\n";
const std::string kPlain = "InputFile=l_plain\n";
const std::string kTerminals = "InputTrs=l_trms\nPATTERN_DIR=trs\n";

void list_files() {
    write_file("l_plain", plain_list({"Red", "-Green", "Blue", "Red"}));
    write_file("l_trms", record_list({{"VT100", "Supported", "vt100", "vt100", "s", "d", "g"},
                                      {"VT320", "Supported", "vt320", "vt220", "s", "d", "g"},
                                      {"Xterm", "Supported", "xterm", "xterm", "s", "d", "g"}}));
    write_file("trs/xterm.trs", "x");
}

using ReplayList = MenuTest;

TEST_F(ReplayList, CharacterAnswersReplayInBothInstallers) {
    list_files();
    const struct {
        std::string menu;
        std::string pick;  // the items the user selects, '1' each
        std::vector<std::string> lines;
    } cases[] = {
        {kLetters, "011", {"item = -Beta", "item = Gamma"}},
        {kSingle, "010", {"item = Two"}},
        {kPlain, "1101", {"item = Red", "item = -Green", "item = Red"}},
        // The terminal with a definition file comes selected; the user
        // took it away and chose another.
        {kTerminals, "010", {"item = VT320"}},
    };
    for (const auto& c : cases) {
        OtherMenu rec;
        ASSERT_FALSE(rec.run("m", c.menu, true));
        MenuItem* p = rec.eng.info_beg;
        for (char want : c.pick) {
            p->selected = want == '1';
            p = p->next;
        }
        EXPECT_EQ(answer_lines(rec.eng), c.lines) << c.menu;
        ASSERT_EQ(record_answer(rec.eng, "resp"), 0);
        ASSERT_EQ(rec.eng.out_put(), 0);
        const std::string temp = read_file(".zttemp"), list = read_file(".ztlist");
        for (Installer inst : {Installer::Character, Installer::Graphical}) {
            const Replayed r = replay("m", "resp", inst);
            EXPECT_EQ(r.status, 0) << c.menu << r.err;
            EXPECT_EQ(r.temp, temp) << c.menu;
            EXPECT_EQ(r.list, list) << c.menu;
        }
    }
}

TEST_F(ReplayList, HandEditedFileOnAMachineWhoseListDiffers) {
    // This machine's list has an entry more and lacks one the file names.
    write_file("l_plain", plain_list({"Blue", "New one", "Red", "Green"}));
    write_file("resp",
               "# edited by hand\n"
               "[m]\n"
               "# in another order\n"
               "item = Red\n"
               "   item   =   Blue   \n");
    write_file("shared/m_m", kPlain);
    Replayed r = replay("m");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.temp, "1010\n");  // the new entry stays unselected
    EXPECT_EQ(r.list, "1 \n3 \n");

    write_file("resp", "[m]\nitem = Red\nitem = -Green\n");
    r = replay("m");
    EXPECT_EQ(r.status, kExitReplayFailed);
    EXPECT_EQ(r.err,
              "Error:  Menu m: resp:3: the item \"-Green\" is not in the menu's list on this "
              "machine\n");
    EXPECT_EQ(r.temp + r.list, "--");
}

TEST_F(ReplayList, EveryFailureEndsWithOneLineAndNoResults) {
    list_files();
    fs::create_directories("area/shdrive");
    const struct {
        std::string menu;
        std::string file;
        std::string err;  // after "Error:  Menu m: "
    } cases[] = {
        {kLetters, "[other]\n", "resp has no answer for it (no section [m])"},
        {kLetters, "[m]\nitem = Alpha\nitem = Alpha\n",
         "resp:3: the item \"Alpha\" is named twice"},
        {kLetters, "[m]\n", "the answer is refused: You must make at least one selection."},
        {kLetters, "[m]\nvalue = Alpha\n",
         "resp:2: an entry value = ..., but a list takes item entries"},
        {kSingle, "[m]\nitem = One\nitem = Two\n",
         "resp:3: a second item (the first is on line 2), but the list takes one"},
        {"Comment=Hello.\n", "[m]\nitem = x\n",
         "resp:2: an entry item = ..., but an information screen takes no entries"},
        {"Input=Directory:\n", "[m]\n", "resp:1: no value for the input screen"},
        {"Input=Directory:\n", "[m]\nvalue = a\nvalue = b\n",
         "resp:3: a second value (the first is on line 2)"},
        {"Input=Directory:\n", "[m]\nvalue = " + std::string(100, 'x') + "\n",
         "resp:2: the value is longer than 99 characters"},
        {"Input=Directory:\n", "[m]\nvalue = \"\"\n",
         "resp:2: the value \"\" is refused: This is a required entry."},
        {"VERIFY_NUM=yes\nInput=Count:\n", "[m]\nvalue = 00\n",
         "resp:2: the value \"00\" is refused: Input must be non-zero."},
        {"CHECK_DIR=warn_inst\nInput=Directory:\n", "[m]\nvalue = area\naccept = Warning: No\n",
         "resp:2: the value \"area\" asks \"Warning: Previous install exists. Continue?\", which "
         "the file does not accept"},
        {kLetters, "[m]\nitem = \"Alpha\n", "resp:2: a quoted string without its closing quote"},
        // A line of megabytes is not copied into the message.
        {kLetters, "[m]\nitem = " + std::string(1 << 20, 'x') + "\n",
         "resp:2: the item \"" + std::string(100, 'x') +
             "\"... is not in the menu's list on this machine"},
        {kLetters, "[m]\n" + std::string(1 << 20, 'k') + " = x\n",
         "resp:2: unknown key \"" + std::string(100, 'k') +
             "\"... (item, value, accept or assign)"},
    };
    for (const auto& c : cases) {
        write_file("shared/m_m", c.menu);
        write_file("resp", c.file);
        const Replayed r = replay("m");
        EXPECT_EQ(r.status, kExitReplayFailed) << c.file;
        EXPECT_EQ(r.err, "Error:  Menu m: " + c.err + "\n") << c.file;
        EXPECT_EQ(r.temp + r.list, "--") << c.file;
    }

    const Replayed missing = replay("m", "no/such/file");
    EXPECT_EQ(missing.status, kExitReplayFailed);
    EXPECT_EQ(missing.err,
              "Error:  Menu m: cannot read the response file no/such/file: No such file or "
              "directory\n");
}

TEST_F(ReplayList, InputScreensAndInformationScreens) {
    fs::create_directories("old/shlib");
    const struct {
        std::string menu, file, temp;
    } cases[] = {
        {"Comment=Welcome.\nOK_BUTTON=Accept\n", "[m]\n", ""},
        {"Input=Name:\n", "[m]\nvalue = \" two  blanks \"\n", " two  blanks "},
        {"VERIFY_NUM=yes\nInput=Count:\n", "[m]\nvalue = 012\n", "012"},
        // The warning the recording stood past, answered by its text.
        {"CHECK_DIR=warn_inst\nInput=Directory:\n",
         "[m]\naccept = Warning: Previous install exists. Continue?\nvalue = old\n", "old"},
        // A typed directory is made as OK makes it.
        {"MAKE_DIR=yes\nInput=Directory:\n", "[m]\nvalue = made/here\n", "made/here"},
    };
    for (const auto& c : cases) {
        write_file("shared/m_m", c.menu);
        write_file("resp", c.file);
        const Replayed r = replay("m", "resp", Installer::Character);
        EXPECT_EQ(r.status, 0) << c.file << r.err;
        EXPECT_EQ(r.temp, c.temp) << c.file;
    }
    EXPECT_TRUE(fs::is_directory("made/here"));

    // Recording an input screen notes the warning its value asks.
    OtherMenu rec;
    ASSERT_FALSE(rec.run("w", "CHECK_DIR=warn_inst\nInput=Directory:\n", true, "old"));
    rec.eng.infostr = "old";
    EXPECT_EQ(answer_lines(rec.eng),
              (std::vector<std::string>{"value = old",
                                        "accept = Warning: Previous install exists. Continue?"}));
}

TEST_F(ReplayList, RecordingReplacesTheMenusSectionOnly) {
    write_file("resp", "# ours\n[a]\nitem = x\n\n# next\n[m]\nitem = Alpha\n");
    write_file("shared/m_m", kLetters);
    ASSERT_FALSE(run_existing({"001"}, "m"));
    ASSERT_EQ(record_answer(eng, "resp"), 0);
    EXPECT_EQ(read_file("resp"), "# ours\n[a]\nitem = x\n\n# next\n[m]\nitem = Gamma\n");

    // A replayed run records what it replayed.
    const Replayed r = replay("m", "resp", Installer::Graphical, nullptr, "again");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(read_file("again").find("\n[m]\nitem = Gamma\n"), std::string::npos);

    // A file that is no response file is left alone, and the run says so.
    write_file("resp", "[m]\nitem = \"open\n");
    EXPECT_EQ(record_answer(eng, "resp"), 1);
    EXPECT_EQ(log.err_text,
              "Error:  Unable to record the answer in resp: line 2: a quoted string without its "
              "closing quote (the file is left as it is).\n");
    EXPECT_EQ(read_file("resp"), "[m]\nitem = \"open\n");
}

// ---- the printer assignment screen -----------------------------------------

class ReplayPrinters : public PrinterMenu {
  protected:
    // An install area in the directory `dir`: the printers Dot, Ink and
    // Laser, the lpr queues of `queues`, earlier settings that set up
    // Laser on q1, the suite's destination Room, and the assignment menu
    // "asgn".
    static void area(const std::string& dir, const std::string& queues) {
        fs::create_directories(dir + "/.ztset");
        fs::current_path(dir);
        write_file("printcap", queues);
        write_file("l_prs", kPrinters);
        settings({"Laser"});
        write_file("ztdest.def", defwriter::file(defwriter::Form::Current,
                                                 {defwriter::named("Room", "/dev/lp1", 4)}));
        write_file("shared/m_asgn",
                   "PRINTERS_BTH=l_prs\nASSIGN_BUTTON=Assign\nSETTING_GUI=.ztc60.set\n"
                   "DEST_FILE=ztdest.def\n");
        fs::current_path("..");
    }

    // The printer files a run left in `dir`.
    static std::vector<std::string> printer_files(const std::string& dir) {
        std::vector<std::string> out;
        for (const char* f :
             {"shared/.asgn", "shared/.ptrdestg.ins", "shared/.ptr3g", "shared/.ptr1g",
              "shared/.ptrdestc.ins", "shared/.ptr3c", "shared/.ptr1c", ".ztc.admin"}) {
            const fs::path p = fs::path(dir) / f;
            out.push_back(std::string(f) + ": " + (fs::exists(p) ? read_file(p) : "absent"));
        }
        return out;
    }

    // A replay in `dir` with a model of its own.
    Replayed replay_in(const std::string& dir, const std::string& file) {
        fs::current_path(dir);
        SpoolState spool;
        spool.printcap = "printcap";
        PortDefState defs;
        AdminFileState admin;
        PrinterModel model(PrinterModel::Services{
            .spool = &spool, .definitions = &defs, .admin = &admin, .user = [] {
                return PtrUser{4242, "installer"};
            }});
        const Replayed r = replay("asgn", file, Installer::Graphical, &model);
        last_model_.clear();
        for (const PrinterAssignment& a : model.asgn)
            last_model_.push_back(std::string(a.printer.view()) + "/" +
                                  std::string(a.destination.view()));
        fs::current_path("..");
        return r;
    }
    std::vector<std::string> last_model_;
};

TEST_F(ReplayPrinters, RecordedAssignmentsReplayByteForByte) {
    area("rec", "q1:\nq2:\n");
    area("rep", "q1:\nq2:\n");
    fs::current_path("rec");
    ASSERT_FALSE(run_existing({}, "asgn"));
    ASSERT_EQ(m().assigncnt(), 1u);  // Laser on q1, from the settings
    auto assign = [&](const char* printer, const char* dest) {
        ASSERT_TRUE(m().request_assignment(printer, m().find_printer(printer),
                                           m().find_destination(dest), "")
                        .grew());
    };
    // New ones, one of them through $PRINTER; one made and deleted again.
    assign("Ink", "q2");
    assign("Ink", "$PRINTER");
    assign("Dot", "q1");
    assign("Dot", "q2");
    ASSERT_TRUE(m().delete_first_assignment("Dot", "q2"));
    // A name and options; the suite's printing; the spooler again after it.
    const std::size_t ink = m().first_assignment("Ink", "q2");
    m().asgn[ink].custom_name = "Ink, room 5";
    m().asgn[ink].spool_options = "-o \"two sided\"";
    ASSERT_TRUE(m().switch_method(m().first_assignment("Dot", "q1")));
    const std::size_t laser = m().first_assignment("Laser", "q1");
    ASSERT_TRUE(m().switch_method(laser));
    ASSERT_TRUE(m().switch_method(laser));

    const std::vector<std::string> lines = answer_lines(eng);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "assign = Dot q1 Dot ztapp \"\"");
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "assign = Ink q2 \"Ink, room 5\" spooler \"-o \\\"two sided\\\"\""),
              lines.end());
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "assign = Ink $PRINTER Ink spooler-indirect \"\""),
        lines.end());
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "assign = Laser q1 Laser spooler-indirect \"\""),
        lines.end());
    ASSERT_EQ(record_answer(eng, "../resp"), 0);
    ASSERT_EQ(eng.out_put(), 0);
    fs::current_path("..");

    const Replayed r = replay_in("rep", "../resp");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.temp + r.list, "--");
    EXPECT_EQ(printer_files("rep"), printer_files("rec"));

    // The same file on an area that had other assignments already: the
    // one it does not name goes, the others are kept or made.
    area("other", "q1:\nq2:\nq3:\n");
    write_file("other/resp2", "[asgn]\nassign = Ink q3 Ink spooler \"\"\n");
    ASSERT_EQ(replay_in("other", "resp2").status, 0);
    ASSERT_EQ(replay_in("other", "../resp").status, 0);
    EXPECT_EQ(last_model_,
              (std::vector<std::string>{"Dot/q1", "Ink/$PRINTER", "Ink/q2", "Laser/q1"}));
}

TEST_F(ReplayPrinters, AssignmentsThisMachineCannotHave) {
    // No q1 here: Laser's assignment comes from the settings all the same,
    // as on the screen, and stays; a new one to q1 cannot be made.
    area("a", "q2:\n");
    write_file("a/resp", "[asgn]\nassign = Laser q1 Laser spooler \"\"\n");
    Replayed r = replay_in("a", "resp");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(last_model_, std::vector<std::string>{"Laser/q1"});

    area("b", "q2:\n");
    const struct {
        std::string line;
        std::string err;  // after "Error:  Menu asgn: resp:2: "
    } cases[] = {
        {"Ink q1 Ink spooler \"\"", "the destination \"q1\" is not on this machine"},
        {"Ink None Ink spooler \"\"", "the destination \"None\" is not on this machine"},
        {"Pen q2 Pen spooler \"\"",
         "the printer \"Pen\" is not in the menu's list on this machine"},
        {"Ink q2 Ink laser \"\"",
         "the printing method \"laser\" is none of ztapp, spooler and spooler-indirect"},
        {"Ink $PRINTER Ink ztapp \"\"",
         "the destination $PRINTER prints through the spooler only, not ztapp"},
        // The spooler's own method is a print queue's: the screens give a
        // suite destination or $PRINTER only the indirect one.
        {"Ink $PRINTER Ink spooler \"\"",
         "the destination \"$PRINTER\" is not a print queue: it prints through the spooler as "
         "spooler-indirect, not spooler"},
        {"Ink Room Ink spooler \"\"",
         "the destination \"Room\" is not a print queue: it prints through the spooler as "
         "spooler-indirect, not spooler"},
        {"Ink q2 " + std::string(74, 'n') + " spooler \"\"",
         "the custom name is longer than 73 characters"},
        {"Ink \"\" Ink spooler \"\"", "an assignment without a destination"},
    };
    for (const auto& c : cases) {
        write_file("b/resp", "[asgn]\nassign = " + c.line + "\n");
        r = replay_in("b", "resp");
        EXPECT_EQ(r.status, kExitReplayFailed) << c.line;
        EXPECT_EQ(r.err, "Error:  Menu asgn: resp:2: " + c.err + "\n") << c.line;
        EXPECT_FALSE(fs::exists("b/shared/.asgn")) << c.line;
    }
    // The same printer and destination twice.
    write_file("b/resp", "[asgn]\nassign = Ink q2 Ink spooler \"\"\nassign = Ink q2 I spooler x\n");
    r = replay_in("b", "resp");
    EXPECT_EQ(r.err,
              "Error:  Menu asgn: resp:3: the printer \"Ink\" has the destination \"q2\" twice\n");

    // What the screens make of each kind of destination replays.
    write_file(
        "b/resp",
        "[asgn]\nassign = Ink q2 Ink spooler \"\"\nassign = Ink Room Ink spooler-indirect x\n"
        "assign = Dot Room Dot ztapp \"\"\nassign = Dot $PRINTER Dot spooler-indirect \"\"\n");
    r = replay_in("b", "resp");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(last_model_,
              (std::vector<std::string>{"Ink/q2", "Ink/Room", "Dot/Room", "Dot/$PRINTER"}));
}

}  // namespace
}  // namespace menutest
