// Reading the printer settings of an earlier installation: the records of
// a settings file, the names kept in the printer driver files, the
// conversion of names to the target release, and the devices of the
// suite's own destinations.
#include "printer/getptrdestdata.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "packet/encfile.h"
#include "packet/pfread.h"
#include "printer/ptrchars.h"
#include "printer/ptrpck.h"
#include "printer/ztport.h"
#include "runtime/le.h"
#include "runtime/owned.h"
#include "text/xlt5.h"
#include "text/zts6.h"

namespace {

constexpr int kNoField = -1;

// Marks a layout field the form does not have; field() turns any negative offset into an empty
// span, so such a field reads as empty text.
constexpr PtrSettingsLayout kLayouts[] = {
    // type, size, name, driver, flags, kind, port, destination, extra, language
    {27, 439, 0, 37, 85, 83, 128, 87, 288, kNoField},
    {92, 442, 0, 37, 88, 86, 131, 90, 291, kNoField},
    {PTR_PACKET_TYPE, ptrrec::kSize, ptrrec::kName.at, ptrrec::kDriver.at, ptrrec::kFlags.at,
     ptrrec::kKind.at, ptrrec::kPort.at, ptrrec::kDestination.at, ptrrec::kExtra.at,
     ptrrec::kLanguage.at},
    {92, 450, 0, 37, 88, 86, 131, 90, 295, kNoField},
};

// Picked by PtrDriverLayoutOf, with forms 2 and 4 sharing a row. The name buffers in
// read_driver_name (38 bytes) and read_second_name (77 bytes) are sized to the largest name_length
// and second_length here.
constexpr PtrDriverLayout kDrivers[] = {
    {46 + 12, 46, 38, 34, 8, 38, false},  // form 1
    {70 + 8, 70, 38, 34, 8, 38, false},   // forms 2 and 4
    {kNoField, 0, 0, 40, 8, 77, true},    // form 3
};

constexpr std::size_t kS6Max = 160;  // an S5 name becomes at most this much S6
constexpr std::size_t kDestinationSize = 41;
constexpr std::size_t kPortSize = 160;
constexpr std::size_t kExtraSize = 160;
// 76 bytes make 38 units; one is kept for the zero terminator, so native_to_ws6 writes at most 37
// and the last unit stays zero.
constexpr std::size_t kWs6Units = PTR_WS6_FIELD / 2 - 1;  // characters of a WS6 field

// ---- record fields ----------------------------------------------------------------

struct Span {
    const std::uint8_t* p;
    std::size_t n;
};

// A field of a record, cut at the record's end (a field that the layout
// runs past the record, as the extra field of the older forms does, gives
// only the bytes the record has).
Span field(const std::uint8_t* rec, std::uint32_t rec_size, int at, std::size_t len) {
    // An offset of kNoField, or one at or past the record end, gives an empty span still pointing
    // at rec, so memcpy of zero bytes and text() read nothing outside the record.
    if (at < 0 || static_cast<std::uint32_t>(at) >= rec_size) return {rec, 0};
    return {rec + at, std::min<std::size_t>(len, rec_size - static_cast<std::uint32_t>(at))};
}

std::string_view text(Span s) {
    const char* p = reinterpret_cast<const char*>(s.p);
    // The text stops at the first zero byte or at the span's end, so a field filled to its last
    // byte without a terminator reads no further than the span.
    return {p, s.n ? strnlen(p, s.n) : 0};
}

// ---- strings ------------------------------------------------------------------------

void put_ws6(std::uint8_t* out, const std::uint8_t* ws, std::size_t avail) {
    // Zeroing first means bytes the copy does not reach read as terminators; the limit passed
    // keeps one 16-bit unit of the field out of the copy.
    std::memset(out, 0, PTR_WS6_FIELD);
    ZtWS6StrCopy(out, ws, PTR_WS6_FIELD - 2, avail);
}

void s6_to_ws6(std::uint8_t* out, const std::uint8_t* s6, std::size_t avail) {
    // every element gives one unit at most
    std::uint8_t ws[2 * (kS6Max + 1) + 2];
    // Clipping the input to 161 bytes (kS6Max plus a terminator) bounds it, so ws (2 × 161 + 2 =
    // 324 bytes) holds all it can give and a terminating unit.
    ZtS6toWS6(ws, s6, std::min(avail, kS6Max + 1));
    put_ws6(out, ws, sizeof ws);
}

// S5 text of at most avail bytes, by way of S6 of at most 160 bytes.
void s5_to_ws6(std::uint8_t* out, const std::uint8_t* s5, std::size_t avail) {
    // The S5 length is measured within avail bytes only, so an unterminated name stops at its
    // field's end, e.g. the 37 bytes between name and driver of the older layouts.
    std::uint16_t length = ZtS5StrLen(s5, avail);
    std::uint8_t s6[kS6Max + 1] = {};
    std::uint16_t size = sizeof s6;
    // Length and size go in by address; s6 was zeroed, so a result shorter than 161 bytes stays
    // terminated for s6_to_ws6.
    Ztxlt5To6(s5, &length, s6, &size);
    s6_to_ws6(out, s6, sizeof s6);
}

template <std::size_t N>
void ws6_to_native(const std::uint8_t* ws, BoundedString<N>& out) {
    out.clear();
    // Reads little-endian units up to a zero unit or the field's end (38 units) and turns each
    // through PtrCharToNative, which gives '?' for a character the native set lacks.
    for (std::size_t i = 0; i + 1 < PTR_WS6_FIELD; i += 2) {
        const ZtChar c = le::get16(ws + i);
        if (c == 0) break;
        out.push_back(static_cast<char>(PtrCharToNative(c)));
    }
}

void native_to_ws6(const char* s, std::uint8_t* out) {
    std::memset(out, 0, PTR_WS6_FIELD);
    // The loop stops at the string's end or after 37 characters; the memset above leaves the
    // remaining units zero, terminator included.
    for (std::size_t u = 0; s[u] && u < kWs6Units; ++u)
        le::put16(out + 2 * u, PtrNativeToChar(static_cast<std::uint8_t>(s[u])));
}

bool ws6_empty(const std::uint8_t* ws) {
    // A zero first unit marks an empty WS6 name, as left by blank_entry, or by read_second_name
    // when there is no second name.
    return ws[0] == 0 && ws[1] == 0;
}

PtrDestData blank_entry() {
    PtrDestData d;
    // Zeroing the whole entry also clears the extra bytes that set_destination leaves unwritten
    // when the record's extra field is short.
    std::memset(static_cast<void*>(&d), 0, sizeof d);  // a zeroed entry is an empty one
    return d;
}

// ---- driver files -------------------------------------------------------------------

ZtioResult read_exact(ZtioFile* f, std::uint64_t at, std::uint32_t n, std::uint8_t* out) {
    // An offset and length past 32 bits cannot reach ZtioRead and count as a damaged record, as do
    // end of file and any read shorter than n. Callers ask for at most 77 bytes, so n fits the
    // 16-bit count.
    if (at + n > 0xFFFFFFFFu) return PTR_ERR_RECORD;
    std::uint16_t got = 0;
    const ZtioResult r =
        ZtioRead(f, static_cast<std::uint32_t>(at), static_cast<std::uint16_t>(n), out, &got);
    if (r == ZTIO_ERR_EOF || (r == ZTIO_OK && got != n)) return PTR_ERR_RECORD;
    return ZtioToGeneral(r);
}

ZtioResult open_driver(std::string_view file, std::uint8_t flag, const char* dir1, const char* dir2,
                       ZtioFile* f) {
    const BoundedString<64> name(file);
    const char* dirs[2] = {dir1, dir2};
    ZtioResult r = ZTIO_ERR_NOENT;
    if (name.empty()) return ZtioToGeneral(r);  // no driver (not the directory itself)
    // Bit 0 of flag (PTR_FLAG_SECOND_DIR) skips dir1; otherwise dir1 then dir2 are tried, the
    // first path that opens wins, and the last failure is returned.
    for (int i = (flag & PTR_FLAG_SECOND_DIR) ? 1 : 0; i < 2; ++i) {
        char path[ZTIO_PATH_MAX + 1];
        r = ZtioPathBuild(dirs[i], name.c_str(), nullptr, nullptr, path);
        // (a fifo in a driver directory must not keep the installer waiting)
        if (r == ZTIO_OK) r = ZtioOpen_(path, O_RDONLY | O_NONBLOCK, f, 1);
        if (r == ZTIO_OK) return ZT_OK;
    }
    return ZtioToGeneral(r);
}

// The driver's own name (older forms): a 16-bit pointer to a record of a
// length byte and S5 text.
ZtioResult read_driver_name(ZtioFile* f, const PtrDriverLayout& d, std::uint8_t* ws) {
    std::uint8_t p[2];
    // The 16-bit value at name_pointer is added to name_base: a pointer of 0x0200 with form 1's
    // base 46 puts the record at offset 558.
    if (ZtioResult r = read_exact(f, static_cast<std::uint32_t>(d.name_pointer), 2, p)) return r;
    std::uint8_t rec[38];
    if (ZtioResult r = read_exact(f, std::uint64_t{d.name_base} + le::get16(p), d.name_length, rec))
        return r;
    // Byte 0 is the length, capped at name_length less one so the text never runs past the 38
    // bytes read.
    s5_to_ws6(ws, rec + 1, std::min<std::size_t>(rec[0], d.name_length - 1));
    return ZT_OK;
}

// The second name: a 32-bit pointer (all ones: none) to a 16-bit distance
// q, and the name at pointer + q.
ZtioResult read_second_name(ZtioFile* f, const PtrDriverLayout& d, std::uint8_t* ws) {
    std::memset(ws, 0, PTR_WS6_FIELD);
    std::uint8_t p4[4];
    if (ZtioResult r = read_exact(f, d.second_pointer, 4, p4)) return r;
    const std::uint32_t p = le::get32(p4);
    // All ones means the driver has no second name; the field stays zeroed and the read counts as
    // a success.
    if (p == 0xFFFFFFFFu) return ZT_OK;
    std::uint8_t q[2];
    if (ZtioResult r = read_exact(f, std::uint64_t{d.second_base} + p, 2, q)) return r;
    std::uint8_t rec[77];
    // The name lies at p + q, without second_base: with base 8, p = 0x100 and q = 0x20, q is read
    // at 0x108 and the name at 0x120.
    if (ZtioResult r = read_exact(f, std::uint64_t{p} + le::get16(q), d.second_length, rec))
        return r;
    if (d.second_is_s6)
        s6_to_ws6(ws, rec, d.second_length);
    else
        s5_to_ws6(ws, rec + 1, std::min<std::size_t>(rec[0], d.second_length - 1));
    return ZT_OK;
}

// ---- settings files -----------------------------------------------------------------

// The records of the printer packet, each widened to the current size.
ZtioResult read_packet_records(const char* dir, const char* name, std::vector<std::uint8_t>& recs,
                               std::uint32_t* n) {
    std::uint8_t* raw = nullptr;
    std::uint32_t length = 0;
    // ReadPtrPacket allocates raw, and guard frees it on every return below.
    if (ZtioResult r = ReadPtrPacket(PTR_PACKET_TYPE, &raw, &length, dir, name)) return r;
    OwnedBlock<std::uint8_t> guard(raw);
    // A packet no longer than its head holds no records: n stays 0 and the result is success,
    // except for a length of exactly 1, which is damaged.
    if (length <= PTR_PACKET_HEAD) return length == 1 ? PTR_ERR_RECORD : ZT_OK;
    // The first 16 bits give the stored record size, which may differ from ptrrec::kSize; a body
    // of 880 bytes with size 440 holds 2 records, while 881 fails.
    const std::uint32_t size = le::get16(raw);
    const std::uint32_t body = length - PTR_PACKET_HEAD;
    // A packet that is not a whole number of records is damaged: its last
    // record would be lost without a word.
    if (size == 0 || body % size != 0) return PTR_ERR_RECORD;
    // More than 65535 records could not be counted in the caller's 16-bit result.
    if (body / size > 0xFFFF) return ZT_ERR_UNSUPPORTED;
    *n = body / size;
    recs.resize(std::size_t{*n} * ptrrec::kSize);
    // CnvtP_EntryBuf widens each stored record into a ptrrec::kSize slot, so later code reads
    // every record through one layout.
    for (std::uint32_t i = 0; i < *n; ++i)
        CnvtP_EntryBuf(raw + PTR_PACKET_HEAD + std::size_t{i} * size, size,
                       recs.data() + std::size_t{i} * ptrrec::kSize);
    return ZT_OK;
}

// A settings file that pfopen opened is closed again.
void close_settings_file(EncFile* enc) {
    // Closing only an opened descriptor lets the guard run safely after a failed pfopen too.
    if (enc->file && enc->file->descriptor >= 0) pfclos(enc);
}

// The records of a 5.x settings file.
ZtioResult read_legacy_records(const char* dir, const char* name, const PtrSettingsLayout& L,
                               std::vector<std::uint8_t>& recs, std::uint32_t* n) {
    char path[ZTIO_PATH_MAX + 1];
    if (ZtioResult r = ZtioPathBuild(dir, name, nullptr, nullptr, path)) return ZtioToGeneral(r);
    EncFile enc;  // no password source: a protected settings file is refused
    ZtioFile zf;
    PfIndexControl icb;
    PfPacketControl pcb;
    std::uint8_t index[50];
    int cancelled = 0;
    ZtioResult r =
        pfopen(&enc, &zf, path, &icb, index, sizeof index, O_RDONLY | O_NONBLOCK, &cancelled);
    // The closer is made after pfopen, so every return from here on closes the file if it was
    // opened.
    Owned<EncFile, close_settings_file> closer(&enc);
    if (r == PF_SHORT_FILE) return PACKET_ERR_NOT_PREFIX;
    if (r) return r;
    // The index search restarts for this form's packet type (27 or 92).
    pcb.state = PF_STATE_RESTART;
    pcb.type = L.packet_type;
    if ((r = pffind(&enc, path, &pcb, &icb))) return r;

    // Records the file cannot hold are never allocated.
    std::uint32_t file_size = 0;
    if ((r = ZtioSize(&zf, &file_size))) return ZtioToGeneral(r);
    // remaining is the packet's declared byte count; one larger than the whole file is damaged,
    // which keeps recs from being sized by a false count.
    if (pcb.remaining > file_size) return PTR_ERR_RECORD;
    if (pcb.remaining / L.record_size > 0xFFFF) return ZT_ERR_UNSUPPORTED;
    *n = pcb.remaining / L.record_size;
    recs.resize(std::size_t{*n} * L.record_size);
    for (std::uint32_t i = 0; i < *n; ++i) {
        pcb.destination = recs.data() + std::size_t{i} * L.record_size;
        pcb.max_read = static_cast<std::uint16_t>(L.record_size);
        const std::uint32_t before = pcb.remaining;
        // Each pfread must take exactly one record off remaining; a failed or short read ends the
        // whole read as damaged.
        if (pfread(&enc, path, &pcb) != ZT_OK || before - pcb.remaining != L.record_size)
            return PTR_ERR_RECORD;
    }
    return ZT_OK;
}

void set_destination(PtrDestData& e, const std::uint8_t* rec, const PtrSettingsLayout& L) {
    const std::uint32_t S = L.record_size;
    e.destination = text(field(rec, S, L.destination, kDestinationSize));
    e.kind = rec[L.kind];
    // Kinds 5, 6 and 10 become 3, 4 and 9, the suite kinds fill_devices looks at. Kind 8 uses the
    // destination as its port, PTR_KIND_NONE shows the destination as None with no port, and every
    // other kind reads the port field.
    switch (e.kind) {
        case 5:
        case 6:
        case 10:
            e.kind = e.kind == 5 ? 3 : e.kind == 6 ? 4 : 9;
            break;
        case 8:
            e.port = e.destination.view();
            break;
        case PTR_KIND_NONE:
            e.destination = "None";
            break;
        default:
            e.port = text(field(rec, S, L.port, kPortSize));
    }
    // Only the bytes the record has are copied, e.g. 151 of 160 for a 439-byte form-1 record; the
    // rest of extra stays zero.
    const Span extra = field(rec, S, L.extra, kExtraSize);
    std::memcpy(e.extra, extra.p, extra.n);
}

// One entry per record (none for a deleted record of the older forms).
void fill_entries(int form, const std::uint8_t* recs, std::uint32_t n, const char* dir1,
                  const char* dir2, const char* default_language, std::vector<PtrDestData>& out) {
    // Both layouts exist here because read_all has already refused a form without one.
    const PtrSettingsLayout& L = *PtrLayoutOf(form);
    const PtrDriverLayout& D = *PtrDriverLayoutOf(form);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* rec = recs + std::size_t{i} * L.record_size;
        const std::uint8_t flags = rec[L.flags];
        // Form 3 takes the packet's driver field size; older forms take the bytes from driver up
        // to kind, e.g. 83 − 37 = 46 in form 1.
        const std::string_view driver =
            text(field(rec, L.record_size, L.driver,
                       form == PTR_FORM_3 ? ptrrec::kDriver.size : L.kind - L.driver));
        PtrDestData e = blank_entry();
        if (form == PTR_FORM_3) {
            // Form 3 keeps deleted records and already stores its name as WS6. The second name is
            // read only when the driver opens, and a failed read leaves it zeroed.
            ws6_to_native(rec + L.name, e.printer);
            ZtioFile drv;
            OwnedZtioFile drv_guard(&drv);
            // bit 1 only: the first directory is always tried first
            if (open_driver(driver, flags & PTR_FLAG_DELETED, dir1, dir2, &drv) == ZT_OK)
                read_second_name(&drv, D, e.second_name);
            e.language = text(field(rec, L.record_size, L.language, ptrrec::kLanguage.size));
        } else {
            if (flags & PTR_FLAG_DELETED) continue;
            // The record's S5 name, 37 bytes in each older layout, is the display name and the
            // fallback printer name.
            s5_to_ws6(e.display_name, rec + L.name, static_cast<std::size_t>(L.driver - L.name));
            std::uint8_t printer[PTR_WS6_FIELD];
            std::memcpy(printer, e.display_name, sizeof printer);
            ZtioFile drv;
            OwnedZtioFile drv_guard(&drv);
            // A driver that does not open keeps the record's name and an empty second name. One
            // that opens must give both names, or both are reset below.
            if (open_driver(driver, flags, dir1, dir2, &drv) == ZT_OK &&
                (read_driver_name(&drv, D, printer) != ZT_OK ||
                 read_second_name(&drv, D, e.second_name) != ZT_OK)) {
                // anything amiss: the record's own name, no second name
                std::memcpy(printer, e.display_name, sizeof printer);
                std::memset(e.second_name, 0, sizeof e.second_name);
            }
            ws6_to_native(printer, e.printer);
            // Older forms hold no language, so each entry gets the caller's default, or empty text
            // when none is given.
            e.language = default_language ? default_language : "";
        }
        // set_destination comes last and does not touch the printer or the names set above.
        set_destination(e, rec, L);
        out.push_back(e);
    }
}

