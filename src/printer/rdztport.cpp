// Reading definition files: the header, the fixed-size records and the
// string pool they point into.
#include <fcntl.h>

#include <cstdlib>
#include <cstring>

#include "printer/ztport.h"
#include "runtime/le.h"
#include "runtime/owned.h"
#include "runtime/wsys.h"
#include "text/collate.h"
#include "text/zts6.h"

// The text of the single entry that default_job_types builds, copied without its terminating NUL.
const char alljobtypes[] = "[ALL TYPES]";

namespace {

// Each value is the column index into FieldLayout::at, kTypeAt, kOptionsAt and kOption6At.
// ReadZtport picks the form from the result of OpenZtport.
enum Form { kCurrent = 0, kOld2 = 1, kOld1 = 2 };
// The field does not exist in this form: fill skips it, so it stays null.
constexpr int kNone = -1;
constexpr int kDefaultList = -2;  // the first old form's job types

// Where each string or list field lies in a record of each form.
struct FieldLayout {
    // The bit in the caller's flags that asks for this field; fields not asked for stay null.
    std::uint32_t flag;
    // freeztport frees every member listed in this table, so each heap field that fill sets must
    // appear here.
    std::uint8_t* PortDefinition::*member;
    std::size_t entry_size;  // 0 for a string
    // Each value is the byte offset, within a record, of a 32-bit little-endian pool offset. For
    // example, a current-form name is at pool + le::get32(rec + 15).
    int at[3];               // current, second old, first old form
};
constexpr FieldLayout kFields[] = {
    {PORT_LOAD_NAME, &PortDefinition::name, 0, {15, 7, 6}},
    {PORT_LOAD_ENTRIES, &PortDefinition::entries, PORT_ENTRY_SIZE, {19, kNone, kNone}},
    {PORT_LOAD_FIELD3, &PortDefinition::field3, 0, {23, 31, 30}},
    {PORT_LOAD_FIELD4, &PortDefinition::field4, 0, {27, kNone, kNone}},
    {PORT_LOAD_DEVICE, &PortDefinition::device, 0, {31, 27, 26}},
    {PORT_LOAD_FIELD6, &PortDefinition::field6, 0, {35, kNone, kNone}},
    {PORT_LOAD_FIELD7, &PortDefinition::field7, 0, {39, 15, 14}},
    {PORT_LOAD_FIELD8, &PortDefinition::field8, 0, {43, 23, 22}},
    {PORT_LOAD_FIELD9, &PortDefinition::field9, 0, {47, kNone, kNone}},
    {PORT_LOAD_FIELD10, &PortDefinition::field10, 0, {51, 43, 42}},
    {PORT_LOAD_JOB_TYPES, &PortDefinition::job_types, PORT_JOB_TYPE_SIZE, {55, 19, kDefaultList}},
    {PORT_LOAD_FIELD12, &PortDefinition::field12, 0, {59, 11, kNone}},
    {PORT_LOAD_FIELD13, &PortDefinition::field13, 0, {63, 35, 34}},
    {PORT_LOAD_FIELD14, &PortDefinition::field14, 0, {67, 39, 38}},
};
// The fixed fields: type, option bytes 1-5, option byte 6 (none: 0).
constexpr int kTypeAt[3] = {8, 0, 0};
constexpr int kOptionsAt[3] = {9, 1, 1};
// In the first old form the sixth option byte is absent and is stored as 0.
constexpr int kOption6At[3] = {14, 6, kNone};

// Largest byte count per ZtioRead call when reading the pool, and below it, when reading the
// records; both fit the 16-bit length.
constexpr std::uint16_t kPoolPiece = 65280;
constexpr std::uint16_t kRecordPiece = 65535;

using Buffer = OwnedBlock<std::uint8_t[]>;

// Each Ztio failure passes through here before it is returned.
ZtioResult general(ZtioResult r) {
    return ZtioToGeneral(r);
}

// Reads length bytes at offset in pieces that the 16-bit transfers allow.
ZtioResult read_all(ZtioFile* f, std::uint32_t offset, std::uint32_t length, std::uint8_t* out,
                    std::uint16_t piece) {
    // For example, length 70000 with piece 65535 reads 65535 bytes, then 4465. The first failing
    // read stops the loop, and out is left partly filled.
    while (length > 0) {
        auto n = static_cast<std::uint16_t>(length < piece ? length : piece);
        if (ZtioResult r = ZtioRead(f, offset, n, out, nullptr)) return general(r);
        offset += n;
        out += n;
        length -= n;
    }
    return ZT_OK;
}

// Returns null when malloc fails. The caller owns the copy and releases it with free.
std::uint8_t* copy_bytes(const std::uint8_t* p, std::size_t n) {
    auto* c = static_cast<std::uint8_t*>(std::malloc(n));
    if (c) std::memcpy(c, p, n);
    return c;
}

// A copy of the string or list at a pool offset.  A string must end within
// the pool and a list's entries must lie in it: a file that points
// elsewhere is damaged.
ZtioResult copy_field(const std::uint8_t* pool, std::size_t pool_size, std::uint32_t offset,
                      std::size_t entry_size, std::uint8_t** out) {
    // An offset equal to pool_size is also rejected, since no byte lies there.
    if (offset >= pool_size) return PORT_ERR_NOT_DEF;
    const std::uint8_t* p = pool + offset;
    std::size_t avail = pool_size - offset;
    std::size_t n;
    if (entry_size == 0) {
        std::size_t len = ZtS6StrLen(p, avail);
        // The terminator must lie inside the pool. For example, with avail 10, a length of 10
        // means no NUL was found, and the field is rejected.
        if (len >= 0xFFFF || len >= avail || p[len] != 0) return PORT_ERR_NOT_DEF;
        n = len + 1;
    } else {
        if (avail < 2) return PORT_ERR_NOT_DEF;
        // A list is a 2-byte little-endian count followed by that many entries. For example, a
        // count of 3 needs 2 + 3 * entry_size bytes within avail.
        n = 2 + le::get16(p) * entry_size;
        if (n > avail) return PORT_ERR_NOT_DEF;
    }
    *out = copy_bytes(p, n);
    // When the copy fails, *out is left null, so freeing it later is harmless.
    return *out ? ZT_OK : ZT_ERR_NOMEM;
}

// A one-entry list: count 1, the code byte, then the text, with the rest of the entry zeroed.
std::uint8_t* default_job_types() {
    std::uint8_t list[2 + PORT_JOB_TYPE_SIZE] = {};
    le::put16(list, 1);
    list[2] = PORT_ALL_JOB_TYPES_CODE;
    std::memcpy(list + 3, alljobtypes, sizeof alljobtypes - 1);
    return copy_bytes(list, sizeof list);
}

// On the first failure, fields already copied stay in d; ReadZtport then frees them through
// freeztport.
ZtioResult fill(PortDefinition& d, const std::uint8_t* rec, Form form, std::uint32_t flags,
                const std::uint8_t* pool, std::size_t pool_size) {
    d.type = rec[kTypeAt[form]];
    std::memcpy(d.options, rec + kOptionsAt[form], 5);
    d.options[5] = kOption6At[form] == kNone ? 0 : rec[kOption6At[form]];
    // Only the current form stores the id at offset 0 and the stamp at offset 4; read_records
    // supplies both for the old forms.
    if (form == kCurrent) {
        d.id = le::get32(rec);
        d.stamp = le::get32(rec + 4);
    }
    for (const FieldLayout& f : kFields) {
        if (!(flags & f.flag)) continue;
        int at = f.at[form];
        if (at == kNone) continue;
        std::uint8_t*& out = d.*f.member;
        if (at == kDefaultList) {
            out = default_job_types();
            if (!out) return ZT_ERR_NOMEM;
            continue;
        }
        if (ZtioResult r = copy_field(pool, pool_size, le::get32(rec + at), f.entry_size, &out))
            return r;
    }
    return ZT_OK;
}

// The records of the open file, added to the caller's array and count.
ZtioResult read_records(ZtioFile* f, Form form, std::uint32_t flags, std::uint16_t* count,
                        PortDefinition** defs) {
    const std::uint32_t size = form == kCurrent ? PORT_RECORD_SIZE : PORT_OLD_RECORD_SIZE;
    std::uint8_t nbuf[2];
    // The record count is read from byte 16; OpenZtport has already read bytes 0 to 15.
    if (ZtioResult r = ZtioRead(f, 16, 2, nbuf, nullptr)) return general(r);
    const std::uint16_t n = le::get16(nbuf);
    // The string pool starts right after the last record and runs to the end of the file.
    const std::uint32_t pool_at = PORT_HEADER_SIZE + n * size;
    std::uint32_t file_size = 0;
    if (ZtioResult r = ZtioSize(f, &file_size)) return general(r);
    // With no records, or a file that ends at or before the pool, nothing is added and the result
    // is still ZT_OK.
    if (n == 0 || file_size <= pool_at) return ZT_OK;  // no string pool: no records
    // Keeps the caller's running total within its 16-bit count.
    if (static_cast<std::uint32_t>(*count) + n > 0xFFFF) return PORT_ERR_NOT_DEF;

    // The pool is as large as the file really is, whatever the records say.
    const std::uint32_t pool_size = file_size - pool_at;
    // Both blocks are released on every return, whether the read succeeds or fails.
    Buffer pool(static_cast<std::uint8_t*>(std::malloc(pool_size)));
    Buffer recs(static_cast<std::uint8_t*>(std::malloc(n * size)));
    if (!pool || !recs) return ZT_ERR_NOMEM;
    if (ZtioResult r = read_all(f, pool_at, pool_size, pool.get(), kPoolPiece)) return r;

    const std::uint16_t old = *count;
    auto* grown =
        static_cast<PortDefinition*>(std::realloc(*defs, (old + n) * sizeof(PortDefinition)));
    if (!grown) return ZT_ERR_NOMEM;
    // The new entries are zeroed, and count is raised before any record is filled. Together these
    // let freeztport in ReadZtport release a partly filled array, freeing only null or valid
    // pointers.
    std::memset(grown + old, 0, n * sizeof(PortDefinition));
    *defs = grown;
    *count = static_cast<std::uint16_t>(old + n);

    if (ZtioResult r = read_all(f, PORT_HEADER_SIZE, n * size, recs.get(), kRecordPiece)) return r;
    // The time is taken once, so every old-form record read in this pass gets the same stamp.
    const std::uint32_t now = static_cast<std::uint32_t>(wtime());
    for (std::uint16_t i = 0; i < n; ++i) {
        PortDefinition& d = grown[old + i];
        const std::uint8_t* rec = recs.get() + i * size;
        if (ZtioResult r = fill(d, rec, form, flags, pool.get(), pool_size)) return r;
        if (form != kCurrent) {
            // Old forms carry no id or stamp: the id counts down to 3 over
            // the records (1 for type 8), the stamp is the time of reading.
            d.id = d.type == 8 ? 1 : static_cast<std::uint32_t>(n - i) + 2;
            d.stamp = now;
        }
    }
    return ZT_OK;
}

}  // namespace

