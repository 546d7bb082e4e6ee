// The close guard's timing rules, with an injected clock.
#include "close_prevention.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace velomar {
namespace {

using namespace std::chrono_literals;
using Clock = CloseGuard::Clock;

struct Request {
    std::chrono::milliseconds at; // since the first request
    bool allowed;
    std::uint32_t attempts_after;
};

struct SeriesCase {
    const char* name;
    std::vector<Request> requests;
};

TEST(CloseGuard, Series)
{
    const SeriesCase cases[] = {
        {"one request is refused", {{0ms, false, 1}}},
        {"the seventh within 3 s is allowed, and later ones too",
         {{0ms, false, 1}, {100ms, false, 2}, {200ms, false, 3}, {300ms, false, 4},
          {400ms, false, 5}, {500ms, false, 6}, {600ms, true, 7}, {3000ms, true, 8}}},
        {"six, then one 3.5 s after the first starts a new series",
         {{0ms, false, 1}, {100ms, false, 2}, {200ms, false, 3}, {300ms, false, 4},
          {400ms, false, 5}, {500ms, false, 6}, {3500ms, false, 1}}},
        {"one a second: exactly 3.0 s still counts, 4.0 s starts anew",
         {{0ms, false, 1}, {1000ms, false, 2}, {2000ms, false, 3}, {3000ms, false, 4},
          {4000ms, false, 1}, {5000ms, false, 2}}},
        {"a clock reading before the first counts as no time",
         {{0ms, false, 1}, {-5000ms, false, 2}}},
    };
    const auto start = Clock::now();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CloseGuard guard;
        for (const auto& request : c.requests) {
            SCOPED_TRACE(request.at.count());
            EXPECT_EQ(guard.attempt_close(start + request.at), request.allowed);
            EXPECT_EQ(guard.attempts, request.attempts_after);
        }
    }
}

} // namespace
} // namespace velomar
