// The one table from parse failures to user-facing errors, and the errors' texts.
#include "failure.hpp"

#include <array>
#include <cstddef>
#include <utility>

namespace shell {

namespace {

using url_internal::Failure;

// columns: where parsing failed | what the user is told
constexpr std::array<std::pair<Failure, UrlError>, 21> FAILURE_TO_ERROR{{
    {Failure::input_too_long, UrlError::input_too_long},
    {Failure::missing_scheme, UrlError::relative_url_without_base},
    {Failure::host_missing, UrlError::empty_host},
    {Failure::port_out_of_range, UrlError::invalid_port_number},
    {Failure::port_invalid, UrlError::invalid_port_number},
    {Failure::domain_to_ascii, UrlError::invalid_international_domain_name},
    {Failure::domain_invalid_code_point, UrlError::invalid_domain_character},
    {Failure::host_invalid_code_point, UrlError::invalid_domain_character},
    {Failure::ipv4_too_many_parts, UrlError::invalid_ipv4_address},
    {Failure::ipv4_non_numeric_part, UrlError::invalid_ipv4_address},
    {Failure::ipv4_out_of_range_part, UrlError::invalid_ipv4_address},
    {Failure::ipv6_unclosed, UrlError::invalid_ipv6_address},
    {Failure::ipv6_invalid_compression, UrlError::invalid_ipv6_address},
    {Failure::ipv6_too_many_pieces, UrlError::invalid_ipv6_address},
    {Failure::ipv6_multiple_compression, UrlError::invalid_ipv6_address},
    {Failure::ipv6_invalid_code_point, UrlError::invalid_ipv6_address},
    {Failure::ipv6_too_few_pieces, UrlError::invalid_ipv6_address},
    {Failure::ipv4_in_ipv6_too_many_pieces, UrlError::invalid_ipv6_address},
    {Failure::ipv4_in_ipv6_invalid_code_point, UrlError::invalid_ipv6_address},
    {Failure::ipv4_in_ipv6_out_of_range_part, UrlError::invalid_ipv6_address},
    {Failure::ipv4_in_ipv6_too_few_parts, UrlError::invalid_ipv6_address},
}};

constexpr bool rows_follow_enum_order()
{
    for (std::size_t i = 0; i < FAILURE_TO_ERROR.size(); ++i) {
        if (static_cast<std::size_t>(FAILURE_TO_ERROR[i].first) != i) {
            return false;
        }
    }
    return true;
}
static_assert(rows_follow_enum_order() &&
                  FAILURE_TO_ERROR.size() == static_cast<std::size_t>(Failure::ipv4_in_ipv6_too_few_parts) + 1,
              "one row per Failure, in declaration order");

// columns: error | text
constexpr std::array<std::pair<UrlError, std::string_view>, 8> ERROR_TEXTS{{
    {UrlError::empty_host, "empty host"},
    {UrlError::invalid_international_domain_name, "invalid international domain name"},
    {UrlError::invalid_port_number, "invalid port number"},
    {UrlError::invalid_ipv4_address, "invalid IPv4 address"},
    {UrlError::invalid_ipv6_address, "invalid IPv6 address"},
    {UrlError::invalid_domain_character, "invalid domain character"},
    {UrlError::relative_url_without_base, "relative URL without a base"},
    {UrlError::input_too_long, "URLs more than 4 GB are not supported"},
}};

} // namespace

std::string_view describe(UrlError error)
{
    for (const auto& [candidate, text] : ERROR_TEXTS) {
        if (candidate == error) {
            return text;
        }
    }
    return "invalid URL";
}

UrlError url_internal::to_url_error(Failure failure)
{
    return FAILURE_TO_ERROR[static_cast<std::size_t>(failure)].second;
}

} // namespace shell
