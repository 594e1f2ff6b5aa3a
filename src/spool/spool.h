// The print queues of the machine's spoolers: the BSD printcap (lpr), the
// System V printer and class directories (lp) and the AIX qconfig file.
// Each queue becomes a SpoolEntry; the list is sorted by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/bounded.h"
#include "runtime/ztio.h"

// Destination kinds of spooler queues (shared with the printer screen).
inline constexpr std::uint8_t SPOOL_KIND_LP = 11;
inline constexpr std::uint8_t SPOOL_KIND_LPR = 12;
inline constexpr std::uint8_t SPOOL_KIND_AIX = 13;
// is_class of an lp class.
inline constexpr std::uint8_t SPOOL_LP_CLASS = 8;

// A qconfig stanza holds a ':' line before its "device =" line.
inline constexpr ZtioResult ZT_ERR_BAD_STANZA = ZT_ERR_BAD_RECORD;

inline constexpr std::size_t SPOOL_LINE_SIZE = 256;         // line buffers
inline constexpr std::size_t SPOOL_ENTRY_SIZE = 2048;       // one printcap entry / qconfig stanza
inline constexpr std::size_t SPOOL_DEVICE_SIZE = 16;        // a qconfig device name
inline constexpr std::uint16_t SPOOL_FIRST_ROOM = 51;       // elements, index 0 unused
inline constexpr std::uint16_t SPOOL_GROWTH = 50;           // elements added at a time
inline constexpr std::uint16_t SPOOL_MAX_ENTRIES = 0xFFFF;  // splcnt is 16-bit
inline constexpr std::size_t SPOOL_NAME_BLOCK = 8192;       // bytes of names at a time

// A configuration file read through a buffer: the readers take their lines
// from memory and the file is read a large piece at a time, at the reader's
// own position (the descriptor's offset is not used).
class SpoolReader {
  public:
    static constexpr std::size_t kBufferSize = 16384;

    SpoolReader() = default;
    SpoolReader(const SpoolReader&) = delete;
    SpoolReader& operator=(const SpoolReader&) = delete;

    // Reads `fd` (not owned) from `from` on; -1: none.
    void start(int fd, std::uint64_t from = 0);
    std::uint64_t tell() const { return pos_; }
    void seek(std::uint64_t pos) { pos_ = pos; }
    // Copies up to n bytes (at most the buffer) from the position on into
    // out without moving the position; fewer only at the end of the file.
    ZtioResult peek(char* out, std::size_t n, std::size_t* got);
    // The bytes read ahead from `from` on (read afresh when `from` is not
    // in the buffer): *n of them at *data, none at the end of the file.
    ZtioResult chunk(std::uint64_t from, const char** data, std::size_t* n);

  private:
    ZtioResult fill(std::uint64_t from);

    int fd_ = -1;
    std::uint64_t pos_ = 0;
    std::uint64_t at_ = 0;   // file offset of buf_[0]
    std::size_t len_ = 0;    // bytes in buf_
    bool to_end_ = false;    // buf_ reaches the end of the file
    char buf_[kBufferSize];  // (no need to clear it)
};

// Queue names read from a line (at most 255 characters) and the first name
// of a printcap entry with the quotes it may get.
using SpoolName = BoundedString<SPOOL_LINE_SIZE + 2>;

struct SpoolEntry {
    char* name;  // a copy in the list's name blocks
    std::uint8_t kind;
    std::uint8_t is_class;
};

// The spooler list and the readers' buffers.  Process-wide through
// SpoolGlobal(); tests make a fresh one.  The list is freed on destruction.
struct SpoolState {
    SpoolEntry* splptr = nullptr;  // elements 1 to splcnt in use
    std::uint16_t splcnt = 0;
    std::uint32_t room = 0;   // elements allocated
    std::uint16_t added = 0;  // entries added since the last growth
    std::uint8_t mixed = 0;   // queues of more than one spooler were found
    // The entries' names, one after the other in blocks of their own (one
    // allocation for many names); freed with the list.
    std::vector<char*> name_blocks;
    char* name_next = nullptr;  // where the last block has room
    std::size_t name_room = 0;  // bytes left there

    char pcapbuf[SPOOL_LINE_SIZE] = {};
    char qfigbuf[SPOOL_LINE_SIZE] = {};
    BoundedString<SPOOL_ENTRY_SIZE> pcapent;
    BoundedString<SPOOL_ENTRY_SIZE> qent;
    ZtioFile pcap_io;
    ZtioFile qfig_io;
    SpoolReader pcap_in;  // reads pcap_io while it is open
    SpoolReader qfig_in;
    // The configuration files the readers open.
    const char* printcap = "/etc/printcap";
    const char* qconfig = "/etc/qconfig";

    SpoolState() = default;
    SpoolState(const SpoolState&) = delete;
    SpoolState& operator=(const SpoolState&) = delete;
    ~SpoolState();
};
SpoolState& SpoolGlobal();

// Builds the list from the three spoolers and sorts it.  *unused (when
// given) is cleared.  0, the first failure of a reader, or ZT_ERR_NOMEM.
// A list left from an earlier call is freed first.
ZtioResult GetSystemPrinters(void** unused, SpoolState& st = SpoolGlobal());
void FreeSpoolList(SpoolState& st = SpoolGlobal());
// Names byte by byte; equal names from different spoolers (when the mixed
// byte is set) by kind, paired kinds counting as equal.
int SplCmp(const SpoolEntry* a, const SpoolEntry* b, const SpoolState& st = SpoolGlobal());
// 3<->5, 4<->6, 9<->10; 0 for any other kind.
std::uint8_t GetOtherType(std::uint8_t kind);

// Frees any list and allocates an empty one (the readers add to it).
ZtioResult NewSpoolList(SpoolState& st);
// Appends one entry to the list made by NewSpoolList.
// Past 65,535 entries further queues are left out.
ZtioResult AddSpoolEntry(SpoolState& st, const char* name, std::uint8_t kind,
                         std::uint8_t is_class);

// The readers of the three spoolers (GetSystemPrinters runs them in turn).
ZtioResult GetLprPrinters(SpoolState& st);
ZtioResult GetLpPrinters(SpoolState& st);
ZtioResult GetAIXPrinters(SpoolState& st);

// Helpers shared by the readers.
//
// One line from the reader's position into buf (SPOOL_LINE_SIZE bytes),
// with its newline and a terminator; the position moves behind it.
// ZT_ERR_EOF when the line has no newline before the end of the file (the
// position is then at the end).  A line longer than the buffer keeps its
// first 253 characters and its last one (the continuation mark or a stanza
// header's colon), so its meaning survives.
ZtioResult wreadln(SpoolReader& in, char* buf);
// The same from an open file's position, which moves behind the line.
ZtioResult wreadln(ZtioFile* file, char* buf);
const char* skipwhite(const char* text);
char* skipwhite(char* text);
// The first '|'-separated name; a name holding a blank is put in quotes.
void GetFirstName(SpoolName& out, std::string_view names);
// *dst becomes an allocated copy of text (none: nothing happens); refused
// memory gives ZT_ERR_NOMEM and keeps the old string.
ZtioResult CopyNewString(char** dst, const char* text);
// Open the configuration file read-only for its reader (pcap_in, qfig_in);
// a file that cannot be opened as a file (missing, unreadable, a
// directory, pipe or device) answers non-zero.
ZtioResult openpcap(SpoolState& st);
void closepcap(SpoolState& st);
ZtioResult openqconfig(SpoolState& st);
void closeqconfig(SpoolState& st);
