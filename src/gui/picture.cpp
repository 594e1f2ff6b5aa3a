/*
 * Reads a text picture: a values line (width, height, colour count, a fourth positive number), one
 * colour line per colour, then one row of pixel characters per line. read_lines loads a regular
 * file's lines and stops once the values line says how many it needs. parse checks those counts
 * and bounds before sizing anything and indexes colours by pixel character. colour_words and
 * closest pick a colour for a display, and image_size and fill_image pack the pixel values into an
 * image buffer with a given layout.
 */
#include "gui/picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace pic {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// One decimal number after optional blanks; saturates instead of wrapping, so
// a huge number stays huge and is refused by the bounds.
bool number(const char*& s, unsigned& out) {
    while (is_blank(*s)) ++s;
    if (*s < '0' || *s > '9') return false;
    unsigned long long v = 0;
    while (*s >= '0' && *s <= '9') {
        // Example: "99999999999" stops growing once past 0xFFFFFFFF; its last digits are only
        // skipped.
        if (v < 0xFFFFFFFFull) v = v * 10 + static_cast<unsigned>(*s - '0');
        ++s;
    }
    out = v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<unsigned>(v);
    return true;
}

// The key table, searched in this order; a key word is matched against the
// first characters of each entry, so "g" finds "g4" before "g".
const char* const kKeyNames[kKeys] = {"s", "m", "g4", "g", "c"};

// A word longer than an entry never matches it; the first entry that the word begins matches.
int lookup_key(const char* word, std::size_t len) {
    for (int k = 0; k < kKeys; ++k)
        if (std::strlen(kKeyNames[k]) >= len && std::strncmp(kKeyNames[k], word, len) == 0)
            return k;
    return -1;
}

// Next blank-separated word of `s`; false at the end of the line.
bool next_word(const char*& s, const char*& w, std::size_t& len) {
    while (is_blank(*s)) ++s;
    if (*s == '\0') return false;
    w = s;
    while (*s != '\0' && !is_blank(*s)) ++s;
    len = static_cast<std::size_t>(s - w);
    return true;
}

int parse_colour_line(const char* line, ColourLine& out) {
    if (line[0] == '\0') return kInvalid;  // no pixel character
    // The first character is the pixel character, even when it is a blank; the rest of the line is
    // key and colour word pairs.
    out.ch = static_cast<unsigned char>(line[0]);
    const char* s = line + 1;
    const char* w;
    std::size_t len;
    while (next_word(s, w, len)) {
        int k = lookup_key(w, len);
        if (k < 0) return kInvalid;
        if (!next_word(s, w, len)) return kInvalid;  // a key without its colour word
        out.has[k] = true;
        // A colour word is cut to kMaxWord characters, and a key given twice keeps its last word.
        out.word[k].assign(w, len < kMaxWord ? len : kMaxWord);
    }
    // A line of the pixel character alone passes here; colour_words refuses it later.
    return kOk;
}

}  // namespace

int parse_values(const char* line, Values& out) {
    if (line == nullptr) return kInvalid;
    const char* s = line;
    unsigned v[4];
    // All four numbers must be above 0; text after the fourth is ignored. "16 16 4 1" passes, "16
    // 0 4 1" does not.
    for (unsigned& x : v)
        if (!number(s, x) || x == 0) return kInvalid;
    out.width = v[0];
    out.height = v[1];
    out.ncolours = v[2];
    out.cpp = v[3];
    return kOk;
}

int parse(const char* const* lines, std::size_t nlines, Picture& out) {
    // Reset first, so any failure leaves an empty Picture.
    out = Picture{};
    if (nlines == 0 || lines == nullptr) return kInvalid;
    Values v;
    if (parse_values(lines[0], v) != kOk) return kInvalid;
    if (v.width > kMaxSide || v.height > kMaxSide || v.ncolours > kMaxColours) return kInvalid;
    // Every line the values promise must be there before anything is sized
    // by them.
    std::size_t need = 1 + std::size_t{v.ncolours} + v.height;
    if (nlines < need) return kInvalid;
    for (std::size_t i = 0; i < need; ++i)
        if (lines[i] == nullptr) return kInvalid;

    out.v = v;
    out.colours.resize(v.ncolours);
    for (unsigned i = 0; i < v.ncolours; ++i) {
        if (int st = parse_colour_line(lines[1 + i], out.colours[i]); st != kOk) {
            out = Picture{};
            return st;
        }
        // Two colour lines with the same pixel character: the later one wins.
        out.index[out.colours[i].ch] = static_cast<std::uint16_t>(i);
    }
    out.rows.resize(v.height);
    for (unsigned y = 0; y < v.height; ++y) {
        const char* row = lines[1 + v.ncolours + y];
        // A row needs at least width characters; longer rows are accepted.
        if (strnlen(row, v.width) < v.width) {
            out = Picture{};
            return kInvalid;
        }
        // Keeps a pointer into the caller's line, so those lines must outlive the Picture.
        out.rows[y] = row;
    }
    return kOk;
}