// ---- conversion -------------------------------------------------------------------

struct LanguageTables {
    BoundedString<3> language;
    CnvTable printers, seconds;
};

// Builds one LanguageTables per distinct language, in the order met. A language whose PtrTableName
// is empty keeps empty tables, so convert later drops its entries.
ZtioResult load_tables(int from, int to, const char* dir, const std::vector<PtrDestData>& in,
                       std::vector<LanguageTables>& tables, PtrNameBuffer* name) {
    for (const PtrDestData& e : in) {
        const bool seen = std::any_of(tables.begin(), tables.end(), [&](const LanguageTables& t) {
            return t.language == e.language.view();
        });
        if (seen) continue;
        tables.emplace_back();
        LanguageTables& t = tables.back();
        t.language = e.language.view();
        for (bool second : {false, true}) {
            const BoundedString<32> file = PtrTableName(from, to, second, e.language.view());
            if (file.empty()) continue;
            if (ZtioResult r = LoadCnvTable(dir, file.c_str(), second ? &t.seconds : &t.printers)) {
                // On failure name holds the table's file name, or is emptied when memory ran out,
                // and the error reaches the caller unchanged.
                if (name) *name = r == ZT_ERR_NOMEM ? std::string_view() : file.view();
                return r;
            }
        }
    }
    return ZT_OK;
}

