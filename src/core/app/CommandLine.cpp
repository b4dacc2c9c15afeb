#include "app/CommandLine.h"

#include "platform/Version.h"

namespace dialora {

namespace {

constexpr int kUsageError = 2;

QString usage()
{
    return QStringLiteral(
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

CommandLine finished(int exitCode, QString output, QString error = {})
{
    return {false, exitCode, std::move(output), std::move(error)};
}

} // namespace

CommandLine ReadCommandLine(const QStringList &arguments)
{
    if (arguments.size() <= 1)
        return {};
    const QString &first = arguments.at(1);
    const QString tryHelp = QStringLiteral(" (try 'Dialora --help')\n");
    if (arguments.size() > 2)
        return finished(kUsageError, {}, QStringLiteral("Dialora: too many arguments") + tryHelp);
    if (first == QLatin1String("--help") || first == QLatin1String("-h"))
        return finished(0, usage());
    if (first == QLatin1String("--version") || first == QLatin1String("-v"))
        return finished(0, QStringLiteral("Dialora %1\n").arg(QLatin1String(kFileVersion)));
    const QString what = first.startsWith(u'-') ? QStringLiteral("unknown option")
                                                : QStringLiteral("unexpected argument");
    return finished(kUsageError, {}, QStringLiteral("Dialora: %1 '%2'").arg(what, first) + tryHelp);
}

} // namespace dialora
