// The program: start-up in its fixed order, then the shell's event loop for good.
#pragma once

namespace velomar {

// Parses the command line, sets up logging, assembles the application and runs it on the
// calling (main) thread. Never returns: the process ends with 0 when the loop stops, 2 for
// a rejected command line (0 for help), 101 on a fatal internal error.
[[noreturn]] void run(int argc, char** argv);

} // namespace velomar
