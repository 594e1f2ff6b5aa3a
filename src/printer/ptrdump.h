// The printer configuration files as text a person can read: every field
// of every record, for install-script authors (the ztptrcfg command), the
// demo and tests.  Nothing here trusts the files: a record the file does
// not hold whole is reported, never read past.
//
// Strings are shown in double quotes; a zero byte as \0, another byte
// outside printable ASCII, a '"' and a '\' as \xNN; a name without its
// terminator is marked.  The 16-bit name field shows a character outside
// ASCII as {set:index} in hex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One file's bytes as text; `name` heads the text.  damaged: the bytes are
// not what such a file holds (a count past the end, a short record, a name
// without terminator, bytes left over).
struct PtrFileText {
    std::string text;
    bool damaged = false;
};
PtrFileText FormatAsgnFile(const std::string& name, const std::uint8_t* data, std::size_t size);
// A file of 552-byte records: `counted` for the suite-destination files
// (a 2-byte count first), not for the spooler files.
PtrFileText FormatPtrDestFile(const std::string& name, const std::uint8_t* data, std::size_t size,
                              bool counted);
PtrFileText FormatPtrCountFile(const std::string& name, const std::uint8_t* data, std::size_t size);

// Every printer configuration file of an install area ("": the current
// directory), in the order "shared/.asgn", then the graphical suite's and
// the character suite's files; a missing file is said to be absent.  A
// count file that does not match its suite's record files is damaged too.
struct PtrAreaText {
    std::string text;
    bool damaged = false;
    bool unreadable = false;  // a file is there but could not be read
};
PtrAreaText FormatPrinterFiles(const std::string& area);
