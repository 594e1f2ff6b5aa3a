// The ZTC header: a fresh one for a new packet file, the patch of a finished
// file's header.
#include "packet/ztcfile.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "packet/cipher.h"
#include "packet/packet_io.h"
#include "runtime/le.h"
#include "text/ztd.h"

namespace {

// The filler behind the fields: a 512-byte zero block enciphered under a key
// block made from 64 random bytes seeded by the time of day.  Only meant to
// make headers differ; with no cipher context the block stays zero.
void header_filler(unsigned char header[ZTC_HEADER_SIZE]) {
    const std::uint16_t kind = jrbuflastZTchar();
    void* ctx = jrbuflength(kind);
    if (!ctx) return;
    ZtdDatim now{};
    unixgtdat(&now);
    const std::uint32_t seed = static_cast<std::uint32_t>(now.hour) << 24 |
                               static_cast<std::uint32_t>(now.minute) << 16 |
                               static_cast<std::uint32_t>(now.second) << 8;
    unsigned char pw[CIPHER_RANDOM_SIZE];
    unsigned char kb[CIPHER_KEY_BLOCK_SIZE];
    if (jrbufscanZTcode(kind, seed, pw) == CIPHER_OK &&
        jrbuffirstZTcode(kind, sizeof pw, ZTC_HEADER_SIZE, CIPHER_FLAG_ENCIPHERED, nullptr, pw, kb,
                         ctx) == CIPHER_OK)
        jrbufretouch(kind, 2, ZTC_HEADER_SIZE, header, ctx);
    jrbufscanZTcharex(kind, ctx);
}

}  // namespace

ZtioResult fioaddZTCHeader(EncFile* enc, std::uint8_t product, std::uint8_t file_type,
                           std::uint8_t major, std::uint8_t minor) {
    if (!enc || !enc->file) return ZTIO_ERR_NOENT;
    unsigned char h[ZTC_HEADER_SIZE] = {};
    header_filler(h);
    std::memcpy(h, ZTC_ID, 4);
    le::put32(h + ZTC_DOC_OFFSET, ZTC_HEADER_SIZE);
    h[ZTC_PRODUCT] = product;
    h[ZTC_FILE_TYPE] = file_type;
    h[ZTC_MAJOR] = major;
    h[ZTC_MINOR] = minor;
    le::put16(h + ZTC_ENC_WORD, 0);
    le::put16(h + ZTC_PREFIX_OFFSET, ZTC_HEADER_SIZE);
    le::put16(h + ZTC_CONSTANT, 4);
    le::put16(h + ZTC_KEY_OFFSET, 0);
    le::put32(h + ZTC_LOGICAL_SIZE, 0);
    le::put16(h + ZTC_CIPHER_KIND, jrbuflastZTchar());
    enc->header_size = ZTC_HEADER_SIZE;
    enc->cipher_kind = jrbuflastZTchar();
    std::uint16_t count = 0;
    return ZtioWrite(enc->file, SEEK_SET, 0, ZTC_HEADER_SIZE, h, &count);
}

ZtioResult fiocreateZTCFile(const char* path, std::uint8_t product, std::uint8_t file_type,
                            std::uint8_t major, std::uint8_t minor, EncFile* enc) {
    if (!enc) return ZtioToGeneral(ZTIO_ERR_NOENT);
    if (ZtioResult r = ZtioReplace_(path, enc->file)) return ZtioToGeneral(r);
    return ZtioToGeneral(fioaddZTCHeader(enc, product, file_type, major, minor));
}

ZtioResult fioupdateFileHeader(EncFile* enc, std::uint32_t logical_size) {
    if (!enc || !enc->file || enc->file->descriptor < 0) return ZT_OK;
    unsigned char head[16];
    std::uint16_t got = 0;
    ZtioResult r = ZtioRead(enc->file, 0, sizeof head, head, &got);
    if (r == ZTIO_ERR_EOF) return PACKET_ERR_SHORT;
    if (r) return ZtioToGeneral(r);
    const std::uint16_t size = le::get16(head + ZTC_PREFIX_OFFSET);
    if (size < ZTC_KEY_BLOCK_AT) return ZT_OK;

    std::unique_ptr<unsigned char[]> h(new (std::nothrow) unsigned char[size]());
    if (!h) return ZT_ERR_NOMEM;
    r = ZtioRead(enc->file, 0, size, h.get(), &got);
    if (r == ZTIO_ERR_EOF) return PACKET_ERR_SHORT;
    if (r) return ZtioToGeneral(r);

    le::put32(h.get() + ZTC_LOGICAL_SIZE, logical_size);
    if (enc->encryption_kind == ENC_KIND_60) {
        le::put16(h.get() + ZTC_ENC_WORD, ZTC_ENC_WORD_KEY_BLOCK);
        std::uint32_t at = le::get16(h.get() + ZTC_KEY_OFFSET);
        // A key block offset that would put the block past the header's end
        // is moved to the usual place; a header too small even for that
        // cannot carry the key block.
        if (at < ZTC_KEY_BLOCK_AT || at + CIPHER_KEY_BLOCK_SIZE > size) at = ZTC_KEY_BLOCK_AT;
        if (at + CIPHER_KEY_BLOCK_SIZE > size) return ZT_ERR_FAIL;
        le::put16(h.get() + ZTC_KEY_OFFSET, static_cast<std::uint16_t>(at));
        std::memcpy(h.get() + at, enc->key_block, CIPHER_KEY_BLOCK_SIZE);
    } else if (enc->encryption_kind == ENC_KIND_50 && enc->password) {
        // the data stays enciphered: the word keeps the password's check value
        le::put16(h.get() + ZTC_ENC_WORD, pk_check50(enc->password));
    } else {
        le::put16(h.get() + ZTC_ENC_WORD, 0);
    }
    std::uint16_t written = 0;
    r = ZtioWrite(enc->file, SEEK_SET, 0, size, h.get(), &written);
    if (r) return ZtioToGeneral(r);
    return written == size ? ZT_OK : PACKET_ERR_SHORT;
}
