// Prefix packets on disk: the index of a file, its packets read and written
// through the encryption layer, loading a file into an area and saving an
// area into a file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "packet/packet_io.h"
#include "packet/pfx_internal.h"
#include "packet/ztcfile.h"
#include "runtime/le.h"
#include "runtime/owned.h"

namespace {

// Loading reads a packet into this stack buffer 512 bytes at a time; each read is also capped at
// 0xFFFF by pfxreadFilePrefixData, so the smaller cap is the one that applies here.
constexpr unsigned kLoadPiece = 512;   // bytes per read when loading a packet
constexpr unsigned kSavePiece = 1024;  // bytes per write when saving one

// The flag alone is not enough: a set flag with a null area falls back to the file's own index,
// and pfxwSetFilePrefix clears the flag without clearing the pointer.
bool has_area(const PrefixFile* file) {
    return file && (file->flags & PFX_FILE_AREA) && file->area;
}

bool has_file(const PrefixFile* file) {
    return file && file->enc && file->enc->file;
}

// The prefix area offset, read raw from the header (15 or less means 16).
ZtioResult prefix_area_offset(ZtioFile* zf, std::uint32_t* offset) {
    // These two bytes go through ZtioRead directly, not encRead, so the offset is taken from the
    // header as stored.
    unsigned char b[2];
    std::uint16_t got = 0;
    if (ZtioResult r = ZtioRead(zf, ZTC_PREFIX_OFFSET, 2, b, &got)) return ZtioToGeneral(r);
    // For example, a stored 0 or 15 gives 16, the first byte after the header, and a stored 40
    // stays 40.
    const std::uint16_t v = le::get16(b);
    *offset = v <= 15 ? 16 : v;
    return ZT_OK;
}

// The file's index, read when not yet held; none when it cannot be read.
PrefixIndex* held_index(PrefixFile* file) {
    // The index is read once and then kept on the file. On success pfxreadFilePrefixIndex (or
    // pfxcreatePrefixIndex for an empty area) has already stored it through hold_index, so
    // file->index is returned rather than the local.
    if (!file) return nullptr;
    if (!file->index) {
        PrefixIndex* index = nullptr;
        if (pfxreadFilePrefixIndex(file, &index) != ZT_OK) return nullptr;
    }
    return file->index;
}

const PrefixEntry* entry_of(PrefixFile* file, std::uint16_t i) {
    const PrefixIndex* index = held_index(file);
    // Entry 0 is the index header, never a packet, so index 0 and indexes at or past count both
    // give null.
    if (!index || i == 0 || i >= index->count) return nullptr;
    return &index->entries[i];
}

// Replaces the file's index (the old one is freed).
void hold_index(PrefixFile* file, PrefixIndex* index) {
    // The guard keeps a re-held index from being freed under the file; passing null frees the held
    // index and leaves none.
    if (file->index != index) pfx_index_free(file->index);
    file->index = index;
}

using Bytes = OwnedBlock<unsigned char>;

}  // namespace

// Each field is decoded from its fixed position in the 14-byte little-endian layout; pfxfill_pbuf
// below writes the same positions back.
void pfxfill_index(const unsigned char* b, PrefixEntry* e) {
    e->flags = b[0];
    e->type = b[1];
    e->use_count = le::get16(b + 2);
    e->hidden_count = le::get16(b + 4);
    e->size = le::get32(b + 6);
    e->offset = le::get32(b + 10);
}

void pfxfill_pbuf(const PrefixEntry* e, unsigned char* b) {
    b[0] = e->flags;
    b[1] = e->type;
    le::put16(b + 2, e->use_count);
    le::put16(b + 4, e->hidden_count);
    le::put32(b + 6, e->size);
    le::put32(b + 10, e->offset);
}

PrefixIndex* pfx_index_new(std::uint16_t count) {
    auto* index = new (std::nothrow) PrefixIndex{};
    if (!index) return nullptr;
    // A count of 0 leaves entries null, so callers index entries only after checking count.
    if (count) {
        index->entries = new (std::nothrow) PrefixEntry[count]{};
        if (!index->entries) {
            delete index;
            return nullptr;
        }
    }
    index->count = count;
    return index;
}

