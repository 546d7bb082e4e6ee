// The push's skip rule: pushes that arrive while one is lowering the window are dropped, and
// IS_CHANGING is never left set.
#include "send_to_bottom.hpp"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

namespace velomar::send_to_bottom {
namespace {

TEST(SendToBottom, PushesDuringAPushAreSkipped)
{
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::promise<void> lowering_started;
    int lowerings = 0;

    // The first push stands for a slow lowering on a focus thread; the others arrive meanwhile.
    std::thread slow([&] {
        send_to_bottom([&] {
            ++lowerings;
            lowering_started.set_value();
            released.wait();
        });
    });
    lowering_started.get_future().wait();
    EXPECT_TRUE(IS_CHANGING.load());
    for (int i = 0; i < 9; ++i) {
        send_to_bottom([&] { ++lowerings; });
    }
    release.set_value();
    slow.join();

    EXPECT_EQ(lowerings, 1);
    EXPECT_FALSE(IS_CHANGING.load());
    send_to_bottom([&] { ++lowerings; });
    EXPECT_EQ(lowerings, 2) << "a push after the slow one has ended runs again";
}

TEST(SendToBottom, FlagIsClearedWhenTheLoweringThrows)
{
    EXPECT_THROW(send_to_bottom([] { throw std::runtime_error("lowering failed"); }),
                 std::runtime_error);
    EXPECT_FALSE(IS_CHANGING.load());
    bool lowered = false;
    send_to_bottom([&] { lowered = true; });
    EXPECT_TRUE(lowered);
}

} // namespace
} // namespace velomar::send_to_bottom
