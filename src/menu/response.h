// Response files: the answers of install menus, kept as text an
// administrator can read, edit and keep under version control, so that an
// installation answered once can be run again without anyone at the menus
// (ZTRECORD writes them, ZTREPLAY reads them; menu/replay.h).
//
//   # a comment (a line whose first non-blank byte is '#')
//   [comp]
//   item = Word processor
//   item = Thesaurus
//
//   [instdir]
//   value = /opt/suite
//   accept = Warning: Previous install exists. Continue?
//
//   [asgn]
//   assign = "Acme Laser 4" lp0 "Laser, floor 2" spooler "-o sides=two-sided"
//
// One section per menu, headed by the menu's name in brackets; then
// entries "key = value".  Blank lines and comment lines may stand
// anywhere.  A value is the rest of the line with the blanks (spaces and
// tabs) around it taken away, or one quoted string: "..." in which \\ is
// a backslash, \" a quote and \xHH the byte of two hexadecimal digits, and
// after which only blanks may follow.  Quoting is needed only for a value
// that is empty, begins or ends with a blank, begins with a quote, or
// holds a control byte; everything else (a '#', an '=', a backslash)
// stands as it is.  The fields of an "assign" entry are separated by
// blanks: each is a word without blanks and quotes, or a quoted string.
// A section name may be quoted the same way ("[\"odd name\"]").  Bytes
// from 128 up pass unchanged (menus and lists are ISO 8859-1).
//
// The reader keeps the file's lines, so that recording one menu again
// replaces only that menu's section and leaves every other line as it was.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace response {

// Keys of the entries.
inline constexpr std::string_view kItem = "item";      // a selected item of a list
inline constexpr std::string_view kValue = "value";    // the typed answer
inline constexpr std::string_view kAccept = "accept";  // a warning question answered yes
inline constexpr std::string_view kAssign = "assign";  // a printer assignment (fields)

// The fields of an assignment, in order.
inline constexpr std::size_t kAssignFields = 5;  // printer, destination, name, method, options

struct Entry {
    std::string key;
    std::vector<std::string> fields;  // one for every key but "assign"
    std::size_t line = 0;             // from 1
    const std::string& value() const { return fields.front(); }
};

struct Section {
    std::string name;
    std::size_t line = 0;  // of the header, from 1
    std::vector<Entry> entries;
    // The file's lines that make up the section (0-based, end excluded):
    // the header to the last entry.  Blank and comment lines after the last
    // entry belong to what follows (they usually describe the next section).
    std::size_t first = 0, end = 0;
};

struct ParseError {
    std::size_t line = 0;  // from 1
    std::string what;
};

class ResponseFile {
  public:
    // Reads the text of a whole file.  False with `error` set when a line
    // is not what the format allows (the first such line).
    bool parse(std::string_view text, ParseError& error);

    const std::vector<Section>& sections() const { return sections_; }
    // The section of a menu; nullptr when the file has none.
    const Section* find(std::string_view name) const;

    // The text of the file with the section `name` made of `body` (lines
    // without their newlines) in place of its earlier one, or added at the
    // end.  A file that was empty starts with a comment that tells what it
    // is.
    std::string replaced(std::string_view name, const std::vector<std::string>& body) const;

  private:
    std::vector<std::string> lines_;  // without newlines
    std::vector<Section> sections_;
};

// A value written as the reader takes it back: quoted only when it must be.
std::string value_text(std::string_view value);
// A field of an assignment: quoted when it is empty or holds a blank.
std::string field_text(std::string_view field);
// Always quoted (for messages: control bytes made visible).
std::string quoted(std::string_view text);
// A value as a message shows it: quoted, and only its first 100 bytes
// followed by "..." when it is longer (a message stays one short line,
// whatever a file holds).
std::string shown(std::string_view text);
// Control bytes as \xHH, nothing else changed (a message on one line).
std::string visible(std::string_view text);
// An entry line "key = value" (for "assign" the fields).
std::string entry_line(std::string_view key, const std::vector<std::string>& fields);
// A section's header line.
std::string header_line(std::string_view name);

}  // namespace response
