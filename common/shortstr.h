// Short strings: a byte string with a declared maximum, cut on assignment,
// stored on disk as one length byte followed by the maximum number of bytes.
// The bytes past the length are kept as read, so a record read from a file
// and written back is unchanged byte for byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace sola {

template <std::size_t N>
class ShortStr {
    static_assert(N >= 1 && N <= 255, "a short string holds 1 to 255 bytes");

  public:
    static constexpr std::size_t capacity = N;
    static constexpr std::size_t disk_size = N + 1;

    ShortStr() = default;
    ShortStr(std::string_view s) { assign(s); }    // NOLINT: implicit, like the Pascal strings
    ShortStr(const char* s) { assign(s); }         // NOLINT
    ShortStr(const std::string& s) { assign(s); }  // NOLINT

    ShortStr& operator=(std::string_view s) { return assign(s); }
    ShortStr& operator=(const char* s) { return assign(s); }
    ShortStr& operator=(const std::string& s) { return assign(s); }

    ShortStr& assign(std::string_view s) {
        len_ = static_cast<std::uint8_t>(s.size() < N ? s.size() : N);
        if (len_ > 0) std::memcpy(buf_.data(), s.data(), len_);
        return *this;
    }

    std::size_t size() const { return len_; }
    std::size_t length() const { return len_; }
    bool empty() const { return len_ == 0; }
    void clear() { len_ = 0; }

    const char* data() const { return buf_.data(); }
    std::string_view view() const { return {buf_.data(), len_}; }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const { return view(); }  // NOLINT
    operator std::string() const { return str(); }        // NOLINT

    // 0-based access; the caller keeps the index below size().
    char operator[](std::size_t i) const { return buf_[i]; }

    friend bool operator==(const ShortStr& a, const ShortStr& b) { return a.view() == b.view(); }
    friend bool operator==(const ShortStr& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const ShortStr& a, const char* b) { return a.view() == b; }
    friend auto operator<=>(const ShortStr& a, const ShortStr& b) { return a.view() <=> b.view(); }
    friend auto operator<=>(const ShortStr& a, std::string_view b) { return a.view() <=> b; }
    friend std::string operator+(const ShortStr& a, std::string_view b) {
        return a.str().append(b);
    }
    friend std::string operator+(std::string_view a, const ShortStr& b) {
        return std::string(a).append(b.view());
    }

    // Disk form: byte 0 the length, bytes 1..N the text and its filler.
    void write_disk(std::uint8_t* out) const {
        out[0] = len_;
        std::memcpy(out + 1, buf_.data(), N);
    }
    // A length byte above N (a damaged record) is read as N.
    void read_disk(const std::uint8_t* in) {
        len_ = in[0] <= N ? in[0] : static_cast<std::uint8_t>(N);
        std::memcpy(buf_.data(), in + 1, N);
    }

  private:
    std::uint8_t len_ = 0;
    std::array<char, N> buf_{};
};

// Whether each length byte of a record on disk is within its field's
// maximum; fields holds (offset, maximum) pairs. No writer makes a longer
// one, so a byte above it marks a damaged record.
inline bool LENGTHSFIT(const std::uint8_t* record,
                       std::initializer_list<std::pair<std::size_t, std::size_t>> fields) {
    for (const auto& [offset, maximum] : fields)
        if (record[offset] > maximum) return false;
    return true;
}

}  // namespace sola
