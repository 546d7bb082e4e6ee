// Parsing and serializing IPv4 and IPv6 hosts.
#include "ip_address.hpp"

#include "ascii.hpp"

#include <cstddef>
#include <optional>
#include <utility>

namespace shell::url_internal {

namespace {

// One part of an IPv4 address: decimal, "0x" hex or "0" octal. Values above 2^32 saturate,
// as any of them fails the range checks the same way.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input)
{
    if (input.empty()) {
        return std::nullopt;
    }
    int radix = 10;
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        input.remove_prefix(2);
        radix = 16;
    } else if (input.size() >= 2 && input[0] == '0') {
        input.remove_prefix(1);
        radix = 8;
    }
    constexpr std::uint64_t saturated = std::uint64_t{1} << 33;
    std::uint64_t value = 0;
    for (char c : input) {
        const int digit = hex_digit_value(c);
        if (digit >= radix) {
            return std::nullopt;
        }
        value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
        if (value > saturated) {
            value = saturated;
        }
    }
    return value;
}

// The last label of a domain, ignoring one trailing dot; nullopt for "" and ".".
std::optional<std::string_view> last_ipv4_part(std::string_view input)
{
    if (!input.empty() && input.back() == '.') {
        input.remove_suffix(1);
        if (input.empty()) {
            return std::nullopt;
        }
    }
    const std::size_t dot = input.rfind('.');
    return dot == std::string_view::npos ? input : input.substr(dot + 1);
}

// Index of the first of the longest run (two or more) of zero pieces; nullopt if none.
std::optional<std::size_t> compressed_piece_index(const Ipv6Address& address)
{
    std::optional<std::size_t> longest_index;
    std::size_t longest_size = 1;
    std::size_t run_start = 0;
    std::size_t run_size = 0;
    for (std::size_t i = 0; i <= address.size(); ++i) {
        if (i < address.size() && address[i] == 0) {
            if (run_size == 0) {
                run_start = i;
            }
            ++run_size;
            continue;
        }
        if (run_size > longest_size) {
            longest_index = run_start;
            longest_size = run_size;
        }
        run_size = 0;
    }
    return longest_index;
}

} // namespace

bool ends_in_a_number(std::string_view domain)
{
    const std::optional<std::string_view> last = last_ipv4_part(domain);
    if (!last || last->empty()) {
        return false;
    }
    bool all_digits = true;
    for (char c : *last) {
        all_digits = all_digits && is_ascii_digit(c);
    }
    // A malformed decimal part ("09") still counts, for the IPv4 parser to reject; beyond
    // digits only a "0x" hex part parses.
    return all_digits || parse_ipv4_number(*last).has_value();
}

std::expected<std::uint32_t, Failure> parse_ipv4(std::string_view input)
{
    if (input.size() > 1 && input.back() == '.') {
        input.remove_suffix(1);
    }
    std::array<std::string_view, 4> parts;
    std::size_t count = 0;
    for (std::size_t start = 0;; ++count) {
        const std::size_t dot = input.find('.', start);
        if (count == parts.size()) {
            return std::unexpected(Failure::ipv4_too_many_parts);
        }
        parts[count] = input.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (dot == std::string_view::npos) {
            ++count;
            break;
        }
        start = dot + 1;
    }
    std::uint64_t address = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::optional<std::uint64_t> number = parse_ipv4_number(parts[i]);
        if (!number) {
            return std::unexpected(Failure::ipv4_non_numeric_part);
        }
        // Every part is one byte, except the last, which fills the bytes the others left:
        // "127.1" is 127.0.0.1, "0x7f000001" all four bytes.
        const bool is_last = i + 1 == count;
        const unsigned bytes = is_last ? static_cast<unsigned>(5 - count) : 1U;
        if (*number >= (std::uint64_t{1} << (8 * bytes))) {
            return std::unexpected(Failure::ipv4_out_of_range_part);
        }
        address += is_last ? *number : *number << (8 * (3 - i));
    }
    return static_cast<std::uint32_t>(address);
}

void append_ipv4(std::string& out, std::uint32_t address)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.append(std::to_string((address >> shift) & 0xFF));
        if (shift != 0) {
            out.push_back('.');
        }
    }
}

