// Conversion tables of printer names: reading, sorting and looking up.
#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "printer/getptrdestdata.h"
#include "runtime/owned.h"

namespace {

struct ByOldName {
    bool operator()(const CnvRecord& a, const CnvRecord& b) const {
        return std::strcmp(a.old_name.c_str(), b.old_name.c_str()) < 0;
    }
    bool operator()(const CnvRecord& a, const char* b) const {
        return std::strcmp(a.old_name.c_str(), b) < 0;
    }
};

// Walks the bytes of a table.
struct Cursor {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;

    // The bytes up to the next separator, which is passed over; false when
    // there is none.
    bool field(std::string_view* out) {
        if (pos >= size) return false;
        const void* sep = std::memchr(data + pos, CNV_SEPARATOR, size - pos);
        if (!sep) return false;
        const std::size_t end = static_cast<const std::uint8_t*>(sep) - data;
        *out = std::string_view(reinterpret_cast<const char*>(data) + pos, end - pos);
        pos = end + 1;
        return true;
    }
    void skip(std::size_t n) { pos = n < size - std::min(pos, size) ? pos + n : size; }
};

// A decimal count, blanks around it allowed; false for anything else or a
// count the 16-bit field cannot hold.
bool count_of(std::string_view s, std::uint16_t* n) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    if (s.empty()) return false;
    std::uint32_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<std::uint32_t>(c - '0');
        if (v > 0xFFFF) return false;
    }
    *n = static_cast<std::uint16_t>(v);
    return true;
}

}  // namespace

ZtioResult ParseCnvTable(const std::uint8_t* data, std::size_t size, CnvTable* table) {
    if (!table) return ZT_ERR_UNSUPPORTED;
    table->records = {};
    // A table that cannot be read whole is no table at all.
    auto damaged = [table] {
        table->records = {};
        return PTR_ERR_RECORD;
    };
    try {
        Cursor c{data, size};
        std::string_view old_name, count_text, name;
        // Bytes after the last record that hold no old name end the table.
        while (table->records.size() < CNV_MAX_RECORDS && c.field(&old_name)) {
            std::uint16_t n = 0;
            if (!c.field(&count_text) || !count_of(count_text, &n)) return damaged();
            c.skip(1);
            CnvRecord rec;
            rec.old_name = old_name;
            // Names are taken as they come, never reserved by the count: a
            // count the file does not back up costs nothing.
            for (std::uint16_t k = 0; k < n; ++k) {
                if (!c.field(&name)) return damaged();
                rec.new_names.emplace_back(name);
            }
            c.skip(2);
            table->records.push_back(std::move(rec));
        }
        table->records.shrink_to_fit();
        std::stable_sort(table->records.begin(), table->records.end(), ByOldName{});
    } catch (const std::bad_alloc&) {
        table->records = {};
        return ZT_ERR_NOMEM;
    }
    return ZT_OK;
}

ZtioResult LoadCnvTable(const char* dir, const char* name, CnvTable* table) {
    if (!table) return ZT_ERR_UNSUPPORTED;
    table->records.clear();
    char path[ZTIO_PATH_MAX + 1];
    if (ZtioResult r = ZtioPathBuild(dir, name, nullptr, nullptr, path)) return ZtioToGeneral(r);
    ZtioFile f;
    if (ZtioResult r = ZtioOpen_(path, O_RDONLY | O_NONBLOCK, &f, 1)) return ZtioToGeneral(r);
    OwnedZtioFile closer(&f);

    std::uint32_t size = 0;
    if (ZtioResult r = ZtioSize(&f, &size)) return ZtioToGeneral(r);
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        return ZT_ERR_NOMEM;
    }
    for (std::uint32_t at = 0; at < size;) {
        const std::uint32_t n = std::min<std::uint32_t>(size - at, 0xFFFF);
        std::uint16_t got = 0;
        const ZtioResult r =
            ZtioRead(&f, at, static_cast<std::uint16_t>(n), bytes.data() + at, &got);
        if (r == ZTIO_ERR_EOF || (r == ZTIO_OK && got != n)) return PTR_ERR_RECORD;
        if (r) return ZtioToGeneral(r);
        at += n;
    }
    return ParseCnvTable(bytes.data(), bytes.size(), table);
}

const CnvRecord* FindCnvRecord(const CnvTable& table, const char* old_name) {
    if (!old_name) return nullptr;
    auto it = std::lower_bound(table.records.begin(), table.records.end(), old_name, ByOldName{});
    if (it == table.records.end() || std::strcmp(it->old_name.c_str(), old_name) != 0)
        return nullptr;
    return &*it;
}

BoundedString<32> PtrTableName(int from, int to, bool second, std::string_view language) {
    BoundedString<32> name;
    if (to != PTR_FORM_3) return name;  // the only target with tables
    const char* release = nullptr;
    if (from == PTR_FORM_1)
        release = "5027";
    else if (from == PTR_FORM_2 || from == PTR_FORM_4)
        release = "5127";
    if (!release) return name;
    name.format("%s%s.", second ? "sfcnv" : "prscnv", release);
    name.append(language.substr(0, 2));  // in place of "??"
    return name;
}
