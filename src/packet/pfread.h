// The reader of the older 5.x prefix files.  Layout (little-endian):
//   0..15  FF 'Z' 'T' 'C', document offset (4), product, file type, major,
//          minor, encryption word (2), 2 reserved bytes
//   16     a chain of index blocks of 10-byte entries:
//            0  2  type: 0xFFFB the block's header entry, 0 the end
//            2  4  packet length; in a header entry bytes 2-3 hold the
//                  block's entry count (itself included), 4-5 its length
//            6  4  packet offset; in a header entry the next block (0: none)
// The reader goes through the encryption layer, so a password-protected
// file is read through its kind-50 stream.  It only reads.
#pragma once

#include <cstdint>

#include "packet/encfile.h"

inline constexpr unsigned PF_ENTRY_SIZE = 10;
inline constexpr std::uint16_t PF_TYPE_HEADER = 0xFFFB;
inline constexpr std::int16_t PF_TYPE_ANY = -2;
inline constexpr std::uint16_t PF_STATE_RESTART = 0xFFFD;  // pffind starts from the first block
inline constexpr std::uint16_t PF_STATE_CONTINUE = 0;      // pffind goes on where it stopped
inline constexpr std::uint16_t PF_STATE_DONE = 0xFFFC;     // left by every pffind
inline constexpr ZtioResult PF_SHORT_FILE = 0xFFFFFFFFu;   // -1: pfopen's file is under 10 bytes

// The scan state.
struct PfIndexControl {
    std::uint8_t* buffer = nullptr;      // the caller's buffer for index entries
    std::uint16_t chunk_length = 0;      // bytes per chunk read
    std::uint16_t chunk_entries = 0;     // entries per chunk
    std::uint16_t current = 0;           // current entry within the block
    std::uint16_t block_length = 0;      // from the first header entry
    std::uint16_t block_entries = 0;     // from the first header entry, for every block
    std::uint32_t position = 0;          // file position after the last chunk read
    std::uint32_t block_offset = 0;      // the current block
    std::uint32_t next_block = 0;        // the next block (0: none)
};

// The request.
struct PfPacketControl {
    std::uint8_t* destination = nullptr;  // for pfread
    std::int16_t type = 0;                // wanted (PF_TYPE_ANY: any), then found
    std::uint32_t remaining = 0;          // of the packet found; pfread counts it down
    std::uint16_t max_read = 0;           // bytes per pfread at most
    std::uint16_t state = 0;              // PF_STATE_*
};

// The library's static instances.
extern PfIndexControl pficb;
extern PfPacketControl pfpcb;
extern std::uint8_t pfiblk[50];  // room for five entries
extern std::uint8_t pfbuf[10];   // the first header entry
extern std::uint8_t pfblk[16];   // a 5.x header template

// Opens (and verifies) the file unless it is open already and reads the
// first chunk of the first index block.  A wrong password is asked for
// again, three times in all.
ZtioResult pfopen(EncFile* enc, ZtioFile* file, const char* path, PfIndexControl* icb,
                  std::uint8_t* buffer, std::uint16_t buffer_size, int mode, int* cancelled);
// Finds the next packet of the wanted type and positions the file at it.
ZtioResult pffind(EncFile* enc, const char* path, PfPacketControl* pcb, PfIndexControl* icb);
ZtioResult pfscan(EncFile* enc, const char* path, PfPacketControl* pcb, PfIndexControl* icb);
// Reads the next piece of the packet at the current position.
ZtioResult pfread(EncFile* enc, const char* path, PfPacketControl* pcb);
ZtioResult pfclos(EncFile* enc);
// Copies the header template into pfblk with the version given.
std::uint8_t pfclr(std::uint8_t major, std::uint8_t minor);
