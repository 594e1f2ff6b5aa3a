#include "text/ztchar.h"

#include "runtime/ztmm.h"
#include "text/xltwalk.h"
#include "text/zts6.h"

#define ZC(set, index) static_cast<std::uint16_t>(((set) << 8) | (index))

const std::uint8_t c60_max[ZT_NSETS] = {95,  242, 145, 88, 102, 255, 238, 229,
                                        219, 119, 250, 63, 255, 196, 220};

const std::uint16_t ztctlch60tab[0x1F] = {
#include "text/tables/native_ctl.inc"
};
const std::uint16_t ztextch60tab[0x81] = {
#include "text/tables/native_ext.inc"
};
const ZtUWordRange ztctlch60 = {0x01, 0x1F, ztctlch60tab};
const ZtUWordRange ztextch60 = {0x7F, 0xFF, ztextch60tab};

// clang-format off
const ZtCaseRange ztcase60[15] = {
    {26, 241},  // set 1, multinational
    {0, 0},     // 2
    {0, 0},     // 3
    {0, 0},     // 4
    {0, 0},     // 5
    {0, 0},     // 6
    {0, 0},     // 7
    {0, 69},    // 8, Greek
    {0, 0},     // 9
    {0, 199},   // 10, Cyrillic
    {0, 0},     // 11
    {0, 0},     // 12
    {0, 0},     // 13
    {0, 0},     // 14
    {0, 0},     // 15
};
// clang-format on

namespace {

// Diacritics of the multinational set.  Acute, diaeresis and cedilla are the
// native set's spacing accents; nothing in the native set names the other
// four, so they take free indices of the set's low range.
enum : std::uint8_t {
    DIA_CIRCUMFLEX = 2,
    DIA_GRAVE = 3,
    DIA_TILDE = 5,
    DIA_ACUTE = 6,
    DIA_DIAERESIS = 7,
    DIA_RING = 9,
    DIA_CEDILLA = 17,
};

const ZtCmbPair f_ml1c[216] = {
#include "text/tables/compose_ml1.inc"
};
// Every base of the set-1 pairs is an ASCII letter: no bit is set.
const std::uint8_t f_ml1_cb60[(216 + 7) / 8] = {};
const ZtCmbTable ml1_cmb = {216, 26, f_ml1c, f_ml1_cb60};
// The Greek and Cyrillic tables are present but hold no pairs: none of their
// letters is split or built here.
const ZtCmbTable grk_cmb = {0, 0, nullptr, nullptr};
const ZtCmbTable cyr_cmb = {0, 0, nullptr, nullptr};

bool base_in_set(const ZtCmbTable& t, unsigned pos) {
    return t.base_in_set && (t.base_in_set[pos / 8] & (0x80 >> (pos % 8)));
}

}  // namespace

const ZtCmbTable* const f_car60_c[max_car60_size] = {
    nullptr,  &ml1_cmb, nullptr,  nullptr, nullptr, nullptr, nullptr, nullptr,
    &grk_cmb, nullptr,  &cyr_cmb, nullptr, nullptr, nullptr, nullptr};

// ---------------------------------------------------------------------------
// Single characters

int ZtCh6Getzt(std::uint8_t native, ZtChar* out) {
    ZtChar c;
    if (native >= 0x20 && native <= 0x7E) {
        c = native;
    } else if (native < 0x20) {
        c = ZttblLookupUWord(&ztctlch60, native);
    } else {
        c = ZttblLookupUWord(&ztextch60, native);
    }
    if (out) *out = c;
    return c == ZTCHAR_NONE ? 1 : 0;
}

int ZtCh6Getnative(ZtChar c, std::uint8_t* out) {
    std::uint8_t b = static_cast<std::uint8_t>(c);
    // the upper half first: 4:5 and 4:6 also sit on control bytes
    if (c >= 256 && !zttbl::range_find_value(&ztextch60, c, &b) &&
        !zttbl::range_find_value(&ztctlch60, c, &b)) {
        return 1;
    }
    if (out) *out = b;
    return 0;
}

namespace {
const ZtCaseRange* case_range(ZtChar c) {
    unsigned set = ZtCharSet(c);
    if (set < 1 || set > 15) return nullptr;
    const ZtCaseRange& r = ztcase60[set - 1];
    unsigned i = ZtCharIndex(c);
    if (r.last == 0 || i < r.first || i > r.last) return nullptr;
    return &r;
}
}  // namespace

