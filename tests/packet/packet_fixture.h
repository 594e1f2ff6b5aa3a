// Fixtures of the packet file tests: a scripted password source, a writer
// of 5.x prefix files, and packet files made with the system's own
// functions.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "packet/encfile.h"
#include "packet/pfx.h"
#include "packet/ztcfile.h"
#include "runtime/le.h"
#include "runtime/rt_tmp.h"
#include "runtime/ztmm.h"

// ---- password source ------------------------------------------------------------

// The answers the password source gives, in turn (the last one repeats);
// a null answer is "no password".
struct PasswordScript {
    std::vector<const char*> answers;
    unsigned asked = 0;
};
inline PasswordScript g_script;

inline std::uint8_t* scripted_password(std::uint32_t) {
    const unsigned i = g_script.asked++;
    if (g_script.answers.empty()) return nullptr;
    const char* a = g_script.answers[i < g_script.answers.size() ? i : g_script.answers.size() - 1];
    if (!a) return nullptr;
    const std::size_t n = std::strlen(a) + 1;
    auto* p = static_cast<std::uint8_t*>(ZtmmAlloc_(static_cast<std::uint32_t>(n)));
    if (p) std::memcpy(p, a, n);
    return p;
}

inline void script_passwords(std::vector<const char*> answers) {
    g_script.answers = std::move(answers);
    g_script.asked = 0;
}

// ---- files ----------------------------------------------------------------------------

inline void put_file(const std::string& path, const std::string& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) std::abort();
    if (!bytes.empty() && ::write(fd, bytes.data(), bytes.size()) != (ssize_t)bytes.size())
        std::abort();
    ::close(fd);
}

inline std::uint16_t get16(const std::string& s, std::size_t at) {
    return le::get16(reinterpret_cast<const unsigned char*>(s.data()) + at);
}
inline std::uint32_t get32(const std::string& s, std::size_t at) {
    return le::get32(reinterpret_cast<const unsigned char*>(s.data()) + at);
}
inline void set16(std::string& s, std::size_t at, std::uint16_t v) {
    le::put16(reinterpret_cast<unsigned char*>(s.data()) + at, v);
}
inline void set32(std::string& s, std::size_t at, std::uint32_t v) {
    le::put32(reinterpret_cast<unsigned char*>(s.data()) + at, v);
}

// Bytes that tell packets apart.
inline std::string pattern(std::size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 17 + 7) >> 1);
    return s;
}

// ---- packet files made with the system's functions --------------------------------------

struct PacketSpec {
    std::uint16_t index;  // 0: the next free slot
    std::uint8_t type;
    std::uint8_t flags;
    std::string data;
};

// A new packet file with a fresh header, open read-write, closed at the end
// of the scope (only then is it at its name).  r: what the creation
// answered.
struct NewPacketFile {
    ZtioFile zf;
    EncFile enc;
    PrefixFile pf;
    ZtioResult r;
    explicit NewPacketFile(const std::string& path, std::uint8_t product = 1,
                           std::uint8_t type = 1, std::uint8_t major = 0, std::uint8_t minor = 0) {
        enc.file = &zf;
        pf.enc = &enc;
        r = fiocreateZTCFile(path.c_str(), product, type, major, minor, &enc);
    }
    ~NewPacketFile() {
        iopfxClose(&pf);
        pfx_index_free(pf.index);
    }
    // The bytes written so far.
    std::string bytes() const {
        std::string s;
        char buf[4096];
        ssize_t n;
        for (off_t at = 0; (n = ::pread(zf.descriptor, buf, sizeof buf, at)) > 0; at += n)
            s.append(buf, static_cast<std::size_t>(n));
        return s;
    }
    // Turns it into a kind-60 file whose password source gives `password`.
    ZtioResult encipher(const char* password) {
        script_passwords({password});
        enc.password_source = scripted_password;
        return fioaddEncryption6(&enc, 2, 0, 0, 0);
    }
};

// Writes two bytes of the header as they are.
inline ZtioResult poke16(ZtioFile& zf, std::uint32_t at, std::uint16_t v) {
    unsigned char b[2];
    le::put16(b, v);
    std::uint16_t n = 0;
    return ZtioWrite(&zf, SEEK_SET, at, 2, b, &n);
}

// Creates a packet file: a fresh header, kind 60 when a password is given,
// the packets saved and the header finished.  0 or the first failure.
inline ZtioResult make_packet_file(const std::string& path, const std::vector<PacketSpec>& packets,
                                   const char* password = nullptr) {
    NewPacketFile f(path);
    ZtioResult r = f.r;
    if (!r && password) r = f.encipher(password);
    PrefixArea* area = pfxnewPrefixArea();
    for (const PacketSpec& p : packets) {
        if (r) break;
        const std::uint16_t i =
            p.index ? pfxforceNewPrefix(area, p.index, p.type, p.flags, 0)
                    : pfxnewPrefix(area, p.type, p.flags, 0);
        std::uint32_t w = 0;
        if (!i) r = ZT_ERR_NOMEM;
        else r = pfxwritePrefixData(area, i, 0, p.data.data(), p.data.size(), &w);
    }
    if (!r) r = pfxsavePrefix(area, &f.pf);
    if (!r) r = fioupdateFileHeader(&f.enc, encSize(&f.enc));
    pfxfreePrefixArea(area);
    const ZtioResult c = iopfxClose(&f.pf);
    return r ? r : c;
}

