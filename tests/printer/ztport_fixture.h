// A temporary directory with the path table's lock directory (entry 22)
// pointing into it, and helpers to read definition files back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "defwriter.h"
#include "printer/ztport.h"
#include "runtime/rt_tmp.h"
#include "runtime/ztpath.h"

class DefFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        ZtPathGlobal().reset();
        locks_ = tree_.dir("locks");
        std::strcpy(getztpath(ZT_PATH_PORT), locks_.c_str());
    }
    void TearDown() override { ZtPathGlobal().reset(); }

    std::string write(const std::string& name, const std::string& bytes) {
        return tree_.file(name, bytes);
    }
    std::string reader_lock(const std::string& name) const { return locks_ + "/" + name + ".LCKr"; }
    std::string writer_lock(const std::string& name) const { return locks_ + "/" + name + ".LCKw"; }

    TempTree tree_;
    std::string locks_;
};

// A read with its result, freed at the end of the scope.
struct Read {
    ZtioResult result = 0;
    std::uint16_t count = 0xBEEF;
    PortDefinition* defs = reinterpret_cast<PortDefinition*>(1);

    Read(const std::string& path, std::uint32_t flags = PORT_READ_ALL) {
        result = ReadZtport(&count, &defs, flags, path.c_str());
    }
    ~Read() { freeztport(&defs, count); }
    Read(const Read&) = delete;
    Read& operator=(const Read&) = delete;
    const PortDefinition& operator[](int i) const { return defs[i]; }
};

inline std::string str(const std::uint8_t* s) {
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("<none>");
}