// Works on lists built by copy_field or default_job_types; a null list has 0 entries.
std::uint16_t PortListCount(const std::uint8_t* list) {
    return list ? le::get16(list) : 0;
}

// Closes a file left open by a read that never finished.
PortDefState::~PortDefState() {
    if (file.descriptor >= 0) ZtioClose(&file);
}

PortDefState& PortDefGlobal() {
    static PortDefState state;
    return state;
}

// Only mode 0 is accepted. When the result is ZT_OK or one of the old-form codes, the file stays
// open and the lock stays held, so the caller must close and unlock. Any other result releases
// both here.
ZtioResult OpenZtport(ZtioFile* file, int mode, const char* path) {
    if (mode != 0 || !file || !path) return ZT_ERR_UNSUPPORTED;
    if (ZtioResult r = LockDefFile(path, 0)) return r;
    char full[ZTIO_PATH_MAX + 1];
    ZtioResult r = ZtioPathBuild(path, nullptr, nullptr, nullptr, full);
    // A pipe at the path must not keep the reader waiting.
    if (r == ZTIO_OK) r = ZtioOpen_(full, O_RDONLY | O_NONBLOCK, file, 1);
    if (r != ZTIO_OK) {
        UnlockDefFile(path, 0);
        return general(r);
    }
    std::uint8_t h[16];
    std::uint16_t got = 0;
    r = ZtioRead(file, 0, sizeof h, h, &got);
    if (r == ZTIO_ERR_EOF) {
        r = PORT_ERR_NOT_DEF;  // too short for a header
    } else if (r) {
        r = general(r);
    } else if (h[0] != 0xFF || h[1] != 'Z' || h[2] != 'T' || h[3] != 'C' || h[8] != PORT_PRODUCT) {
        r = PORT_ERR_NOT_DEF;
    } else {
        const bool early = h[10] == 0 && h[11] <= 1;  // version 0.0 or 0.1
        // A current file type at version 0.0 or 0.1 is read as the second old form. The old file
        // type is accepted only at those versions, where it is read as the first old form.
        if (h[9] == PORT_FILE_TYPE)
            r = early ? PORT_OLD_FORM_2 : ZT_OK;
        else if (h[9] == PORT_OLD_FILE_TYPE)
            r = early ? PORT_OLD_FORM_1 : PORT_ERR_NOT_DEF;
        else
            r = PORT_ERR_NOT_DEF;
    }
    if (r != ZT_OK && r != PORT_OLD_FORM_1 && r != PORT_OLD_FORM_2) {
        ZtioClose(file);
        UnlockDefFile(path, 0);
    }
    return r;
}

