// Prefix packets: numbered, typed blobs kept behind the ZTC header and
// listed in the prefix index.  Programs load every packet of a file into a
// PrefixArea, work on the area in memory and save it back whole, which
// rewrites the index and all packet data.
//
// The prefix index starts at the prefix area offset (header bytes 14 and
// 15; 15 or less means 16) and is a run of 14-byte little-endian entries:
//    0  1  flags             1  1  type (0: free entry)
//    2  2  use count (entry 0: the number of entries, itself included)
//    4  2  hidden count      6  4  data size    10  4  data offset
// Entry 0, the index header, has flags 2 and type 0; entry i > 0 is packet
// i.  The packet data follows the index directly, in index order.  The index
// is one transfer of at most 0xFFFF bytes, so a file holds at most 4681
// entries.
#pragma once

#include <cstdint>

#include "packet/encfile.h"

// Packet flag bits.
inline constexpr std::uint8_t PFX_FLAG_CHILDREN = 0x01;  // data begins with a child list
inline constexpr std::uint8_t PFX_FLAG_HEADER = 0x02;    // the index header entry
inline constexpr std::uint8_t PFX_FLAG_KEEP_ONE = 0x08;  // deleting never takes the use count below 1

inline constexpr std::uint8_t PFX_TYPE_ANY = 255;    // matches any non-zero type
inline constexpr unsigned PFX_ENTRY_SIZE = 14;
inline constexpr std::uint16_t PFX_MAX_ENTRIES = 4681;  // 14 * 4681 <= 0xFFFF
inline constexpr std::uint16_t PFX_AREA_STEP = 16;      // capacity grows by this many slots
inline constexpr ZtioResult PFX_BAD = 0xFFFFFFFFu;      // -1 of the functions that answer it

// One index entry in memory.
struct PrefixEntry {
    std::uint8_t flags = 0;
    std::uint8_t type = 0;
    std::uint16_t use_count = 0;
    std::uint16_t hidden_count = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
};

// A file's index: count entries, entry 0 the header.
struct PrefixIndex {
    std::uint16_t count = 0;
    PrefixEntry* entries = nullptr;
};

// Decodes one 14-byte entry; encodes one.
void pfxfill_index(const unsigned char* bytes, PrefixEntry* entry);
void pfxfill_pbuf(const PrefixEntry* entry, unsigned char* bytes);

// A packet's data in memory.  The buffer is always exactly `size` bytes.
struct MemoryFile {
    std::uint16_t mode = 0;  // always 0 here
    unsigned char* data = nullptr;
    std::uint32_t size = 0;
    std::uint32_t position = 0;
};

struct PrefixSlot {
    std::uint8_t flags = 0;
    std::uint8_t type = 0;  // 0: no packet
    std::uint16_t use_count = 0;
    std::uint16_t hidden_count = 0;
    MemoryFile* mem = nullptr;
};

// The packets of a file in memory.  Slot i holds packet i; slot 0 is never
// a packet.  A slot is in use while its use or hidden count is non-zero.
struct PrefixArea {
    std::uint16_t capacity = 0;
    std::uint16_t reserved = 0;
    void* slots = nullptr;  // vmalloc handle of `capacity` PrefixSlots
};

// A packet file being read or written.
struct PrefixFile {
    EncFile* enc = nullptr;
    std::uint32_t flags = 0;           // PFX_FILE_AREA: an attached area stands in for the file
    PrefixArea* area = nullptr;        // the attached area
    PrefixIndex* index = nullptr;      // the file's index, read on first need
};
inline constexpr std::uint32_t PFX_FILE_AREA = 0x01;

// ---- memory files -----------------------------------------------------------

MemoryFile* pfxmemOpen(std::uint16_t mode);
void pfxmemClose(MemoryFile* mem);
// Reallocates the buffer to exactly size bytes (0: frees it), new bytes
// zero; 0, or 1 with the old buffer kept.
int pfxresizeMemoryFile(MemoryFile* mem, std::uint32_t size);
int pfxsetMemoryFileSize(MemoryFile* mem, std::uint32_t size);
// whence 0 at offset, 1 at position + offset, 2 at size - offset; grows the
// buffer to the end of the write.  0, ZT_ERR_NOMEM, or ZT_ERR_UNSUPPORTED for a
// position before the start or past 32 bits.
ZtioResult pfxmemWrite(MemoryFile* mem, int whence, std::uint32_t offset, const void* source,
                       std::uint32_t length, std::uint32_t* written);

// ---- areas (index arguments are 16-bit) -------------------------------------

