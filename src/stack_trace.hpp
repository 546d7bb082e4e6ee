// Captures the calling thread's stack as text for panic reports; one implementation per platform.
#pragma once

#include <cstddef>
#include <string>

namespace velomar {

// One frame a line, innermost first, C++ names demangled where symbols are known (on Linux the
// executable's own functions need it linked with -rdynamic). Leaves out this function's frame
// and `skip` more. Empty when nothing could be captured. Any thread; allocates.
std::string capture_stack_trace(std::size_t skip);

} // namespace velomar
