// The encryption layer: opening and verifying packet files, reads and
// writes through the kind-50 stream or the kind-60 block cipher, and the
// key block of a new enciphered file.
#include "packet/encfile.h"

#include <cstring>
#include <memory>

#include "packet/cipher.h"
#include "packet/packet_io.h"
#include "packet/ztcfile.h"
#include "runtime/le.h"
#include "text/xlt5.h"
#include "text/zts6.h"

namespace {

// Back to open and plain: the context released, the password freed.
void clear_state(EncFile* enc) {
    // The password and the cipher context are dropped together, and the kind goes back to plain.
    // block_size, cipher_kind, logical_size and key_block are left as they are; encOpen and
    // encClose reset the ones they need themselves. Because enc->password and enc->cipher are
    // freed here, an EncFile must arrive with them null or owned.
    ZtmmFree_(enc->password);
    enc->password = nullptr;
    if (enc->cipher) {
        // The context is released under enc->cipher_kind, so that field must still name the kind
        // this context was made for. fioaddEncryption6 therefore releases the old context before
        // it stores the new kind.
        jrbufscanZTcharex(enc->cipher_kind, enc->cipher);
        enc->cipher = nullptr;
    }
    enc->encryption_kind = ENC_KIND_PLAIN;
    enc->header_size = 0;
}

ZtmmBlock ask_password(const EncFile* enc) {
    // Without a password_source the block holds null. encVerify treats that the same as a source
    // that gives nothing: the user cancelled.
    return ZtmmBlock(enc->password_source ? enc->password_source(enc->user_data) : nullptr);
}

// Kind 50: the password upper-cased and in its 5.x form must give the
// header's check word; it then stays with the file.
ZtioResult verify50(EncFile* enc, ZtmmBlock& pw, std::uint16_t check_word) {
    // The password is upper-cased in place within the block's own size, and its length is then
    // measured inside that same size.
    const std::uint32_t avail = pw.size();
    ZtS6StrUpper(pw.get(), avail);
    std::uint16_t length = ZtS6StrLen(pw.get(), avail);
    // a 5.x element is never more than three times the bytes it came from
    std::uint32_t room = 3u * length + 1;
    if (room > ZTMM_MAX_BLOCK) room = ZTMM_MAX_BLOCK;
    ZtmmBlock s5(ZtmmAlloc_(room));
    if (!s5.get()) return ZT_ERR_NOMEM;
    std::uint16_t size = static_cast<std::uint16_t>(room);
    if (ZtioResult r = Ztxlt6To5(pw.get(), &length, s5.get(), &size)) return r;
    // The terminator goes right after the converted bytes, or over the last byte if they filled
    // the whole room, so it always stays inside s5.
    s5.get()[size < room ? size : room - 1] = 0;
    if (fioVerify50Pass(s5.get(), check_word) != 0) return PACKET_ERR_PASSWORD;
    enc->password = s5.release();
    return ZT_OK;
}

// Kind 60: the password checked against the header's key block sets up the
// cipher context.
ZtioResult verify60(EncFile* enc, ZtmmBlock& pw) {
    // kb starts zeroed because fioGetEncBlock fills it only when the header's key offset is past
    // 23.
    unsigned char kb[CIPHER_KEY_BLOCK_SIZE] = {};
    int found = 0;
    std::uint16_t cipher_kind = 0;
    // fioGetEncBlock reports ZTIO codes; they are mapped to general ones here.
    if (ZtioResult r = fioGetEncBlock(enc->file, kb, &found, &cipher_kind)) return ZtioToGeneral(r);
    // An unknown cipher kind is refused as such before a context is asked
    // for (the engine has none to give for it).
    if (jrbufread(cipher_kind) != CIPHER_OK) return ZT_ERR_UNSUPPORTED;
    enc->cipher_kind = cipher_kind;
    // On any later failure, encVerify calls clear_state, which frees this context under the kind
    // just stored.
    enc->cipher = jrbuflength(cipher_kind);
    if (!enc->cipher) return ZT_ERR_NOMEM;

    PackedPassword packed;
    // The packed form differs for kind 512. A packing failure is reported as lack of memory.
    if (!pk_pack_password(pw, cipher_kind == CIPHER_KIND_512, packed)) return ZT_ERR_NOMEM;
    std::uint16_t block_size = 0, flags = 0;
    // Every result other than CIPHER_OK becomes PACKET_ERR_PASSWORD, whatever caused it.
    // block_size and flags are only read after success.
    if (jrbufreadex(cipher_kind, packed.length, &block_size, &flags, packed.bytes, kb, enc->cipher,
                    nullptr) != CIPHER_OK)
        return PACKET_ERR_PASSWORD;
    if (!(flags & CIPHER_FLAG_ENCIPHERED)) {
        // clear_state also sets the kind back to plain, so later reads and writes go straight to
        // the file.
        clear_state(enc);  // the key block says the data is plain
        return ZT_OK;
    }
    // read60 and write60 work only with fixed-size blocks. A variable size or the refused flag
    // ends here, and encVerify then frees the context.
    if (!(flags & CIPHER_FLAG_FIXED_SIZE) || (flags & CIPHER_FLAG_REFUSED)) return ZT_ERR_UNSUPPORTED;
    enc->block_size = block_size;
    // kept, so that finishing the header after a save writes it back
    std::memcpy(enc->key_block, kb, sizeof kb);
    unsigned char h[2];
    // The blocks start right after a header of this size; Blocks::h takes it from
    // enc->header_size.
    if (ZtioResult r = pk_peek(enc->file, ZTC_PREFIX_OFFSET, 2, h)) return ZtioToGeneral(r);
    enc->header_size = le::get16(h);
    return ZT_OK;
}

// The absolute position of (whence, offset) as ZtioWrite reads them.
ZtioResult resolve(ZtioFile* file, int whence, std::uint32_t offset, std::uint32_t* at) {
    std::uint32_t base = 0;
    if (whence == SEEK_CUR) {
        if (ZtioResult r = ZtioTell(file, &base)) return r;
    } else if (whence == SEEK_END) {
        if (ZtioResult r = ZtioSize(file, &base)) return r;
    } else if (whence != SEEK_SET) {
        return ZTIO_ERR_BADF;
    }
    const std::uint64_t p = static_cast<std::uint64_t>(base) + offset;
    if (p > 0xFFFFFFFFu) return ZTIO_ERR_BADF;
    *at = static_cast<std::uint32_t>(p);
    return ZTIO_OK;
}

// A block buffer: on the stack for the usual 512 bytes.
class BlockBuffer {
  public:
    // Sizes up to ENC_BLOCK_SIZE use local_; larger ones use the heap. With nothrow, a failed
    // allocation makes get() return null, and both callers check for that. p_ is declared after
    // heap_, so heap_ is already set when p_ reads it.
    explicit BlockBuffer(std::uint32_t size)
        : heap_(size > sizeof local_ ? new (std::nothrow) unsigned char[size] : nullptr),
          p_(size > sizeof local_ ? heap_.get() : local_) {}
    unsigned char* get() const { return p_; }