// The outputs are cleared first, so a caller sees no definitions after any failure. Any file still
// open in st is closed before opening path.
ZtioResult ReadZtport(std::uint16_t* count, PortDefinition** defs, std::uint32_t flags,
                      const char* path, PortDefState& st) {
    if (!count || !defs) return ZT_ERR_UNSUPPORTED;
    *count = 0;
    *defs = nullptr;
    if (!(flags & PORT_READ_PATH)) return ZT_ERR_UNSUPPORTED;
    if (st.file.descriptor >= 0) ZtioClose(&st.file);

    ZtioResult r = OpenZtport(&st.file, 0, path);
    Form form;
    if (r == ZT_OK)
        form = kCurrent;
    else if (r == PORT_OLD_FORM_2)
        form = kOld2;
    else if (r == PORT_OLD_FORM_1)
        form = kOld1;
    else
        return r;

    // The file is closed and unlocked whether or not the records were read, matching what
    // OpenZtport leaves held on success.
    r = read_records(&st.file, form, flags, count, defs);
    ZtioClose(&st.file);
    UnlockDefFile(path, 0);
    if (r) freeztport(defs, *count);
    if (r) *count = 0;
    return r;
}

// count must not exceed the number of entries in the array. Every kFields member is freed, then
// the array itself, and *defs ends up null in every case.
void freeztport(PortDefinition** defs, std::uint16_t count) {
    if (!defs) return;
    if (PortDefinition* a = *defs) {
        for (std::uint16_t i = 0; i < count; ++i)
            for (const FieldLayout& f : kFields) {
                std::free(a[i].*f.member);
                a[i].*f.member = nullptr;
            }
        std::free(a);
    }
    *defs = nullptr;
}

