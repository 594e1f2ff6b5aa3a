// The printer configuration files as readable text.
#include "printer/ptrdump.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "printer/ptrfiles.h"
#include "printer/ztinsta.h"
#include "runtime/le.h"

namespace {

void hex_byte(std::string& out, unsigned b) {
    char buf[8];
    // Masking to the low byte keeps the text at four characters: \x and two hex digits.
    std::snprintf(buf, sizeof buf, "\\x%02X", b & 0xFF);
    out += buf;
}

// The bytes in quotes, escaped.
std::string quoted(const std::uint8_t* p, std::size_t n) {
    std::string s = "\"";
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned b = p[i];
        // Printable ASCII other than the quote and backslash is kept; zero becomes \0 and any
        // other byte becomes \xHH, so bytes 41 00 22 give "A\0\x22".
        if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\')
            s += static_cast<char>(b);
        else if (b == 0)
            s += "\\0";
        else
            hex_byte(s, b);
    }
    return s + "\"";
}

// A terminated name field: its text, or all its bytes and a mark.
std::string name_field(const std::uint8_t* rec, RecordField f, bool& damaged) {
    const std::size_t n = text_length(rec, f);
    // A length short of the field means a terminator was found; at the full size the field is
    // shown whole and the record is marked damaged.
    if (n < f.size) return quoted(rec + f.at, n);
    damaged = true;
    return quoted(rec + f.at, f.size) + " (no terminator)";
}

// The 16-bit name field.
std::string ws6_field(const std::uint8_t* rec, bool& damaged) {
    const std::uint8_t* p = rec + destrec::kName.at;
    std::string s = "\"";
    std::size_t i = 0;
    for (; i + 1 < destrec::kName.size; i += 2) {
        // Each unit is an index byte followed by a set byte; a zero unit ends the name.
        const unsigned index = p[i], set = p[i + 1];
        if (!index && !set) break;
        // Printable ASCII in set 0 is shown as itself and anything else as {set:index} in hex, so
        // the unit 0x0129 shows as {01:29}.
        if (set == 0 && index >= 0x20 && index < 0x7F && index != '"' && index != '\\') {
            s += static_cast<char>(index);
        } else {
            char buf[16];
            std::snprintf(buf, sizeof buf, "{%02X:%02X}", set, index);
            s += buf;
        }
    }
    s += "\"";
    // The loop ran to the field's end without meeting a zero unit.
    if (i + 1 >= destrec::kName.size) {
        damaged = true;
        s += " (no terminator)";
    }
    return s;
}

// Unknown kinds give null, so kind_text prints only the number: 7 gives "7", while 3 gives "3
// (suite, lpr)".
const char* kind_name(unsigned kind) {
    switch (kind) {
        case 0:
            return "port";
        case 3:
        case 5:
            return "suite, lpr";
        case 4:
        case 6:
            return "suite, lp";
        case 8:
            return "device";
        case 9:
        case 10:
            return "suite, AIX";
        case 11:
            return "lp queue";
        case 12:
            return "lpr queue";
        case 13:
            return "AIX queue";
        case 255:
            return "None";
        default:
            return nullptr;
    }
}

std::string kind_text(unsigned kind) {
    std::string s = std::to_string(kind);
    if (const char* n = kind_name(kind)) s.append(" (").append(n).append(")");
    return s;
}