std::expected<Ipv6Address, Failure> parse_ipv6(std::string_view input)
{
    constexpr int end_of_input = -1;
    std::size_t pointer = 0;
    const auto c = [&input, &pointer](std::size_t ahead = 0) {
        return pointer + ahead < input.size() ? static_cast<int>(static_cast<unsigned char>(input[pointer + ahead]))
                                              : end_of_input;
    };

    Ipv6Address address{};
    std::size_t piece_index = 0;
    std::optional<std::size_t> compress;
    if (c() == ':') {
        if (c(1) != ':') {
            return std::unexpected(Failure::ipv6_invalid_compression);
        }
        pointer += 2;
        compress = ++piece_index;
    }
    while (c() != end_of_input) {
        if (piece_index == 8) {
            return std::unexpected(Failure::ipv6_too_many_pieces);
        }
        if (c() == ':') {
            if (compress) {
                return std::unexpected(Failure::ipv6_multiple_compression);
            }
            ++pointer;
            compress = ++piece_index;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        while (length < 4 && is_ascii_hex_digit(c())) {
            value = value * 0x10 + static_cast<unsigned>(hex_digit_value(static_cast<char>(c())));
            ++pointer;
            ++length;
        }
        if (c() == '.') {
            // An embedded IPv4 address fills the last two pieces: exactly four decimal parts
            // without leading zeros.
            if (length == 0) {
                return std::unexpected(Failure::ipv4_in_ipv6_invalid_code_point);
            }
            pointer -= length;
            if (piece_index > 6) {
                return std::unexpected(Failure::ipv4_in_ipv6_too_many_pieces);
            }
            int numbers_seen = 0;
            while (c() != end_of_input) {
                if (numbers_seen > 0) {
                    if (c() != '.' || numbers_seen >= 4) {
                        return std::unexpected(Failure::ipv4_in_ipv6_invalid_code_point);
                    }
                    ++pointer;
                }
                if (!is_ascii_digit(c())) {
                    return std::unexpected(Failure::ipv4_in_ipv6_invalid_code_point);
                }
                std::optional<unsigned> ipv4_piece;
                while (is_ascii_digit(c())) {
                    const auto number = static_cast<unsigned>(c() - '0');
                    if (!ipv4_piece) {
                        ipv4_piece = number;
                    } else if (*ipv4_piece == 0) {
                        return std::unexpected(Failure::ipv4_in_ipv6_invalid_code_point);
                    } else {
                        *ipv4_piece = *ipv4_piece * 10 + number;
                    }
                    if (*ipv4_piece > 255) {
                        return std::unexpected(Failure::ipv4_in_ipv6_out_of_range_part);
                    }
                    ++pointer;
                }
                address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100U + ipv4_piece.value_or(0));
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) {
                    ++piece_index;
                }
            }
            if (numbers_seen != 4) {
                return std::unexpected(Failure::ipv4_in_ipv6_too_few_parts);
            }
            break;
        }
        if (c() == ':') {
            ++pointer;
            if (c() == end_of_input) {
                return std::unexpected(Failure::ipv6_invalid_code_point);
            }
        } else if (c() != end_of_input) {
            return std::unexpected(Failure::ipv6_invalid_code_point);
        }
        address[piece_index] = static_cast<std::uint16_t>(value);
        ++piece_index;
    }
    if (compress) {
        // Move the pieces written after the "::" to the end of the address.
        std::size_t swaps = piece_index - *compress;
        piece_index = 7;
        while (piece_index != 0 && swaps > 0) {
            std::swap(address[piece_index], address[*compress + swaps - 1]);
            --piece_index;
            --swaps;
        }
    } else if (piece_index != 8) {
        return std::unexpected(Failure::ipv6_too_few_pieces);
    }
    return address;
}

void append_ipv6(std::string& out, const Ipv6Address& address)
{
    constexpr std::string_view hex = "0123456789abcdef";
    const std::optional<std::size_t> compress = compressed_piece_index(address);
    bool ignore_zero = false;
    for (std::size_t i = 0; i < address.size(); ++i) {
        if (ignore_zero && address[i] == 0) {
            continue;
        }
        ignore_zero = false;
        if (compress == i) {
            out.append(i == 0 ? "::" : ":");
            ignore_zero = true;
            continue;
        }
        bool leading = true;
        for (int shift = 12; shift >= 0; shift -= 4) {
            const unsigned digit = (address[i] >> shift) & 0xF;
            if (digit == 0 && leading && shift != 0) {
                continue;
            }
            leading = false;
            out.push_back(hex[digit]);
        }
        if (i != 7) {
            out.push_back(':');
        }
    }
}

} // namespace shell::url_internal
