// The quit file: a file (or directory) named "quit" in the working directory ends the program.
#pragma once

#include "shell/app.hpp"

namespace velomar::quit_file {

// Whether "quit" exists in the current working directory (links followed; a directory
// counts; anything that cannot be examined counts as absent).
bool exists();

// Start-up, main thread: deletes a quit file left over from an earlier run. Failures to
// delete are ignored.
void remove_stale();

// Starts the detached monitor thread: once a second it looks for the quit file; when found it
// deletes it (failures ignored) and asks the application to exit with status 0.
void spawn_monitor(shell::AppHandle app);

} // namespace velomar::quit_file
