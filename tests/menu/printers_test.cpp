// The printer menus through the engine: a printer list marked from the
// earlier settings, the assignment screen's model loaded and turned into
// rows, and out_put writing the printer configuration files instead of the
// result files.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "charui/ptrrows.h"
#include "menu_fixture.h"
#include "printer/addadmin.h"
#include "printer/asgnwriter.h"
#include "printer/ptrwriter.h"
#include "printer/ztinsta.h"
#include "printer/ztport.h"
#include "printer_menu.h"
#include "spool/spool.h"

namespace menutest {
namespace {

TEST_F(PrinterMenu, PrinterListStartsWithTheInstalledPrintersMarked) {
    settings({"Laser", "Dot"});
    write_file("l_prs", kPrinters);
    // Dot is chosen by the seed as well: counted once.
    ASSERT_FALSE(run("PRINTERS_CHR=l_prs\nSETTING_GUI=.ztc60.set\n", {"1"}));
    EXPECT_EQ(eng.cnt_sel, 2);
    ASSERT_EQ(eng.out_put(), 0);
    EXPECT_EQ(read_file(".zttemp"), "101\n");
    EXPECT_EQ(read_file(".ztlist"),
              "\x05\nDot\x12\ncharacter\x12\n\x05\nLaser\x12\ncharacter\x12\n");
    EXPECT_FALSE(fs::exists("shared/.asgn"));

    // Settings that are not there mark nothing.
    PrinterModel fresh(PrinterModel::Services{
        .spool = &spool_, .definitions = &defs_, .admin = &admin_, .user = {}});
    OtherMenu other;
    other.eng.printer_model = &fresh;
    ASSERT_FALSE(other.run("y", "PRINTERS_CHR=l_prs\nSETTING_GUI=.ztc7x.set\n", true));
    EXPECT_EQ(other.eng.cnt_sel, 0);
}

TEST_F(PrinterMenu, AssignmentScreenShowsARowPerAssignment) {
    write_file("printcap", "q1:\nq2:\nq3:\n");
    write_file("l_prs", kPrinters);
    auto rec = [](const std::string& printer, const std::string& dest, std::int32_t index) {
        return asgnwriter::Asgn{.custom_name = printer,
                                .printer = printer,
                                .destination = dest,
                                .spooler = 1,
                                .index = index,
                                .kind = 12};
    };
    // Three assignments of Ink (in this order), one of a printer no longer
    // offered, and stored indices that no longer fit.
    write_file("shared/.asgn", asgnwriter::asgn_file({rec("Ink", "q2", 7), rec("Gone", "q1", 0),
                                                      rec("Ink", "q3", 1), rec("Laser", "q1", 0),
                                                      rec("Ink", "q1", 1)}));
    ASSERT_FALSE(run("PRINTERS_BTH=l_prs\nASSIGN_BUTTON=Assign\n"));
    EXPECT_TRUE(eng.assignment_screen());
    EXPECT_EQ(rows(),
              (std::vector<std::pair<std::string, std::string>>{
                  {"Dot", ""}, {"Ink", "q2"}, {"Ink", "q3"}, {"Ink", "q1"}, {"Laser", "q1"}}));
    EXPECT_EQ(m().assigncnt(), 4u);
}

TEST_F(PrinterMenu, AnswerWritesThePrinterFilesWhileThereAreAssignments) {
    write_file("printcap", "q1:\n");
    write_file("l_prs", kPrinters);
    ASSERT_FALSE(run("PRINTERS_BTH=l_prs\nASSIGN_BUTTON=Assign\n"));
    // No assignment file: the list was built from the (missing) settings
    // and the installing user became an administrator.
    EXPECT_TRUE(fs::exists(".ztc.admin"));
    ASSERT_EQ(m().assigncnt(), 0u);
    const auto r =
        m().request_assignment("Ink", m().find_printer("Ink"), m().find_destination("q1"), "");
    ASSERT_TRUE(r.grew());

    ASSERT_EQ(eng.out_put(), 0);
    EXPECT_TRUE(fs::exists("shared/.asgn"));
    EXPECT_TRUE(fs::exists("shared/.ptr3c"));
    EXPECT_FALSE(fs::exists(".zttemp"));
    EXPECT_FALSE(fs::exists(".ztlist"));

    // Every assignment deleted: the result files, and the printer files
    // left as they were.
    const std::string asgn = read_file("shared/.asgn");
    m().delassign(0, 1);
    ASSERT_EQ(eng.out_put(), 0);
    EXPECT_EQ(read_file(".zttemp"), "000\n");
    EXPECT_EQ(read_file(".ztlist"), "");
    EXPECT_EQ(read_file("shared/.asgn"), asgn);
}

TEST_F(PrinterMenu, PrinterFilesThatCannotBeWrittenAreReported) {
    write_file("printcap", "q1:\n");
    write_file("l_prs", kPrinters);
    ASSERT_FALSE(run("PRINTERS_BTH=l_prs\nASSIGN_BUTTON=Assign\n"));
    m().request_assignment("Ink", m().find_printer("Ink"), m().find_destination("q1"), "");
    fs::remove_all("shared");
    EXPECT_EQ(eng.out_put(), 1);
    EXPECT_TRUE(log.err_text.starts_with("Error:  Unable to write shared/.")) << log.err_text;
    EXPECT_TRUE(log.err_text.ends_with(": No such file or directory.\n")) << log.err_text;
    // Not the result files instead: the script must not take this for an answer.
    EXPECT_FALSE(fs::exists(".zttemp"));
}

TEST(PrinterRowLine, NameAndDestinationColumns) {
    const std::string n39(39, 'n'), n40(40, 'n'), n59(59, 'n'), d40(40, 'd');
    const struct {
        std::string text, dest;
        bool current;
        std::string line;
    } cases[] = {
        {"Laser", "lpq", true, "==>  Laser" + std::string(35, ' ') + "lpq" + std::string(27, ' ')},
        {"|Dash", "", false, "     -Dash" + std::string(35, ' ') + std::string(30, ' ')},
        {n39, "lpq", false, "     " + n39 + " lpq" + std::string(27, ' ')},
        // A name that fills its columns is kept apart from the destination.
        {n40, "lpq", false, "     " + n40 + " lpq" + std::string(27, ' ')},
        // The longest names and destinations: cut at the widest item line.
        {n59, d40, false, ("     " + n59 + " " + d40).substr(0, ztc::kItemLineMax)},
    };
    for (const auto& c : cases) {
        MenuItem row;
        row.text = c.text;
        if (!c.dest.empty()) row.detail = c.dest;
        EXPECT_EQ(ztc::printer_row_line(row, c.current), c.line) << c.text;
    }
}

}  // namespace
}  // namespace menutest
