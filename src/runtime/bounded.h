// A NUL-terminated byte string of fixed capacity N (terminator included).
// Every field that has a capacity uses this: whatever is stored is cut at
// N - 1 bytes, so no write can ever run past the field.  The length is kept
// in the smallest unsigned type that holds N - 1 (tables hold thousands of
// records made of these).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <type_traits>

template <std::size_t N>
class BoundedString {
    static_assert(N >= 1, "a bounded string needs room for its terminator");

  public:
    static constexpr std::size_t capacity = N;
    static constexpr std::size_t max_length = N - 1;
    using Length = std::conditional_t<
        (max_length <= UINT8_MAX), std::uint8_t,
        std::conditional_t<(max_length <= UINT16_MAX), std::uint16_t, std::size_t>>;

    BoundedString() { buf_[0] = '\0'; }
    BoundedString(std::string_view s) { assign(s); }  // NOLINT: implicit on purpose

    BoundedString& operator=(std::string_view s) {
        assign(s);
        return *this;
    }

    void assign(std::string_view s) {
        std::size_t n = s.size() < max_length ? s.size() : max_length;
        if (n) std::memmove(buf_, s.data(), n);  // an empty view may have no data at all
        buf_[n] = '\0';
        len_ = static_cast<Length>(n);
    }
    void append(std::string_view s) {
        std::size_t room = max_length - len_;
        std::size_t n = s.size() < room ? s.size() : room;
        if (n) std::memmove(buf_ + len_, s.data(), n);
        len_ = static_cast<Length>(len_ + n);
        buf_[len_] = '\0';
    }
    void push_back(char c) {
        if (len_ < max_length) {
            buf_[len_++] = c;
            buf_[len_] = '\0';
        }
    }
    void clear() {
        buf_[0] = '\0';
        len_ = 0;
    }
    // printf into the field, cut at the capacity.
    __attribute__((format(printf, 2, 3))) void format(const char* fmt, ...) {
        va_list ap;
        va_start(ap, fmt);
        int r = std::vsnprintf(buf_, N, fmt, ap);
        va_end(ap);
        if (r < 0) {
            clear();
            return;
        }
        len_ = static_cast<Length>(
            static_cast<std::size_t>(r) < max_length ? static_cast<std::size_t>(r) : max_length);
    }
    // Set the first byte (as the mnemonic letters do); keeps the length.
    void set(std::size_t i, char c) {
        if (i < len_ && c != '\0') buf_[i] = c;
    }

    const char* c_str() const { return buf_; }
    std::string_view view() const { return {buf_, len_}; }
    operator std::string_view() const { return view(); }  // NOLINT
    std::size_t size() const { return len_; }
    bool empty() const { return len_ == 0; }
    char operator[](std::size_t i) const { return i < len_ ? buf_[i] : '\0'; }
    bool operator==(std::string_view s) const { return view() == s; }

  private:
    char buf_[N];
    Length len_ = 0;
};
