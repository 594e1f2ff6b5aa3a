// The administrators file: reading the list, writing it anew enciphered,
// appending entries.
#include "printer/addadmin.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "packet/cipher.h"
#include "packet/pfx.h"
#include "packet/ztcfile.h"
#include "printer/ptrpck.h"
#include "runtime/le.h"
#include "runtime/owned.h"
#include "runtime/ztpath.h"

namespace {

constexpr std::size_t kPasswordBlock = 64;
constexpr std::size_t kPasswordLength = 31;
constexpr std::uint32_t kInitialPacket = ADMIN_RECORD_SIZE;

ZtioResult admin_path(AdminFileState& st) {
    if (!st.have_path) {
        if (ZtioResult r =
                ZtioPathBuild(getztpath(ZT_PATH_DEST), ADMIN_FILE_NAME, nullptr, nullptr, st.path))
            return ZtioToGeneral(r);
        st.have_path = true;
    }
    return ZT_OK;
}

void pack(const AdminEntry& e, std::uint8_t* rec) {
    rec[0] = e.flags;
    le::put32(rec + 1, e.id);
    std::memcpy(rec + 5, e.name, ADMIN_NAME_SIZE);
}

}  // namespace

void SetAdminName(AdminEntry* entry, const char* name) {
    std::memset(entry->name, 0, ADMIN_NAME_SIZE);
    if (name) std::memcpy(entry->name, name, strnlen(name, ADMIN_NAME_SIZE));
}

AdminFileState::AdminFileState() {
    enc.version_kind = ENC_KIND_60;
    enc.encryption_kind = ENC_KIND_60;
    enc.cipher_kind = CIPHER_KIND_768;
    enc.block_size = ENC_BLOCK_SIZE;
    enc.password_source = AdminPassword;
}

AdminFileState& AdminFileGlobal() {
    static AdminFileState state;
    return state;
}

std::uint8_t* AdminPassword(std::uint32_t) {
    unsigned char random[CIPHER_RANDOM_SIZE];
    if (jrbufscanZTcode(CIPHER_KIND_768, ADMIN_PASSWORD_SEED, random) != CIPHER_OK) return nullptr;
    auto* pw = static_cast<std::uint8_t*>(ZtmmAlloc_(kPasswordBlock));
    if (!pw) return nullptr;
    std::memset(pw, 0, kPasswordBlock);
    std::memcpy(pw, random, kPasswordLength);
    return pw;
}

ZtioResult ReadZtpPermsPacket(std::uint8_t type, std::uint8_t** buffer, std::uint32_t* length,
                              AdminFileState& st) {
    if (length) *length = 0;
    if (buffer) *buffer = nullptr;
    if (ZtioResult r = admin_path(st)) return r;
    return ReadPacketWhole(st.path, &st.enc, PacketWant{type, ADMIN_PRODUCT, ADMIN_FILE_TYPE},
                           buffer, length);
}

ZtioResult CreateZtpPermsPacket(std::uint8_t type, const std::uint8_t* data, std::uint32_t length,
                                AdminFileState& st) {
    if (length && !data) return ZT_ERR_UNSUPPORTED;
    if (ZtioResult r = admin_path(st)) return r;
    ZtioFile zf;
    EncFile& enc = st.enc;
    enc.file = &zf;
    PrefixFile pf;
    pf.enc = &enc;
    PrefixArea* area = nullptr;
    // The new file replaces the old one when it is closed, and only then:
    // a failure on the way leaves the list as it was.
    auto finish = [&](ZtioResult r, bool put_in_place = true) {
        if (area) pfxfreePrefixArea(area);
        if (zf.descriptor >= 0) {
            if (r != ZT_OK || !put_in_place) ZtioAbandon(&zf);
            const ZtioResult c = encClose(&enc);  // (closes what is still open)
            if (r == ZT_OK) r = c;
        }
        pfx_index_free(pf.index);
        pf.index = nullptr;
        enc.file = nullptr;
        return r;
    };

    if (ZtioResult r = fiocreateZTCFile(st.path, ADMIN_PRODUCT, ADMIN_FILE_TYPE, 0, 0, &enc))
        return finish(r);
    if (ZtioResult r = fioaddEncryption6(&enc, CIPHER_FLAG_ENCIPHERED, 0, 0, 0)) return finish(r);

    area = pfxnewPrefixArea();
    if (!area) return finish(ZT_ERR_NOMEM);
    if (std::uint16_t old = pfxgetPrefix(area, type, 0)) pfxdeletePrefix(area, old);
    if (length) {
        const std::uint16_t i = pfxnewPrefix(area, type, 0, kInitialPacket);
        if (!i) return finish(ZT_ERR_NOMEM);
        std::uint32_t written = 0;
        if (ZtioResult r = pfxwritePrefixData(area, i, 0, data, length, &written)) return finish(r);
    }

    if (pfxdiskPrefixSize(area) < static_cast<std::int64_t>(ADMIN_RECORD_SIZE)) {
        // an empty list: no file at all
        finish(ZT_OK, false);
        area = nullptr;
        const ZtioResult d = ZtioDelete(st.path);
        return d == ZTIO_OK || d == ZTIO_ERR_NOENT ? ZT_OK : ZtioToGeneral(d);
    }
    if (ZtioResult r = pfxsavePrefix(area, &pf)) return finish(r);
    if (ZtioResult r = fioupdateFileHeader(&enc, encSize(&enc))) return finish(r);
    // Every user's installer adds to the one list.  The mode is set on the
    // file that was written, never on whatever its name might lead to.
    ::fchmod(zf.descriptor, 0666);
    return finish(ZT_OK);
}

ZtioResult AddAdministratorsToList(const AdminEntry* entries, std::uint32_t count,
                                   AdminFileState& st) {
    if (!entries || count == 0) return ZT_OK;
    std::uint8_t* old = nullptr;
    std::uint32_t old_length = 0;
    // An unreadable list (no file, no packet, damaged, another password) is
    // replaced by the new entries alone; one that only wanted memory to be
    // read is left as it is.
    const ZtioResult read = ReadZtpPermsPacket(ADMIN_PACKET_TYPE, &old, &old_length, st);
    OwnedBlock<std::uint8_t> old_guard(old);
    if (read == ZT_ERR_NOMEM) return read;
    if (read != ZT_OK) old_length = 0;
    const std::size_t kept = old_length / ADMIN_RECORD_SIZE * ADMIN_RECORD_SIZE;

    const std::size_t total = kept + static_cast<std::size_t>(count) * ADMIN_RECORD_SIZE;
    if (total > 0xFFFFFFFFu) return ZT_ERR_UNSUPPORTED;
    // Memory refused here must not cost the administrators already listed.
    OwnedBlock<std::uint8_t> list(static_cast<std::uint8_t*>(std::malloc(total)));
    if (!list) return ZT_ERR_NOMEM;
    if (kept) std::memcpy(list.get(), old, kept);
    for (std::uint32_t i = 0; i < count; ++i)
        pack(entries[i], list.get() + kept + static_cast<std::size_t>(i) * ADMIN_RECORD_SIZE);
    return CreateZtpPermsPacket(ADMIN_PACKET_TYPE, list.get(), static_cast<std::uint32_t>(total),
                                st);
}
