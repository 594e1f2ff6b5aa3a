// The 32-bit result code every library function answers with.
#pragma once

#include <cstdint>

using ZtioResult = std::uint32_t;

// Codes shared across subsystems.  I/O-layer codes (0x800001NN memory,
// 0x800002NN files) live with the file layer; ordinary failures are
// 0x0080NNNN and internal ones 0x0100NNNN.
inline constexpr ZtioResult ZT_OK = 0;
inline constexpr ZtioResult ZT_ERR_UNSUPPORTED = 0x01000010;
inline constexpr ZtioResult ZT_ERR_NOMEM = 0x01000017;
