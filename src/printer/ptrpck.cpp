// Reading one packet of a packet file whole: the printer packet of the
// settings files and, through the same steps, the administrators' list.
#include "printer/ptrpck.h"

#include <fcntl.h>

#include <cstdlib>
#include <cstring>

#include "packet/pfx.h"
#include "packet/ztcfile.h"

namespace {

// The open packet file and its loaded packets, released on every path.
struct OpenPackets {
    ZtioFile zf;
    PrefixFile pf;
    PrefixArea* area = nullptr;

    ~OpenPackets() {
        if (area) pfxfreePrefixArea(area);
        if (zf.descriptor >= 0) iopfxClose(&pf);
        pfx_index_free(pf.index);
        pf.index = nullptr;
    }
};

bool header_is(ZtioFile* zf, const PacketWant& want) {
    unsigned char h[16];
    std::uint16_t got = 0;
    return ZtioRead(zf, 0, sizeof h, h, &got) == ZTIO_OK && got == sizeof h &&
           std::memcmp(h, ZTC_ID, sizeof ZTC_ID) == 0 && h[ZTC_PRODUCT] == want.product &&
           h[ZTC_FILE_TYPE] == want.file_type;
}

}  // namespace

ZtioResult ReadPacketWhole(const char* path, EncFile* enc, const PacketWant& want,
                           std::uint8_t** buffer, std::uint32_t* length) {
    if (length) *length = 0;
    if (buffer) *buffer = nullptr;
    if (!enc || !buffer || !length) return ZT_ERR_UNSUPPORTED;

    OpenPackets f;
    int cancelled = 0;
    // (A fifo at the path must not keep the installer waiting.)
    ZtioResult r = encVerifyOpen(path, O_RDONLY | O_NONBLOCK, &f.zf, enc, &cancelled);
    f.pf.enc = enc;
    if (r) return r;  // a file left open by a refused password is closed on the way out
    if (want.product && !header_is(&f.zf, want)) return PTR_ERR_NOT_OURS;

    // A file that ends with its header has no packets; a damaged index is
    // reported as such rather than read as an empty file.
    PrefixIndex* index = nullptr;
    r = pfxreadFilePrefixIndex(&f.pf, &index);
    if (r == ZT_ERR_EOF) return ZT_OK;
    if (r) return r;

    f.area = pfxnewPrefixArea();
    if (!f.area) return ZT_ERR_NOMEM;
    pfxloadFilePrefixes(f.area, &f.pf);
    const std::uint16_t in_area = pfxgetPrefix(f.area, want.type, 0);
    const std::uint16_t in_file = pfxgetFilePrefix(&f.pf, want.type, 0);
    if (!in_file) return ZT_OK;
    // The load stops at the first packet the file does not hold whole.
    if (in_area != in_file) return PTR_ERR_SHORT_PACKET;
    const std::int64_t size = pfxgetFilePrefixSize(&f.pf, in_file);
    if (size <= 0) return size < 0 ? PTR_ERR_SHORT_PACKET : ZT_OK;

    auto* data = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(size), 1));
    if (!data) return ZT_ERR_NOMEM;
    if (pfxreadPrefixData(f.area, in_area, 0, data, static_cast<std::uint32_t>(size)) != size) {
        std::free(data);
        return PTR_ERR_SHORT_PACKET;
    }
    *buffer = data;
    *length = static_cast<std::uint32_t>(size);
    return ZT_OK;
}

ZtioResult ReadPtrPacket(std::uint8_t type, std::uint8_t** buffer, std::uint32_t* length,
                         const char* dir, const char* name) {
    if (length) *length = 0;
    char path[ZTIO_PATH_MAX + 1];
    if (ZtioResult r = ZtioPathBuild(dir, name, nullptr, nullptr, path)) return ZtioToGeneral(r);
    EncFile enc;  // no password source: an enciphered settings file is refused
    const ZtioResult r = ReadPacketWhole(path, &enc, PacketWant{type}, buffer, length);
    return r == ZT_ERR_NOENT ? ZT_OK : r;
}

void CnvtP_EntryBuf(const std::uint8_t* source, std::uint32_t source_size,
                    std::uint8_t* destination) {
    std::memset(destination, 0, ptrrec::kSize);
    const std::size_t n = source_size < ptrrec::kSize ? source_size : ptrrec::kSize;
    if (n) std::memcpy(destination, source, n);
}
