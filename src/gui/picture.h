// Pictures of the graphical installer: text files of image data, one data
// string per line.  Everything here is free of X: reading the file into
// lines, checking the values and colour lines, choosing the colour key for a
// visual, finding the closest colour of a full colormap, and laying out the
// pixels of an image.  picture_x.h puts it onto an X server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pic {

// Statuses of the loader.
constexpr int kOk = 0;
constexpr int kInvalid = 2;    // the lines are not a valid picture
constexpr int kNoMemory = 3;   // the image cannot be had in memory
constexpr int kBadColour = 4;  // a colour word cannot be parsed

// A picture side beyond what an X pixmap can hold is refused.
constexpr unsigned kMaxSide = 32767;
// More colour lines than this make no sense with one character per pixel;
// the bound keeps a lying values line from asking for endless lines.
constexpr unsigned kMaxColours = 32767;
// The client-side image is refused above this size (status 3), before it is
// allocated.
constexpr std::size_t kMaxImageBytes = std::size_t{256} << 20;
// A picture file is read up to this many bytes; a longer one is not a picture
// the installer can show.
constexpr std::size_t kMaxFileBytes = std::size_t{128} << 20;
// A key or colour word keeps at most this many characters.
constexpr std::size_t kMaxWord = 1023;

// Colour keys, in the order of the lookup table.
enum Key : int { kSymbolic = 0, kMono = 1, kGrey4 = 2, kGrey = 3, kColour = 4, kKeys = 5 };

struct ColourLine {
    unsigned char ch = 0;     // pixel character
    bool has[kKeys] = {};     // which keys the line gives
    std::string word[kKeys];  // colour word of each key given
};

struct Values {
    unsigned width = 0, height = 0, ncolours = 0, cpp = 0;
};

// A parsed picture.  `rows` point into the caller's lines, which must outlive it.
struct Picture {
    Values v;
    std::vector<ColourLine> colours;
    // Colour number of each pixel character; a character no colour line
    // defines takes the first colour.
    std::uint16_t index[256] = {};
    std::vector<const char*> rows;
};

// The values line: four decimal numbers separated by spaces or tabs, all
// non-zero.  Text after the fourth number is ignored.  Returns kOk or kInvalid.
int parse_values(const char* line, Values& out);

// Checks every line of the picture and fills `out`; nothing is allocated in
// proportion to the values before the lines are known to be there.
int parse(const char* const* lines, std::size_t nlines, Picture& out);

// The colour key a visual wants: colour for every class but the grey ones;
// for those by the colormap size.
Key key_for_visual(bool grey_visual, int colormap_entries);

// The colour word of each colour for key `want`, falling back to the nearest
// key below it and then above it (the symbolic name is never used).
int colour_words(const Picture& p, Key want, std::vector<const std::string*>& words);

// A colour of the colormap copy, 16-bit components.
struct CmapEntry {
    unsigned long pixel = 0;
    unsigned short red = 0, green = 0, blue = 0;
};

// The entry closest to (r, g, b) by the sum of absolute component
// differences; the first on a tie, an exact match ends the search.  Returns
// the entry's index, or -1 when the copy is empty.
int closest(const std::vector<CmapEntry>& cmap, unsigned short r, unsigned short g,
            unsigned short b);

// The layout of the client-side image the pixels go into.
struct ImageLayout {
    unsigned width = 0, height = 0;
    int depth = 0;
    int bits_per_pixel = 0;
    bool msb_first = false;      // image byte order
    bool bit_msb_first = false;  // bitmap bit order (depth 1)
    std::size_t bytes_per_line = 0;
};

// Bytes a row takes at `bits_per_pixel`, padded to `pad` bits (a multiple of 8),
// and the whole image; false when the size overflows or passes kMaxImageBytes.
bool image_size(unsigned width, unsigned height, int bits_per_pixel, int pad,
                std::size_t& bytes_per_line, std::size_t& total);

// Whether fill_image lays out this depth at this pixel size.
bool layout_supported(int depth, int bits_per_pixel);

// Writes the pixels of `p` into `data` (bytes_per_line * height bytes),
// `pixel` giving the X pixel value of each colour number.  Returns false for
// a layout it does not build.
bool fill_image(const Picture& p, const std::vector<unsigned long>& pixel, const ImageLayout& l,
                unsigned char* data);

// Reading a picture file into lines.
enum class ReadResult { kOk, kCannotOpen, kNoMemory };
// Lines are the bytes up to each newline (not kept); bytes after the last
// newline form no line.  Only as many lines as the values line says the
// picture has are kept, and a file beyond kMaxFileBytes gives no lines, so a
// file that lies about its size costs no more than the picture it claims.
// A close failure is reported in `close_failed`.
ReadResult read_lines(const char* path, std::vector<std::string>& lines, bool& close_failed);

}  // namespace pic