  private:
    unsigned char local_[ENC_BLOCK_SIZE];
    std::unique_ptr<unsigned char[]> heap_;
    unsigned char* p_;
};

// ---- kind 60 --------------------------------------------------------------

struct Blocks {
    EncFile* enc;
    // h is the plain header size. Block boundaries fall at h + k * bs.
    std::uint32_t h;   // where the blocks start
    std::uint32_t bs;  // block size

    ZtioResult decipher(unsigned char* data, std::uint32_t n) const {
        // Mode 0 deciphers and mode 1 enciphers (see write_block). Any cipher failure is reported
        // as unsupported.
        return jrbufretouch(enc->cipher_kind, 0, n, data, enc->cipher) == CIPHER_OK
                   ? ZT_OK
                   : ZT_ERR_UNSUPPORTED;
    }

    // The plain block that starts at `start`: zeros where the file has
    // none.  A block the file holds only part of cannot be deciphered.
    ZtioResult read_plain(std::uint32_t start, unsigned char* blk) const {
        std::uint16_t got = 0;
        const ZtioResult r = ZtioRead(enc->file, start, static_cast<std::uint16_t>(bs), blk, &got);
        if (r && r != ZTIO_ERR_EOF) return ZtioToGeneral(r);
        // A start with nothing behind it, such as a write past the end, gives an all-zero plain
        // block for the caller to merge into.
        if (got == 0) {
            std::memset(blk, 0, bs);
            return ZT_OK;
        }
        return decipher(blk, got);
    }

