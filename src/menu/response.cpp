// The response file's reader and writer.
#include "menu/response.h"

#include <algorithm>
#include <cstdio>

namespace response {

namespace {

// Only space and tab count as blanks, so trim leaves a carriage return or other control byte in
// place.
bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// Bytes from 0x80 up are not control bytes, so ISO 8859-1 letters pass through unescaped; only
// 0x00–0x1F and 0x7F do not.
bool is_control(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
}

bool is_key_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// Gives -1 for any byte that is not a hexadecimal digit, which read_quoted takes as a bad \x
// escape.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// Reads a quoted string that starts at s[at] (the opening quote); leaves
// `at` after the closing quote.  An empty optional with `why` set when it
// is not a sound one.
std::optional<std::string> read_quoted(std::string_view s, std::size_t& at, std::string& why) {
    // Only \\, \" and \xHH are escapes; any other byte, a blank included, is copied as it stands.
    // For example \x7F gives 7*16+15 = 127.
    std::string out;
    for (++at; at < s.size(); ++at) {
        const char c = s[at];
        if (c == '"') {
            ++at;
            return out;
        }
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        // A backslash as the last byte ends the loop, so it is reported as a missing closing
        // quote.
        if (++at == s.size()) break;
        const char e = s[at];
        if (e == '\\' || e == '"') {
            out.push_back(e);
        } else if (e == 'x') {
            // The bounds checks make a \x cut off at the end of the text report missing digits
            // instead of reading past it.
            const int hi = at + 1 < s.size() ? hex_digit(s[at + 1]) : -1;
            const int lo = at + 2 < s.size() ? hex_digit(s[at + 2]) : -1;
            if (hi < 0 || lo < 0) {
                why = "\\x must be followed by two hexadecimal digits";
                return std::nullopt;
            }
            out.push_back(static_cast<char>(hi * 16 + lo));
            at += 2;
        } else {
            // A control byte after the backslash is shown as '?' so the message stays printable.
            why = std::string("unknown escape \\") + (is_control(e) ? '?' : e) +
                  " in a quoted string (\\\\, \\\" and \\xHH are known)";
            return std::nullopt;
        }
    }
    why = "a quoted string without its closing quote";
    return std::nullopt;
}

// A single value: one quoted string, or the rest of the line trimmed.
std::optional<std::string> read_value(std::string_view rest, std::string& why) {
    rest = trim(rest);
    // An unquoted value is the trimmed rest as it stands, '#' and inner quotes included; an empty
    // rest gives an empty value, not an error.
    if (rest.empty() || rest.front() != '"') return std::string(rest);
    std::size_t at = 0;
    std::optional<std::string> v = read_quoted(rest, at, why);
    // A comment after a quoted value is rejected too: only blanks may follow the closing quote.
    if (v && !trim(rest.substr(at)).empty()) {
        why = "text after the closing quote (a value is one quoted string or none)";
        return std::nullopt;
    }
    return v;
}

// The fields of an assignment: words and quoted strings separated by blanks.
std::optional<std::vector<std::string>> read_fields(std::string_view rest, std::string& why) {
    // For example a "b c" "" gives three fields: a, b c and an empty one. An empty field can only
    // be written as "".
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (;;) {
        while (at < rest.size() && is_blank(rest[at])) ++at;
        if (at == rest.size()) return fields;
        if (rest[at] == '"') {
            std::optional<std::string> f = read_quoted(rest, at, why);
            if (!f) return std::nullopt;
            // Text glued to a closing quote, as in "a"b, is rejected rather than split into two
            // fields.
            if (at < rest.size() && !is_blank(rest[at])) {
                why = "a quoted field must be followed by a blank";
                return std::nullopt;
            }
            fields.push_back(std::move(*f));
            continue;
        }
        const std::size_t start = at;
        while (at < rest.size() && !is_blank(rest[at])) {
            if (rest[at] == '"') {
                why = "a quote inside a field (quote the whole field)";
                return std::nullopt;
            }
            ++at;
        }
        fields.emplace_back(rest.substr(start, at - start));
    }
}

// True when the text read back unquoted would differ: an empty text, a leading quote (read as a
// quoted string), blanks at either end (trimmed away) or control bytes. For a field, a space would
// split it and a quote would be rejected; a tab is already caught as a control byte.
bool needs_quotes(std::string_view v, bool field) {
    if (v.empty() || v.front() == '"') return true;
    if (is_blank(v.front()) || is_blank(v.back())) return true;
    for (char c : v) {
        if (is_control(c)) return true;
        if (field && (c == ' ' || c == '"')) return true;
    }
    return false;
}

// Written in place of a blank file's lines before its first section.
constexpr std::string_view kNewFile[] = {
    "# Answers of install menus, one section per menu: written when a menu is",
    "# answered with ZTRECORD set, read instead of the menus with ZTREPLAY set.",
    "# The format is described in ztresponse(5).",
};

}  // namespace

namespace {

// Control bytes as \xHH; with `quotes` also a quote and a backslash
// escaped.
std::string escaped(std::string_view text, bool quotes) {
    // A control byte becomes four characters in upper-case hex, such as \x0A; the 8-byte buffer
    // holds those and the NUL.
    std::string out;
    for (char c : text) {
        if (quotes && (c == '\\' || c == '"')) {
            out.push_back('\\');
            out.push_back(c);
        } else if (is_control(c)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
            out += hex;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

// Escaped so that read_quoted gives back the same bytes.
std::string quoted(std::string_view text) {
    return "\"" + escaped(text, true) + "\"";
}

// For messages: longer texts are cut to 100 bytes before quoting, and the trailing ... marks the
// cut.
std::string shown(std::string_view text) {
    constexpr std::size_t kShown = 100;
    if (text.size() <= kShown) return quoted(text);
    return quoted(text.substr(0, kShown)) + "...";
}

// Quotes and backslashes stay as they are; only control bytes are escaped.
std::string visible(std::string_view text) {
    return escaped(text, false);
}

std::string value_text(std::string_view value) {
    return needs_quotes(value, false) ? quoted(value) : std::string(value);
}

std::string field_text(std::string_view field) {
    return needs_quotes(field, true) ? quoted(field) : std::string(field);
}

// Only an assignment writes all its fields; any other key writes its first field, or just "key ="
// when there is none, which reads back as an empty value.
std::string entry_line(std::string_view key, const std::vector<std::string>& fields) {
    std::string line(key);
    line += " =";
    if (key == kAssign) {
        for (const std::string& f : fields) line += " " + field_text(f);
    } else if (!fields.empty()) {
        line += " " + value_text(fields.front());
    }
    return line;
}

// A name containing ']' is quoted, because an unquoted header ends at the first ']'.
std::string header_line(std::string_view name) {
    const bool plain = !needs_quotes(name, false) && name.find(']') == std::string_view::npos;
    return "[" + (plain ? std::string(name) : quoted(name)) + "]";
}

// The lines are split on '\n' and kept raw, carriage returns included, for replaced. A final
// newline adds no empty line: "a\nb\n" gives two lines. On failure the sections are cleared but
// the lines stay, and error.line counts from 1.
bool ResponseFile::parse(std::string_view text, ParseError& error) {
    lines_.clear();
    sections_.clear();
    for (std::size_t at = 0; at < text.size();) {
        std::size_t nl = text.find('\n', at);
        if (nl == std::string_view::npos) nl = text.size();
        lines_.emplace_back(text.substr(at, nl - at));
        at = nl + 1;
    }

    auto fail = [&](std::size_t i, std::string what) {
        error.line = i + 1;
        error.what = std::move(what);
        sections_.clear();
        return false;
    };
    // cur is set again after each push_back, so it never points into storage the vector has since
    // moved.
    Section* cur = nullptr;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        std::string_view line = lines_[i];
        // A line may end with a carriage return (a file edited elsewhere).
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find('\0') != std::string_view::npos) return fail(i, "a NUL byte");
        // A byte order mark is looked for on the first line only.
        if (i == 0 && line.starts_with("\xEF\xBB\xBF"))
            return fail(i, "a UTF-8 byte order mark (a response file is plain text in ISO 8859-1)");
        const std::string_view body = trim(line);
        // Only whole lines can be comments; a '#' after an entry is part of its value.
        if (body.empty() || body.front() == '#') continue;

        std::string why;
        if (body.front() == '[') {
            std::string_view rest = trim(body.substr(1));
            std::string name;
            if (!rest.empty() && rest.front() == '"') {
                std::size_t q = 0;
                std::optional<std::string> n = read_quoted(rest, q, why);
                if (!n) return fail(i, why);
                name = std::move(*n);
                rest = trim(rest.substr(q));
                if (rest.empty() || rest.front() != ']')
                    return fail(i, "a section name must be followed by ']'");
                rest.remove_prefix(1);
            } else {
                const std::size_t close = rest.find(']');
                if (close == std::string_view::npos) return fail(i, "a section header without ']'");
                name = trim(rest.substr(0, close));
                rest.remove_prefix(close + 1);
            }
            if (!trim(rest).empty()) return fail(i, "text after a section header");
            if (name.empty()) return fail(i, "a section without a name");
            if (const Section* s = find(name))
                return fail(i, "a second section " + header_line(name) + " (the first is on line " +
                                   std::to_string(s->line) + ")");
            // first is the header's index and end is one past the last line of the section; with
            // no entries that is just the header line.
            sections_.push_back({name, i + 1, {}, i, i + 1});
            cur = &sections_.back();
            continue;
        }

        // A key ends at the first byte that is not a letter, digit, '_' or '-', so item=x needs no
        // blanks.
        std::size_t k = 0;
        while (k < body.size() && is_key_char(body[k])) ++k;
        const std::string_view key = body.substr(0, k);
        std::string_view rest = trim(body.substr(k));
        if (key.empty() || rest.empty() || rest.front() != '=')
            return fail(i, "neither a section header, an entry \"key = value\" nor a comment");
        rest.remove_prefix(1);
        // An unknown key is reported before an entry placed ahead of any section.
        if (key != kItem && key != kValue && key != kAccept && key != kAssign)
            return fail(i, "unknown key " + shown(key) + " (item, value, accept or assign)");
        if (cur == nullptr) return fail(i, "an entry before the first section");

        Entry e;
        e.key = key;
        e.line = i + 1;
        if (key == kAssign) {
            std::optional<std::vector<std::string>> f = read_fields(rest, why);
            if (!f) return fail(i, why);
            if (f->size() != kAssignFields)
                return fail(i,
                            "an assignment has 5 fields (printer, destination, custom name, "
                            "method, spooler options), this one " +
                                std::to_string(f->size()));
            e.fields = std::move(*f);
        } else {
            std::optional<std::string> v = read_value(rest, why);
            if (!v) return fail(i, why);
            e.fields.push_back(std::move(*v));
        }
        cur->entries.push_back(std::move(e));
        // end moves only on entries, so comments and blank lines after a section's last entry stay
        // outside it, and replaced keeps them.
        cur->end = i + 1;
    }
    return true;
}

// Names are unique once parse has succeeded, so the first match is the only one.
const Section* ResponseFile::find(std::string_view name) const {
    for (const Section& s : sections_)
        if (s.name == name) return &s;
    return nullptr;
}

std::string ResponseFile::replaced(std::string_view name,
                                   const std::vector<std::string>& body) const {
    // The views point into header, body, lines_ and kNewFile, all of which outlive the joining
    // loop below.
    std::vector<std::string_view> out;
    const std::string header = header_line(name);
    auto add_section = [&] {
        out.push_back(header);
        for (const std::string& l : body) out.push_back(l);
    };
    const Section* old = find(name);
    if (old != nullptr) {
        for (std::size_t i = 0; i < old->first; ++i) out.push_back(lines_[i]);
        add_section();
        for (std::size_t i = old->end; i < lines_.size(); ++i) out.push_back(lines_[i]);
    } else {
        const bool empty = std::all_of(lines_.begin(), lines_.end(),
                                       [](const std::string& l) { return trim(l).empty(); });
        // out is never empty here, because a file without lines counts as blank and gets the three
        // kNewFile lines; so out.back() below is sound.
        if (empty) {
            for (std::string_view l : kNewFile) out.push_back(l);
        } else {
            for (const std::string& l : lines_) out.push_back(l);
        }
        // A blank line separates the appended section from the text before it, unless that text
        // already ends with a blank line.
        if (!trim(out.back()).empty()) out.push_back("");
        add_section();
    }
    // Every line, the last included, ends with '\n'.
    std::string text;
    for (std::string_view l : out) {
        text.append(l);
        text.push_back('\n');
    }
    return text;
}

}  // namespace response
