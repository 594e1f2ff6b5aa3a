// The 5.x prefix reader: opening with up to three password attempts,
// scanning the chained index blocks chunk by chunk, reading packet data.
#include "packet/pfread.h"

#include <cstring>

#include "packet/packet_io.h"
#include "runtime/le.h"

PfIndexControl pficb;
PfPacketControl pfpcb;
std::uint8_t pfiblk[50];
std::uint8_t pfbuf[10];
std::uint8_t pfblk[16] = {0xFF, 'Z', 'T', 'C', 16, 0, 0, 0, 1, 10, 0, 0, 0, 0, 0, 0};

namespace {

constexpr std::uint32_t kFirstBlock = 16;
constexpr int kAttempts = 3;

struct PfEntry {
    std::uint16_t type;
    std::uint32_t length;  // header entry: count in the low half, block length in the high
    std::uint32_t offset;  // header entry: the next block
};

PfEntry decode(const std::uint8_t* b) {
    return {le::get16(b), le::get32(b + 2), le::get32(b + 6)};
}

bool usable(const PfIndexControl* icb) {
    return icb && icb->buffer && icb->chunk_entries > 0 &&
           icb->chunk_length == icb->chunk_entries * PF_ENTRY_SIZE;
}

// One chunk of entries at `at` into the buffer.
ZtioResult read_chunk(EncFile* enc, PfIndexControl* icb, std::uint32_t at) {
    std::uint16_t got = 0;
    if (ZtioResult r = encRead(enc, at, icb->chunk_length, icb->buffer, &got)) return r;
    icb->position = at + icb->chunk_length;
    return ZT_OK;
}

// The first block's header entry and first chunk.
ZtioResult read_first(EncFile* enc, PfIndexControl* icb, std::uint8_t* buffer,
                      std::uint16_t buffer_size) {
    std::uint16_t got = 0;
    if (ZtioResult r = encRead(enc, kFirstBlock, PF_ENTRY_SIZE, pfbuf, &got)) return r;
    const std::uint16_t count = le::get16(pfbuf + 2);
    // a block holds at least its own header entry
    if (le::get16(pfbuf) != PF_TYPE_HEADER || !buffer || buffer_size < PF_ENTRY_SIZE || count == 0)
        return PACKET_ERR_NOT_PREFIX;
    const std::uint16_t per_buffer = buffer_size / PF_ENTRY_SIZE;
    icb->buffer = buffer;
    icb->chunk_entries = per_buffer < count ? per_buffer : count;
    icb->chunk_length = static_cast<std::uint16_t>(icb->chunk_entries * PF_ENTRY_SIZE);
    if (ZtioResult r = read_chunk(enc, icb, kFirstBlock)) return r;
    icb->current = 1;
    icb->block_entries = count;
    icb->block_length = le::get16(pfbuf + 4);
    icb->block_offset = kFirstBlock;
    icb->next_block = le::get32(pfbuf + 6);
    return ZT_OK;
}

}  // namespace

ZtioResult pfopen(EncFile* enc, ZtioFile* file, const char* path, PfIndexControl* icb,
                  std::uint8_t* buffer, std::uint16_t buffer_size, int mode, int* cancelled) {
    int local_cancel = 0;
    if (!cancelled) cancelled = &local_cancel;
    *cancelled = 0;
    if (!enc || !file || !icb) return ZtioToGeneral(ZTIO_ERR_NOENT);
    for (int attempt = 1;; ++attempt) {
        *cancelled = 0;
        ZtioResult result = ZT_OK;
        bool opened = false;
        if (file->descriptor < 0) {
            result = encVerifyOpen(path, mode, file, enc, cancelled);
            opened = file->descriptor >= 0;
            if (!result && !*cancelled && encSize(enc) < PF_ENTRY_SIZE) {
                encClose(enc);
                return PF_SHORT_FILE;
            }
        } else {
            enc->file = file;  // an open file is used as it is, without verification
        }
        if (!result && !*cancelled) result = read_first(enc, icb, buffer, buffer_size);
        if ((result || *cancelled) && opened) encClose(enc);
        if (file->descriptor >= 0) pk_seek(file, 0);
        if (result == PACKET_ERR_PASSWORD && !*cancelled && attempt < kAttempts) {
            if (file->descriptor >= 0) encClose(enc);
            continue;  // asks for the password again
        }
        return result;
    }
}