    // Enciphers a block in place and writes it at `start`.
    ZtioResult write_block(std::uint32_t start, unsigned char* blk, std::uint32_t n) const {
        // Each step enciphers exactly bs bytes, so n must be a multiple of bs. The callers pass
        // either bs or want / bs * bs.
        for (std::uint32_t i = 0; i < n; i += bs)
            if (ZtioResult r = jrbufretouch(enc->cipher_kind, 1, bs, blk + i, enc->cipher)) return r;
        std::uint16_t written = 0;
        return ZtioToGeneral(
            ZtioWrite(enc->file, SEEK_SET, start, static_cast<std::uint16_t>(n), blk, &written));
    }
};

ZtioResult read60(EncFile* enc, std::uint32_t offset, std::uint16_t length, unsigned char* out,
                  std::uint16_t* count) {
    ZtioFile* f = enc->file;
    // verify60 sets both the context and the block size only for enciphered fixed-size files.
    if (!enc->cipher || enc->block_size == 0) return ZT_ERR_UNSUPPORTED;
    const Blocks b{enc, enc->header_size, enc->block_size};
    std::uint32_t pos = offset;
    if (offset == ENC_CURRENT)
        if (ZtioResult r = ZtioTell(f, &pos)) return ZtioToGeneral(r);
    std::uint32_t done = 0, want = length;
    // count is the number of bytes delivered, including any plain header bytes.
    auto finish = [&](ZtioResult r) {
        *count = static_cast<std::uint16_t>(done);
        // the file is left behind the bytes delivered, as a plain read leaves it
        pk_seek(f, pos);
        return r;
    };

    // the header before the blocks is plain
    if (pos < b.h) {
        // Worked example: with h 128, pos 100 and want 50, 28 header bytes are read plain here and
        // 22 come from the blocks.
        const std::uint32_t n = want < b.h - pos ? want : b.h - pos;
        std::uint16_t got = 0;
        const ZtioResult r = ZtioRead(f, pos, static_cast<std::uint16_t>(n), out, &got);
        done += got;
        if (r) return finish(ZtioToGeneral(r));
        pos += n;
        want -= n;
    }

    BlockBuffer blk(b.bs);
    if (!blk.get()) return finish(ZT_ERR_NOMEM);
    while (want > 0) {
        // Worked example: with h 128, bs 512 and pos 700, within is 60 and start is 640, the
        // block's first byte.
        const std::uint32_t within = (pos - b.h) % b.bs;
        const std::uint64_t start = static_cast<std::uint64_t>(pos) - within;
        if (within == 0 && want >= b.bs) {
            // whole blocks: read straight into the caller's buffer
            const std::uint32_t n = want / b.bs * b.bs;
            std::uint16_t got = 0;
            const ZtioResult r = ZtioRead(f, pos, static_cast<std::uint16_t>(n), out + done, &got);
            if (r && r != ZTIO_ERR_EOF) return finish(ZtioToGeneral(r));
            // Only whole blocks are deciphered and counted. A shortfall that ends on a block
            // boundary gives EOF; one that ends inside a block gives unsupported.
            const std::uint32_t whole = got / b.bs * b.bs;
            for (std::uint32_t i = 0; i < whole; i += b.bs)
                if (ZtioResult d = b.decipher(out + done + i, b.bs)) return finish(d);
            done += whole;
            pos += whole;
            want -= whole;
            if (got != n) return finish(got != whole ? ZT_ERR_UNSUPPORTED : ZT_ERR_EOF);
            continue;
        }
        std::uint16_t got = 0;
        const ZtioResult r =
            ZtioRead(f, static_cast<std::uint32_t>(start), static_cast<std::uint16_t>(b.bs),
                     blk.get(), &got);
        if (r && r != ZTIO_ERR_EOF) return finish(ZtioToGeneral(r));
        // The block ends at or before pos, so nothing is left to deliver.
        if (got <= within) return finish(ZT_ERR_EOF);
        if (ZtioResult d = b.decipher(blk.get(), got)) return finish(d);
        // Worked example: within 60, got 512 and want 1000 give take 452, which brings pos to the
        // next block boundary.
        const std::uint32_t take = want < got - within ? want : got - within;
        std::memcpy(out + done, blk.get() + within, take);
        done += take;
        pos += take;
        want -= take;
    }
    return finish(ZT_OK);
}

// count is the number of physical bytes written, where merged blocks count whole, clamped to
// 0xFFFF. logical_size grows to at + physical whenever that is larger.
ZtioResult write60(EncFile* enc, std::uint32_t at, std::uint16_t length, unsigned char* buf,
                   std::uint16_t* count) {
    if (!enc->cipher || enc->block_size == 0) return ZT_ERR_UNSUPPORTED;
    const Blocks b{enc, enc->header_size, enc->block_size};
    std::uint32_t physical = 0, done = 0, want = length;
    std::uint32_t pos = at;
    auto finish = [&](ZtioResult r) {
        *count = static_cast<std::uint16_t>(physical > 0xFFFF ? 0xFFFF : physical);
        if (!r) {
            const std::uint64_t end = static_cast<std::uint64_t>(at) + physical;
            if (end > enc->logical_size)
                enc->logical_size = end > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(end);
        }
        return r;
    };
    // The room for two merged blocks keeps every block written, head or tail, below 2^32.
    if (static_cast<std::uint64_t>(at) + length + 2 * b.bs > 0xFFFFFFFFu)
        return finish(ZtioToGeneral(ZTIO_ERR_BADF));

    // Bytes before the blocks belong to the header and are written as they
    // are, just as reads take them.
    if (pos < b.h) {
        const std::uint32_t n = want < b.h - pos ? want : b.h - pos;
        std::uint16_t written = 0;
        if (ZtioResult r = ZtioWrite(enc->file, SEEK_SET, pos, static_cast<std::uint16_t>(n), buf,
                                     &written))
            return finish(ZtioToGeneral(r));
        physical += n;
        done += n;
        pos += n;
        want -= n;
    }
    if (want == 0) return finish(ZT_OK);

    BlockBuffer blk(b.bs);
    if (!blk.get()) return finish(ZT_ERR_NOMEM);
    // Worked example: pos 700 with h 128 and bs 512 gives within 60. Block 640 is read, up to 452
    // bytes are copied in at offset 60, and all 512 are written back.
    const std::uint32_t within = (pos - b.h) % b.bs;
    if (within != 0 || want < b.bs) {
        // the block holding the start: read, merged and written back whole
        const std::uint32_t start = pos - within;
        if (ZtioResult r = b.read_plain(start, blk.get())) return finish(r);
        const std::uint32_t take = want < b.bs - within ? want : b.bs - within;
        std::memcpy(blk.get() + within, buf + done, take);
        if (ZtioResult r = b.write_block(start, blk.get(), b.bs)) return finish(r);
        physical += b.bs;
        done += take;
        want -= take;
        // pos moves to the next block boundary, so the whole-block step below starts aligned.
        pos = start + b.bs;
    }
    if (want >= b.bs) {
        // whole blocks enciphered in the caller's buffer, written in one piece
        const std::uint32_t n = want / b.bs * b.bs;
        // The blocks are enciphered in place, so the caller's buffer holds ciphertext for these
        // bytes afterwards.
        if (ZtioResult r = b.write_block(pos, buf + done, n)) return finish(r);
        physical += n;
        done += n;
        want -= n;
        pos += n;
    }
    if (want > 0) {
        // the last part, merged over the beginning of the block after
        if (ZtioResult r = b.read_plain(pos, blk.get())) return finish(r);
        // The remaining want bytes overwrite the start of the existing plain block; the rest of
        // that block keeps its old content.
        std::memcpy(blk.get(), buf + done, want);
        if (ZtioResult r = b.write_block(pos, blk.get(), b.bs)) return finish(r);
        physical += b.bs;
    }
    return finish(ZT_OK);
}

}  // namespace

