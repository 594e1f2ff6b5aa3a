// The administrators of the reference file (data/admin.ref, written by
// write_admin_ref) and helpers shared by the administrators file's tests,
// its fuzz seeds and its benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "printer/addadmin.h"

namespace adminwriter {

inline AdminEntry entry(std::uint8_t flags, std::uint32_t id, const char* name) {
    AdminEntry e;
    e.flags = flags;
    e.id = id;
    SetAdminName(&e, name);
    return e;
}

// The list the reference file holds, in order.
inline std::vector<AdminEntry> reference_list() {
    return {entry(ADMIN_FLAG_USER, 1000, "installer"), entry(ADMIN_FLAG_GROUP, 50, "staff"),
            entry(ADMIN_FLAG_USER, 0, "root"), entry(ADMIN_FLAG_USER, 70000, "longername")};
}

// The 15-byte records of a list, as the file keeps them.
inline std::string records(const std::vector<AdminEntry>& list) {
    std::string s;
    for (const AdminEntry& e : list) {
        s += static_cast<char>(e.flags);
        for (int i = 0; i < 4; ++i) s += static_cast<char>((e.id >> (8 * i)) & 0xFF);
        s.append(reinterpret_cast<const char*>(e.name), ADMIN_NAME_SIZE);
    }
    return s;
}

}  // namespace adminwriter