void pfx_index_free(PrefixIndex* index) {
    if (!index) return;
    delete[] index->entries;
    delete index;
}

// ---- the index ------------------------------------------------------------------

ZtioResult pfxreadFilePrefixIndex(PrefixFile* file, PrefixIndex** out) {
    // out is cleared first so that every failure path leaves the caller with no index.
    if (out) *out = nullptr;
    if (!has_file(file)) return ZtioToGeneral(ZTIO_ERR_NOENT);
    EncFile* enc = file->enc;
    std::uint32_t at = 0;
    if (ZtioResult r = prefix_area_offset(enc->file, &at)) return r;

    unsigned char head[PFX_ENTRY_SIZE];
    std::uint16_t got = 0;
    if (ZtioResult r = encRead(enc, at, PFX_ENTRY_SIZE, head, &got)) return r;
    // Nothing at the prefix offset means the file has no index yet: a fresh one holding only the
    // header entry is made and held, and this counts as success.
    if (got == 0) {
        PrefixIndex* index = pfxcreatePrefixIndex(file);
        if (!index) return ZT_ERR_NOMEM;
        if (out) *out = index;
        return ZT_OK;
    }
    PrefixEntry h;
    pfxfill_index(head, &h);
    // Entry 0 must carry exactly the header flag and type 0; anything else is not taken for an
    // index.
    if (h.flags != PFX_FLAG_HEADER || h.type != 0) return PACKET_ERR_BAD_INDEX;
    // The index is one transfer: a count that cannot be is a bad index, and
    // so is an index that ends before its count.
    const std::uint16_t count = h.use_count;
    if (count == 0 || count > PFX_MAX_ENTRIES) return PACKET_ERR_BAD_INDEX;
    // The bound above keeps this within 16 bits: 14 * 4681 = 65534.
    const auto bytes = static_cast<std::uint16_t>(PFX_ENTRY_SIZE * count);
    Bytes raw(static_cast<unsigned char*>(std::malloc(bytes)));
    if (!raw) return ZT_ERR_NOMEM;
    // The whole index is read again from the same offset, header included, so entry 0 is decoded a
    // second time together with the packets.
    const ZtioResult r = encRead(enc, at, bytes, raw.get(), &got);
    if (r == ZT_ERR_EOF || (r == ZT_OK && got != bytes)) return PACKET_ERR_BAD_INDEX;
    if (r) return r;
    PrefixIndex* index = pfx_index_new(count);
    if (!index) return ZT_ERR_NOMEM;
    for (std::uint32_t i = 0; i < count; ++i)
        pfxfill_index(raw.get() + PFX_ENTRY_SIZE * i, &index->entries[i]);
    // The new index replaces and frees whatever the file held before.
    hold_index(file, index);
    if (out) *out = index;
    return ZT_OK;
}

PrefixIndex* pfxcreatePrefixIndex(PrefixFile* file) {
    if (!file) return nullptr;
    PrefixIndex* index = pfx_index_new(1);
    if (!index) return nullptr;
    index->entries[0].flags = PFX_FLAG_HEADER;
    index->entries[0].use_count = 1;
    hold_index(file, index);
    return index;
}

ZtioResult pfxflushFilePrefix(PrefixFile* file, std::uint32_t offset, std::uint32_t* written) {
    if (written) *written = 0;
    // Having no index is not an error here: nothing is written and written stays 0.
    if (!file || !file->index) return ZT_OK;
    if (!has_file(file)) return ZtioToGeneral(ZTIO_ERR_NOENT);
    const PrefixIndex* index = file->index;
    if (index->count > PFX_MAX_ENTRIES) return PACKET_ERR_BAD_PACKET;
    const auto bytes = static_cast<std::uint16_t>(PFX_ENTRY_SIZE * index->count);
    // An index of count 0 gives 0 bytes; one byte is allocated then so that malloc has a non-zero
    // size.
    Bytes raw(static_cast<unsigned char*>(std::malloc(bytes ? bytes : 1)));
    if (!raw) return ZT_ERR_NOMEM;
    for (std::uint32_t i = 0; i < index->count; ++i)
        pfxfill_pbuf(&index->entries[i], raw.get() + PFX_ENTRY_SIZE * i);
    std::uint16_t count = 0;
    if (ZtioResult r = encWrite(file->enc, SEEK_SET, offset, bytes, raw.get(), &count)) return r;
    if (written) *written = bytes;
    return ZT_OK;
}

