// The encryption layer of packet files.  An EncFile wraps an open ZtioFile
// and knows whether the file is enciphered and how; encRead and encWrite
// take and give plain bytes at plain file offsets and encipher or decipher
// on the way.
//
// Encryption kinds:
//   0   plain;
//   50  a byte stream XORed with the (upper-cased) password and a running
//       counter, keyed by the file position; the password's check value is
//       the ZTC header's encryption word;
//   60  a block cipher over blocks after the header; the ZTC header carries
//       a 128-byte key block that checks the password and sets the cipher up.
// Only kind 60 is ever created here; kinds 0 and 50 are read and written as
// found.
//
// Every function answers a general result code (0x0080NNNN, 0x0100NNNN;
// I/O-layer codes are turned into general ones); the cipher engine's small
// codes are passed on unchanged where noted.
#pragma once

#include <cstdint>

#include "runtime/ztio.h"
#include "runtime/ztresult.h"

// Result codes of the packet layers.
inline constexpr ZtioResult PACKET_ERR_PASSWORD = ZT_ERR_PASSWORD;      // none, or wrong
inline constexpr ZtioResult PACKET_ERR_BAD_INDEX = ZT_ERR_NOT_OURS;     // bad index, not found
inline constexpr ZtioResult PACKET_ERR_NOT_PREFIX = ZT_ERR_NOT_PREFIX;  // not a 5.x prefix file
inline constexpr ZtioResult PACKET_ERR_BAD_PACKET = ZT_ERR_BAD_PACKET;  // bad index, index write
inline constexpr ZtioResult PACKET_ERR_SHORT = ZT_ERR_FAIL;             // a transfer fell short

inline constexpr std::uint32_t ENC_KIND_PLAIN = 0;
inline constexpr std::uint32_t ENC_KIND_50 = 50;
inline constexpr std::uint32_t ENC_KIND_60 = 60;
inline constexpr std::uint16_t ENC_BLOCK_SIZE = 512;  // block size of the files made here
inline constexpr std::uint32_t ENC_CURRENT = 0xFFFFFFFFu;  // encRead: at the current position

// The password source: given the owner's user data, a password as an 8-bit
// string in the suite's character encoding (S6), zero-terminated, in a
// memory block from ZtmmAlloc_ (whose size bounds the string), or none when
// no password is to be had.  The layer frees the block with ZtmmFree_.
using EncPasswordSource = std::uint8_t* (*)(std::uint32_t user_data);

struct EncFile {
    ZtioFile* file = nullptr;
    std::uint32_t version_kind = 0;     // 0, 50, 51 or 60 from the header; recorded only
    std::uint32_t encryption_kind = 0;  // 0, 50 or 60
    std::uint16_t cipher_kind = 0;      // 512 or 768
    std::uint16_t header_size = 0;      // kind 60: where the blocks start
    void* cipher = nullptr;             // cipher context (kind 60)
    unsigned char key_block[128] = {};  // made by fioaddEncryption6, stored by fioupdateFileHeader
    std::uint8_t* password = nullptr;   // kind 50: the S5 password, a ZtmmAlloc_ block
    std::uint16_t block_size = 0;       // kind 60: 512 for files made here, else the key block's
    EncPasswordSource password_source = nullptr;  // filled in by the owner
    std::uint32_t user_data = 0;                  // handed to the password source
    std::uint32_t logical_size = 0;
};

// Binds the EncFile to the ZtioFile and opens path (must exist unless mode
// creates); the logical size is the header's when the file is a ZTC file,
// else the file system's.  The file is left at offset 0.
ZtioResult encOpen(const char* path, int mode, ZtioFile* file, EncFile* enc);
// Reads the header's encryption kind; for an enciphered file asks the
// password source, checks the password and sets up the deciphering.  A
// failure leaves the file open and plain.  cancelled: the source gave none.
ZtioResult encVerify(EncFile* enc, int* cancelled);
// encOpen then encVerify; closes the file again when no password was given.
ZtioResult encVerifyOpen(const char* path, int mode, ZtioFile* file, EncFile* enc,
                         int* cancelled);
// Reads length plain bytes at offset (ENC_CURRENT: the current position);
// count receives the bytes delivered.
ZtioResult encRead(EncFile* enc, std::uint32_t offset, std::uint16_t length, void* buffer,
                   std::uint16_t* count);
// Writes length bytes at (whence, offset) as ZtioWrite positions.  count
// receives the bytes physically written (kind 60: whole blocks).  Kinds 50
// and 60 encipher in place: the caller's buffer comes back enciphered (kind
// 60: its whole blocks).
ZtioResult encWrite(EncFile* enc, int whence, std::uint32_t offset, std::uint16_t length,
                    void* buffer, std::uint16_t* count);
std::uint32_t encSize(const EncFile* enc);
// Releases the encryption state and closes the file.
ZtioResult encClose(EncFile* enc);

// Turns a freshly created packet file into a kind-60 one: makes the key block
// (cipher kind 768, block size 512, flags | 0x28, the validity given) from
// the password source's password (none installed: the empty password).
// Answers 0, a general code, or the cipher engine's code.
ZtioResult fioaddEncryption6(EncFile* enc, std::uint16_t flags, std::uint16_t days,
                             std::uint8_t hours, std::uint8_t minutes);

// Header probes; they answer the I/O layer's raw codes and leave the file
// position where it was.
ZtioResult fioTestpass(ZtioFile* file, std::uint32_t* encryption_kind, std::uint16_t* check_word,
                       std::uint32_t* version_kind);
ZtioResult fioGetEncBlock(ZtioFile* file, unsigned char* key_block, int* found,
                          std::uint16_t* cipher_kind);

// Kind 50: 0 when the password's check value is the check word, else 1.
int fioVerify50Pass(const std::uint8_t* password, std::uint16_t check_word);
// Kind 50: applies the stream in place to a buffer whose first byte lies at
// the current file position, or at the current position less length when
// after_read is set.  Its own inverse.
ZtioResult fioWcrypt50(ZtioFile* file, std::uint8_t* buffer, std::uint16_t length,
                       const std::uint8_t* password, int after_read);