// An open packet file for reading, closed at the end of the scope.
struct OpenPacketFile {
    ZtioFile zf;
    EncFile enc;
    PrefixFile pf;
    ZtioResult opened = 0;
    int cancelled = 0;
    explicit OpenPacketFile(const std::string& path, int mode = O_RDONLY) {
        enc.password_source = scripted_password;
        opened = encVerifyOpen(path.c_str(), mode, &zf, &enc, &cancelled);
        pf.enc = &enc;
    }
    ~OpenPacketFile() {
        if (zf.descriptor >= 0) iopfxClose(&pf);
        pfx_index_free(pf.index);
    }
};

// Whether an enciphered file opened without a password source is refused
// as cancelled and closed again.
inline bool refused_without_source(const std::string& path) {
    ZtioFile zf;
    EncFile enc;
    int cancelled = 0;
    const ZtioResult r = encVerifyOpen(path.c_str(), O_RDONLY, &zf, &enc, &cancelled);
    return r == PACKET_ERR_PASSWORD && cancelled == 1 && zf.descriptor == -1;
}

// ---- 5.x prefix files -------------------------------------------------------------------

// The older format, which the system only reads: a 16-byte header, a chain
// of index blocks of 10-byte entries from offset 16, then the packet data.
// With a password every byte from offset 16 on goes through the kind-50
// stream, and the header's encryption word holds the password's check value.
struct Legacy5x {
    struct Packet {
        std::uint16_t type;
        std::string data;
    };
    std::vector<std::vector<Packet>> blocks;  // the packets of each index block
    std::string password;                     // as stored: upper case; empty: plain
    bool end_marker = false;  // a type-0 entry closes the last block

    // The offsets of the blocks in the file built.
    std::vector<std::uint32_t> block_offsets() const {
        std::vector<std::uint32_t> at;
        std::uint32_t pos = 16;
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            at.push_back(pos);
            pos += 10 * entries(b);
        }
        return at;
    }
    std::uint16_t entries(std::size_t b) const {
        const bool last = b + 1 == blocks.size();
        return static_cast<std::uint16_t>(1 + blocks[b].size() + (last && end_marker ? 1 : 0));
    }

    static std::uint16_t check_value(const std::string& pw) {
        std::uint16_t h = 0;
        for (unsigned char c : pw) h = static_cast<std::uint16_t>(((h >> 1) | (h << 15)) ^ c);
        return h <= 15 ? static_cast<std::uint16_t>(h | 0x8000) : h;
    }

    std::string build() const {
        const std::vector<std::uint32_t> at = block_offsets();
        std::uint32_t data_at = 16;
        for (std::size_t b = 0; b < blocks.size(); ++b) data_at += 10 * entries(b);
        std::string index, data;
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            std::string e(10, '\0');
            set16(e, 0, 0xFFFB);
            set16(e, 2, entries(b));
            set16(e, 4, static_cast<std::uint16_t>(10 * entries(b)));
            set32(e, 6, b + 1 < blocks.size() ? at[b + 1] : 0);
            index += e;
            for (const Packet& p : blocks[b]) {
                set16(e, 0, p.type);
                set32(e, 2, static_cast<std::uint32_t>(p.data.size()));
                set32(e, 6, data_at + static_cast<std::uint32_t>(data.size()));
                index += e;
                data += p.data;
            }
            if (b + 1 == blocks.size() && end_marker) index += std::string(10, '\0');
        }
        std::string file(16, '\0');
        file[0] = '\xFF';
        file[1] = 'Z';
        file[2] = 'T';
        file[3] = 'C';
        set32(file, 4, data_at + static_cast<std::uint32_t>(data.size()));
        file[8] = 1;
        file[9] = 10;
        if (!password.empty()) set16(file, 12, check_value(password));
        file += index + data;
        if (!password.empty()) stream50(file, password);
        return file;
    }

    // The kind-50 stream over a whole file (the 16 header bytes stay).
    static void stream50(std::string& file, const std::string& password) {
        const std::size_t len = password.size() & 0xFF;
        for (std::size_t p = 16; p < file.size(); ++p)
            file[p] = static_cast<char>(file[p] ^ password[(p - 16) % len] ^
                                        static_cast<char>((len + 1 + (p - 16)) & 0xFF));
    }
};
