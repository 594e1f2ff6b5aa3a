// The printer configuration files written when the printer assignment
// screen is answered, through which the install scripts set up the
// suite's printing.  For each suite (graphical "g", character "c"), in
// "shared/" of the install area:
//
//   .ptrdest?.ins  2-byte count N, then N records of the assignments that
//                  print through a suite destination
//   .ptr3?         records of the assignments that print through a spooler
//                  queue, no header
//   .ptr1?         2-byte count: the records of the two files together
//
// and once per process "shared/.asgn", all assignments of both suites
// (printer/ztinsta.h), from which the next run reloads the screen.  A file
// that would hold no record is not there.  Counts are low byte first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "printer/recfield.h"
#include "printer/ztinsta.h"
#include "runtime/ztresult.h"

// The record of the suite-destination and spooler files, 552 bytes; bytes
// not named are 0.
namespace destrec {
using Field = RecordField;
inline constexpr std::size_t kSize = 552;
inline constexpr Field kDestination{0, 41};
inline constexpr Field kKind{41, 1};
inline constexpr Field kSpoolOptions{42, 160};  // spooler records only
inline constexpr Field kPrinter{202, 37};
inline constexpr Field kName{239, 74};     // WS6: (index, set) per character, 0 0 at the end
inline constexpr Field kLanguage{313, 2};  // not terminated
inline constexpr Field kSwitched{315, 1};  // a suite record whose method was switched on the screen
static_assert(kDestination.at + kDestination.size == kKind.at);
static_assert(kKind.at + kKind.size == kSpoolOptions.at);
static_assert(kSpoolOptions.at + kSpoolOptions.size == kPrinter.at);
static_assert(kPrinter.at + kPrinter.size == kName.at);
static_assert(kName.at + kName.size == kLanguage.at);
static_assert(kLanguage.at + kLanguage.size == kSwitched.at);
static_assert(kSwitched.at + kSwitched.size + 2 + 160 + 74 == kSize);
// Characters the name field holds besides its terminating unit.
inline constexpr std::size_t kNameChars = kName.size / 2 - 1;
}  // namespace destrec

// The files of one suite, relative to the install area.
struct PtrSuiteFiles {
    const char* destinations;
    const char* count;
    const char* spooler;
    std::int32_t suite_bit;  // the printers' `suites` bit of this suite
};
inline constexpr int PTR_WRITE_GUI = 0;
inline constexpr int PTR_WRITE_CHR = 1;
const PtrSuiteFiles& PtrFilesOf(int suite);

// Kinds as the two files store them: a suite record of a spooler kind
// gets the suite's kind for it (11 -> 4, 12 -> 3, 13 -> 9); a spooler
// record of a suite kind the spooler's (4, 6 -> 11; 3, 5 -> 12; 9, 10 ->
// 13).  Other kinds pass unchanged.
std::uint8_t PtrSuiteKind(std::uint8_t kind);
std::uint8_t PtrSpoolerKind(std::uint8_t kind);

// The name field of a record (74 bytes) from a native name: its first 36
// characters as 16-bit characters, a middle dot or e acute (the first of
// them, the middle dot before the e acute) as the printer names' own
// character, then the terminating unit.
void PtrNameField(std::string_view name, std::uint8_t* field);

// A record's bytes (552).  `spooler`: a record of the spooler file (kind
// mapped for the spooler, spooler options kept); else of the
// suite-destination file.
void EncodePtrDest(const PrinterAssignment& a, bool spooler, std::string_view language,
                   std::uint8_t* out);

// What writefiles answers.  On failure: the file (as its path was built)
// and the errno of the step that failed.
struct PtrWriteResult {
    ZtioResult code = ZT_OK;
    std::string file;
    int error_number = 0;
    bool ok() const { return code == ZT_OK; }
};

// Writes one suite's three files and, unless this process already wrote
// it, "shared/.asgn".  Kind-0 assignments of the suite's printers are
// switched to spooler printing in memory.
PtrWriteResult writefiles1(PrinterModel& m, int suite);
// The graphical suite, then the character suite (both are tried); the
// first failure.
PtrWriteResult writefiles(PrinterModel& m = PrinterModelGlobal());