// Holding an index this way turns off the area flag, so later file calls use this index and the
// file instead of the area; the area pointer itself is left as it was.
void pfxwSetFilePrefix(PrefixFile* file, PrefixIndex* index) {
    if (!file) return;
    hold_index(file, index);
    file->flags &= ~PFX_FILE_AREA;
}

PrefixIndex* pfxwGetFilePrefix(PrefixFile* file) {
    // While an area stands in, the held index is not handed out.
    if (!file || has_area(file)) return nullptr;
    return file->index;
}

// After this the area is freed by iopfxClose unless pfxwSetFilePrefix detaches it first.
void pfxwSetFilePrefixArea(PrefixFile* file, PrefixArea* area) {
    if (!file) return;
    file->area = area;
    file->flags |= PFX_FILE_AREA;
}

PrefixArea* pfxwGetFilePrefixArea(PrefixFile* file) {
    return has_area(file) ? file->area : nullptr;
}

// ---- packets of a file -------------------------------------------------------------

std::uint16_t pfxgetFilePrefix(PrefixFile* file, std::uint8_t type, std::uint16_t start) {
    if (has_area(file)) return pfxgetPrefix(file->area, type, start);
    const PrefixIndex* index = held_index(file);
    if (!index) return 0;
    // The scan matches pfxgetPrefix: only entries with a non-zero use count match, and a start at
    // or past count finds nothing.
    for (std::uint32_t i = start ? start : 1; i < index->count; ++i) {
        const PrefixEntry& e = index->entries[i];
        if (e.use_count && (type == PFX_TYPE_ANY ? e.type != 0 : e.type == type))
            return static_cast<std::uint16_t>(i);
    }
    return 0;
}

std::int64_t pfxgetFilePrefixSize(PrefixFile* file, std::uint16_t index) {
    if (has_area(file)) return pfxgetPrefixSize(file->area, index);
    const PrefixEntry* e = entry_of(file, index);
    return e ? static_cast<std::int64_t>(e->size) : -1;
}

std::uint8_t pfxgetFilePrefixType(PrefixFile* file, std::uint16_t index) {
    if (has_area(file)) return pfxgetPrefixType(file->area, index);
    const PrefixEntry* e = entry_of(file, index);
    return e ? e->type : 0;
}

std::uint8_t pfxgetFilePrefixFlags(PrefixFile* file, std::uint16_t index) {
    if (has_area(file)) return pfxgetPrefixFlags(file->area, index);
    const PrefixEntry* e = entry_of(file, index);
    return e ? e->flags : 0;
}

std::int64_t pfxreadFilePrefixData(PrefixFile* file, std::uint16_t index, std::uint32_t offset,
                                   void* buffer, std::uint32_t length) {
    if (has_area(file)) return pfxreadPrefixData(file->area, index, offset, buffer, length);
    const PrefixEntry* e = entry_of(file, index);
    if (!e || !has_file(file) || (!buffer && length)) return -1;
    if (offset >= e->size) return 0;
    std::uint32_t n = e->size - offset;
    if (n > length) n = length;
    // encRead takes a 16-bit length, so one call returns at most 0xFFFF bytes and callers loop;
    // for example a 100000-byte packet read from offset 0 gives 65535 first.
    if (n > 0xFFFF) n = 0xFFFF;
    const std::uint64_t at = static_cast<std::uint64_t>(e->offset) + offset;
    // The file position is 32-bit, so a read whose end would pass 0xFFFFFFFF is refused.
    if (at + n > 0xFFFFFFFFu) return -1;
    std::uint16_t got = 0;
    if (encRead(file->enc, static_cast<std::uint32_t>(at), static_cast<std::uint16_t>(n), buffer,
                &got) != ZT_OK)
        return -1;
    return got;
}

