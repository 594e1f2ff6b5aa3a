// The ZTC header: the first 512 bytes of every packet file this system
// writes.  Little-endian, assembled byte by byte:
//
//    0  4  FF 'Z' 'T' 'C'
//    4  4  document area offset (end of the packet data once saved)
//    8  1  product type          9  1  file type
//   10  1  major version        11  1  minor version
//   12  2  encryption word: 0 plain, 15 key block (kind 60), else the
//          kind-50 password check value
//   14  2  prefix area offset: where the prefix index starts; also the
//          header size and where kind-60 blocks start
//   16  2  4 (read by nothing)
//   18  2  key block offset (28 once a key block is stored)
//   20  4  logical size
//   24  2  cipher kind (768)
//   26     pseudo-random filler; bytes 28 to 155 hold the key block of an
//          enciphered file
//
// Header reads and writes go straight to the ZtioFile, never enciphered.
#pragma once

#include <cstdint>

#include "packet/encfile.h"

inline constexpr unsigned ZTC_HEADER_SIZE = 512;
inline constexpr unsigned char ZTC_ID[4] = {0xFF, 'Z', 'T', 'C'};

// Header field offsets.
inline constexpr unsigned ZTC_DOC_OFFSET = 4;
inline constexpr unsigned ZTC_PRODUCT = 8;
inline constexpr unsigned ZTC_FILE_TYPE = 9;
inline constexpr unsigned ZTC_MAJOR = 10;
inline constexpr unsigned ZTC_MINOR = 11;
inline constexpr unsigned ZTC_ENC_WORD = 12;
inline constexpr unsigned ZTC_PREFIX_OFFSET = 14;
inline constexpr unsigned ZTC_CONSTANT = 16;
inline constexpr unsigned ZTC_KEY_OFFSET = 18;
inline constexpr unsigned ZTC_LOGICAL_SIZE = 20;
inline constexpr unsigned ZTC_CIPHER_KIND = 24;
inline constexpr unsigned ZTC_KEY_BLOCK_AT = 28;  // where a key block is stored

inline constexpr std::uint16_t ZTC_ENC_WORD_KEY_BLOCK = 15;

// Makes the new file that replaces path, open read-write through enc's
// ZtioFile, and writes a fresh header.  The file is put in place when it is
// closed (encClose, ZtioClose): until then path keeps what it had, and a
// link at path is replaced, never written through.  ZtioAbandon on enc's
// file drops it (ZtioReplace_).
ZtioResult fiocreateZTCFile(const char* path, std::uint8_t product, std::uint8_t file_type,
                            std::uint8_t major, std::uint8_t minor, EncFile* enc);
// Writes a fresh 512-byte header at offset 0 and sets enc's header size to
// 512 and cipher kind to 768.  Answers the write's I/O-layer code.
ZtioResult fioaddZTCHeader(EncFile* enc, std::uint8_t product, std::uint8_t file_type,
                           std::uint8_t major, std::uint8_t minor);
// Stores the logical size and, for a kind-60 file, the encryption word and
// the key block in a finished file's header.  No file: 0.
ZtioResult fioupdateFileHeader(EncFile* enc, std::uint32_t logical_size);