// ---------------------------------------------------------------------------

ZtioResult encOpen(const char* path, int mode, ZtioFile* file, EncFile* enc) {
    // clear_state runs before the open, so the EncFile must come in with password and cipher null
    // or owned.
    if (!enc || !file) return ZtioToGeneral(ZTIO_ERR_NOENT);
    enc->file = file;
    clear_state(enc);
    enc->block_size = 0;
    enc->logical_size = 0;
    if (ZtioResult r = ZtioOpen_(path, mode, file, 1)) return ZtioToGeneral(r);
    unsigned char h[24];
    std::uint16_t got = 0;
    // The logical size comes from a packet header when the ID matches and the prefix is at least
    // 24 bytes. Otherwise it is the physical size, and it stays 0 if even that fails.
    if (ZtioRead(file, 0, sizeof h, h, &got) == ZTIO_OK && std::memcmp(h, ZTC_ID, 4) == 0 &&
        le::get16(h + ZTC_PREFIX_OFFSET) >= 24) {
        enc->logical_size = le::get32(h + ZTC_LOGICAL_SIZE);
    } else {
        std::uint32_t size = 0;
        if (ZtioSize(file, &size) == ZTIO_OK) enc->logical_size = size;
    }
    // The position is left at 0 whichever branch ran.
    pk_seek(file, 0);
    return ZT_OK;
}