ZtioResult pffind(EncFile* enc, const char* path, PfPacketControl* pcb, PfIndexControl* icb) {
    if (!pcb) return ZtioToGeneral(ZTIO_ERR_NOENT);
    const std::uint16_t state = pcb->state;
    pcb->state = PF_STATE_DONE;
    if (state == PF_STATE_RESTART) {
        if (!enc || !usable(icb)) return PACKET_ERR_NOT_PREFIX;
        if (ZtioResult r = read_chunk(enc, icb, kFirstBlock)) {
            pcb->type = 0;
            return r;
        }
        icb->current = 0;
        icb->block_offset = kFirstBlock;
        return pfscan(enc, path, pcb, icb);
    }
    if (state == PF_STATE_CONTINUE) return pfscan(enc, path, pcb, icb);
    return state;
}

ZtioResult pfscan(EncFile* enc, const char*, PfPacketControl* pcb, PfIndexControl* icb) {
    if (!pcb) return ZtioToGeneral(ZTIO_ERR_NOENT);
    if (!enc || !enc->file || !usable(icb)) return PACKET_ERR_NOT_PREFIX;
    // The blocks of a sound chain lie apart, so one scan looks at no more
    // entries than the file has room for.  A chain that loops back, or one
    // whose blocks overlap, runs out of this allowance and ends: counting
    // entries rather than blocks keeps the work in step with the file's
    // size even when every block claims thousands of entries.  (Twice the
    // room, and one block more, is left for blocks read past their end.)
    std::uint32_t file_size = 0;
    ZtioSize(enc->file, &file_size);
    std::uint64_t allowance =
        2 * (static_cast<std::uint64_t>(file_size) / PF_ENTRY_SIZE) + icb->block_entries + 1;
    const auto wanted = static_cast<std::uint16_t>(pcb->type);
    for (;;) {
        // A block is finished once its entries are used up, also when a
        // scan continues after a match on its last entry.  The chunk in the
        // buffer begins at the entry it was read for; a scan that goes on
        // after a match on the chunk's last entry reads the next chunk
        // rather than looking at this one again.
        bool finished = icb->current >= icb->block_entries;
        const std::int64_t first =
            (static_cast<std::int64_t>(icb->position) - icb->chunk_length - icb->block_offset) /
            static_cast<std::int64_t>(PF_ENTRY_SIZE);
        const std::int64_t from = icb->current - first;
        for (std::int64_t k = from < 0 ? icb->chunk_entries : from;
             !finished && k < icb->chunk_entries; ++k) {
            if (allowance-- == 0) return PACKET_ERR_BAD_INDEX;
            const PfEntry e = decode(icb->buffer + PF_ENTRY_SIZE * k);
            ++icb->current;
            if (e.type == PF_TYPE_HEADER) icb->next_block = e.offset;
            if (e.type == 0) {
                pcb->type = 0;
                return PACKET_ERR_BAD_INDEX;
            }
            if (e.type == wanted || pcb->type == PF_TYPE_ANY) {
                pcb->type = static_cast<std::int16_t>(e.type);
                pcb->remaining = e.length;
                if (ZtioResult r = pk_seek(enc->file, e.offset)) {
                    pcb->type = 0;
                    return ZtioToGeneral(r);
                }
                return ZT_OK;
            }
            finished = icb->current >= icb->block_entries;
        }
        std::uint32_t at;
        if (finished || icb->chunk_length >= icb->block_length) {
            if (icb->next_block == 0) return PACKET_ERR_BAD_INDEX;
            icb->block_offset = icb->next_block;
            icb->current = 0;
            at = icb->next_block;
        } else {
            at = icb->position;
            if (at == 0) return PACKET_ERR_BAD_INDEX;
        }
        if (ZtioResult r = read_chunk(enc, icb, at)) {
            pcb->type = 0;
            return r;
        }
    }
}

ZtioResult pfread(EncFile* enc, const char*, PfPacketControl* pcb) {
    if (!enc || !pcb) return ZtioToGeneral(ZTIO_ERR_NOENT);
    const std::uint32_t n = pcb->remaining < pcb->max_read ? pcb->remaining : pcb->max_read;
    if (n == 0) return ZT_OK;
    if (!pcb->destination) return ZtioToGeneral(ZTIO_ERR_NOENT);
    std::uint16_t got = 0;
    const ZtioResult r =
        encRead(enc, ENC_CURRENT, static_cast<std::uint16_t>(n), pcb->destination, &got);
    pcb->remaining -= got;
    return r;
}

ZtioResult pfclos(EncFile* enc) {
    return encClose(enc);
}

std::uint8_t pfclr(std::uint8_t major, std::uint8_t minor) {
    static const std::uint8_t kTemplate[16] = {0xFF, 'Z', 'T', 'C', 16, 0, 0, 0,
                                               1,    10,  0,   0,   0,  0, 0, 0};
    std::memcpy(pfblk, kTemplate, sizeof pfblk);
    pfblk[10] = major;
    pfblk[11] = minor;
    return major;
}
