// The public entry points of the packet cipher: argument checks, contexts,
// and the hand-over to the kind's own functions.
#include "packet/cipher.h"

#include <cstring>
#include <new>

#include "packet/cipher_internal.h"
#include "runtime/ztmm.h"

namespace {

// Only 512 and 768 pass; jrbufread, jrbufscanZTcode and check_context rest on it.
bool known_kind(std::uint16_t kind) {
    return kind == CIPHER_KIND_512 || kind == CIPHER_KIND_768;
}

// The kind a context was made for; every context begins with it.
std::uint16_t context_kind(const void* context) {
    // Copied rather than read through a cast, so the leading field of either context type is read
    // without knowing which type it is; callers rule out null first.
    std::uint16_t kind;
    std::memcpy(&kind, context, sizeof kind);
    return kind;
}

// The checks shared by every entry point that takes a context.
ZtioResult check_context(std::uint16_t kind, const void* context) {
    // The context is read only after the null test, and the kind is tested first: a null context
    // with kind 7 gives CIPHER_BAD_KIND, while a 512 context passed as kind 768 gives
    // CIPHER_WRONG_CONTEXT.
    if (!known_kind(kind)) return CIPHER_BAD_KIND;
    if (!context) return CIPHER_NULL_ARGUMENT;
    if (context_kind(context) != kind) return CIPHER_WRONG_CONTEXT;
    return CIPHER_OK;
}

}  // namespace

std::uint16_t jrbuflastZTchar() {
    return CIPHER_KIND_768;
}

ZtioResult jrbufread(std::uint16_t kind) {
    return known_kind(kind) ? CIPHER_OK : CIPHER_BAD_KIND;
}

void* jrbuflength(std::uint16_t kind) {
    void* handle = nullptr;
    if (kind == CIPHER_KIND_512) {
        // ZtmmAllocLocked_ also writes the allocation's handle, which is kept in the context for
        // freeing; {} zeroes every field before kind is set for check_context.
        void* p = ZtmmAllocLocked_(sizeof(CipherCtx512), &handle);
        if (!p) return nullptr;
        auto* ctx = new (p) CipherCtx512{};
        ctx->kind = kind;
        cipher_set_handle(*ctx, handle);
        return ctx;
    }
    if (kind == CIPHER_KIND_768) {
        void* p = ZtmmAllocLocked_(sizeof(CipherCtx768), &handle);
        if (!p) return nullptr;
        auto* ctx = new (p) CipherCtx768{};
        ctx->kind = kind;
        cipher_set_handle(*ctx, handle);
        return ctx;
    }
    // Any other kind allocates nothing.
    return nullptr;
}

void jrbufscanZTcharex(std::uint16_t /*kind*/, void* context) {
    if (!context) return;
    // The context's own kind says what it holds, whatever the caller names.
    void* handle = context;
    // The allocator's size and the context's own address are the fallbacks when the context's
    // leading kind is neither 512 nor 768.
    std::uint32_t size = ZtmmSize_(context);
    switch (context_kind(context)) {
        case CIPHER_KIND_512:
            handle = cipher_handle(*static_cast<CipherCtx512*>(context));
            size = sizeof(CipherCtx512);
            break;
        case CIPHER_KIND_768:
            handle = cipher_handle(*static_cast<CipherCtx768*>(context));
            size = sizeof(CipherCtx768);
            break;
        default:
            break;
    }
    // Key material is overwritten before the memory is released; a null stored handle frees the
    // context's own address instead.
    cipher_wipe(context, size);
    ZtmmFree_(handle ? handle : context);
}

// No context is used here; out must hold 64 bytes, and kind only picks the generator.
ZtioResult jrbufscanZTcode(std::uint16_t kind, std::uint32_t seed, unsigned char* out) {
    if (!known_kind(kind)) return CIPHER_BAD_KIND;
    if (!out) return CIPHER_NULL_ARGUMENT;
    if (kind == CIPHER_KIND_512)
        jrbufscanZTcodeex(seed, out);
    else
        jrbufresize(seed, out);
    return CIPHER_OK;
}

ZtioResult jrbuffirstZTcode(std::uint16_t kind, std::uint32_t password_length,
                            std::uint16_t block_size, std::uint16_t flags,
                            const CipherValidity* validity, const unsigned char* password,
                            unsigned char* key_block, void* context) {
    // A nonzero result of the shared checks is passed on unchanged.
    if (ZtioResult r = check_context(kind, context)) return r;
    // Pointers are tested before the length, so length 65 with a null password gives
    // CIPHER_NULL_ARGUMENT, not CIPHER_PASSWORD_TOO_LONG.
    if (!key_block || (!password && password_length)) return CIPHER_NULL_ARGUMENT;
    if (password_length > CIPHER_MAX_PASSWORD) return CIPHER_PASSWORD_TOO_LONG;
    if (kind == CIPHER_KIND_512)
        return jrbufnextZTcode(*static_cast<CipherCtx512*>(context), password, password_length,
                               block_size, flags, validity, key_block);
    return jrbuflastZTcode(*static_cast<CipherCtx768*>(context), password, password_length,
                           block_size, flags, validity, key_block);
}

ZtioResult jrbufreadex(std::uint16_t kind, std::uint32_t password_length, std::uint16_t* block_size,
                       std::uint16_t* flags, const unsigned char* password,
                       const unsigned char* key_block, void* context, CipherValidity* validity) {
    if (ZtioResult r = check_context(kind, context)) return r;
    if (!block_size || !flags || !key_block || (!password && password_length))
        return CIPHER_NULL_ARGUMENT;
    if (password_length > CIPHER_MAX_PASSWORD) return CIPHER_PASSWORD_TOO_LONG;
    // Read into a local and copied out only on success and only when asked for, so a failed check
    // leaves the caller's validity untouched.
    CipherValidity stored{};
    const ZtioResult r =
        kind == CIPHER_KIND_512
            ? jrbufwriteex(*static_cast<CipherCtx512*>(context), password, password_length,
                           key_block, *block_size, *flags, stored)
            : jrbufcollateex(*static_cast<CipherCtx768*>(context), password, password_length,
                             key_block, *block_size, *flags, stored);
    if (!r && validity) *validity = stored;
    return r;
}

ZtioResult jrbufretouch(std::uint16_t kind, std::uint16_t mode, std::uint32_t length,
                        unsigned char* data, void* context) {
    if (ZtioResult r = check_context(kind, context)) return r;
    // The block length is left to the kind's cipher, whose size rules differ.
    if (!data) return CIPHER_NULL_ARGUMENT;
    if (kind == CIPHER_KIND_512)
        return jrbufcollate(mode, length, data, *static_cast<CipherCtx512*>(context));
    return jrbufaddZTchar(mode, length, data, *static_cast<CipherCtx768*>(context));
}
