// The URL parsing state machine, for input without a base URL.
#pragma once

#include "failure.hpp"
#include "shell/url.hpp"

#include <expected>
#include <string_view>

namespace shell::url_internal {

std::expected<Url, Failure> parse(std::string_view input);

} // namespace shell::url_internal