std::string plural(std::size_t n, const char* one) {
    // Only exactly one is singular: 0 gives "0 bytes" and 1 gives "1 byte".
    return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

std::int32_t native32(const std::uint8_t* p) {
    std::int32_t v;
    // memcpy reads the four bytes in host byte order, unlike the little-endian counts read with
    // le::get16, and needs no alignment.
    std::memcpy(&v, p, sizeof v);
    return v;
}

void format_asgn_record(std::string& out, std::size_t number, const std::uint8_t* r,
                        bool& damaged) {
    using namespace asgnrec;
    const unsigned app = r[kApplication.at], spool = r[kSpooler.at];
    // Exactly one of application and spooler names the method; a record with both set is shown and
    // marked damaged.
    const char* method = app && spool ? "suite and spooler (not a valid record)"
                         : app        ? "suite (ZTApp)"
                         : spool      ? "spooler"
                                      : "none";
    if (app && spool) damaged = true;
    out += "  " + std::to_string(number) + ": printer " + name_field(r, kPrinter, damaged) +
           ", index " + std::to_string(native32(r + kPrinterIndex.at)) + "\n";
    out += "     custom name " + name_field(r, kCustomName, damaged) + "\n";
    out += "     destination " + name_field(r, kDestination, damaged) + ", kind " +
           kind_text(r[kKind.at]) + "\n";
    out += std::string("     method ") + method + "; application " + std::to_string(app) +
           ", spooler " + std::to_string(spool) + ", spool indirect " +
           std::to_string(r[kSpoolIndirect.at]) + ", from settings " +
           std::to_string(r[kFromSettings.at]) + ", remove " +
           std::to_string(native32(r + kRemove.at)) + "\n";
    out += "     spool options " + name_field(r, kSpoolOptions, damaged) + "\n";
    out += "     description " + name_field(r, kDescription, damaged) + "\n";
    // The line is padded with blanks: those after its text are counted.
    std::size_t n = kDisplayLine.size;
    while (n > 0 && r[kDisplayLine.at + n - 1] == ' ') --n;
    out += "     display line " + quoted(r + kDisplayLine.at, n);
    if (n < kDisplayLine.size) out += " and " + plural(kDisplayLine.size - n, "blank");
    out += "\n";
}

void format_dest_record(std::string& out, std::size_t number, const std::uint8_t* r,
                        bool& damaged) {
    using namespace destrec;
    out += "  " + std::to_string(number) + ": printer " + name_field(r, kPrinter, damaged) +
           ", name " + ws6_field(r, damaged) + "\n";
    out += "     destination " + name_field(r, kDestination, damaged) + ", kind " +
           kind_text(r[kKind.at]) + "\n";
    out += "     spool options " + name_field(r, kSpoolOptions, damaged) + "\n";
    out += "     language " + quoted(r + kLanguage.at, kLanguage.size) + ", switched " +
           std::to_string(r[kSwitched.at]) + "\n";
}

// Reads a regular file whole.  0: read; ENOENT: not there; kNotAFile;
// another errno: there but unreadable.
constexpr int kNotAFile = -1;
int read_file(const std::string& path, std::vector<std::uint8_t>& out) {
    out.clear();
    // O_NONBLOCK keeps a fifo from stalling the open and O_NOCTTY keeps a terminal from becoming
    // the controlling one; fstat then rejects anything that is not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st;
    int err = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : kNotAFile;
    std::uint8_t buf[65536];
    while (err == 0) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A read interrupted by a signal is retried; end of file or an error ends the loop.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        if (n <= 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    ::close(fd);
    return err;
}

}  // namespace

PtrFileText FormatAsgnFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    PtrFileText t;
    // Fewer than 2 bytes cannot hold the little-endian record count.
    if (size < 2) {
        t.damaged = true;
        t.text = name + ": damaged: " + plural(size, "byte") + ", no count\n";
        return t;
    }
    const std::size_t count = le::get16(data);
    const std::size_t whole = (size - 2) / asgnrec::kSize;
    t.text = name + ": " + plural(count, "assignment") + "\n";
    // Only records both counted and wholly present are shown: a count of 5 with 3 whole records
    // prints 3 and notes the damage.
    if (whole < count) {
        t.damaged = true;
        t.text += "  damaged: the file holds " + plural(whole, "whole record") + "\n";
    }
    for (std::size_t i = 0; i < count && i < whole; ++i)
        format_asgn_record(t.text, i + 1, data + 2 + i * asgnrec::kSize, t.damaged);
    return t;
}

