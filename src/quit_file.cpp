// The quit file: removed when stale at start, watched once a second while the program runs.
#include "quit_file.hpp"

#include "logging.hpp"
#include "panic.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <utility>

namespace velomar::quit_file {
namespace {

constexpr const char* QUIT_FILE = "quit";
constexpr const char* TARGET = "velomar::quit_file";
constexpr auto POLL_INTERVAL = std::chrono::seconds(1);

void remove_quit_file()
{
    // unlink, not remove: a directory named "quit" is not ours to delete, it only signals.
    // Failure is fine either way: the caller goes on as if the file were gone.
    std::ignore = ::unlink(QUIT_FILE);
}

} // namespace

bool exists()
{
    struct stat attributes {};
    return ::stat(QUIT_FILE, &attributes) == 0;
}

void remove_stale()
{
    if (!exists()) {
        return;
    }
    logging::info(TARGET, "stale quit file found, removing it");
    remove_quit_file();
}

void spawn_monitor(shell::AppHandle app)
{
    auto spawned = spawn_thread([app = std::move(app)] {
        for (;;) {
            std::this_thread::sleep_for(POLL_INTERVAL);
            if (exists()) {
                break;
            }
        }
        logging::info(TARGET, "quit file found, removing it and exiting");
        remove_quit_file();
        app.exit(0);
    });
    if (!spawned) {
        panic("failed to spawn thread: " + spawned.error());
    }
}

} // namespace velomar::quit_file