ZtChar ZtCh6Upper(ZtChar c) {
    if (c < 256) return (c >= 'a' && c <= 'z') ? static_cast<ZtChar>(c - 32) : c;
    return case_range(c) ? static_cast<ZtChar>(c & ~1u) : c;
}

ZtChar ZtCh6Lower(ZtChar c) {
    if (c < 256) return (c >= 'A' && c <= 'Z') ? static_cast<ZtChar>(c + 32) : c;
    return case_range(c) ? static_cast<ZtChar>(c | 1u) : c;
}

int ZtCh6Isztc(ZtChar c) {
    const unsigned set = ZtCharSet(c);
    const int index = ZtCharIndex(c);
    if (set >= ZT_USER_SET) return 1;
    if (set == 0) return index - 32 >= 95 ? 1 : 0;
    if (set < ZT_NSETS) return index >= c60_max[set] ? 1 : 0;
    // Sets 15 to 35 are not defined: none of their indices is a character of
    // the suite's sets, as for an index beyond a set's count.
    if (set < 36) return 1;
    return index > 187 ? 1 : 0;
}

int ZtCh6Brkcar(ZtChar c, ZtChar* base, ZtChar* diacritic) {
    const unsigned set = ZtCharSet(c);
    if (set >= static_cast<unsigned>(max_car60_size) || !f_car60_c[set]) return 1;
    const ZtCmbTable& t = *f_car60_c[set];
    const unsigned i = ZtCharIndex(c);
    if (!t.pairs || i < t.first || i - t.first >= t.count) return 1;
    const unsigned pos = i - t.first;
    const ZtCmbPair& p = t.pairs[pos];
    if (p.base == 0xFF && p.diacritic == 0xFF) return 1;
    if (base) *base = ZtMakeChar(base_in_set(t, pos) ? set : 0, p.base);
    if (diacritic) *diacritic = ZtMakeChar(set, p.diacritic);
    return 0;
}

