// UTS #46 domain conversion through libidn2 (Linux).
#include "idna.hpp"

#include <idn2.h>

#include <memory>

namespace shell::url_internal {

std::optional<std::string> domain_to_ascii_uts46(std::string_view domain, bool be_strict)
{
    const std::string terminated(domain);
    const int flags = IDN2_NONTRANSITIONAL | (be_strict ? IDN2_USE_STD3_ASCII_RULES : 0);
    char* raw_output = nullptr;
    const int status = idn2_to_ascii_8z(terminated.c_str(), &raw_output, flags);
    const std::unique_ptr<char, decltype(&idn2_free)> output(raw_output, &idn2_free);
    if (status != IDN2_OK || !output) {
        return std::nullopt;
    }
    return std::string(output.get());
}

} // namespace shell::url_internal