// cancelled is set only when the password source gives nothing; a wrong password leaves it at 0.
ZtioResult encVerify(EncFile* enc, int* cancelled) {
    int local_cancel = 0;
    if (!cancelled) cancelled = &local_cancel;
    *cancelled = 0;
    if (!enc || !enc->file) return ZtioToGeneral(ZTIO_ERR_NOENT);
    std::uint32_t kind = ENC_KIND_PLAIN;
    std::uint16_t word = 0;
    ZtioResult r = fioTestpass(enc->file, &kind, &word, &enc->version_kind);
    if (r) {
        clear_state(enc);
        return ZtioToGeneral(r);
    }
    // The state is cleared on success too, so repeated verification starts fresh. The kind is
    // stored afterwards because clear_state resets it to plain.
    clear_state(enc);
    enc->encryption_kind = kind;
    if (kind != ENC_KIND_PLAIN) {
        ZtmmBlock pw = ask_password(enc);
        if (!pw.get()) {
            *cancelled = 1;
            r = PACKET_ERR_PASSWORD;
        } else {
            r = kind == ENC_KIND_50 ? verify50(enc, pw, word) : verify60(enc, pw);
        }
        if (r) {
            clear_state(enc);
            return r;
        }
    }
    // On success the position is put back at the start, as encOpen leaves it.
    pk_seek(enc->file, 0);
    return ZT_OK;
}

// Only a cancel closes the file. Any other failure leaves it open for the caller to close.
ZtioResult encVerifyOpen(const char* path, int mode, ZtioFile* file, EncFile* enc,
                         int* cancelled) {
    int local_cancel = 0;
    if (!cancelled) cancelled = &local_cancel;
    *cancelled = 0;
    if (ZtioResult r = encOpen(path, mode, file, enc)) return r;
    const ZtioResult r = encVerify(enc, cancelled);
    if (*cancelled) encClose(enc);
    return r;
}

ZtioResult encRead(EncFile* enc, std::uint32_t offset, std::uint16_t length, void* buffer,
                   std::uint16_t* count) {
    std::uint16_t local_count = 0;
    // A null count is replaced by a local one, so the branches can always write through it.
    if (!count) count = &local_count;
    *count = 0;
    if (!enc || !enc->file || (!buffer && length)) return ZtioToGeneral(ZTIO_ERR_NOENT);
    auto* out = static_cast<unsigned char*>(buffer);
    switch (enc->encryption_kind) {
        case ENC_KIND_PLAIN:
            return ZtioToGeneral(ZtioRead(enc->file, offset, length, out, count));
        case ENC_KIND_50: {
            // Deciphering uses the bytes actually read, even when the read reports an error.
            // fioWcrypt50 is called with after_read set, so it locates them back from the current
            // position.
            const ZtioResult r = ZtioRead(enc->file, offset, length, out, count);
            if (*count) fioWcrypt50(enc->file, out, *count, enc->password, 1);
            return ZtioToGeneral(r);
        }
        case ENC_KIND_60:
            return read60(enc, offset, length, out, count);
        default:
            return ZT_ERR_UNSUPPORTED;
    }
}

