// velomar: a kiosk window showing a station's control page. To understand velomar, start
// reading run() in lib.cpp.
#include "lib.hpp"

int main(int argc, char** argv) { velomar::run(argc, argv); }
