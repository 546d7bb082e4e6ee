// The name of the platform this build runs on, as the start-up log names it.
#pragma once

#include <string_view>

namespace velomar {

std::string_view platform_name();

} // namespace velomar
