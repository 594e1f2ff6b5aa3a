// Writers of printer settings for tests, fuzz seeds and benchmarks: printer
// records of every form from a readable description, printer packet files
// (made with the system's own packet functions), 5.x settings files (made
// with the 5.x test writer), printer driver files of both layouts, and
// conversion tables.  The layouts are written out here on their own,
// independently of the reader.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "packet/packet_fixture.h"

namespace ptrwriter {

// A 16-bit string: each unit low byte (index) first, then the terminator.
inline std::string ws6(const std::vector<std::uint16_t>& units) {
    std::string s;
    for (std::uint16_t u : units) {
        s += static_cast<char>(u & 0xFF);
        s += static_cast<char>(u >> 8);
    }
    return s + std::string(2, '\0');
}
inline std::string ws6(const std::string& ascii) {
    std::vector<std::uint16_t> units(ascii.begin(), ascii.end());
    return ws6(units);
}

inline void place(std::string& rec, std::size_t at, const std::string& bytes, std::size_t size) {
    rec.replace(at, std::min(bytes.size(), size), bytes.substr(0, size));
}

// One printer of a settings file.  The name is WS6 in the newest form and
// S5 text (plain ASCII here) in the older ones.
struct Printer {
    std::string name{};   // form 3: already WS6 (see ws6()); older forms: text
    std::string shown{};  // form 3 only, WS6
    std::string driver{};
    std::uint8_t flags = 0;
    std::uint8_t kind = 11;
    std::string destination{};
    std::string port{};
    std::string extra{};
    std::string language = "us";  // form 3 only
};

// Offsets of one form: name, driver, flags, kind, destination, port,
// extra, record size.
struct Layout {
    std::size_t name, driver, flags, kind, destination, port, extra, size;
    std::uint16_t packet_type;
};
inline Layout layout(int form) {
    switch (form) {
        case 1:
            return {0, 37, 85, 83, 87, 128, 288, 439, 27};
        case 2:
            return {0, 37, 88, 86, 90, 131, 291, 442, 92};
        case 4:
            return {0, 37, 88, 86, 90, 131, 295, 450, 92};
        default:
            return {0, 152, 496, 502, 507, 548, 712, 875, 1};
    }
}

// A record of the form.  The extra field of the older forms is cut where
// their records end.
inline std::string record(int form, const Printer& p) {
    const Layout L = layout(form);
    std::string rec(L.size, '\0');
    place(rec, L.name, p.name, form == 3 ? 76 : 36);
    place(rec, L.driver, p.driver, form == 3 ? 25 : L.kind - L.driver - 1);
    rec[L.flags] = static_cast<char>(p.flags);
    rec[L.kind] = static_cast<char>(p.kind);
    place(rec, L.destination, p.destination, 40);
    place(rec, L.port, p.port, 159);
    place(rec, L.extra, p.extra, std::min<std::size_t>(160, L.size - L.extra));
    if (form == 3) {
        place(rec, 76, p.shown, 76);
        place(rec, 872, p.language, 2);
    }
    return rec;
}

// The printer packet: the record size, then the records cut to it.
inline std::string printer_packet(const std::vector<Printer>& printers, std::uint16_t size = 875) {
    std::string data(2, '\0');
    set16(data, 0, size);
    for (const Printer& p : printers) {
        std::string rec = record(3, p);
        rec.resize(size, '\0');
        data += rec;
    }
    return data;
}

// A settings file of the newest form holding `packet` as packet 1 (and a
// packet of another type before it, as real files have).
inline ZtioResult write_packet_file(const std::string& path, const std::string& packet) {
    return make_packet_file(path, {{0, 7, 0, "other"}, {0, 1, 0, packet}});
}

// A 5.x settings file of form 1, 2 or 4.
inline std::string legacy_file(int form, const std::vector<Printer>& printers) {
    std::string data;
    for (const Printer& p : printers) data += record(form, p);
    Legacy5x f;
    f.blocks = {{{3, "unrelated"}, {layout(form).packet_type, data}}};
    f.end_marker = true;
    return f.build();
}

// A printer driver file.  Older forms: a name record (length byte and S5
// text) reached through the 16-bit pointer at base + 12 (form 1, base 46)
// or base + 8 (forms 2 and 4, base 70); the newest form has none.  All
// forms: a 32-bit pointer P at 34 (newest: 40), a 16-bit distance q at
// 8 + P, and the second name at P + q (S6 in 77 bytes, or a length byte
// and S5 text in 38).  No second name: P is all ones.
struct Driver {
    std::string name{};    // older forms
    std::string second{};  // empty: none
};
inline std::string driver_file(int form, const Driver& d) {
    std::string f(512, '\0');
    f.replace(0, 8, "DRIVER\x1A\x00", 8);
    if (form != 3) {
        const std::size_t base = form == 1 ? 46 : 70;
        const std::size_t ptr_at = form == 1 ? base + 12 : base + 8;
        const std::uint16_t ptr = 100;
        set16(f, ptr_at, ptr);
        f[base + ptr] = static_cast<char>(d.name.size());
        f.replace(base + ptr + 1, d.name.size(), d.name);
    }
    const std::size_t second_at = form == 3 ? 40 : 34;
    if (d.second.empty()) {
        set32(f, second_at, 0xFFFFFFFFu);
        return f;
    }
    const std::uint32_t P = 300;
    const std::uint16_t q = 40;
    set32(f, second_at, P);
    set16(f, 8 + P, q);
    if (form == 3) {
        f.replace(P + q, d.second.size(), d.second);
    } else {
        f[P + q] = static_cast<char>(d.second.size());
        f.replace(P + q + 1, d.second.size(), d.second);
    }
    return f;
}

// A conversion table: old name, DC2, count, DC2, one byte, the new names
// each with DC2, two bytes.
using Conversions = std::vector<std::pair<std::string, std::vector<std::string>>>;
inline std::string cnv_table(const Conversions& rows) {
    std::string t;
    for (const auto& [old_name, new_names] : rows) {
        t += old_name + '\x12' + std::to_string(new_names.size()) + '\x12' + '\n';
        for (const std::string& n : new_names) t += n + '\x12';
        t += "\r\n";
    }
    return t;
}

}  // namespace ptrwriter
