// The response file's reader and writer: what a line may hold, how values
// are quoted and read back, and a section recorded again in a file that a
// person has edited.
#include "menu/response.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using response::ParseError;
using response::ResponseFile;

// The reader's accepted forms in one file: a CRLF line ending, blanks and tabs around keys and
// values trimmed, indented comments, blanks inside a header's brackets trimmed, a quoted header
// name holding ']', and a last line with no newline.
TEST(ResponseRead, SectionsEntriesAndComments) {
    ResponseFile f;
    ParseError e;
    ASSERT_TRUE(
        f.parse("# made by hand\r\n"
                "[comp]\n"
                "  item =Word processor  \n"
                "\titem\t=\t\"  Thesaurus \"\n"
                "   # a comment among the entries\n"
                "\n"
                "[ instdir ]\n"
                "value = a = b # not a comment \\x41\n"
                "accept = \"Warning: \\\"x\\\" \\\\ \\x7e\"\n"
                "[\"odd ] name\"]\n"
                "assign = \"Acme Laser 4\" lp0  \"\" spooler \"-o a=b\"\n"
                "[agre]",
                e))
        << e.line << ": " << e.what;
    ASSERT_EQ(f.sections().size(), 4u);
    const response::Section* comp = f.find("comp");
    ASSERT_NE(comp, nullptr);
    EXPECT_EQ(comp->line, 2u);
    ASSERT_EQ(comp->entries.size(), 2u);
    EXPECT_EQ(comp->entries[0].value(), "Word processor");
    EXPECT_EQ(comp->entries[1].value(), "  Thesaurus ");
    EXPECT_EQ(comp->entries[1].line, 4u);

    const response::Section* dir = f.find("instdir");
    ASSERT_NE(dir, nullptr);
    // Unquoted, the text after the first '=' is kept as written: a later '=', a '#' and a
    // backslash are literal, so escapes only work inside quotes.
    EXPECT_EQ(dir->entries[0].value(), "a = b # not a comment \\x41");
    EXPECT_EQ(dir->entries[1].value(), "Warning: \"x\" \\ ~");

    const response::Section* odd = f.find("odd ] name");
    ASSERT_NE(odd, nullptr);
    // An assign entry splits at blanks into exactly five fields; a run of two blanks is one
    // separator, and "" gives an empty field.
    EXPECT_EQ(odd->entries[0].fields,
              (std::vector<std::string>{"Acme Laser 4", "lp0", "", "spooler", "-o a=b"}));
    ASSERT_NE(f.find("agre"), nullptr);
    // The trailing [agre] header, unterminated, still makes a section, one with no entries.
    EXPECT_TRUE(f.find("agre")->entries.empty());
    EXPECT_EQ(f.find("Comp"), nullptr);  // names are exact
}

// Each case pairs a malformed text with the line the error must name and a fragment of its
// message.
TEST(ResponseRead, MalformedLinesAreNamed) {
    const struct {
        std::string text;
        std::size_t line;
        std::string what;  // a part of the message
    } cases[] = {
        {"item = x\n", 1, "before the first section"},
        {"[a]\njust words\n", 2, "neither a section header"},
        {"[a]\n= x\n", 2, "neither a section header"},
        {"[a]\ncolour = red\n", 2, "unknown key \"colour\""},
        {"[a\n", 1, "without ']'"},
        {"[]\n", 1, "without a name"},
        {"[a] b\n", 1, "text after a section header"},
        {"[a]\n[b]\n[a]\n", 3, "second section [a] (the first is on line 1)"},
        {"[a]\nvalue = \"open\n", 2, "without its closing quote"},
        {"[a]\nvalue = \"x\" y\n", 2, "text after the closing quote"},
        {"[a]\nvalue = \"\\q\"\n", 2, "unknown escape \\q"},
        {"[a]\nvalue = \"\\x4\"\n", 2, "two hexadecimal digits"},
        {"[a]\nvalue = \"x\\\"\n", 2, "without its closing quote"},
        {std::string("[a]\nvalue = x\0y\n", 16), 2, "NUL"},
        {"[a]\nassign = P lp0 name spooler\n", 2, "5 fields"},
        {"[a]\nassign = P lp0 name spooler o extra\n", 2, "this one 6"},
        {"[a]\nassign = P l\"p0 n spooler o\n", 2, "a quote inside a field"},
        {"[a]\nassign = \"P\"lp0 n spooler o\n", 2, "followed by a blank"},
        {"[\"a\" x]\n", 1, "followed by ']'"},
        // A file saved by an editor that marks UTF-8: said so, not taken
        // for a line of other text.
        {"\xEF\xBB\xBF# answers\n[a]\n", 1, "a UTF-8 byte order mark"},
    };
    // A failed parse must leave the file with no sections, even where earlier headers such as [a]
    // and [b] were read first.
    for (const auto& c : cases) {
        ResponseFile f;
        ParseError e;
        EXPECT_FALSE(f.parse(c.text, e)) << c.text;
        EXPECT_EQ(e.line, c.line) << c.text;
        EXPECT_NE(e.what.find(c.what), std::string::npos) << c.text << " -> " << e.what;
        EXPECT_TRUE(f.sections().empty());
    }
}

