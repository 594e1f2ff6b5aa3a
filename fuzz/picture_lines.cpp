// The picture line parser: everything the loader does before it talks to
// the X server, on lines split the way the picture reader splits a file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gui/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines;
    std::string cur;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(static_cast<char>(data[i]));
        }
    }
    std::vector<const char*> ptrs;
    for (const auto& l : lines) ptrs.push_back(l.c_str());

    pic::Picture p;
    if (pic::parse(ptrs.data(), ptrs.size(), p) != pic::kOk) return 0;
    std::vector<const std::string*> words;
    for (int k = pic::kMono; k <= pic::kColour; ++k)
        pic::colour_words(p, static_cast<pic::Key>(k), words);

    // Lay the pixels out at every depth the loader builds, with made-up
    // pixel values, for pictures small enough to keep the run quick.
    if (std::size_t{p.v.width} * p.v.height > (1u << 16)) return 0;
    std::vector<unsigned long> pixel(p.colours.size());
    for (std::size_t i = 0; i < pixel.size(); ++i) pixel[i] = i * 0x010203u;
    const int layouts[][2] = {{1, 1}, {4, 4}, {4, 8}, {8, 8}, {16, 16}, {24, 32}, {32, 32}};
    for (const auto& dl : layouts) {
        for (bool msb : {false, true}) {
            pic::ImageLayout l;
            l.width = p.v.width;
            l.height = p.v.height;
            l.depth = dl[0];
            l.bits_per_pixel = dl[1];
            l.msb_first = l.bit_msb_first = msb;
            std::size_t total = 0;
            if (!pic::image_size(l.width, l.height, l.bits_per_pixel, 32, l.bytes_per_line, total))
                continue;
            std::vector<unsigned char> img(total);
            pic::fill_image(p, pixel, l, img.data());
        }
    }
    return 0;
}
