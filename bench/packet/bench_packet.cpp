// Packet files: an area of 1,000 packets of 1 KiB saved and loaded again,
// plain and enciphered; a 64 MiB file read through the encryption layer,
// enciphered beside plain.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "packet/encfile.h"
#include "packet/pfx.h"
#include "packet/ztcfile.h"
#include "runtime/ztmm.h"

namespace {

constexpr unsigned kPackets = 1000;
constexpr unsigned kPacketSize = 1024;
// 64 MiB is 67,108,864 bytes, which is 2,048 pieces of kPiece.
constexpr std::uint32_t kBigFile = 64u << 20;
// 32768 fits the uint16_t length that encRead and encWrite take here, whose limit is 65535.
constexpr std::uint16_t kPiece = 32768;  // bytes per encRead

const char kPassword[] = "bench password";

// This is the callback stored in password_source; its argument is ignored, and each call makes a
// new copy, including the terminating zero, with ZtmmAlloc_, or returns null if the allocation
// fails.
std::uint8_t* password(std::uint32_t) {
    auto* p = static_cast<std::uint8_t*>(ZtmmAlloc_(sizeof kPassword));
    if (p) std::memcpy(p, kPassword, sizeof kPassword);
    return p;
}

// The directory is made once, on first use, by mkdtemp under P_tmpdir; a failure aborts, since
// every benchmark writes there.
const std::string& scratch() {
    static const std::string dir = [] {
        std::string tmpl = std::string(P_tmpdir) + "/zt-bench-packet-XXXXXX";
        if (!::mkdtemp(tmpl.data())) std::abort();
        return tmpl;
    }();
    return dir;
}

// cleanup is an object at namespace scope, so its destructor runs at exit and removes the scratch
// directory and everything in it; errors go into ec and are ignored.
struct Cleanup {
    ~Cleanup() {
        std::error_code ec;
        std::filesystem::remove_all(scratch(), ec);
    }
} cleanup;

// Builds kPackets packets of kPacketSize bytes each; byte k of packet i is (i + 7k) mod 256, for
// example 23 for packet 2, byte 3, so no two packets have the same content.
PrefixArea* full_area() {
    PrefixArea* area = pfxnewPrefixArea();
    std::vector<unsigned char> data(kPacketSize);
    for (unsigned i = 0; i < kPackets; ++i) {
        for (unsigned k = 0; k < kPacketSize; ++k) data[k] = static_cast<unsigned char>(i + k * 7);
        // Types cycle through 1 to 200, so the 1,000 packets use each type five times.
        const std::uint16_t n = pfxnewPrefix(area, static_cast<std::uint8_t>(1 + i % 200), 0, 0);
        std::uint32_t w = 0;
        pfxwritePrefixData(area, n, 0, data.data(), kPacketSize, &w);
    }
    return area;
}

// Creates a packet file, enciphered or not.
void create(const std::string& path, ZtioFile& zf, EncFile& enc, bool enciphered) {
    // enc.file must point at zf before the create call; both belong to the caller and must outlive
    // every use of enc.
    enc.file = &zf;
    enc.password_source = password;
    if (fiocreateZTCFile(path.c_str(), 1, 1, 0, 0, &enc)) std::abort();
    // Encryption is added right after the file is created, before anything is written to it.
    if (enciphered && fioaddEncryption6(&enc, 2, 0, 0, 0)) std::abort();
}

// Creates the file and saves the area into it, as the packet owners do.
void save(PrefixArea* area, const std::string& path, bool enciphered) {
    ZtioFile zf;
    EncFile enc;
    create(path, zf, enc, enciphered);
    PrefixFile pf;
    pf.enc = &enc;
    // The || chain stops at the first nonzero result: save, then write the header with encSize,
    // then close; any failure aborts.
    if (pfxsavePrefix(area, &pf) || fioupdateFileHeader(&enc, encSize(&enc)) || iopfxClose(&pf))
        std::abort();
}

// Opens a file through the encryption layer with the password.
void open_verified(const std::string& path, ZtioFile& zf, EncFile& enc) {
    enc.password_source = password;
    int cancelled = 0;
    // The file is opened read-only; any nonzero result aborts.
    if (encVerifyOpen(path.c_str(), O_RDONLY, &zf, &enc, &cancelled)) std::abort();
}

void BM_SaveArea(benchmark::State& state) {
    const bool enciphered = state.range(0);
    PrefixArea* area = full_area();
    // Plain and enciphered runs write separate files, so the two registrations never share a path.
    const std::string path = scratch() + (enciphered ? "/save60" : "/save0");
    // The area is built once, outside the loop, while each iteration creates the file again and
    // saves the same area into it.
    for (auto _ : state) save(area, path, enciphered);
    pfxfreePrefixArea(area);
}

void BM_LoadArea(benchmark::State& state) {
    const bool enciphered = state.range(0);
    const std::string path = scratch() + (enciphered ? "/load60" : "/load0");
    PrefixArea* made = full_area();
    // The file is saved once before the loop, so only opening and loading are timed.
    save(made, path, enciphered);
    pfxfreePrefixArea(made);
    for (auto _ : state) {
        ZtioFile zf;
        EncFile enc;
        open_verified(path, zf, enc);
        PrefixFile pf;
        pf.enc = &enc;
        PrefixArea* area = pfxloadFilePrefixes(pfxnewPrefixArea(), &pf);
        // Packet number kPackets must come back with kPacketSize bytes, or the run aborts.
        if (pfxgetPrefixSize(area, kPackets) != kPacketSize) std::abort();
        iopfxClose(&pf);
        pfxfreePrefixArea(area);
    }
}

// The 64 MiB file of each kind, written once.
const std::string& big_file(bool enciphered) {
    // There is one path per kind, indexed by the bool; an empty path means the file is not yet
    // written, so each kind is written at most once per process.
    static std::string paths[2];
    std::string& path = paths[enciphered];
    if (!path.empty()) return path;
    path = scratch() + (enciphered ? "/big60" : "/big0");
    ZtioFile zf;
    EncFile enc;
    create(path, zf, enc, enciphered);
    std::vector<unsigned char> piece(kPiece);
    // Data starts after the header; the offset steps through kBigFile bytes in kPiece steps, and
    // header plus 64 MiB stays far inside uint32.
    for (std::uint32_t at = ZTC_HEADER_SIZE; at < ZTC_HEADER_SIZE + kBigFile; at += kPiece) {
        // Byte k of a piece is (at/512 + k) mod 256, so each piece depends on its offset.
        for (unsigned k = 0; k < kPiece; ++k) piece[k] = static_cast<unsigned char>(at / 512 + k);
        std::uint16_t n = 0;
        if (encWrite(&enc, SEEK_SET, at, kPiece, piece.data(), &n)) std::abort();
    }
    // As in save, the final size goes into the header before the file is closed.
    if (fioupdateFileHeader(&enc, encSize(&enc)) || encClose(&enc)) std::abort();
    return path;
}

void BM_ReadFile(benchmark::State& state) {
    const bool enciphered = state.range(0);
    const std::string& path = big_file(enciphered);
    std::vector<unsigned char> piece(kPiece);
    for (auto _ : state) {
        ZtioFile zf;
        EncFile enc;
        open_verified(path, zf, enc);
        // These are the same offsets big_file wrote; a short read aborts the run just as an error
        // does.
        for (std::uint32_t at = ZTC_HEADER_SIZE; at < ZTC_HEADER_SIZE + kBigFile; at += kPiece) {
            std::uint16_t n = 0;
            if (encRead(&enc, at, kPiece, piece.data(), &n) || n != kPiece) std::abort();
            benchmark::DoNotOptimize(piece.data());
        }
        encClose(&enc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBigFile);
}

}  // namespace

// argument: 0 plain, 1 enciphered (kind 60)
BENCHMARK(BM_SaveArea)->ArgName("kind60")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadArea)->ArgName("kind60")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFile)->ArgName("kind60")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
