#pragma once

#include <string>
#include <vector>

namespace dialora {

// What the program's arguments ask for, settled before anything needs a display. The meter
// takes no arguments of its own: which receiver it serves follows from how many copies run,
// and it reaches the X server through DISPLAY, so a toolkit option such as -display would
// only split the meter from its own connection.
struct CommandLine {
    bool startMeter = true;
    int exitCode = 0;
    std::string output; // for standard output
    std::string error;  // one line for standard error
};

// `arguments` as the program got them, its own name first.
CommandLine ReadCommandLine(const std::vector<std::string> &arguments);

} // namespace dialora