ZtioResult convert(const std::vector<PtrDestData>& in, const std::vector<LanguageTables>& tables,
                   std::vector<PtrDestData>& out) {
    for (const PtrDestData& e : in) {
        const LanguageTables* t = nullptr;
        // Languages are unique in tables, so at most one matches.
        for (const LanguageTables& lt : tables)
            if (lt.language == e.language.view()) t = &lt;
        const CnvRecord* rec = t ? FindCnvRecord(t->printers, e.printer.c_str()) : nullptr;
        if (!rec) continue;  // no name in the target release: dropped
        // One old name may map to several new ones; each gets its own entry with the old entry's
        // destination, kind, port, language and extra.
        for (std::size_t k = 0; k < rec->new_names.size(); ++k) {
            if (out.size() == 0xFFFF) return ZT_ERR_UNSUPPORTED;  // the count is 16-bit
            PtrDestData a = blank_entry();
            a.printer = rec->new_names[k].view();
            std::memcpy(a.display_name, e.display_name, sizeof a.display_name);
            a.destination = e.destination;
            a.kind = e.kind;
            a.port = e.port;
            a.language = e.language;
            std::memcpy(a.extra, e.extra, sizeof a.extra);
            // Only the first entry of a split printer gets a second name, and only when the
            // seconds table knows the old one; otherwise it stays empty.
            if (k == 0 && !ws6_empty(e.second_name)) {
                BoundedString<PTR_WS6_FIELD> old;
                ws6_to_native(e.second_name, old);
                const CnvRecord* s = FindCnvRecord(t->seconds, old.c_str());
                if (s && !s->new_names.empty())
                    native_to_ws6(s->new_names[0].c_str(), a.second_name);
            }
            out.push_back(a);
        }
    }
    // stable_sort orders by printer name in byte order and keeps input order among equal names.
    std::stable_sort(out.begin(), out.end(), [](const PtrDestData& a, const PtrDestData& b) {
        return std::strcmp(a.printer.c_str(), b.printer.c_str()) < 0;
    });
    return ZT_OK;
}

