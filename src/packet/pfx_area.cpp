// Prefix areas in memory: the slot array, the packets' memory files, and
// deleting packets with their children.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "packet/pfx_internal.h"
#include "runtime/le.h"
#include "runtime/wsys.h"

// ---- memory files -----------------------------------------------------------

MemoryFile* pfxmemOpen(std::uint16_t mode) {
    auto* mem = new (std::nothrow) MemoryFile{};
    if (mem) mem->mode = mode;
    return mem;
}

void pfxmemClose(MemoryFile* mem) {
    if (!mem) return;
    std::free(mem->data);
    delete mem;
}

int pfxresizeMemoryFile(MemoryFile* mem, std::uint32_t size) {
    if (!mem) return 1;
    if (size == 0) {
        std::free(mem->data);
        mem->data = nullptr;
        mem->size = 0;
        return 0;
    }
    auto* p = static_cast<unsigned char*>(std::realloc(mem->data, size));
    if (!p) return 1;
    // the buffer and the size always agree, and grown bytes are zero
    if (size > mem->size) std::memset(p + mem->size, 0, size - mem->size);
    mem->data = p;
    mem->size = size;
    return 0;
}

int pfxsetMemoryFileSize(MemoryFile* mem, std::uint32_t size) {
    return pfxresizeMemoryFile(mem, size);
}

ZtioResult pfxmemWrite(MemoryFile* mem, int whence, std::uint32_t offset, const void* source,
                       std::uint32_t length, std::uint32_t* written) {
    if (written) *written = 0;
    if (!mem || (!source && length)) return ZT_ERR_UNSUPPORTED;
    std::uint64_t start;
    switch (whence) {
        case 0: start = offset; break;
        case 1: start = static_cast<std::uint64_t>(mem->position) + offset; break;
        case 2:
            if (offset > mem->size) return ZT_ERR_UNSUPPORTED;
            start = mem->size - offset;
            break;
        default: return ZT_ERR_UNSUPPORTED;
    }
    const std::uint64_t end = start + length;
    if (end > 0xFFFFFFFFu) return ZT_ERR_NOMEM;
    if (end > mem->size && pfxresizeMemoryFile(mem, static_cast<std::uint32_t>(end)))
        return ZT_ERR_NOMEM;
    if (length) std::memcpy(mem->data + start, source, length);
    mem->position += length;
    if (written) *written = length;
    return ZT_OK;
}

// ---- areas ----------------------------------------------------------------------

namespace {

// The slot array is taken with vlock and given back with vunlock by every
// function before it returns, and before the array is reallocated.
struct Slots {
    PrefixArea* area;
    PrefixSlot* s;
    explicit Slots(PrefixArea* a) : area(a), s(static_cast<PrefixSlot*>(vlock(a->slots))) {}
    ~Slots() { vunlock(area->slots); }
    Slots(const Slots&) = delete;
    Slots& operator=(const Slots&) = delete;
    PrefixSlot& operator[](std::uint32_t i) const { return s[i]; }
    // Grows the array to `capacity` zeroed slots (at most 0xFFFF).
    bool grow(std::uint32_t capacity) {
        if (capacity > 0xFFFF) return false;
        vunlock(area->slots);
        void* h = vrealloc(area->slots, static_cast<std::int32_t>(capacity * sizeof(PrefixSlot)));
        if (h) area->slots = h;
        s = static_cast<PrefixSlot*>(vlock(area->slots));
        if (!h) return false;
        for (std::uint32_t i = area->capacity; i < capacity; ++i) new (&s[i]) PrefixSlot{};
        area->capacity = static_cast<std::uint16_t>(capacity);
        return true;
    }
};

bool usable(const PrefixArea* area) {
    return area && area->slots && area->capacity > 0;
}

bool in_use(const PrefixSlot& s) {
    return s.use_count || s.hidden_count;
}

void clean(PrefixSlot& s) {
    pfxmemClose(s.mem);
    s = PrefixSlot{};
}

// The slot of a packet index: null for index 0 or one beyond the area.
PrefixSlot* slot_at(const Slots& s, std::uint16_t index) {
    if (index == 0 || index >= s.area->capacity) return nullptr;
    return &s[index];
}

// Sets up slot i (free) with a new memory file of size zero bytes.
std::uint16_t occupy(const Slots& s, std::uint16_t i, std::uint8_t type, std::uint8_t flags,
                     std::uint32_t size) {
    MemoryFile* mem = pfxmemOpen(0);
    if (!mem) return 0;
    if (size && pfxsetMemoryFileSize(mem, size)) {
        pfxmemClose(mem);
        return 0;
    }
    PrefixSlot& slot = s[i];
    pfxmemClose(slot.mem);  // a slot freed by a failed child deletion may still hold one
    slot.flags = flags;
    slot.type = type;
    slot.use_count = 1;
    slot.hidden_count = 0;
    slot.mem = mem;
    return i;
}

// One use less, as deleting takes it.
void drop_use(PrefixSlot& s) {
    if ((!(s.flags & PFX_FLAG_KEEP_ONE) && s.use_count) || s.use_count > 1) --s.use_count;
}

// Once a slot has no use left: reads its child list, empties the slot and
// queues the children (so that the first child comes next).  false when the
// child list cannot be read; the slot is then left as it is.
bool clean_up(PrefixSlot& slot, std::vector<std::uint16_t>& todo) {
    if (in_use(slot)) return true;
    if (slot.flags & PFX_FLAG_CHILDREN) {
        const MemoryFile* mem = slot.mem;
        if (!mem || mem->size < 2) return false;
        const std::uint32_t n = le::get16(mem->data);
        if (mem->size < 2 + 2 * n) return false;
        for (std::uint32_t k = n; k-- > 0;) {
            const std::uint16_t child = le::get16(mem->data + 2 + 2 * k);
            if (child) todo.push_back(child);
        }
    }
    clean(slot);
    return true;
}

}  // namespace