Key key_for_visual(bool grey_visual, int colormap_entries) {
    if (!grey_visual) return kColour;
    if (colormap_entries == 2) return kMono;
    if (colormap_entries == 4) return kGrey4;
    return kGrey;
}

int colour_words(const Picture& p, Key want, std::vector<const std::string*>& words) {
    words.assign(p.colours.size(), nullptr);
    for (std::size_t i = 0; i < p.colours.size(); ++i) {
        const ColourLine& c = p.colours[i];
        int k = -1;
        // Keys from the wanted one down to kMono come first, then keys above it up to kColour.
        for (int t = want; t >= kMono && k < 0; --t)
            if (c.has[t]) k = t;
        for (int t = want + 1; t <= kColour && k < 0; ++t)
            if (c.has[t]) k = t;
        // One colour line with none of these keys makes the whole picture fail.
        if (k < 0) return kInvalid;
        // Points into p, valid as long as p is.
        words[i] = &c.word[k];
    }
    return kOk;
}

int closest(const std::vector<CmapEntry>& cmap, unsigned short r, unsigned short g,
            unsigned short b) {
    int best = -1;
    long best_d = 0;
    for (std::size_t i = 0; i < cmap.size(); ++i) {
        const CmapEntry& e = cmap[i];
        long d =
            std::labs(long{e.red} - r) + std::labs(long{e.green} - g) + std::labs(long{e.blue} - b);
        // A tie keeps the earlier entry; an exact match ends the search; an empty map answers -1.
        if (best < 0 || d < best_d) {
            best = static_cast<int>(i);
            best_d = d;
            if (d == 0) break;
        }
    }
    return best;
}

bool image_size(unsigned width, unsigned height, int bits_per_pixel, int pad,
                std::size_t& bytes_per_line, std::size_t& total) {
    // The line padding must be a positive multiple of 8 bits.
    if (bits_per_pixel <= 0 || pad <= 0 || pad % 8 != 0) return false;
    unsigned long long bits = static_cast<unsigned long long>(width) * bits_per_pixel;
    // Example: width 10 at 4 bits is 40 bits, padded to 32 gives 64 bits, so 8 bytes a line.
    unsigned long long padded = (bits + pad - 1) / pad * pad;
    unsigned long long bpl = padded / 8;
    unsigned long long all = bpl * height;  // both below 2^40, no overflow
    if (all > kMaxImageBytes) return false;
    bytes_per_line = static_cast<std::size_t>(bpl);
    total = static_cast<std::size_t>(all);
    return true;
}

// The depth and bits-per-pixel pairs fill_image can pack; depth 24, for example, only with 32-bit
// pixels.
bool layout_supported(int depth, int bpp) {
    switch (depth) {
        case 1:
            return bpp == 1;
        case 4:
            return bpp == 4 || bpp == 8;
        case 8:
            return bpp == 8;
        case 16:
            return bpp == 16;
        case 24:
        case 32:
            return bpp == 32;
        default:
            return false;
    }
}