// The device of each suite destination from the definitions; none to be
// read leaves the devices empty.
void fill_devices(int from, const char* dir, std::vector<PtrDestData>& entries) {
    char path[ZTIO_PATH_MAX + 1];
    // Forms 3 and 4 read ztdest.def, the others ztport.def, from the directory passed in (read_all
    // passes driver_dir2).
    const char* file = from == PTR_FORM_3 || from == PTR_FORM_4 ? "ztdest.def" : "ztport.def";
    if (ZtioPathBuild(dir, file, nullptr, nullptr, path) != ZTIO_OK) return;
    std::uint16_t n = 0;
    PortDefinition* defs = nullptr;
    // A definitions file that cannot be read leaves the devices empty; ReadZtport allocates defs,
    // which freeztport releases at the end.
    if (ReadZtport(&n, &defs, PORT_READ_ALL, path) != ZT_OK) return;
    for (PtrDestData& e : entries) {
        // Only the suite kinds 3, 4 and 9 get a device; set_destination has already mapped 5, 6
        // and 10 onto them.
        if (e.kind != 3 && e.kind != 4 && e.kind != 9) continue;
        const PortDefinition* d = find_portdef(0xFFFFFFFFu, e.destination.c_str(), defs, n);
        if (!d) {
            // A destination missing from the definitions gets the device lp.
            e.device = "lp";
            continue;
        }
        std::string_view device = d->device ? reinterpret_cast<const char*>(d->device) : "";
        // For definition types 3 and 5 only the part before the first '|' is kept; with no '|',
        // find gives npos and substr keeps the whole string.
        if (d->type == 3 || d->type == 5) device = device.substr(0, device.find('|'));
        e.device = device;
    }
    freeztport(&defs, n);
}