int port_desc_compare(const char* a, const char* b) {
    return ztstrcmpcol(a, b);
}

// Matches name against the whole list, or against any one '|'-separated segment in full. For
// example, list "a|bb" matches "bb" but not "b".
int FindLprSpoolerName(const char* list, const char* name) {
    if (!list || !name) return 0;
    if (std::strcmp(list, name) == 0) return 1;
    const std::size_t nlen = std::strlen(name);
    for (const char* p = list;;) {
        const char* bar = std::strchr(p, '|');
        std::size_t len = bar ? static_cast<std::size_t>(bar - p) : std::strlen(p);
        if (len == nlen && std::memcmp(p, name, len) == 0) return 1;
        if (!bar) return 0;
        p = bar + 1;
    }
}

// An id of 0xFFFFFFFF selects a search by name; any other id matches only d.id. LPR records are
// matched through their device's spooler list, and the others by collated name.
PortDefinition* find_portdef(std::uint32_t id, const char* name, PortDefinition* defs,
                             std::uint16_t count) {
    if (!defs) return nullptr;
    for (std::uint16_t i = 0; i < count; ++i) {
        PortDefinition& d = defs[i];
        if (id != 0xFFFFFFFFu) {
            if (d.id == id) return &d;
            continue;
        }
        // In a name search with no name, the result is null at the first record.
        if (!name) return nullptr;
        const char* device = reinterpret_cast<const char*>(d.device);
        if (d.type == PORT_TYPE_LPR && FindLprSpoolerName(device, name)) return &d;
        if (d.name && port_desc_compare(reinterpret_cast<const char*>(d.name), name) == 0)
            return &d;
    }
    return nullptr;
}
