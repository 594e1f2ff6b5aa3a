// The spooler list: building, sorting and freeing it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "spool/spool.h"

SpoolState::~SpoolState() {
    FreeSpoolList(*this);
    closepcap(*this);
    closeqconfig(*this);
}

SpoolState& SpoolGlobal() {
    static SpoolState state;
    return state;
}

// A null dst or text does nothing and answers ZT_OK. The old string is freed only after the copy
// succeeds, so on ZT_ERR_NOMEM *dst still holds its old text.
ZtioResult CopyNewString(char** dst, const char* text) {
    if (!dst || !text) return ZT_OK;
    std::size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(std::malloc(n));
    if (!copy) return ZT_ERR_NOMEM;
    std::memcpy(copy, text, n);
    std::free(*dst);
    *dst = copy;
    return ZT_OK;
}

// Nulls every pointer and zeroes every counter after freeing, so a second call, or the destructor
// after an explicit call, frees nothing twice.
void FreeSpoolList(SpoolState& st) {
    std::free(st.splptr);
    for (char* block : st.name_blocks) std::free(block);
    st.name_blocks.clear();
    st.name_next = nullptr;
    st.name_room = 0;
    st.splptr = nullptr;
    st.splcnt = 0;
    st.room = 0;
    st.added = 0;
}

namespace {

// A copy of text in the list's name blocks; none when memory is refused.
char* keep_name(SpoolState& st, const char* text) {
    const std::size_t n = std::strlen(text) + 1;
    // Names are packed one after another into blocks. When the current block lacks room, a new
    // block of max(n, SPOOL_NAME_BLOCK) bytes is started and the old block's remainder stays
    // unused.
    if (n > st.name_room) {
        const std::size_t size = std::max(n, SPOOL_NAME_BLOCK);
        auto* block = static_cast<char*>(std::malloc(size));
        if (!block) return nullptr;
        // push_back can throw. The block is not yet listed in name_blocks, so it is freed here or
        // it would leak.
        try {
            st.name_blocks.push_back(block);
        } catch (const std::bad_alloc&) {
            std::free(block);
            return nullptr;
        }
        st.name_next = block;
        st.name_room = size;
    }
    char* copy = st.name_next;
    std::memcpy(copy, text, n);
    st.name_next += n;
    st.name_room -= n;
    return copy;
}

}  // namespace

ZtioResult AddSpoolEntry(SpoolState& st, const char* name, std::uint8_t kind,
                         std::uint8_t is_class) {
    // NewSpoolList must have run first; without an array every add fails.
    if (!st.splptr) return ZT_ERR_NOMEM;
    // The count is 16-bit: rather than wrap and overwrite the list, the
    // queues past the last countable one are left out.
    if (st.splcnt >= SPOOL_MAX_ENTRIES) return ZT_OK;
    // added counts entries since the last growth. Once it reaches SPOOL_GROWTH, the array gains
    // SPOOL_GROWTH zeroed entries and the count restarts.
    if (st.added == SPOOL_GROWTH) {
        std::uint32_t room = st.room + SPOOL_GROWTH;
        auto* grown = static_cast<SpoolEntry*>(std::realloc(st.splptr, room * sizeof(SpoolEntry)));
        if (!grown) return ZT_ERR_NOMEM;
        std::memset(grown + st.room, 0, SPOOL_GROWTH * sizeof(SpoolEntry));
        st.splptr = grown;
        st.room = room;
        st.added = 0;
    }
    char* copy = keep_name(st, name ? name : "");
    if (!copy) return ZT_ERR_NOMEM;
    // splcnt rises before the store, so the first entry lands in splptr[1] and index 0 stays
    // zeroed and unused.
    ++st.added;
    ++st.splcnt;
    SpoolEntry& e = st.splptr[st.splcnt];
    e.name = copy;
    e.kind = kind;
    e.is_class = is_class;
    return ZT_OK;
}

// Pairs kinds 3 with 5, 4 with 6, and 9 with 10. Every other kind answers 0.
std::uint8_t GetOtherType(std::uint8_t kind) {
    switch (kind) {
        case 3:
            return 5;
        case 5:
            return 3;
        case 4:
            return 6;
        case 6:
            return 4;
        case 9:
            return 10;
        case 10:
            return 9;
        default:
            return 0;
    }
}

int SplCmp(const SpoolEntry* a, const SpoolEntry* b, const SpoolState& st) {
    int c = std::strcmp(a->name ? a->name : "", b->name ? b->name : "");
    if (c != 0 || !st.mixed) return c;
    // In a mixed list, equal names compare equal when the kinds match or are partners. Otherwise
    // the kinds order them: kinds 3 and 4 give -1.
    if (a->kind == b->kind || a->kind == GetOtherType(b->kind)) return 0;
    return static_cast<int>(a->kind) - static_cast<int>(b->kind);
}

ZtioResult NewSpoolList(SpoolState& st) {
    FreeSpoolList(st);
    st.mixed = 0;
    st.splptr = static_cast<SpoolEntry*>(std::calloc(SPOOL_FIRST_ROOM, sizeof(SpoolEntry)));
    if (!st.splptr) return ZT_ERR_NOMEM;
    st.room = SPOOL_FIRST_ROOM;
    return ZT_OK;
}

ZtioResult GetSystemPrinters(void** unused, SpoolState& st) {
    if (unused) *unused = nullptr;
    if (ZtioResult r = NewSpoolList(st)) return r;

    if (ZtioResult r = GetLprPrinters(st)) return r;
    std::uint16_t before = st.splcnt;
    if (ZtioResult r = GetLpPrinters(st)) return r;
    // mixed is set only when a later reader adds entries to a list that already held some.
    if (before && st.splcnt > before) st.mixed = 1;
    before = st.splcnt;
    if (ZtioResult r = GetAIXPrinters(st)) return r;
    if (before && st.splcnt > before) st.mixed = 1;

    // A stable sort keeps the readers' order among entries that compare
    // equal, and stays within bounds whatever the comparison answers.  A
    // list read in order already (as spoolers mostly write their files) is
    // left as it is.
    auto in_order = [&st](const SpoolEntry& a, const SpoolEntry& b) {
        return SplCmp(&a, &b, st) < 0;
    };
    // Sorting starts at index 1, where AddSpoolEntry stores the first entry.
    SpoolEntry* const first = st.splptr + 1;
    if (!std::is_sorted(first, first + st.splcnt, in_order))
        std::stable_sort(first, first + st.splcnt, in_order);
    return ZT_OK;
}
