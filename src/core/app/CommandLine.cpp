/*
 * Reads the program's arguments into a CommandLine: without arguments the meter starts; a help or
 * version option ends the run with its text for standard output and status 0; anything else ends
 * it with one line for standard error and status 2.
 */
#include "app/CommandLine.h"

#include "platform/Version.h"

#include <utility>

namespace dialora {

namespace {

// The same status the usage text gives for a wrong command line.
constexpr int kUsageError = 2;

std::string usage()
{
    return std::string(
        "Usage: Dialora [--help | --version]\n"
        "\n"
        "An analogue S-meter for one receiver of Obrin RGX, shown beside the host's window.\n"
        "Start Obrin RGX first. Up to four copies run, one per receiver: the first serves\n"
        "receiver 1, the second receiver 2, and so on. Right-click the meter for its menu.\n"
        "\n"
        "Options:\n"
        "  -h, --help     print this help and exit\n"
        "  -v, --version  print the version and exit\n"
        "\n"
        "Environment:\n"
        "  DISPLAY          the X display the meter and the host's window are on\n"
        "  APPDATA          the folder that holds the settings folder Tarvik/Dialora,\n"
        "                   before XDG_CONFIG_HOME and ~/.config\n"
        "  XDG_CONFIG_HOME  the same, when APPDATA is not set\n"
        "\n"
        "Exit status: 0 when the meter was closed, 1 when its start was aborted,\n"
        "2 when the X display cannot be used or the command line is wrong.\n"
        "The manual page Dialora(1) has more.\n");
}

// Every result built here has startMeter false, so only the empty command line starts the meter.
CommandLine finished(int exitCode, std::string output, std::string error = {})
{
    return {false, exitCode, std::move(output), std::move(error)};
}

} // namespace

CommandLine ReadCommandLine(const std::vector<std::string> &arguments)
{
    // Just the program's own name, or an empty list, gives the default: start the meter with
    // status 0.
    if (arguments.size() <= 1)
        return {};
    const std::string &first = arguments.at(1);
    const std::string tryHelp = " (try 'Dialora --help')\n";
    // Two or more arguments are refused before the first is examined, so "--help --version" is an
    // error too.
    if (arguments.size() > 2)
        return finished(kUsageError, {}, "Dialora: too many arguments" + tryHelp);
    if (first == "--help" || first == "-h")
        return finished(0, usage());
    if (first == "--version" || first == "-v")
        return finished(0, std::string("Dialora ") + kFileVersion + "\n");
    // For example "-x" yields "Dialora: unknown option '-x' (try 'Dialora --help')", while "foo"
    // is an "unexpected argument".
    const std::string what = first.starts_with('-') ? "unknown option" : "unexpected argument";
    return finished(kUsageError, {}, "Dialora: " + what + " '" + first + "'" + tryHelp);
}

} // namespace dialora
