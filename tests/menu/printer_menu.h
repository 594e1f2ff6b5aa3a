// A menu test whose engine loads a printer model of its own (the printer
// menus' tests).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "charui/ptrrows.h"
#include "menu_fixture.h"
#include "printer/addadmin.h"
#include "printer/ptrwriter.h"
#include "printer/ztinsta.h"
#include "printer/ztport.h"
#include "spool/spool.h"

namespace menutest {

// A menu test whose engine loads a model of its own, reading the spooler
// files and the administrators file of the test's directory.
class PrinterMenu : public MenuTest {
  protected:
    PrinterMenu() {
        spool_.printcap = "printcap";
        spool_.qconfig = "qconfig";
        PrinterModel::Services s;
        s.spool = &spool_;
        s.definitions = &defs_;
        s.admin = &admin_;
        s.user = [] { return PtrUser{4242, "installer"}; };
        model_ = std::make_unique<PrinterModel>(std::move(s));
        eng.printer_model = model_.get();
        fs::create_directories(".ztset");
    }
    PrinterModel& m() { return *model_; }

    // The graphical suite's settings (the newest form) naming these printers.
    static void settings(const std::vector<std::string>& names) {
        std::vector<ptrwriter::Printer> ps;
        for (const std::string& n : names)
            ps.push_back({.name = ptrwriter::ws6(n), .kind = 12, .destination = "q1"});
        ASSERT_EQ(ptrwriter::write_packet_file(".ztset/.ztc60.set", ptrwriter::printer_packet(ps)),
                  ZT_OK);
    }

    std::vector<std::pair<std::string, std::string>> rows() const {
        std::vector<std::pair<std::string, std::string>> v;
        for (const MenuItem* p = eng.info_beg; p; p = p->next)
            v.emplace_back(p->text, std::string(ztc::row_destination(*p)));
        return v;
    }

    static inline const std::string kPrinters =
        record_list({{"Dot", "character"}, {"Ink", "character"}, {"Laser", "character"}});

    SpoolState spool_;
    PortDefState defs_;
    AdminFileState admin_;
    std::unique_ptr<PrinterModel> model_;
};

}  // namespace menutest
