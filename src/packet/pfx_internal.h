// Inside the prefix packet modules.
#pragma once

#include <cstdint>

#include "packet/pfx.h"

// Empties a slot at once, whatever its counts and flags, without following
// its children.
void pfx_drop_slot(PrefixArea* area, std::uint16_t index);

// The index a save writes for the area: the header entry, then one entry
// per slot up to the highest one in use, the packets' data following the
// index (which starts at `at`) in order.  *end: where the data ends.
// ZT_ERR_NOMEM, or PACKET_ERR_BAD_PACKET when the index or the data cannot
// be held.
ZtioResult pfx_build_index(PrefixArea* area, std::uint32_t at, PrefixIndex** index,
                           std::uint32_t* end);
