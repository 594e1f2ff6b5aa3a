// Writes definition files of the three forms from a readable description
// of their records, for tests, fuzz seeds and benchmarks.  The layout is
// written out here on its own, independently of the reader.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace defwriter {

enum class Form { Current, Old2, Old1 };

// One record.  Strings by their field number: 1 name, 3, 4, 5 device, 6 to
// 10, 12 to 14 (a field not given is written as the empty string).  Field 2
// is the entry list, field 11 the job-type list.
struct Rec {
    std::uint32_t id = 0;  // current form only
    std::uint32_t stamp = 0;
    std::uint8_t type = 3;
    std::array<std::uint8_t, 6> options{};
    std::map<int, std::string> strings;
    std::vector<std::string> entries;                             // 15 bytes each
    std::vector<std::pair<std::uint8_t, std::string>> job_types;  // code + 21 bytes
};

inline Rec named(const std::string& name, const std::string& device = "", std::uint8_t type = 3) {
    Rec r;
    r.type = type;
    r.strings[1] = name;
    r.strings[5] = device;
    return r;
}

inline std::size_t record_size(Form f) {
    return f == Form::Current ? 71 : 56;
}

// Offset of a field's 32-bit pool reference within a record; -1 where the
// form has no such field.
inline int field_offset(Form f, int field) {
    static const int current[15] = {-1, 15, 19, 23, 27, 31, 35, 39, 43, 47, 51, 55, 59, 63, 67};
    static const int old2[15] = {-1, 7, -1, 31, -1, 27, -1, 15, 23, -1, 43, 19, 11, 35, 39};
    static const int old1[15] = {-1, 6, -1, 30, -1, 26, -1, 14, 22, -1, 42, -1, -1, 34, 38};
    const int* t = f == Form::Current ? current : f == Form::Old2 ? old2 : old1;
    return field >= 1 && field <= 14 ? t[field] : -1;
}

inline void put16(std::string& s, std::size_t at, std::uint16_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8);
}
inline void put32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::string fixed(const std::string& text, std::size_t size) {
    std::string s = text.substr(0, size);
    s.resize(size, '\0');
    return s;
}

struct Header {
    std::uint8_t product = 18;
    int file_type = -1;  // -1: the form's own
    int major = -1, minor = -1;
};

// The whole file.
inline std::string file(Form f, const std::vector<Rec>& recs, Header h = {}) {
    std::string out(18, '\0');
    out[0] = '\xFF';
    out[1] = 'Z';
    out[2] = 'T';
    out[3] = 'C';
    out[8] = static_cast<char>(h.product);
    out[9] = static_cast<char>(h.file_type >= 0 ? h.file_type : f == Form::Old1 ? 11 : 14);
    out[10] = static_cast<char>(h.major >= 0 ? h.major : f == Form::Current ? 1 : 0);
    out[11] = static_cast<char>(h.minor >= 0 ? h.minor : f == Form::Old2 ? 1 : 0);
    put16(out, 16, static_cast<std::uint16_t>(recs.size()));

    const std::size_t rs = record_size(f);
    std::string records(recs.size() * rs, '\0');
    std::string pool;
    auto add = [&pool](const std::string& bytes) {
        auto at = static_cast<std::uint32_t>(pool.size());
        pool += bytes;
        return at;
    };
    for (std::size_t i = 0; i < recs.size(); ++i) {
        const Rec& r = recs[i];
        const std::size_t base = i * rs;
        if (f == Form::Current) {
            put32(records, base, r.id);
            put32(records, base + 4, r.stamp);
            records[base + 8] = static_cast<char>(r.type);
            for (int k = 0; k < 6; ++k) records[base + 9 + k] = static_cast<char>(r.options[k]);
        } else {
            records[base] = static_cast<char>(r.type);
            for (int k = 0; k < (f == Form::Old2 ? 6 : 5); ++k)
                records[base + 1 + k] = static_cast<char>(r.options[k]);
        }
        for (int field = 1; field <= 14; ++field) {
            int off = field_offset(f, field);
            if (off < 0) continue;
            std::string bytes;
            if (field == 2 || field == 11) {
                std::size_t n = field == 2 ? r.entries.size() : r.job_types.size();
                bytes.assign(2, '\0');
                put16(bytes, 0, static_cast<std::uint16_t>(n));
                for (std::size_t k = 0; k < n; ++k) {
                    if (field == 2) {
                        bytes += fixed(r.entries[k], 15);
                    } else {
                        bytes += static_cast<char>(r.job_types[k].first);
                        bytes += fixed(r.job_types[k].second, 21);
                    }
                }
            } else {
                auto it = r.strings.find(field);
                bytes = (it == r.strings.end() ? std::string() : it->second) + '\0';
            }
            put32(records, base + static_cast<std::size_t>(off), add(bytes));
        }
    }
    return out + records + pool;
}

// Where the pool of a file of n records of form f begins.
inline std::size_t pool_start(Form f, std::size_t n) {
    return 18 + n * record_size(f);
}

}  // namespace defwriter