bool fill_image(const Picture& p, const std::vector<unsigned long>& pixel, const ImageLayout& l,
                unsigned char* data) {
    if (!layout_supported(l.depth, l.bits_per_pixel)) return false;
    // The image may be smaller than the picture, which is then cut; pixel must hold a value for
    // every colour.
    if (l.width > p.v.width || l.height > p.v.height || pixel.size() < p.colours.size())
        return false;
    // Zeroed first, because the 1- and 4-bit cases OR bits into the bytes; data must hold
    // bytes_per_line * height bytes.
    std::memset(data, 0, l.bytes_per_line * l.height);
    for (unsigned y = 0; y < l.height; ++y) {
        const unsigned char* src = reinterpret_cast<const unsigned char*>(p.rows[y]);
        unsigned char* row = data + y * l.bytes_per_line;
        for (unsigned x = 0; x < l.width; ++x) {
            // The pixel character picks a colour index, which picks the pixel value.
            unsigned long v = pixel[p.index[src[x]]];
            switch (l.bits_per_pixel) {
                case 1:
                    // Pixel 0 is bit 0x80 when most significant bit first, else bit 0x01.
                    if (v & 1) row[x >> 3] |= l.bit_msb_first ? (0x80 >> (x & 7)) : (1 << (x & 7));
                    break;
                case 4: {
                    // Two pixels a byte: the first in the low half, or in
                    // the high half when the image is most significant first.
                    bool high = (x & 1) != l.msb_first;
                    row[x >> 1] |= static_cast<unsigned char>(high ? (v & 0xF) << 4 : (v & 0xF));
                    break;
                }
                case 8:
                    row[x] = static_cast<unsigned char>(v);
                    break;
                case 16: {
                    unsigned char* d = row + 2 * x;
                    unsigned char hi = static_cast<unsigned char>(v >> 8),
                                  lo = static_cast<unsigned char>(v);
                    d[0] = l.msb_first ? hi : lo;
                    d[1] = l.msb_first ? lo : hi;
                    break;
                }
                case 32: {
                    unsigned char* d = row + 4 * x;
                    unsigned char r = static_cast<unsigned char>(v >> 16),
                                  g = static_cast<unsigned char>(v >> 8),
                                  b = static_cast<unsigned char>(v);
                    // The colour is taken from bits 16-23, 8-15 and 0-7; most significant first
                    // gives 0 r g b, else b g r 0.
                    if (l.msb_first) {
                        d[0] = 0, d[1] = r, d[2] = g, d[3] = b;
                    } else {
                        d[0] = b, d[1] = g, d[2] = r, d[3] = 0;
                    }
                    break;
                }
            }
        }
    }
    return true;
}

ReadResult read_lines(const char* path, std::vector<std::string>& lines, bool& close_failed) {
    lines.clear();
    close_failed = false;
    // Opened without waiting, so a FIFO without a writer cannot hold the
    // installer up; only a regular file can hold a picture.
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return ReadResult::kCannotOpen;
    struct stat st;
    // Anything but a regular file answers kOk with no lines, which parse then refuses.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (::close(fd) != 0) close_failed = true;
        return ReadResult::kOk;
    }
    std::FILE* f = ::fdopen(fd, "rb");
    // No FILE owns the descriptor yet, so it is closed here.
    if (f == nullptr) {
        ::close(fd);
        return ReadResult::kNoMemory;
    }
    ReadResult result = ReadResult::kOk;
    try {
        // While the values line is unread or invalid, budget is 1, and reading stops after the
        // first line.
        std::size_t budget = 1;  // lines to keep; known once the values are read
        std::size_t bytes = 0;
        std::string cur;
        char buf[65536];
        bool done = false;
        while (!done) {
            std::size_t n = std::fread(buf, 1, sizeof buf, f);
            if (n == 0) break;
            bytes += n;
            // A file past kMaxFileBytes yields no lines, with result still kOk.
            if (bytes > kMaxFileBytes) {
                lines.clear();  // too long to be a picture we could show
                break;
            }
            std::size_t start = 0;
            for (std::size_t i = 0; i < n && !done; ++i) {
                if (buf[i] != '\n') continue;
                cur.append(buf + start, i - start);
                start = i + 1;
                // Only lines ended by a newline are kept; text after the last newline is dropped.
                lines.push_back(std::move(cur));
                cur.clear();
                if (lines.size() == 1) {
                    Values v;
                    if (parse_values(lines[0].c_str(), v) == kOk && v.width <= kMaxSide &&
                        v.height <= kMaxSide && v.ncolours <= kMaxColours)
                        budget = 1 + std::size_t{v.ncolours} + v.height;
                }
                // The rest of the file is not read once enough lines are kept.
                if (lines.size() >= budget) done = true;
            }
            // A line split across chunks is carried into the next read.
            if (!done) cur.append(buf + start, n - start);
        }
    } catch (const std::bad_alloc&) {
        lines.clear();
        result = ReadResult::kNoMemory;
    }
    // A failed close only sets close_failed; the lines and result stay.
    if (std::fclose(f) != 0) close_failed = true;
    return result;
}

}  // namespace pic
