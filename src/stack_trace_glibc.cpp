// Stack traces from glibc's backtrace(), with names demangled by the C++ runtime.
#include "stack_trace.hpp"

#include <cxxabi.h>
#include <execinfo.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace velomar {
namespace {

constexpr int MAX_FRAMES = 64;

// backtrace_symbols() gives "module(mangled+0x1f) [0xaddress]"; the mangled name becomes readable.
std::string demangle_frame(std::string_view frame)
{
    const auto open = frame.find('(');
    const auto plus = frame.find('+', open);
    if (open == std::string_view::npos || plus == std::string_view::npos || plus == open + 1) {
        return std::string(frame);
    }
    const std::string mangled(frame.substr(open + 1, plus - open - 1));
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
    if (status != 0 || !readable) {
        return std::string(frame); // a C name, or one the runtime cannot read
    }
    return std::string(frame.substr(0, open + 1)) + readable.get() + std::string(frame.substr(plus));
}

} // namespace

std::string capture_stack_trace(std::size_t skip)
{
    std::array<void*, MAX_FRAMES> frames{};
    const int count = backtrace(frames.data(), MAX_FRAMES);
    const std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames.data(), count),
                                                               &std::free);
    std::string text;
    if (!symbols) {
        return text;
    }
    for (auto index = static_cast<std::size_t>(1 + skip); index < static_cast<std::size_t>(count); ++index) {
        if (!text.empty()) {
            text += '\n';
        }
        text += "  " + std::to_string(index - 1 - skip) + ": " + demangle_frame(symbols.get()[index]);
    }
    return text;
}

} // namespace velomar
