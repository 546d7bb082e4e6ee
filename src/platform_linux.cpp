// The platform name of the Linux build.
#include "platform.hpp"

namespace velomar {

std::string_view platform_name() { return "linux"; }

} // namespace velomar