void pfx_drop_slot(PrefixArea* area, std::uint16_t index) {
    if (!usable(area)) return;
    Slots s(area);
    if (PrefixSlot* slot = slot_at(s, index)) clean(*slot);
}

PrefixArea* pfxnewPrefixArea() {
    auto* area = new (std::nothrow) PrefixArea{};
    if (!area) return nullptr;
    area->slots = vcalloc(PFX_AREA_STEP, sizeof(PrefixSlot));
    if (!area->slots) {
        delete area;
        return nullptr;
    }
    area->capacity = PFX_AREA_STEP;
    return area;
}

int pfxfreePrefixArea(PrefixArea* area) {
    if (!usable(area)) return -1;
    {
        Slots s(area);
        // every memory file goes, in use or left behind by a failed deletion
        for (std::uint32_t i = 0; i < area->capacity; ++i) clean(s[i]);
    }
    vfree(area->slots);
    delete area;
    return 0;
}

std::uint16_t pfxnewPrefix(PrefixArea* area, std::uint8_t type, std::uint8_t flags,
                           std::uint32_t size) {
    if (!usable(area)) return 0;
    Slots s(area);
    std::uint32_t i = 1;
    while (i < area->capacity && in_use(s[i])) ++i;
    if (i >= area->capacity && !s.grow(static_cast<std::uint32_t>(area->capacity) + PFX_AREA_STEP))
        return 0;
    return occupy(s, static_cast<std::uint16_t>(i), type, flags, size);
}

std::uint16_t pfxforceNewPrefix(PrefixArea* area, std::uint16_t index, std::uint8_t type,
                                std::uint8_t flags, std::uint32_t size) {
    if (!usable(area) || index == 0) return 0;
    Slots s(area);
    if (index >= area->capacity) {
        std::uint32_t capacity = (index / PFX_AREA_STEP + 1u) * PFX_AREA_STEP;
        if (capacity > 0xFFFF) capacity = 0xFFFF;
        if (index >= capacity || !s.grow(capacity)) return 0;
    }
    if (in_use(s[index])) return 0;
    return occupy(s, index, type, flags, size);
}

std::uint16_t pfxgetPrefix(PrefixArea* area, std::uint8_t type, std::uint16_t start) {
    if (!usable(area)) return 0;
    Slots s(area);
    for (std::uint32_t i = start ? start : 1; i < area->capacity; ++i) {
        const PrefixSlot& slot = s[i];
        if (slot.use_count && (type == PFX_TYPE_ANY ? slot.type != 0 : slot.type == type))
            return static_cast<std::uint16_t>(i);
    }
    return 0;
}

std::int64_t pfxgetPrefixSize(PrefixArea* area, std::uint16_t index) {
    if (!usable(area)) return -1;
    Slots s(area);
    const PrefixSlot* slot = slot_at(s, index);
    return slot && slot->mem ? static_cast<std::int64_t>(slot->mem->size) : -1;
}

std::int64_t pfxsetPrefixSize(PrefixArea* area, std::uint16_t index, std::uint32_t size) {
    if (!usable(area)) return -1;
    Slots s(area);
    PrefixSlot* slot = slot_at(s, index);
    if (!slot || !slot->mem || pfxsetMemoryFileSize(slot->mem, size)) return -1;
    return size;
}

std::uint8_t pfxgetPrefixType(PrefixArea* area, std::uint16_t index) {
    if (!usable(area)) return 0;
    Slots s(area);
    const PrefixSlot* slot = slot_at(s, index);
    return slot ? slot->type : 0;
}

