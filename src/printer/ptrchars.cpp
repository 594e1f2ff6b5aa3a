#include "printer/ptrchars.h"

#include "runtime/wsys.h"

const std::uint16_t CnvtPtrISO2WordTbl[6] = {0xB7, 0x061F, 0xE9, 0x0129, 0xFFFF, 0};
const std::uint16_t CnvtPtrWord2ISOTbl[6] = {0x061F, 0xB7, 0x0129, 0xE9, 0xFFFF, 0};

std::uint8_t PtrCharToNative(ZtChar c) {
    if (std::uint16_t b = uw_uw_witrp(CnvtPtrWord2ISOTbl, c)) return static_cast<std::uint8_t>(b);
    std::uint8_t b = 0;
    if (ZtCh6Getnative(c, &b) != 0 || b == 0) return '?';
    return b;
}

ZtChar PtrNativeToChar(std::uint8_t b) {
    // The printer table knows only its two characters; every other byte of
    // the upper half keeps its general meaning rather than ending the name.
    if (b >= 0x80)
        if (std::uint16_t c = uw_uw_witrp(CnvtPtrISO2WordTbl, b)) return c;
    ZtChar c = 0;
    if (ZtCh6Getzt(b, &c) != 0 || c == 0) return '?';
    return c;
}
