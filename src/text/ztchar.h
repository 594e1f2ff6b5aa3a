// Characters of the suite.  A ZtChar is a character set number (high byte)
// and an index within that set (low byte).  Set 0 holds the printable ASCII
// characters at their own codes, so a ZtChar below 256 is an ASCII byte.
//
// Also here: the machine's own 8-bit character set (ASCII, the ISO 8859-1
// upper half, and picture characters on the control bytes), case change,
// the composition of accented letters, and the translation of whole strings
// between native text and the S6 and WS6 string forms.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/ztio.h"
#include "runtime/ztresult.h"
#include "text/zttbl.h"

using ZtChar = std::uint16_t;

constexpr ZtChar ZtMakeChar(unsigned set, unsigned index) {
    return static_cast<ZtChar>(((set & 0xFF) << 8) | (index & 0xFF));
}
constexpr std::uint8_t ZtCharSet(ZtChar c) {
    return static_cast<std::uint8_t>(c >> 8);
}
constexpr std::uint8_t ZtCharIndex(ZtChar c) {
    return static_cast<std::uint8_t>(c & 0xFF);
}

inline constexpr ZtChar ZTCHAR_NONE = 0xFFFF;

// Character sets 0 to 14.  The sets by their table names: 0 ASCII, 1 the
// multinational set, 4 symbols, 8 Greek, 10 Cyrillic.  Sets from 0xE0 up are
// user sets.
inline constexpr int ZT_NSETS = 15;
inline constexpr std::uint8_t ZT_USER_SET = 0xE0;
enum : std::uint8_t {
    ZT_SET_ASCII = 0,
    ZT_SET_MULTINATIONAL = 1,
    ZT_SET_SYMBOL = 4,
    ZT_SET_GREEK = 8,
    ZT_SET_CYRILLIC = 10,
};
// Number of characters of each set; set 0 counts from index 32, the others
// from index 0.
extern const std::uint8_t c60_max[ZT_NSETS];

// The native set: range tables over the control bytes 0x01-0x1F and over
// 0x7F-0xFF.
extern const ZtUWordRange ztctlch60;
extern const ZtUWordRange ztextch60;
extern const std::uint16_t ztctlch60tab[0x1F];
extern const std::uint16_t ztextch60tab[0x81];

// Case ranges of sets 1 to 15: within {first, last} an even index is a
// capital and the next odd index its small letter; last == 0: no case.
struct ZtCaseRange {
    std::uint8_t first;
    std::uint8_t last;
};
extern const ZtCaseRange ztcase60[15];  // [set - 1]

// Composition: per set, the pairs (base index, diacritic index) of the
// characters from `first` on; 0xFF, 0xFF marks one that is not composed.
struct ZtCmbPair {
    std::uint8_t base;
    std::uint8_t diacritic;
};
struct ZtCmbTable {
    std::uint16_t count;
    std::uint8_t first;
    const ZtCmbPair* pairs;
    const std::uint8_t* base_in_set;  // bitmap, MSB first: base lies in this set
};
inline constexpr int max_car60_size = ZT_NSETS;
extern const ZtCmbTable* const f_car60_c[max_car60_size];  // null: no table

// Single characters.  Results are 0, or 1 when there is no mapping.
int ZtCh6Getzt(std::uint8_t native, ZtChar* out);
int ZtCh6Getnative(ZtChar c, std::uint8_t* out);
ZtChar ZtCh6Upper(ZtChar c);
ZtChar ZtCh6Lower(ZtChar c);
// 1 for a character no set defines (user sets, indices beyond a set's count).
int ZtCh6Isztc(ZtChar c);
int ZtCh6Brkcar(ZtChar c, ZtChar* base, ZtChar* diacritic);
int ZtCh6Cmbcar(ZtChar* out, ZtChar base, ZtChar diacritic);

// String translations.  *length: on entry the input length, on return the
// input bytes consumed.  *size: on entry the output buffer's size, on return
// the bytes produced (terminator not counted).  The output is always
// terminated and never exceeds the buffer (a size of 0 writes nothing).
// They stop at the input's terminator, at the end of the input, or when the
// next element does not fit.
ZtioResult ZtxltNativeTo6(const char* native, std::uint16_t* length, std::uint8_t* s6,
                          std::uint16_t* size);
ZtioResult Ztxlt6ToNative(const std::uint8_t* s6, std::uint16_t* length, char* native,
                          std::uint16_t* size);
// *length in bytes (2 per unit).
ZtioResult ZtxltW6ToNative(const std::uint8_t* ws6, std::uint16_t* length, char* native,
                           std::uint16_t* size);

// Writes the 4-byte extended character code, index, set, code (F0 in S6,
// C0 in S5); answers 4.
std::size_t ZtPutExtChar(std::uint8_t* out, ZtChar c, std::uint8_t code);

// Whole-string forms: the native text is left in a block of ZtmmAllocLocked_
// (*handle; the caller frees it with ZtmmFree_).  A null string or a refused
// block: ZTIO_ERR_NOMEM (0x80000101), and *handle is left null.
ZtioResult Ztxlt6ToNative_Hdl(char** handle, const std::uint8_t* s6);
ZtioResult ZtxltW6ToNative_Hdl(char** handle, const std::uint8_t* ws6);
