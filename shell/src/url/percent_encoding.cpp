// Percent-encode sets as one lookup table over ASCII, and percent-decoding.
#include "percent_encoding.hpp"

#include "ascii.hpp"

#include <array>
#include <cstdint>

namespace shell::url_internal {

namespace {

constexpr std::uint8_t bit(EncodeSet set) { return static_cast<std::uint8_t>(1U << static_cast<unsigned>(set)); }

// Each set is the one before it plus some ASCII: fragment and query both extend c0_control.
constexpr std::uint8_t C0_CONTROL = bit(EncodeSet::c0_control) | bit(EncodeSet::fragment) |
                                    bit(EncodeSet::query) | bit(EncodeSet::special_query) |
                                    bit(EncodeSet::path) | bit(EncodeSet::userinfo);
constexpr std::uint8_t FRAGMENT_ONLY = bit(EncodeSet::fragment);
constexpr std::uint8_t QUERY_AND_UP = bit(EncodeSet::query) | bit(EncodeSet::special_query) |
                                      bit(EncodeSet::path) | bit(EncodeSet::userinfo);
constexpr std::uint8_t SPECIAL_QUERY_ONLY = bit(EncodeSet::special_query);
constexpr std::uint8_t PATH_AND_UP = bit(EncodeSet::path) | bit(EncodeSet::userinfo);
constexpr std::uint8_t USERINFO_ONLY = bit(EncodeSet::userinfo);

constexpr std::array<std::uint8_t, 128> make_ascii_table()
{
    std::array<std::uint8_t, 128> table{};
    for (unsigned c = 0; c < 0x20; ++c) {
        table[c] = C0_CONTROL;
    }
    table[0x7F] = C0_CONTROL;
    auto add = [&table](std::string_view chars, std::uint8_t sets) {
        for (char c : chars) {
            table[static_cast<unsigned char>(c)] |= sets;
        }
    };
    // columns: the ASCII characters | the sets that gain them
    add(" \"<>", FRAGMENT_ONLY | QUERY_AND_UP);
    add("`", FRAGMENT_ONLY | PATH_AND_UP);
    add("#", QUERY_AND_UP);
    add("'", SPECIAL_QUERY_ONLY);
    add("?^{}", PATH_AND_UP);
    add("/:;=@[\\]|", USERINFO_ONLY);
    return table;
}

constexpr std::array<std::uint8_t, 128> ASCII_ENCODE_SETS = make_ascii_table();

void append_escape(std::string& out, unsigned char byte)
{
    constexpr std::string_view hex = "0123456789ABCDEF";
    const char escape[] = {'%', hex[byte >> 4], hex[byte & 0xF]};
    out.append(escape, sizeof escape);
}

} // namespace

bool in_encode_set(unsigned char byte, EncodeSet set)
{
    return byte >= 0x80 || (ASCII_ENCODE_SETS[byte] & bit(set)) != 0;
}

void append_percent_encoded(std::string& out, unsigned char byte, EncodeSet set)
{
    if (in_encode_set(byte, set)) {
        append_escape(out, byte);
    } else {
        out.push_back(static_cast<char>(byte));
    }
}

void append_percent_encoded(std::string& out, std::string_view bytes, EncodeSet set)
{
    // Bytes that stay as they are are copied in runs, not one by one.
    std::size_t run_start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (in_encode_set(byte, set)) {
            out.append(bytes.substr(run_start, i - run_start));
            append_escape(out, byte);
            run_start = i + 1;
        }
    }
    out.append(bytes.substr(run_start));
}

std::string percent_decode(std::string_view input)
{
    std::string output;
    output.reserve(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (input[i] == '%' && i + 2 < input.size() && is_ascii_hex_digit(input[i + 1]) &&
            is_ascii_hex_digit(input[i + 2])) {
            output.push_back(static_cast<char>(hex_digit_value(input[i + 1]) * 16 + hex_digit_value(input[i + 2])));
            i += 2;
        } else {
            output.push_back(input[i]);
        }
    }
    return output;
}

} // namespace shell::url_internal
