// The meter's command line, run as a user runs it: without a display, so that --help and
// --version answer where the meter itself cannot start.
#include <QProcess>

#include <gtest/gtest.h>

namespace dialora {
namespace {

// Starts the meter program as a child process whose environment lacks DISPLAY and QT_QPA_PLATFORM,
// and compares each run's exit code, the start of its standard output and its whole standard error
// against a table of cases. A last run without arguments shows that the plain start still fails
// for want of a display. runMeter turns a crash, or a run of more than ten seconds, into exit code
// -1 (the latter with a note in err), so such a run fails the comparison instead of hanging the
// test.
struct MeterRun {
    int exitCode;
    QString out;
    QString err;
};

MeterRun runMeter(const QStringList &arguments)
{
    QProcess meter;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both are removed, so Qt can neither reach a display nor be pointed at another platform
    // plugin.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    meter.setProcessEnvironment(environment);
    meter.start(QStringLiteral(DIALORA_METER), arguments);
    if (!meter.waitForFinished(10000))
        return {-1, {}, QStringLiteral("did not end")};
    // After a crash the exit code means nothing, so it is reported as -1.
    return {meter.exitStatus() == QProcess::NormalExit ? meter.exitCode() : -1,
            QString::fromLocal8Bit(meter.readAllStandardOutput()),
            QString::fromLocal8Bit(meter.readAllStandardError())};
}

TEST(CommandLineTest, AnswersWithoutADisplayAndRefusesWhatItDoesNotKnow)
{
    struct Case {
        QStringList arguments;
        int exitCode;
        QString outStart; // what standard output starts with
        QString err;      // standard error, whole
    };
    // For example "Dialora 1.2\n" when the version is 1.2.
    const QString version = QStringLiteral("Dialora %1\n").arg(QStringLiteral(DIALORA_VERSION));
    const Case cases[] = {
        {{QStringLiteral("--help")},
         0,
         QStringLiteral("Usage: Dialora [--help | --version]\n"),
         {}},
        {{QStringLiteral("-h")}, 0, QStringLiteral("Usage: Dialora"), {}},
        {{QStringLiteral("--version")}, 0, version, {}},
        {{QStringLiteral("-v")}, 0, version, {}},
        {{QStringLiteral("--verbose")},
         2,
         {},
         QStringLiteral("Dialora: unknown option '--verbose' (try 'Dialora --help')\n")},
        {{QStringLiteral("-display"), QStringLiteral(":1")},
         2,
         {},
         QStringLiteral("Dialora: too many arguments (try 'Dialora --help')\n")},
        {{QStringLiteral("Rx2")},
         2,
         {},
         QStringLiteral("Dialora: unexpected argument 'Rx2' (try 'Dialora --help')\n")},
    };
    for (const Case &c : cases) {
        // Each failure below names the arguments of its case.
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const MeterRun run = runMeter(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.out.startsWith(c.outStart)) << run.out.toStdString();
        // An empty start matches any output, so these cases check that nothing at all was written.
        if (c.outStart.isEmpty()) {
            EXPECT_EQ(run.out, QString());
        }
        EXPECT_EQ(run.err, c.err);
    }

    const MeterRun plain = runMeter({});
    EXPECT_EQ(plain.exitCode, 2) << "without arguments it starts, and needs the display";
    // Exit code 2 matches the usage errors; the message must name DISPLAY.
    EXPECT_TRUE(plain.err.contains(QStringLiteral("DISPLAY"))) << plain.err.toStdString();
}

} // namespace
} // namespace dialora
