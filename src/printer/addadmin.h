// The administrators file ".ztc.admin": the users and groups allowed to
// manage the suite's printing set-up, kept as 15-byte records in packet 1
// of an enciphered packet file.  Nobody types its password: it is made at
// run time from a fixed seed, so every installation can open the file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "packet/encfile.h"
#include "runtime/ztio.h"

inline constexpr char ADMIN_FILE_NAME[] = ".ztc.admin";
inline constexpr std::uint8_t ADMIN_PACKET_TYPE = 1;
inline constexpr std::uint8_t ADMIN_PRODUCT = 1;
inline constexpr std::uint8_t ADMIN_FILE_TYPE = 1;
inline constexpr std::size_t ADMIN_RECORD_SIZE = 15;
inline constexpr std::size_t ADMIN_NAME_SIZE = 10;
inline constexpr std::uint8_t ADMIN_FLAG_GROUP = 0x01;              // id is a group id
inline constexpr std::uint8_t ADMIN_FLAG_USER = 0x02;               // id is a user id
inline constexpr ZtioResult ADMIN_ERR_SHORT = ZT_ERR_SHORT_PACKET;  // the list not read whole
inline constexpr ZtioResult ADMIN_ERR_NOT_ADMIN = ZT_ERR_NOT_OURS;  // not an administrators file

// The seed of the password.  Frozen: files already written can be opened
// only with the password made from it.
inline constexpr std::uint32_t ADMIN_PASSWORD_SEED = 0x5A7C41D3;

// One administrator as callers hand it in.  The name is a fixed field, cut
// to its 10 bytes and not necessarily terminated.
struct AdminEntry {
    std::uint8_t flags = 0;
    std::uint32_t id = 0;
    std::uint8_t name[ADMIN_NAME_SIZE] = {};
};
// Sets the name field from a string: its first 10 bytes, the rest zero.
void SetAdminName(AdminEntry* entry, const char* name);

// The file's state, process-wide through AdminFileGlobal(): its path, built
// on the first call and kept, and the encryption state with the password
// source.  Tests make their own.
struct AdminFileState {
    char path[ZTIO_PATH_MAX + 1] = {};
    bool have_path = false;
    EncFile enc;

    AdminFileState();
    AdminFileState(const AdminFileState&) = delete;
    AdminFileState& operator=(const AdminFileState&) = delete;
};
AdminFileState& AdminFileGlobal();

// The password source of the file: 64 bytes of the kind-768 generator from
// the seed, the first 31 in a zeroed 64-byte ZtmmAlloc_ block; none when the
// generator fails or memory is refused.
std::uint8_t* AdminPassword(std::uint32_t user_data);

// Appends the entries to the list (none, or a count of 0: nothing, 0).
// Entries already present are not looked for.  A list that cannot be read
// (no file, no packet, a damaged or foreign file) is replaced by the new
// entries alone; a readable one is never dropped for want of memory.
ZtioResult AddAdministratorsToList(const AdminEntry* entries, std::uint32_t count,
                                   AdminFileState& st = AdminFileGlobal());
// Packet `type` of the file into a malloc'd buffer the caller frees; length
// 0 when there is no such packet.  A missing file gives ZT_ERR_NOENT, a
// file that is no administrators file ADMIN_ERR_NOT_ADMIN, the wrong
// password PACKET_ERR_PASSWORD.
ZtioResult ReadZtpPermsPacket(std::uint8_t type, std::uint8_t** buffer, std::uint32_t* length,
                              AdminFileState& st = AdminFileGlobal());
// Writes the file anew holding `data` as packet `type`, mode 0666.  An
// empty list (length 0) removes the file.
ZtioResult CreateZtpPermsPacket(std::uint8_t type, const std::uint8_t* data, std::uint32_t length,
                                AdminFileState& st = AdminFileGlobal());