ZtioResult pfxwriteFilePrefixData(PrefixFile* file, std::uint16_t index, std::uint32_t offset,
                                  void* source, std::uint32_t length, std::int64_t* written) {
    // written stays -1 on every failure and changes only once the whole write has succeeded.
    if (written) *written = -1;
    if (has_area(file)) {
        std::uint32_t w = 0;
        const ZtioResult r = pfxwritePrefixData(file->area, index, offset, source, length, &w);
        if (!r && written) *written = w;
        return r;
    }
    const PrefixEntry* e = entry_of(file, index);
    if (!e || !has_file(file) || (!source && length)) return PACKET_ERR_BAD_PACKET;
    const std::uint64_t at = static_cast<std::uint64_t>(e->offset) + offset;
    if (at + length > 0xFFFFFFFFu) return PACKET_ERR_BAD_PACKET;
    auto* p = static_cast<unsigned char*>(source);
    // The data is written in pieces of at most 0xFFFF bytes; for example 70000 bytes go as 65535
    // and then 4465, each at at + done.
    for (std::uint32_t done = 0; done < length;) {
        const std::uint32_t n = length - done < 0xFFFF ? length - done : 0xFFFF;
        std::uint16_t count = 0;
        if (ZtioResult r = encWrite(file->enc, SEEK_SET, static_cast<std::uint32_t>(at + done),
                                    static_cast<std::uint16_t>(n), p + done, &count))
            return r;
        done += n;
    }
    if (written) *written = length;
    return ZT_OK;
}

// ---- loading and saving --------------------------------------------------------------

namespace {

// A packet's data lies inside the file: sizes and offsets from the file are
// never trusted with an allocation beyond it.
bool inside_file(PrefixFile* file, std::uint16_t index) {
    // Area data is already in memory, so only file entries are checked against the file's size.
    if (has_area(file)) return true;
    const PrefixEntry* e = entry_of(file, index);
    std::uint32_t size = 0;
    if (!e || !has_file(file) || ZtioSize(file->enc->file, &size) != ZTIO_OK) return false;
    return static_cast<std::uint64_t>(e->offset) + e->size <= size;
}

}  // namespace

std::int64_t pfxloadPrefixData(PrefixFile* file, std::uint16_t file_index, PrefixArea* area,
                               std::uint16_t area_index) {
    const std::int64_t size = pfxgetFilePrefixSize(file, file_index);
    if (size < 0 || !inside_file(file, file_index)) return -1;
    // The slot is sized to the packet before any data is copied, so the writes below never have to
    // grow it.
    if (pfxsetPrefixSize(area, area_index, static_cast<std::uint32_t>(size)) < 0) return -1;
    unsigned char piece[kLoadPiece];
    // A 1300-byte packet is copied as 512, 512 and 276 bytes; a packet of size 0 skips the loop
    // and returns 0.
    for (std::uint32_t off = 0; off < size;) {
        std::uint32_t n = static_cast<std::uint32_t>(size) - off;
        if (n > kLoadPiece) n = kLoadPiece;
        const std::int64_t got = pfxreadFilePrefixData(file, file_index, off, piece, n);
        // A read of nothing before the end is taken as failure, which also keeps the loop from
        // stalling.
        if (got <= 0) return -1;
        std::uint32_t w = 0;
        if (pfxwritePrefixData(area, area_index, off, piece, static_cast<std::uint32_t>(got), &w) ||
            w != got)
            return -1;
        off += static_cast<std::uint32_t>(got);
    }
    return size;
}