ZtioResult read_all(const char* settings_dir, const char* settings_name, const char* table_dir,
                    const char* dir1, const char* dir2, int from, int to,
                    const char* default_language, PtrNameBuffer* name,
                    std::vector<PtrDestData>& result) {
    const PtrSettingsLayout* L = PtrLayoutOf(from);
    if (!L) return ZT_ERR_UNSUPPORTED;  // form 0 has no records to read

    std::vector<std::uint8_t> recs;
    std::uint32_t n = 0;
    // Form 3 reads the packet file, the others their prefix file; both refuse more than 65535
    // records.
    ZtioResult r = from == PTR_FORM_3
                       ? read_packet_records(settings_dir, settings_name, recs, &n)
                       : read_legacy_records(settings_dir, settings_name, *L, recs, &n);
    if (r) return r;
    std::vector<PtrDestData> entries;
    entries.reserve(n);
    fill_entries(from, recs.data(), n, dir1, dir2, default_language, entries);
    // The raw records are released before conversion, since entries now hold all that is needed.
    recs = {};

    // With the same form, entries come back unconverted and unsorted; otherwise only names with a
    // conversion record survive, sorted.
    if (from == to) {
        result = std::move(entries);
    } else {
        std::vector<LanguageTables> tables;
        if ((r = load_tables(from, to, table_dir, entries, tables, name))) return r;
        if ((r = convert(entries, tables, result))) return r;
    }
    if (!result.empty()) fill_devices(from, dir2, result);
    return ZT_OK;
}

}  // namespace

