// Writers of the printer configuration files for tests, fuzz seeds and
// benchmarks: the 600-byte assignment record and its file, the 552-byte
// record of the suite-destination and spooler files, and the count file,
// from a readable description.  The layouts are written out here on their
// own, independently of the code that writes the files.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace asgnwriter {

inline void put(std::string& rec, std::size_t at, const std::string& s, std::size_t room) {
    rec.replace(at, std::min(s.size(), room), s.substr(0, room));
}
inline std::string count(std::size_t n) {
    return {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF)};
}
// The two 32-bit fields of the assignment record are in the machine's order.
inline void put_native(std::string& rec, std::size_t at, std::int32_t v) {
    std::memcpy(rec.data() + at, &v, 4);
}

// The display line: blanks, the name, "(G)" or "(C)" right after it (marker
// empty: none), the destination at column 42 in 26 bytes padded with NULs.
inline std::string display(const std::string& name, const std::string& marker,
                           const std::string& destination) {
    std::string line(108, ' ');
    line.replace(0, name.size(), name);
    line.replace(name.size(), marker.size(), marker);
    std::string d = destination.substr(0, 26);
    d.resize(26, '\0');
    line.replace(42, 26, d);
    return line;
}

struct Asgn {
    std::string custom_name{};
    std::string printer{};
    std::string destination{};
    std::string description{};
    std::uint8_t application = 0;
    std::uint8_t spooler = 0;
    std::uint8_t indirect = 0;
    std::uint8_t from_settings = 0;
    std::int32_t index = 0;
    std::string spool_options{};
    std::uint8_t kind = 0;
    std::string display{};  // 108 bytes (see display()); empty: all blanks
    std::int32_t remove = 0;
};

// custom name 0 (74), printer 74 (37), destination 112 (41), description
// 153 (159), flags 313-316, index 320, spool options 324 (160), kind 484,
// display line 485 (108), remove 596.
inline std::string record(const Asgn& a) {
    std::string r(600, '\0');
    put(r, 0, a.custom_name, 74);
    put(r, 74, a.printer, 37);
    put(r, 112, a.destination, 41);
    put(r, 153, a.description, 159);
    r[313] = static_cast<char>(a.application);
    r[314] = static_cast<char>(a.spooler);
    r[315] = static_cast<char>(a.indirect);
    r[316] = static_cast<char>(a.from_settings);
    put_native(r, 320, a.index);
    put(r, 324, a.spool_options, 160);
    r[484] = static_cast<char>(a.kind);
    put(r, 485, a.display.empty() ? std::string(108, ' ') : a.display, 108);
    put_native(r, 596, a.remove);
    return r;
}

inline std::string asgn_file(const std::vector<Asgn>& recs) {
    std::string f = count(recs.size());
    for (const Asgn& a : recs) f += record(a);
    return f;
}

// A name of the 16-bit field: (index, set) per unit.
using Units = std::vector<std::uint16_t>;
inline Units units(const std::string& ascii) {
    return Units(ascii.begin(), ascii.end());
}

struct Dest {
    std::string destination{};
    std::uint8_t kind = 0;
    std::string spool_options{};
    std::string printer{};
    Units name{};
    std::string language = "us";
    std::uint8_t switched = 0;
};

// destination 0 (41), kind 41, spool options 42 (160), printer 202 (37),
// name 239 (74, units low byte first), language 313 (2), switched 315.
inline std::string dest_record(const Dest& d) {
    std::string r(552, '\0');
    put(r, 0, d.destination, 41);
    r[41] = static_cast<char>(d.kind);
    put(r, 42, d.spool_options, 160);
    put(r, 202, d.printer, 37);
    for (std::size_t i = 0; i < d.name.size(); ++i) {
        r[239 + 2 * i] = static_cast<char>(d.name[i] & 0xFF);
        r[240 + 2 * i] = static_cast<char>(d.name[i] >> 8);
    }
    put(r, 313, d.language, 2);
    r[315] = static_cast<char>(d.switched);
    return r;
}

// The suite-destination file: a count, then the records.
inline std::string dest_file(const std::vector<Dest>& recs) {
    std::string f = count(recs.size());
    for (const Dest& d : recs) f += dest_record(d);
    return f;
}
// The spooler file: the records alone.
inline std::string spool_file(const std::vector<Dest>& recs) {
    std::string f;
    for (const Dest& d : recs) f += dest_record(d);
    return f;
}

}  // namespace asgnwriter