// A plain file gets whence as given. The other kinds need an absolute position first.
ZtioResult encWrite(EncFile* enc, int whence, std::uint32_t offset, std::uint16_t length,
                    void* buffer, std::uint16_t* count) {
    std::uint16_t local_count = 0;
    if (!count) count = &local_count;
    *count = 0;
    if (!enc || !enc->file || (!buffer && length)) return ZtioToGeneral(ZTIO_ERR_NOENT);
    auto* buf = static_cast<unsigned char*>(buffer);
    if (enc->encryption_kind == ENC_KIND_PLAIN)
        return ZtioToGeneral(ZtioWrite(enc->file, whence, offset, length, buf, count));
    std::uint32_t at = 0;
    if (ZtioResult r = resolve(enc->file, whence, offset, &at)) return ZtioToGeneral(r);
    switch (enc->encryption_kind) {
        case ENC_KIND_50:
            // The position is set to at, so fioWcrypt50 without after_read takes at itself. The
            // caller's buffer is left enciphered afterwards.
            if (ZtioResult r = pk_seek(enc->file, at)) return ZtioToGeneral(r);
            fioWcrypt50(enc->file, buf, length, enc->password, 0);
            return ZtioToGeneral(ZtioWrite(enc->file, SEEK_CUR, 0, length, buf, count));
        case ENC_KIND_60:
            return write60(enc, at, length, buf, count);
        default:
            return ZT_ERR_UNSUPPORTED;
    }
}

std::uint32_t encSize(const EncFile* enc) {
    return enc ? enc->logical_size : 0;
}

// The descriptor is set to -1 even when the close fails, so a second encClose never closes it
// again.
ZtioResult encClose(EncFile* enc) {
    if (!enc) return ZT_OK;
    clear_state(enc);
    enc->cipher_kind = 0;
    enc->block_size = 0;
    enc->logical_size = 0;
    ZtioResult r = ZTIO_OK;
    if (enc->file) {
        if (enc->file->descriptor >= 0) r = ZtioClose(enc->file);
        enc->file->descriptor = -1;
    }
    return ZtioToGeneral(r);
}

ZtioResult fioaddEncryption6(EncFile* enc, std::uint16_t flags, std::uint16_t days,
                             std::uint8_t hours, std::uint8_t minutes) {
    if (!enc || !enc->file) return ZtioToGeneral(ZTIO_ERR_NOENT);
    // The header size is at least ZTC_HEADER_SIZE. If fewer than 2 bytes can be read it stays 0,
    // and the blocks then start at byte 0.
    if (enc->header_size == 0) {
        unsigned char h[2];
        std::uint16_t got = 0;
        pk_peek(enc->file, ZTC_PREFIX_OFFSET, 2, h, &got);
        if (got == 2) {
            const std::uint16_t v = le::get16(h);
            enc->header_size = v < ZTC_HEADER_SIZE ? ZTC_HEADER_SIZE : v;
        }
    }
    enc->block_size = ENC_BLOCK_SIZE;
    std::memset(enc->key_block, 0, sizeof enc->key_block);

    const std::uint16_t kind = jrbuflastZTchar();
    if (enc->cipher) jrbufscanZTcharex(enc->cipher_kind, enc->cipher);
    enc->cipher = jrbuflength(kind);
    if (!enc->cipher) return ZT_ERR_NOMEM;
    enc->encryption_kind = ENC_KIND_60;
    enc->version_kind = ENC_KIND_60;
    enc->cipher_kind = kind;

    PackedPassword packed;
    // Without a source, packed is used as it was constructed.
    if (enc->password_source) {
        ZtmmBlock pw = ask_password(enc);
        // An owner whose source gives no password gets no file that only
        // the empty password would open.
        if (!pw.get()) {
            clear_state(enc);
            return PACKET_ERR_PASSWORD;
        }
        if (!pk_pack_password(pw, false, packed)) {
            clear_state(enc);
            return ZT_ERR_NOMEM;
        }
    }
    const CipherValidity validity{days, hours, minutes};
    // CIPHER_FLAG_FIXED_SIZE is always added so verify60 accepts the file later.
    // CIPHER_FLAG_ENCIPHERED must come from the caller's flags, or verify60 will treat the file as
    // plain.
    const ZtioResult r = jrbuffirstZTcode(
        kind, packed.length, ENC_BLOCK_SIZE,
        static_cast<std::uint16_t>(flags | CIPHER_FLAG_FIXED_SIZE | CIPHER_FLAG_ENGINE), &validity,
        packed.bytes, enc->key_block, enc->cipher);
    // nothing may be written under a key that no key block records
    if (r) clear_state(enc);
    return r;
}

