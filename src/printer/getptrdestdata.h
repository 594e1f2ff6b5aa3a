// The printer settings an earlier installation left behind: which printer
// drivers were set up, under which names, for which destination and port.
// One settings file per release of the suite ("form"); the newest is a
// printer packet file, the older ones are 5.x prefix files of fixed-size
// records.  Printer names of an older release are turned into those of the
// target release through conversion tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/bounded.h"
#include "runtime/ztio.h"

// Forms of settings files.
inline constexpr int PTR_FORM_NONE = 0;  // a name none of the known ones
inline constexpr int PTR_FORM_1 = 1;     // ".ztc.set"
inline constexpr int PTR_FORM_2 = 2;     // ".ztc51.set"
inline constexpr int PTR_FORM_3 = 3;     // ".ztc60.set", ".ztc7x.set": the printer packet
inline constexpr int PTR_FORM_4 = 4;     // ".ztc52.set", ".ztc7c.set"

inline constexpr ZtioResult PTR_ERR_RECORD = ZT_ERR_BAD_RECORD;  // a record not read fully

// Destination kinds the reader changes or looks at.
inline constexpr std::uint8_t PTR_KIND_NONE = 255;

// A record layout of one form: offsets within the record (-1: the form
// has no such field) and the packet that holds the records.
struct PtrSettingsLayout {
    std::uint8_t packet_type;
    std::uint32_t record_size;
    int name, driver, flags, kind, port, destination, extra, language;
};
// Null for a form without a layout.
const PtrSettingsLayout* PtrLayoutOf(int form);

// Flag byte of the legacy forms.
inline constexpr std::uint8_t PTR_FLAG_SECOND_DIR = 0x01;  // driver only in the second directory
inline constexpr std::uint8_t PTR_FLAG_DELETED = 0x02;

// Where a driver file keeps its names, by form.
struct PtrDriverLayout {
    int name_pointer;  // -1: the form reads no name from the driver
    std::uint32_t name_base;
    std::uint32_t name_length;
    std::uint32_t second_pointer;
    std::uint32_t second_base;
    std::uint32_t second_length;
    bool second_is_s6;  // else a length byte and S5 text
};
const PtrDriverLayout* PtrDriverLayoutOf(int form);

// One printer handed back.  WS6 fields are 16-bit strings (38 units at
// most, the terminating unit included).
inline constexpr std::size_t PTR_WS6_FIELD = 76;
struct PtrDestData {
    BoundedString<76> printer;                 // native name in the target release
    std::uint8_t display_name[PTR_WS6_FIELD];  // WS6: the name the user saw (older forms)
    BoundedString<3> language;                 // language code of the driver
    std::uint8_t second_name[PTR_WS6_FIELD];   // WS6: the driver's second name
    BoundedString<41> destination;
    BoundedString<41> device;  // suite destinations of kind 3, 4, 9
    std::uint8_t kind;         // destination kind
    BoundedString<160> port;
    std::uint8_t extra[160];  // carried unchanged
};

// The settings file name or the table that failed.
using PtrNameBuffer = BoundedString<ZTIO_PATH_MAX + 1>;

// Reads the settings file settings_dir/settings_name of form `from`,
// converting the names to form `to`.  On success *entries (malloc'd, freed
// with FreePtrDestData) holds *count entries; on failure both are cleared.
// driver_dir1 may be none: the bare driver file name is tried first.
ZtioResult GetZTCPtrDestData(const char* settings_dir, const char* settings_name,
                             const char* table_dir, const char* driver_dir1,
                             const char* driver_dir2, int from, int to, std::uint16_t* count,
                             PtrDestData** entries, const char* default_language,
                             PtrNameBuffer* name);
void FreePtrDestData(PtrDestData** entries);

// ---- conversion tables ---------------------------------------------------------
//
// A file of records: the old name, DC2; the number of new names in decimal,
// DC2 and one byte more; each new name followed by DC2; two bytes more.

inline constexpr std::uint8_t CNV_SEPARATOR = 18;  // DC2
inline constexpr std::size_t CNV_MAX_RECORDS = 1500;

struct CnvRecord {
    BoundedString<76> old_name;
    std::vector<BoundedString<74>> new_names;  // at most 65535
};
// Sorted by old name in byte order.
struct CnvTable {
    std::vector<CnvRecord> records;
};

// The file names of the tables converting form `from` to `to` for a
// language (two letters in place of the final "??"); empty when the pair
// has no table.
BoundedString<32> PtrTableName(int from, int to, bool second, std::string_view language);
// Loads dir/name.  Records past the 1500th are left out; names longer than
// their fields are cut.  A record that the file ends in the middle of, or
// whose count is no number, gives PTR_ERR_RECORD.
ZtioResult LoadCnvTable(const char* dir, const char* name, CnvTable* table);
// The same over bytes in memory.
ZtioResult ParseCnvTable(const std::uint8_t* data, std::size_t size, CnvTable* table);
// The record of an old name, or none.
const CnvRecord* FindCnvRecord(const CnvTable& table, const char* old_name);