// Each value must survive a write and a read, both as a value entry's single value and as all five
// fields of an assign entry.
TEST(ResponseWrite, ValuesAndFieldsReadBackAsTheyWere) {
    const std::string values[] = {
        "",
        " ",
        "plain",
        " leading",
        "trailing\t",
        "\"quoted\"",
        "in \"the\" middle",
        "a#b = c",
        "back\\slash",
        "tab\tinside",
        "cr\r",
        std::string("nul\0", 4),
        "\x7f",
        "caf\xe9",
        "-o x",
    };
    for (const std::string& v : values) {
        const std::string text = "[m]\n" + response::entry_line(response::kValue, {v}) + "\n" +
                                 response::entry_line(response::kAssign, {v, v, v, v, v}) + "\n";
        // Checked on the whole text, so neither entry line may hold a raw NUL.
        if (v.find('\0') != std::string::npos) {
            // A NUL is written as an escape, never as itself.
            EXPECT_EQ(text.find('\0'), std::string::npos);
        }
        ResponseFile f;
        ParseError e;
        ASSERT_TRUE(f.parse(text, e)) << text << e.what;
        const response::Section* s = f.find("m");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->entries[0].value(), v) << text;
        EXPECT_EQ(s->entries[1].fields, std::vector<std::string>(5, v)) << text;
    }
    // Quoted only where needed: what a person types stays readable.
    EXPECT_EQ(response::entry_line(response::kItem, {"Word processor"}), "item = Word processor");
    // An empty value is written as "" so the line still carries a value after the '='.
    EXPECT_EQ(response::entry_line(response::kValue, {""}), "value = \"\"");
    EXPECT_EQ(response::entry_line(response::kAssign, {"Acme Laser 4", "lp0", "", "spooler", "x"}),
              "assign = \"Acme Laser 4\" lp0 \"\" spooler x");
    EXPECT_EQ(response::header_line("comp"), "[comp]");
    // A name holding ']' is quoted, as the reader needs for a header.
    EXPECT_EQ(response::header_line("a]b"), "[\"a]b\"]");
    // A control byte becomes \x with two hex digits, and an inner quote is escaped.
    EXPECT_EQ(response::quoted("a\x05\"b"), "\"a\\x05\\\"b\"");
    // A message shows a long value's beginning only.
    EXPECT_EQ(response::shown("a\x05\"b"), response::quoted("a\x05\"b"));
    // For 300 characters only the first 100 are quoted, followed by "..."; a short value is shown
    // exactly as quoted() writes it.
    EXPECT_EQ(response::shown(std::string(300, 'v')), "\"" + std::string(100, 'v') + "\"...");
}

// replaced returns new text and leaves the parsed file as it was: its second call still starts
// from the original text.
TEST(ResponseWrite, RecordingOneSectionKeepsEverythingElse) {
    const std::string edited =
        "# Lab machines\n"
        "[comp]\n"
        "# the word processor only\n"
        "item = Word processor\n"
        "\n"
        "# Terminals of the lab\n"
        "[term]\n"
        "item = vt100\n";
    ResponseFile f;
    ParseError e;
    ASSERT_TRUE(f.parse(edited, e));
    // The section's own lines go; the comment above the next section stays.
    EXPECT_EQ(f.replaced("comp", {"item = Thesaurus"}),
              "# Lab machines\n"
              "[comp]\n"
              "item = Thesaurus\n"
              "\n"
              "# Terminals of the lab\n"
              "[term]\n"
              "item = vt100\n");
    // A new menu goes at the end, after a blank line.
    EXPECT_EQ(f.replaced("agre", {}), edited + "\n[agre]\n");

    // A file without its last newline, and one that was empty.
    ResponseFile g;
    // The rewritten text ends with a newline even though the input had none.
    ASSERT_TRUE(g.parse("[a]\nvalue = 1", e));
    EXPECT_EQ(g.replaced("a", {"value = 2"}), "[a]\nvalue = 2\n");
    ResponseFile empty;
    // A file of blank lines parses to no sections; a section added to it gets a leading "# "
    // comment line and a blank line before its header.
    ASSERT_TRUE(empty.parse("\n\n", e));
    const std::string fresh = empty.replaced("a", {"value = 2"});
    EXPECT_TRUE(fresh.starts_with("# ")) << fresh;
    EXPECT_TRUE(fresh.ends_with("\n\n[a]\nvalue = 2\n")) << fresh;
    // The generated text must itself parse, and the recorded value is read back as "2".
    ASSERT_TRUE(g.parse(fresh, e));
    EXPECT_EQ(g.find("a")->entries[0].value(), "2");
}

}  // namespace
