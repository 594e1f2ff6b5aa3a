// The packet cipher: key blocks made from a password, the block ciphers that
// encipher packet file data, and pseudo-random bytes.  Two variants exist,
// named by their cipher kind: 768 (the current one, the only one made for new
// files) and 512 (older files; read and written alike).
//
// A caller gets a context of a kind (jrbuflength), sets it up by making a key
// block (jrbuffirstZTcode) or by checking a password against one
// (jrbufreadex), enciphers and deciphers blocks with it (jrbufretouch) and
// frees it (jrbufscanZTcharex).  Every function answers 0 or one of the small
// codes below; callers pass them on unchanged.
#pragma once

#include <cstdint>

#include "runtime/ztresult.h"

inline constexpr std::uint16_t CIPHER_KIND_512 = 512;
inline constexpr std::uint16_t CIPHER_KIND_768 = 768;

inline constexpr unsigned CIPHER_KEY_BLOCK_SIZE = 128;  // bytes of a key block
inline constexpr unsigned CIPHER_MAX_PASSWORD = 64;     // bytes of a password, at most
inline constexpr unsigned CIPHER_RANDOM_SIZE = 64;      // bytes from jrbufscanZTcode

// Result codes.
inline constexpr ZtioResult CIPHER_OK = 0;
inline constexpr ZtioResult CIPHER_DAMAGED = 1;         // the key block's check word is wrong
inline constexpr ZtioResult CIPHER_NULL_ARGUMENT = 2;   // a required pointer is null
inline constexpr ZtioResult CIPHER_WRONG_PASSWORD = 3;  // length or check values differ
inline constexpr ZtioResult CIPHER_PASSWORD_TOO_LONG = 4;
inline constexpr ZtioResult CIPHER_BAD_BLOCK_SIZE = 5;
inline constexpr ZtioResult CIPHER_BAD_KIND = 6;       // neither 512 nor 768
inline constexpr ZtioResult CIPHER_WRONG_CONTEXT = 9;  // the context is of the other kind

// Key-block flags.
inline constexpr std::uint16_t CIPHER_FLAG_ATTACHED = 0x01;    // 768: carries the attached data
inline constexpr std::uint16_t CIPHER_FLAG_ENCIPHERED = 0x02;  // the file data is enciphered
inline constexpr std::uint16_t CIPHER_FLAG_FIXED_SIZE = 0x08;  // block size stored in the block
inline constexpr std::uint16_t CIPHER_FLAG_REFUSED = 0x10;     // the encryption layer refuses it
inline constexpr std::uint16_t CIPHER_FLAG_ENGINE = 0x20;      // set on every key block made
inline constexpr std::uint16_t CIPHER_FLAG_BLOCK64 = 0x100;    // 768: blocks of 64 bytes

// How long a key block is meant to be valid.  Stored and handed back; nothing
// compares it with the clock.
struct CipherValidity {
    std::uint16_t days;
    std::uint8_t hours;
    std::uint8_t minutes;
};

// The current cipher kind, 768.
std::uint16_t jrbuflastZTchar();

// 0 if the kind is 512 or 768, else CIPHER_BAD_KIND.
ZtioResult jrbufread(std::uint16_t kind);

// A zeroed context of the kind, or null (unknown kind, no memory).
void* jrbuflength(std::uint16_t kind);

// Frees a context (null: nothing).  The keys are wiped first.
void jrbufscanZTcharex(std::uint16_t kind, void* context);

// 64 pseudo-random bytes from a seed: the same kind and seed always give the
// same bytes.
ZtioResult jrbufscanZTcode(std::uint16_t kind, std::uint32_t seed, unsigned char* out);

// Makes a 128-byte key block for a password of at most 64 bytes (null
// allowed when the length is 0) and sets up the context for enciphering.
// The block size counts only with CIPHER_FLAG_FIXED_SIZE; the validity may
// be null (stored as zero).
ZtioResult jrbuffirstZTcode(std::uint16_t kind, std::uint32_t password_length,
                            std::uint16_t block_size, std::uint16_t flags,
                            const CipherValidity* validity, const unsigned char* password,
                            unsigned char* key_block, void* context);

// Checks a password against a key block.  On success sets up the context
// and hands back the stored block size (0 unless fixed) and flags, and the
// validity when one is asked for (validity may be null).  On failure the
// context is left as it was.
ZtioResult jrbufreadex(std::uint16_t kind, std::uint32_t password_length, std::uint16_t* block_size,
                       std::uint16_t* flags, const unsigned char* password,
                       const unsigned char* key_block, void* context, CipherValidity* validity);

// Mode 0 deciphers, any other mode enciphers, one block in place.  The block
// is the context's fixed size when it has one, else the given length; the
// engine never touches a byte at or beyond the given length.
ZtioResult jrbufretouch(std::uint16_t kind, std::uint16_t mode, std::uint32_t length,
                        unsigned char* data, void* context);