const PtrSettingsLayout* PtrLayoutOf(int form) {
    // Forms 1 to 4 map to kLayouts[0] to kLayouts[3]; PTR_FORM_NONE and any other value give null.
    return form >= PTR_FORM_1 && form <= PTR_FORM_4 ? &kLayouts[form - 1] : nullptr;
}

const PtrDriverLayout* PtrDriverLayoutOf(int form) {
    switch (form) {
        case PTR_FORM_1:
            return &kDrivers[0];
        case PTR_FORM_2:
        case PTR_FORM_4:
            return &kDrivers[1];
        case PTR_FORM_3:
            return &kDrivers[2];
        default:
            return nullptr;
    }
}

ZtioResult GetZTCPtrDestData(const char* settings_dir, const char* settings_name,
                             const char* table_dir, const char* driver_dir1,
                             const char* driver_dir2, int from, int to, std::uint16_t* count,
                             PtrDestData** entries, const char* default_language,
                             PtrNameBuffer* name) {
    // Outputs are cleared before any check, so a caller sees zero and null on every failure. name
    // starts as the settings file, so read errors point at it.
    if (count) *count = 0;
    if (entries) *entries = nullptr;
    if (name) *name = settings_name ? settings_name : "";
    if (!count || !entries) return ZT_ERR_UNSUPPORTED;
    try {
        std::vector<PtrDestData> result;
        // On an error name keeps the settings file or the failing table's name; on success it is
        // cleared below.
        if (ZtioResult r = read_all(settings_dir, settings_name, table_dir, driver_dir1,
                                    driver_dir2, from, to, default_language, name, result))
            return r;
        // The count fits 16 bits because the readers refuse more than 65535 records and convert
        // stops at 65535 entries. An empty result leaves entries null with count 0.
        if (!result.empty()) {
            // The vector is copied into one malloc block, so the caller releases it with
            // FreePtrDestData.
            auto* out = static_cast<PtrDestData*>(std::malloc(result.size() * sizeof(PtrDestData)));
            // A failed malloc joins the vector's own allocation failures in the handler below.
            if (!out) throw std::bad_alloc();
            std::memcpy(static_cast<void*>(out), result.data(),
                        result.size() * sizeof(PtrDestData));
            *entries = out;
            *count = static_cast<std::uint16_t>(result.size());
        }
    } catch (const std::bad_alloc&) {
        // name is cleared here too, so no file name is given for a lack of memory.
        if (name) name->clear();
        return ZT_ERR_NOMEM;
    }
    if (name) name->clear();
    return ZT_OK;
}

void FreePtrDestData(PtrDestData** entries) {
    if (!entries) return;
    // free of null does nothing, and resetting the pointer makes a second call free nothing.
    std::free(*entries);
    *entries = nullptr;
}