ZtioResult fioTestpass(ZtioFile* file, std::uint32_t* encryption_kind, std::uint16_t* check_word,
                       std::uint32_t* version_kind) {
    if (!file) return ZTIO_ERR_NOENT;
    std::uint32_t size = 0;
    if (ZtioResult r = ZtioSize(file, &size)) return r;
    if (encryption_kind) *encryption_kind = ENC_KIND_PLAIN;
    // For files of 15 bytes or fewer, and for files without the ID, check_word and version_kind
    // are not written.
    if (size <= 15) return ZTIO_OK;
    unsigned char h[16];
    if (ZtioResult r = pk_peek(file, 0, sizeof h, h)) return r;
    if (std::memcmp(h, ZTC_ID, 4) != 0) return ZTIO_OK;
    std::uint32_t version = 0;
    // Product 1 with file type 10 gives 60 for major 2, 51 for a nonzero minor and 50 otherwise.
    // Any other header gives 0.
    if (h[ZTC_PRODUCT] == 1 && h[ZTC_FILE_TYPE] == 10)
        version = h[ZTC_MAJOR] == 2 ? 60 : h[ZTC_MINOR] ? 51 : 50;
    if (version_kind) *version_kind = version;
    const std::uint16_t word = le::get16(h + ZTC_ENC_WORD);
    if (check_word) *check_word = word;
    // A zero word means plain and the key-block marker means kind 60; any other word is taken as a
    // kind-50 check word.
    if (encryption_kind)
        *encryption_kind = word == 0                        ? ENC_KIND_PLAIN
                           : word == ZTC_ENC_WORD_KEY_BLOCK ? ENC_KIND_60
                                                            : ENC_KIND_50;
    return ZTIO_OK;
}

ZtioResult fioGetEncBlock(ZtioFile* file, unsigned char* key_block, int* found,
                          std::uint16_t* cipher_kind) {
    if (found) *found = 0;
    if (!file || !key_block) return ZTIO_ERR_NOENT;
    unsigned char h[28];
    if (ZtioResult r = pk_peek(file, 0, sizeof h, h)) return r;
    if (cipher_kind) *cipher_kind = le::get16(h + ZTC_CIPHER_KIND);
    const std::uint16_t at = le::get16(h + ZTC_KEY_OFFSET);
    // An offset of 23 or less counts as no key block. The cipher kind is still reported in that
    // case.
    if (at > 23) {
        if (ZtioResult r = pk_peek(file, at, CIPHER_KEY_BLOCK_SIZE, key_block)) return r;
        if (found) *found = 1;
    }
    return ZTIO_OK;
}

int fioVerify50Pass(const std::uint8_t* password, std::uint16_t check_word) {
    // 0 means the password's check matches the header word and 1 means it does not.
    return pk_check50(password) == check_word ? 0 : 1;
}

ZtioResult fioWcrypt50(ZtioFile* file, std::uint8_t* buffer, std::uint16_t length,
                       const std::uint8_t* password, int after_read) {
    if (!file || (!buffer && length)) return ZTIO_ERR_NOENT;
    std::uint32_t pos = 0;
    if (ZtioResult r = ZtioTell(file, &pos)) return r;
    // Worked example: after reading 100 bytes the position is 300, so the data began at 200.
    const std::uint32_t at = after_read ? pos - length : pos;
    pk_wcrypt50(at, buffer, length, password);
    return ZTIO_OK;
}