std::uint8_t pfxgetPrefixFlags(PrefixArea* area, std::uint16_t index) {
    if (!usable(area)) return 0;
    Slots s(area);
    const PrefixSlot* slot = slot_at(s, index);
    return slot ? slot->flags : 0;
}

std::int64_t pfxreadPrefixData(PrefixArea* area, std::uint16_t index, std::uint32_t offset,
                               void* buffer, std::uint32_t length) {
    if (!usable(area)) return -1;
    Slots s(area);
    const PrefixSlot* slot = slot_at(s, index);
    if (!slot || !slot->mem || (!buffer && length)) return -1;
    const MemoryFile* mem = slot->mem;
    if (offset >= mem->size) return 0;
    const std::uint32_t n = length < mem->size - offset ? length : mem->size - offset;
    std::memcpy(buffer, mem->data + offset, n);
    return n;
}

ZtioResult pfxwritePrefixData(PrefixArea* area, std::uint16_t index, std::uint32_t offset,
                              const void* source, std::uint32_t length, std::uint32_t* written) {
    if (written) *written = 0;
    if (!usable(area)) return PFX_BAD;
    Slots s(area);
    PrefixSlot* slot = slot_at(s, index);
    if (!slot || !slot->mem) return PFX_BAD;
    return pfxmemWrite(slot->mem, 0, offset, source, length, written);
}

int pfxdeletePrefix(PrefixArea* area, std::uint16_t index) {
    if (!usable(area)) return -1;
    Slots s(area);
    PrefixSlot* slot = slot_at(s, index);
    if (!slot) return -1;
    // The children are taken from a list of work rather than by recursion:
    // a slot is emptied before its children are visited, so a child list
    // that names its own packet or a cycle ends, and no chain of packets
    // can exhaust the stack.
    std::vector<std::uint16_t> todo;
    int result = 0;
    try {
        drop_use(*slot);
        if (!clean_up(*slot, todo)) return -1;
        while (!todo.empty()) {
            const std::uint16_t child = todo.back();
            todo.pop_back();
            PrefixSlot* c = slot_at(s, child);
            if (!c) {
                result = -1;
                continue;
            }
            drop_use(*c);
            if (!clean_up(*c, todo)) result = -1;
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return result;
}

namespace {

// The highest slot in use, 0 if none.
std::uint16_t highest_in_use(const Slots& s) {
    std::uint16_t n = 0;
    for (std::uint32_t i = 1; i < s.area->capacity; ++i)
        if (in_use(s[i])) n = static_cast<std::uint16_t>(i);
    return n;
}

}  // namespace

ZtioResult pfx_build_index(PrefixArea* area, std::uint32_t at, PrefixIndex** index,
                           std::uint32_t* end) {
    *index = nullptr;
    if (!usable(area)) return ZT_ERR_NOMEM;
    Slots s(area);
    const std::uint16_t n = highest_in_use(s);
    if (n + 1u > PFX_MAX_ENTRIES) return PACKET_ERR_BAD_PACKET;
    PrefixIndex* idx = pfx_index_new(static_cast<std::uint16_t>(n + 1));
    if (!idx) return ZT_ERR_NOMEM;
    idx->entries[0].flags = PFX_FLAG_HEADER;
    idx->entries[0].use_count = static_cast<std::uint16_t>(n + 1);
    std::uint64_t e = at + static_cast<std::uint64_t>(PFX_ENTRY_SIZE) * (n + 1);
    for (std::uint32_t i = 1; i <= n; ++i) {
        const PrefixSlot& slot = s[i];
        PrefixEntry& entry = idx->entries[i];
        entry.use_count = slot.use_count;
        entry.hidden_count = slot.hidden_count;
        if (slot.type) {  // a free entry keeps flags, size and offset 0
            entry.flags = slot.flags;
            entry.type = slot.type;
            entry.size = slot.mem ? slot.mem->size : 0;
            entry.offset = static_cast<std::uint32_t>(e);
            e += entry.size;
        }
    }
    if (e > 0xFFFFFFFFu) {
        pfx_index_free(idx);
        return PACKET_ERR_BAD_PACKET;
    }
    *index = idx;
    *end = static_cast<std::uint32_t>(e);
    return ZT_OK;
}

std::int64_t pfxdiskPrefixSize(PrefixArea* area) {
    if (!usable(area)) return -1;
    Slots s(area);
    const std::uint32_t n = highest_in_use(s);
    std::int64_t bytes = static_cast<std::int64_t>(PFX_ENTRY_SIZE) * (n + 1);
    for (std::uint32_t i = 1; i <= n; ++i)
        if (s[i].type && s[i].mem) bytes += s[i].mem->size;
    return bytes;
}
