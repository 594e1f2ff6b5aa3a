// Port and destination definition files ("ztdest.def", older "ztport.def"):
// the suite's own printing destinations, shared by all users of an
// installation and guarded by lock files.  Read only: nothing here writes a
// definition file or takes the writer lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/ztio.h"

// Codes of the definition files.
inline constexpr ZtioResult PORT_ERR_LOCKED = ZT_ERR_LOCKED;     // still locked after three looks
inline constexpr ZtioResult PORT_ERR_NOT_DEF = ZT_ERR_NOT_OURS;  // not a (sound) definition file
inline constexpr ZtioResult PORT_OLD_FORM_1 = ZT_OLD_FILE_TYPE_11;  // file type 11, version 0.0/0.1
inline constexpr ZtioResult PORT_OLD_FORM_2 = ZT_OLD_FILE_TYPE_14;  // file type 14, version 0.0/0.1
inline constexpr ZtioResult PORT_ERR_LOCKFILE = ZT_ERR_LOCK_FILE;   // lock name or lock file failed

// ReadZtport flags: read the file named by path (always set), and one load
// flag per string or list field.
inline constexpr std::uint32_t PORT_READ_PATH = 0x04000000;
inline constexpr std::uint32_t PORT_LOAD_NAME = 0x00000200;
inline constexpr std::uint32_t PORT_LOAD_ENTRIES = 0x00000400;
inline constexpr std::uint32_t PORT_LOAD_FIELD3 = 0x00000800;
inline constexpr std::uint32_t PORT_LOAD_FIELD4 = 0x00001000;
inline constexpr std::uint32_t PORT_LOAD_DEVICE = 0x00002000;
inline constexpr std::uint32_t PORT_LOAD_FIELD6 = 0x00004000;
inline constexpr std::uint32_t PORT_LOAD_FIELD7 = 0x00008000;
inline constexpr std::uint32_t PORT_LOAD_FIELD8 = 0x00010000;
inline constexpr std::uint32_t PORT_LOAD_FIELD9 = 0x00020000;
inline constexpr std::uint32_t PORT_LOAD_FIELD10 = 0x00040000;
inline constexpr std::uint32_t PORT_LOAD_JOB_TYPES = 0x00080000;
inline constexpr std::uint32_t PORT_LOAD_FIELD12 = 0x00100000;
inline constexpr std::uint32_t PORT_LOAD_FIELD13 = 0x00200000;
inline constexpr std::uint32_t PORT_LOAD_FIELD14 = 0x00400000;
inline constexpr std::uint32_t PORT_READ_NAMES = 0x04000204;  // what the printer screen passes
inline constexpr std::uint32_t PORT_READ_ALL = 0x07FFFFFF;    // what the settings reader passes

// Sizes of the file.
inline constexpr std::uint32_t PORT_HEADER_SIZE = 18;  // header and the 16-bit record count
inline constexpr std::uint32_t PORT_RECORD_SIZE = 71;
inline constexpr std::uint32_t PORT_OLD_RECORD_SIZE = 56;
inline constexpr std::uint8_t PORT_PRODUCT = 18;
inline constexpr std::uint8_t PORT_FILE_TYPE = 14;
inline constexpr std::uint8_t PORT_OLD_FILE_TYPE = 11;
inline constexpr std::size_t PORT_ENTRY_SIZE = 15;     // entry list
inline constexpr std::size_t PORT_JOB_TYPE_SIZE = 22;  // job-type list: code + 21 bytes of text
// A definition of this type serves the lpr queues its device lists ('|').
inline constexpr std::uint8_t PORT_TYPE_LPR = 12;
// The job-type list every record of the first old form gets.
inline constexpr std::uint8_t PORT_ALL_JOB_TYPES_CODE = 0x2B;
extern const char alljobtypes[];  // "[ALL TYPES]"

// One definition.  Strings are S6 strings with their terminator; a list is
// its 16-bit little-endian count followed by the entries, as in the file.
// Fields not loaded are none.
struct PortDefinition {
    std::uint32_t id;
    std::uint32_t stamp;
    std::uint8_t type;
    std::uint8_t options[6];
    std::uint8_t* name;
    std::uint8_t* entries;
    std::uint8_t* field3;
    std::uint8_t* field4;
    std::uint8_t* device;
    std::uint8_t* field6;
    std::uint8_t* field7;
    std::uint8_t* field8;
    std::uint8_t* field9;
    std::uint8_t* field10;
    std::uint8_t* job_types;
    std::uint8_t* field12;
    std::uint8_t* field13;
    std::uint8_t* field14;
};

// The number of entries of a loaded list.
std::uint16_t PortListCount(const std::uint8_t* list);

// The definition file being read, shared by the calls below.  Process-wide
// through PortDefGlobal(); tests may make their own.
struct PortDefState {
    ZtioFile file;

    PortDefState() = default;
    PortDefState(const PortDefState&) = delete;
    PortDefState& operator=(const PortDefState&) = delete;
    ~PortDefState();
};
PortDefState& PortDefGlobal();

// Reads the definition file at path into a new array (*count records).
// On failure *count is 0, *defs none and no lock of the call remains.
ZtioResult ReadZtport(std::uint16_t* count, PortDefinition** defs, std::uint32_t flags,
                      const char* path, PortDefState& st = PortDefGlobal());
// Mode 0: takes the reader lock, opens the file and checks its header.  On 0
// and the two old-form codes the file stays open and the lock taken.
ZtioResult OpenZtport(ZtioFile* file, int mode, const char* path);
// Mode 0 only: waits for the writer lock to go (three looks, a second
// apart) and leaves the reader lock.
ZtioResult LockDefFile(const char* path, int mode);
// Removes the lock file of that mode (0 reader, else writer).
void UnlockDefFile(const char* path, int mode);
// The lock file name of that mode into out (ZTIO_PATH_MAX + 1 bytes): the
// directory of path-table entry 22, the definition path from its last '/'
// on, ".LCKr" or ".LCKw".  0 or PORT_ERR_LOCKFILE.
ZtioResult DefLockName(const char* path, int mode, char* out);

void freeztport(PortDefinition** defs, std::uint16_t count);
// id -1: the first lpr definition serving a queue of that name, or the
// first definition of that name; another id: the first record with it.
PortDefinition* find_portdef(std::uint32_t id, const char* name, PortDefinition* defs,
                             std::uint16_t count);
int port_desc_compare(const char* a, const char* b);
// 1 when name is the whole list or one of its '|'-separated parts.
int FindLprSpoolerName(const char* list, const char* name);
