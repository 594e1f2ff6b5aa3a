// A field of a fixed-size record in a printer file: where it starts and how
// many bytes it holds, and the two ways text goes in and out of one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

struct RecordField {
    std::size_t at;
    std::size_t size;
};

// Copies text into a zeroed record, cut to the field.  A text as long as the
// field fills it without a terminator; callers that need one keep the text
// shorter.
inline void put_text(std::uint8_t* rec, RecordField f, std::string_view s) {
    std::memcpy(rec + f.at, s.data(), std::min(s.size(), f.size));
}

// The length of a field's text: the field's size when it has no terminator.
inline std::size_t text_length(const std::uint8_t* rec, RecordField f) {
    return strnlen(reinterpret_cast<const char*>(rec + f.at), f.size);
}