PrefixArea* pfxloadFilePrefixes(PrefixArea* area, PrefixFile* file) {
    if (!area || !file) return area;
    // The packets of a sound file lie side by side within it, so together
    // they are never larger than the file.  Entries that claim more (every
    // one naming the same bytes, say) end the load there, rather than
    // holding the file in memory once per entry.
    std::uint64_t room = UINT64_MAX;
    // With an attached area there is no file size to bound by, so room stays unlimited.
    if (!has_area(file)) {
        std::uint32_t size = 0;
        if (!has_file(file) || ZtioSize(file->enc->file, &size) != ZTIO_OK) return area;
        room = size;
    }
    for (std::uint16_t i = pfxgetFilePrefix(file, PFX_TYPE_ANY, 0); i != 0;
         i = i == 0xFFFF ? 0 : pfxgetFilePrefix(file, PFX_TYPE_ANY, static_cast<std::uint16_t>(i + 1))) {
        const std::int64_t size = pfxgetFilePrefixSize(file, i);
        // For example, in a 1000-byte file with entries of 600 and 500 bytes, the second finds
        // only 400 bytes of room left and the load stops there.
        if (size < 0 || static_cast<std::uint64_t>(size) > room) break;
        room -= static_cast<std::uint64_t>(size);
        // every packet comes in with use count 1 and hidden count 0
        if (!inside_file(file, i) ||
            !pfxforceNewPrefix(area, i, pfxgetFilePrefixType(file, i), pfxgetFilePrefixFlags(file, i),
                               0))
            break;
        if (pfxloadPrefixData(file, i, area, i) < 0) {
            // a packet that could not be read whole is not kept half-read
            pfx_drop_slot(area, i);
            break;
        }
    }
    return area;
}

ZtioResult pfxsavePrefix(PrefixArea* area, PrefixFile* file) {
    if (!area || !area->slots || area->capacity == 0) return ZT_ERR_NOMEM;
    if (!has_file(file)) return ZtioToGeneral(ZTIO_ERR_NOENT);
    ZtioFile* zf = file->enc->file;
    std::uint32_t at = 0;
    if (ZtioResult r = prefix_area_offset(zf, &at)) return r;

    PrefixIndex* index = nullptr;
    std::uint32_t end = 0;
    // The new index places the packet data right after it, starting at at + 14 * count, and end is
    // where the last packet's data stops.
    if (ZtioResult r = pfx_build_index(area, at, &index, &end)) return r;
    // Holding the new index also clears the area flag, so pfxwriteFilePrefixData below writes to
    // the file at this index's offsets instead of into the area.
    pfxwSetFilePrefix(file, index);
    auto fail = [&](ZtioResult r) {
        hold_index(file, nullptr);  // the file holds no index it has not got on disk
        return r;
    };
    std::uint32_t written = 0;
    // Any failure to write the index is reported as a bad packet, whatever its own code was.
    if (pfxflushFilePrefix(file, at, &written) != ZT_OK) return fail(PACKET_ERR_BAD_PACKET);
    unsigned char piece[kSavePiece];
    for (std::uint32_t i = 1; i < index->count; ++i) {
        // Free entries have no data and no offset, so they are skipped.
        if (!index->entries[i].type) continue;
        const auto pi = static_cast<std::uint16_t>(i);
        for (std::uint32_t off = 0; off < index->entries[i].size;) {
            const std::int64_t got = pfxreadPrefixData(area, pi, off, piece, kSavePiece);
            // The area holding fewer bytes than the index records for the packet shows up here as
            // a read of nothing.
            if (got <= 0) return fail(PACKET_ERR_BAD_PACKET);
            std::int64_t w = 0;
            if (ZtioResult r = pfxwriteFilePrefixData(file, pi, off, piece,
                                                      static_cast<std::uint32_t>(got), &w))
                return fail(r);
            off += static_cast<std::uint32_t>(got);
        }
    }

    // The document area begins where the packet data ends.
    unsigned char doc[4];
    // The document offset in the header is pointed at end, so the document follows the packets
    // directly.
    le::put32(doc, end);
    std::uint16_t count = 0;
    if (ZtioResult r = ZtioWrite(zf, SEEK_SET, ZTC_DOC_OFFSET, 4, doc, &count))
        return fail(ZtioToGeneral(r));
    pk_seek(zf, end);
    // Once saved, the index is dropped; a later query reads it back from disk through held_index.
    hold_index(file, nullptr);
    return ZT_OK;
}

ZtioResult iopfxClose(PrefixFile* file) {
    if (!file) return ZT_OK;
    // If encClose fails the function returns at once, and the file keeps its area and index.
    const ZtioResult r = encClose(file->enc);
    if (r) return r;
    // an area only pointed to (detached by a save) stays its owner's
    if (has_area(file)) pfxfreePrefixArea(file->area);
    file->area = nullptr;
    file->flags &= ~PFX_FILE_AREA;
    hold_index(file, nullptr);
    return ZT_OK;
}
