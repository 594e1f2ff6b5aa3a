// The printer packet: the newest form of the printer settings keeps its
// printers in one packet of a packet file, a 2-byte record size followed by
// fixed-size printer records.  Read only here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "packet/encfile.h"
#include "printer/recfield.h"
#include "runtime/ztresult.h"

inline constexpr std::uint8_t PTR_PACKET_TYPE = 1;
inline constexpr ZtioResult PTR_ERR_SHORT_PACKET = ZT_ERR_SHORT_PACKET;  // packet not read whole
inline constexpr std::uint32_t PTR_PACKET_HEAD = 2;  // the record size before the records

// The printer record, current size 875 bytes.  Numbers low byte first;
// strings end with a NUL within their field.  The fields between these
// (three strings at 178, 338 and 414, numbers and bytes at 490 to 506 and
// 708) are nobody's business here and are carried unchanged.
namespace ptrrec {
using Field = RecordField;
inline constexpr std::size_t kSize = 875;
inline constexpr Field kName{0, 76};        // WS6 printer name
inline constexpr Field kShownName{76, 76};  // WS6 name shown to the user
inline constexpr Field kDriver{152, 26};    // driver file name
inline constexpr Field kFlags{496, 1};
inline constexpr Field kKind{502, 1};  // destination kind
inline constexpr Field kDestination{507, 41};
inline constexpr Field kPort{548, 160};
inline constexpr Field kExtra{712, 160};
inline constexpr Field kLanguage{872, 3};  // two letters and NUL
static_assert(kLanguage.at + kLanguage.size == kSize);
}  // namespace ptrrec

// Reads the first packet of `type` of the packet file dir/name (opened
// without a password) into a zeroed malloc'd buffer that the caller frees.
// *length is set to 0 first; a missing file or a file without such a
// packet is success with length 0 (and no buffer).  A packet that the file
// does not hold whole gives PTR_ERR_SHORT_PACKET.
ZtioResult ReadPtrPacket(std::uint8_t type, std::uint8_t** buffer, std::uint32_t* length,
                         const char* dir, const char* name);

// Widens a record of an older size: its bytes at the start of a zeroed
// 875-byte destination.  A record longer than the current one (a later
// release) gives its first 875 bytes.
void CnvtP_EntryBuf(const std::uint8_t* source, std::uint32_t source_size,
                    std::uint8_t* destination);

// What both packet-file readers of the printer set-up share: the file at
// path opened through enc (its password source set by the caller), its
// packets loaded, the first packet of `type` copied out as ReadPtrPacket
// hands it back.  A file whose packet index is damaged gives that code.
// With product non-zero, a header of another product or file type is
// refused with PTR_ERR_NOT_OURS.
struct PacketWant {
    std::uint8_t type;
    std::uint8_t product = 0;  // 0: any file
    std::uint8_t file_type = 0;
};
ZtioResult ReadPacketWhole(const char* path, EncFile* enc, const PacketWant& want,
                           std::uint8_t** buffer, std::uint32_t* length);
inline constexpr ZtioResult PTR_ERR_NOT_OURS = ZT_ERR_NOT_OURS;
