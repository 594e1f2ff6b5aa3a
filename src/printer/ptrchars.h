// Printer names move between the native character set of the installer
// and the suite's 16-bit characters.  Two characters of printer names are
// not where the general tables put them: the middle dot is 6:31 and the e
// acute 1:41 in printer names.
#pragma once

#include <cstdint>

#include "text/ztchar.h"

// (key, value) pairs ending with key 0xFFFF, whose value answers a missing
// key (0).
extern const std::uint16_t CnvtPtrISO2WordTbl[6];  // native byte -> character
extern const std::uint16_t CnvtPtrWord2ISOTbl[6];  // character -> native byte

// A character as a native byte: the printer table, else the general one;
// '?' for a character the native set lacks.
std::uint8_t PtrCharToNative(ZtChar c);
// A native byte as a character: bytes of the upper half through the
// printer table, else (and for the others) the general one; '?' for a byte
// that stands for no character.
ZtChar PtrNativeToChar(std::uint8_t b);
