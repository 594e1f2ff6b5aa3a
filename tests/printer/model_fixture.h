// An install area for the printer model's tests: a temporary directory
// with "shared/" and ".ztset/", the definition locks and the
// administrators file in it, spooler files of the test's own, and a model
// that reads all of these (and a fixed installing user).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "asgnwriter.h"
#include "defwriter.h"
#include "printer/addadmin.h"
#include "printer/ztinsta.h"
#include "printer/ztport.h"
#include "ptrwriter.h"
#include "runtime/rt_tmp.h"
#include "runtime/ztpath.h"
#include "spool/spool.h"

inline constexpr std::uint32_t kTestUid = 4242;
inline constexpr char kTestUser[] = "installer";

class Area : public ::testing::Test {
  protected:
    void SetUp() override {
        ZtPathGlobal().reset();
        std::strcpy(getztpath(ZT_PATH_PORT), tree_.dir("locks").c_str());
        std::strcpy(getztpath(ZT_PATH_DEST), tree_.root().c_str());
        tree_.dir("shared");
        tree_.dir(".ztset");
        printcap_ = tree_.path("printcap");
        qconfig_ = tree_.path("qconfig");
        spool_.printcap = printcap_.c_str();
        spool_.qconfig = qconfig_.c_str();
        fresh_model();
    }
    void TearDown() override { ZtPathGlobal().reset(); }

    // A new model over the same area (a second run of the installer).
    PrinterModel& fresh_model() {
        PrinterModel::Services s;
        s.spool = &spool_;
        s.definitions = &defs_;
        s.admin = &admin_;
        s.user = [] { return PtrUser{kTestUid, kTestUser}; };
        model_ = std::make_unique<PrinterModel>(std::move(s));
        model_->area = tree_.root();
        return *model_;
    }
    PrinterModel& m() { return *model_; }

    std::string path(const std::string& rel) const { return tree_.path(rel); }
    void put(const std::string& rel, const std::string& bytes) { tree_.file(rel, bytes); }
    std::string get(const std::string& rel) const { return slurp(tree_.path(rel)); }
    bool there(const std::string& rel) const { return exists(tree_.path(rel)); }

    // Printer items: (text, category); the category's length says the
    // suites: 13 characters or fewer the character suite, 14 to 23 the
    // graphical one, more both.
    static constexpr const char* kChr = "character";                  // 9
    static constexpr const char* kGui = "graphical only..";           // 16
    static constexpr const char* kBoth = "character and graphical!";  // 24
    std::vector<PrinterItem> items(std::vector<std::pair<std::string, std::string>> list) {
        texts_ = std::move(list);
        std::vector<PrinterItem> v;
        for (const auto& [t, c] : texts_) v.push_back({t, c});
        return v;
    }
    void printers(std::vector<std::pair<std::string, std::string>> list) {
        m().update_prsdata(items(std::move(list)));
    }

    // Queues: lpr names through the printcap, AIX names through qconfig.
    void queues(const std::vector<std::string>& lpr, const std::vector<std::string>& aix = {}) {
        std::string pc, qc;
        for (const std::string& q : lpr) pc += q + ":\\\n\t:sd=/var/spool/" + q + ":\n";
        for (const std::string& q : aix) qc += q + ":\n\tdevice = d" + q + "\nd" + q + ":\n";
        if (!lpr.empty()) put("printcap", pc);
        if (!aix.empty()) put("qconfig", qc);
    }
    // The definition file "ztdest.def" of the area with suite destinations.
    void definitions(const std::vector<std::pair<std::string, std::uint8_t>>& defs) {
        std::vector<defwriter::Rec> recs;
        for (const auto& [name, type] : defs) recs.push_back(defwriter::named(name, "dev", type));
        put("ztdest.def", defwriter::file(defwriter::Form::Current, recs));
    }

    std::vector<std::string> dest_names() const {
        std::vector<std::string> v;
        for (const PrinterDestination& d : model_->diB) v.emplace_back(d.name.view());
        return v;
    }
    std::size_t dest(std::string_view name) const {
        const std::size_t i = model_->find_destination(name);
        EXPECT_NE(i, PrinterModel::npos) << name;
        return i;
    }

    TempTree tree_;
    SpoolState spool_;
    PortDefState defs_;
    AdminFileState admin_;
    std::string printcap_, qconfig_;
    std::vector<std::pair<std::string, std::string>> texts_;
    std::unique_ptr<PrinterModel> model_;
};

// Assignments of the model as (printer, destination) pairs, in list order.
inline std::vector<std::pair<std::string, std::string>> pairs(const PrinterModel& m) {
    std::vector<std::pair<std::string, std::string>> v;
    for (const PrinterAssignment& a : m.asgn)
        v.emplace_back(std::string(a.printer.view()), std::string(a.destination.view()));
    return v;
}

// The record's bytes, to compare with the test's own writer.
inline std::string encoded(const PrinterAssignment& a) {
    std::string r(asgnrec::kSize, '\0');
    EncodeAssignment(a, reinterpret_cast<std::uint8_t*>(r.data()));
    return r;
}