int ZtCh6Cmbcar(ZtChar* out, ZtChar base, ZtChar diacritic) {
    const unsigned set = base < 256 ? 1u : ZtCharSet(base);
    if (set >= static_cast<unsigned>(max_car60_size) || !f_car60_c[set]) return 1;
    const ZtCmbTable& t = *f_car60_c[set];
    if (!t.pairs) return 1;
    const std::uint8_t b = ZtCharIndex(base);
    const std::uint8_t d = ZtCharIndex(diacritic);
    for (unsigned n = 0; n < t.count; ++n) {
        const ZtCmbPair& p = t.pairs[n];
        if (p.base == 0xFF && p.diacritic == 0xFF) continue;
        if (p.base == b && (p.diacritic & 0x7F) == d) {
            if (out) *out = ZtMakeChar(set, t.first + n);
            return 0;
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------
// String translations

namespace {

const std::uint8_t kTabGroup[12] = {0xE0, 0x11, 0x0C, 0x00, 0x00, 0x00,
                                    0x00, 0x00, 0x00, 0x0C, 0x00, 0xE0};

// The native byte of one S6 one-byte code: -1 when it produces nothing.
int native_of_code(std::uint8_t b) {
    if (b == 0x80 || b == 0x81) return ' ';
    if (b >= 0x82 && b <= 0x85) return '-';
    switch (b) {
        case 0xB9:
        case 0xBB:
        case 0xBC:
        case 0xCB:
        case 0xCC:
        case 0xCE:
        case 0xCF:
            return 0x0A;
        case 0xB6:
        case 0xB8:
        case 0xBE:
        case 0xBF:
        case 0xC2:
        case 0xC4:
        case 0xC5:
        case 0xC6:
        case 0xC9:
            return -1;
        default:
            break;
    }
    if (b <= 0xB3) return -1;
    return 0x0C;  // the rest of 0xB4 to 0xCD: page breaks
}

// The native byte of a character.  A character whose native form would be
// the zero byte (0:0) would end the native text early, so it takes the
// substitute as well.
std::uint8_t native_of_char(ZtChar c, std::uint8_t substitute) {
    std::uint8_t b;
    if (ZtCh6Getnative(c, &b) != 0 || b == 0) return substitute;
    return b;
}

std::size_t one(std::uint8_t* out, int b) {
    if (b < 0) return 0;
    out[0] = static_cast<std::uint8_t>(b);
    return 1;
}

// One native byte as S6.
std::size_t native_to_s6(const std::uint8_t* e, std::size_t, std::uint8_t* out) {
    const std::uint8_t b = e[0];
    if (b >= 0x20 && b <= 0x7F) return one(out, b);
    if (b == 0x09) {
        for (std::size_t k = 0; k < sizeof kTabGroup; ++k) out[k] = kTabGroup[k];
        return sizeof kTabGroup;
    }
    if (b == 0x0A) return one(out, 0xCC);
    if (b == 0x0C) return one(out, 0xC8);
    if (b >= 0x80) {
        ZtChar c = 0;
        ZtCh6Getzt(b, &c);
        return ZtPutExtChar(out, c, 0xF0);
    }
    return 0;  // the other control bytes are dropped
}

// One S6 element as native text.
std::size_t s6_to_native(const std::uint8_t* e, std::size_t, std::uint8_t* out) {
    const std::uint8_t b = e[0];
    if (b <= 0x7F) return one(out, b);
    if (b <= 0xCF) return one(out, native_of_code(b));
    if (b == 0xE0) return one(out, 0x09);
    if (b == 0xF0) return one(out, native_of_char(ZtMakeChar(e[2], e[1]), '*'));
    return 0;  // other codes are stepped over
}

// One WS6 unit as native text.
std::size_t ws6_to_native(const std::uint8_t* e, std::size_t, std::uint8_t* out) {
    const unsigned v = e[0] | (e[1] << 8);
    if (v < 128) return one(out, static_cast<int>(v));
    if (v >= 255) return one(out, native_of_char(static_cast<ZtChar>(v), '?'));
    if (v == 128 || v == 129) return one(out, ' ');
    if (v == 132) return one(out, '-');
    return 0;  // 130, 131, 133 to 254
}

constexpr auto kNativeTo6 = ztxlt::run<ztxlt::native_elem, native_to_s6>;
constexpr auto k6ToNative = ztxlt::run<ztxlt::s6_elem, s6_to_native>;
constexpr auto kW6ToNative = ztxlt::run<ztxlt::ws6_elem, ws6_to_native>;

// Allocates `room` bytes and converts the whole string into them.
ZtioResult to_native_block(char** handle, const std::uint8_t* in, std::uint32_t room,
                           ZtioResult (*convert)(const void*, std::uint16_t*, void*,
                                                 std::uint16_t*)) {
    void* block = nullptr;
    if (!ZtmmAllocLocked_(room, &block)) return ZTIO_ERR_NOMEM;
    std::uint16_t len = 0xFFFF;
    std::uint16_t size = static_cast<std::uint16_t>(room);
    convert(in, &len, block, &size);
    *handle = static_cast<char*>(block);
    return ZT_OK;
}

}  // namespace

std::size_t ZtPutExtChar(std::uint8_t* out, ZtChar c, std::uint8_t code) {
    out[0] = code;
    out[1] = ZtCharIndex(c);
    out[2] = ZtCharSet(c);
    out[3] = code;
    return 4;
}

ZtioResult ZtxltNativeTo6(const char* native, std::uint16_t* length, std::uint8_t* s6,
                          std::uint16_t* size) {
    return kNativeTo6(native, length, s6, size);
}

ZtioResult Ztxlt6ToNative(const std::uint8_t* s6, std::uint16_t* length, char* native,
                          std::uint16_t* size) {
    return k6ToNative(s6, length, native, size);
}

ZtioResult ZtxltW6ToNative(const std::uint8_t* ws6, std::uint16_t* length, char* native,
                           std::uint16_t* size) {
    return kW6ToNative(ws6, length, native, size);
}

ZtioResult Ztxlt6ToNative_Hdl(char** handle, const std::uint8_t* s6) {
    if (!handle) return ZTIO_ERR_NOMEM;
    *handle = nullptr;
    if (!s6) return ZTIO_ERR_NOMEM;
    // The display length undercounts tabs, returns and page breaks, which
    // take no column but one native byte each: take whichever is larger, so
    // the whole string is converted.
    ztxlt::Out count{nullptr, 0xFFFF};
    ztxlt::walk<ztxlt::s6_elem, s6_to_native>(s6, 0xFFFF, count);
    std::uint32_t need = ZtS6DispStrLen(s6);
    if (count.n > need) need = static_cast<std::uint32_t>(count.n);
    return to_native_block(handle, s6, need + 2, k6ToNative);
}

ZtioResult ZtxltW6ToNative_Hdl(char** handle, const std::uint8_t* ws6) {
    if (!handle) return ZTIO_ERR_NOMEM;
    *handle = nullptr;
    if (!ws6) return ZTIO_ERR_NOMEM;
    return to_native_block(handle, ws6, ZtWS6StrLen(ws6) / 2u + 2u, kW6ToNative);
}