PrefixArea* pfxnewPrefixArea();
// 0, or -1 with nothing freed when there are no slots.
int pfxfreePrefixArea(PrefixArea* area);
// The lowest free slot from 1 up (growing the area by 16 when none is free)
// with use count 1 and a memory file of `size` zero bytes; 0 on failure.
std::uint16_t pfxnewPrefix(PrefixArea* area, std::uint8_t type, std::uint8_t flags,
                           std::uint32_t size);
// The same at a given index; 0 when that slot is in use.
std::uint16_t pfxforceNewPrefix(PrefixArea* area, std::uint16_t index, std::uint8_t type,
                                std::uint8_t flags, std::uint32_t size);
// From start (1 when 0) the first slot with a non-zero use count of the type
// (PFX_TYPE_ANY: any non-zero type); 0 when none.
std::uint16_t pfxgetPrefix(PrefixArea* area, std::uint8_t type, std::uint16_t start);
std::int64_t pfxgetPrefixSize(PrefixArea* area, std::uint16_t index);  // -1 if bad
std::int64_t pfxsetPrefixSize(PrefixArea* area, std::uint16_t index, std::uint32_t size);
std::uint8_t pfxgetPrefixType(PrefixArea* area, std::uint16_t index);   // 0 if bad
std::uint8_t pfxgetPrefixFlags(PrefixArea* area, std::uint16_t index);  // 0 if bad
// Copies min(length, size - offset) bytes; -1 if bad.
std::int64_t pfxreadPrefixData(PrefixArea* area, std::uint16_t index, std::uint32_t offset,
                               void* buffer, std::uint32_t length);
// 0, ZT_ERR_NOMEM, or PFX_BAD for a bad index; written = length.
ZtioResult pfxwritePrefixData(PrefixArea* area, std::uint16_t index, std::uint32_t offset,
                              const void* source, std::uint32_t length, std::uint32_t* written);
// Drops one use of the packet and, when no use is left, the packet and its
// children.  0, or -1.
int pfxdeletePrefix(PrefixArea* area, std::uint16_t index);
// The bytes the area takes on disk; below 15 it holds no packet.  -1 if no
// slots.
std::int64_t pfxdiskPrefixSize(PrefixArea* area);

// ---- files --------------------------------------------------------------------
// With an attached area each of these works on the area instead.

std::uint16_t pfxgetFilePrefix(PrefixFile* file, std::uint8_t type, std::uint16_t start);
std::int64_t pfxgetFilePrefixSize(PrefixFile* file, std::uint16_t index);
std::uint8_t pfxgetFilePrefixType(PrefixFile* file, std::uint16_t index);
std::uint8_t pfxgetFilePrefixFlags(PrefixFile* file, std::uint16_t index);
std::int64_t pfxreadFilePrefixData(PrefixFile* file, std::uint16_t index, std::uint32_t offset,
                                   void* buffer, std::uint32_t length);
// Writes through encWrite (so the source may come back enciphered).  A bad
// index: written -1 and PACKET_ERR_BAD_PACKET; a failed write: written -1 and
// its code.
ZtioResult pfxwriteFilePrefixData(PrefixFile* file, std::uint16_t index, std::uint32_t offset,
                                  void* source, std::uint32_t length, std::int64_t* written);
ZtioResult pfxreadFilePrefixIndex(PrefixFile* file, PrefixIndex** index);
PrefixIndex* pfxcreatePrefixIndex(PrefixFile* file);
ZtioResult pfxflushFilePrefix(PrefixFile* file, std::uint32_t offset, std::uint32_t* written);
PrefixArea* pfxloadFilePrefixes(PrefixArea* area, PrefixFile* file);
std::int64_t pfxloadPrefixData(PrefixFile* file, std::uint16_t file_index, PrefixArea* area,
                               std::uint16_t area_index);
ZtioResult pfxsavePrefix(PrefixArea* area, PrefixFile* file);
void pfxwSetFilePrefix(PrefixFile* file, PrefixIndex* index);
PrefixIndex* pfxwGetFilePrefix(PrefixFile* file);
void pfxwSetFilePrefixArea(PrefixFile* file, PrefixArea* area);
PrefixArea* pfxwGetFilePrefixArea(PrefixFile* file);

// encClose on the file's EncFile; on success also frees the attached area
// and the held index.
ZtioResult iopfxClose(PrefixFile* file);

// A fresh index of count zero entries (none: no memory); freeing.
PrefixIndex* pfx_index_new(std::uint16_t count);
void pfx_index_free(PrefixIndex* index);