PtrFileText FormatPtrDestFile(const std::string& name, const std::uint8_t* data, std::size_t size,
                              bool counted) {
    PtrFileText t;
    // The destination file starts with a 2-byte count; the spooler file has none, and its count is
    // the number of whole records.
    const std::size_t head = counted ? 2 : 0;
    if (size < head) {
        t.damaged = true;
        t.text = name + ": damaged: " + plural(size, "byte") + ", no count\n";
        return t;
    }
    const std::size_t whole = (size - head) / destrec::kSize;
    const std::size_t count = counted ? le::get16(data) : whole;
    t.text = name + ": " + plural(count, "record") + "\n";
    if (whole < count) {
        t.damaged = true;
        t.text += "  damaged: the file holds " + plural(whole, "whole record") + "\n";
    } else if (size != head + count * destrec::kSize) {
        t.damaged = true;
        t.text += "  damaged: " + plural(size - head - count * destrec::kSize, "byte") +
                  " after the records\n";
    }
    for (std::size_t i = 0; i < count && i < whole; ++i)
        format_dest_record(t.text, i + 1, data + head + i * destrec::kSize, t.damaged);
    return t;
}

PtrFileText FormatPtrCountFile(const std::string& name, const std::uint8_t* data,
                               std::size_t size) {
    PtrFileText t;
    // A count file must be exactly 2 bytes.
    if (size != 2) {
        t.damaged = true;
        t.text = name + ": damaged: " + plural(size, "byte") + " (a count is 2)\n";
        return t;
    }
    t.text = name + ": count " + std::to_string(le::get16(data)) + "\n";
    return t;
}

PtrAreaText FormatPrinterFiles(const std::string& area) {
    PtrAreaText out;
    std::vector<std::uint8_t> bytes;

    // Reads one file; false when it is not there (said so) or unreadable.
    auto load = [&](const char* rel) {
        const int err = read_file(PtrAreaPath(area, rel), bytes);
        if (err == 0) return true;
        if (err == ENOENT) {
            out.text += std::string(rel) + ": absent\n";
        } else if (err == kNotAFile) {
            out.unreadable = true;
            out.text += std::string(rel) + ": not a regular file\n";
        } else {
            out.unreadable = true;
            out.text += std::string(rel) + ": cannot be read: " + std::strerror(err) + "\n";
        }
        return false;
    };
    auto add = [&out](const PtrFileText& t) {
        out.text += t.text;
        out.damaged |= t.damaged;
    };

    if (load(PTR_ASGN_FILE)) add(FormatAsgnFile(PTR_ASGN_FILE, bytes.data(), bytes.size()));
    // Each suite's destination and spooler records are summed and checked against its count file.
    for (int suite : {PTR_WRITE_GUI, PTR_WRITE_CHR}) {
        const PtrSuiteFiles& f = PtrFilesOf(suite);
        std::size_t records = 0;
        if (load(f.destinations)) {
            add(FormatPtrDestFile(f.destinations, bytes.data(), bytes.size(), true));
            // The destination file adds its stored count even when fewer whole records follow; the
            // spooler file adds its whole records.
            if (bytes.size() >= 2) records += le::get16(bytes.data());
        }
        if (load(f.spooler)) {
            add(FormatPtrDestFile(f.spooler, bytes.data(), bytes.size(), false));
            records += bytes.size() / destrec::kSize;
        }
        if (load(f.count)) {
            add(FormatPtrCountFile(f.count, bytes.data(), bytes.size()));
            // A count file of the wrong size has already been marked damaged and is not compared.
            if (bytes.size() == 2 && le::get16(bytes.data()) != records) {
                out.damaged = true;
                out.text += "  damaged: the record files hold " + plural(records, "record") + "\n";
            }
        } else if (records) {
            out.damaged = true;
            out.text += "  damaged: the record files hold " + plural(records, "record") +
                        " but there is no count\n";
        }
    }
    return out;
}
