// The process list: a made-up proc tree for the rules of reading it, and real processes under
// chosen names for counting by executable name as the meter does. No display needed.

#include "platform/ProcessList.h"

#include "DesktopSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

static void PrintTo(const QStringList &texts, std::ostream *stream)
{
    *stream << '[' << texts.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace dialora {
namespace {

using test::waitUntil;

// A name no other process on the machine carries, short enough to fit into comm (15 bytes)
// even with ".exe".
QString uniqueName()
{
    return QStringLiteral("dq%1").arg(QRandomGenerator::global()->generate(), 8, 16,
                                      QLatin1Char('0'));
}

QStringList namesOf(const QList<ProcessEntry> &processes, quint32 pid)
{
    for (const ProcessEntry &process : processes) {
        if (process.pid == pid)
            return process.exeNames;
    }
    return {};
}

int countRunning(const QString &exeName)
{
    const QList<ProcessEntry> processes = listProcesses();
    return int(std::count_if(processes.begin(), processes.end(), [&](const ProcessEntry &process) {
        return processRunsExecutable(process, exeName);
    }));
}

// argv[0] as the kernel shows it; empty until a starting program's arguments are in place.
QString argv0Of(qint64 pid)
{
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly))
        return {};
    return QFile::decodeName(cmdline.readAll().split('\0').constFirst());
}

// Processes started under chosen names and ended with the test.
class Processes
{
public:
    ~Processes()
    {
        for (const auto &process : m_processes) {
            process->kill();
            process->waitForFinished();
        }
    }

    // Returns once the process runs `program` with `argv0`, the last thing the kernel sets up
    // when starting a program (comm, for one, still holds the parent's name before that).
    QProcess *start(const QString &program, const QStringList &arguments, const QString &argv0)
    {
        auto process = std::make_unique<QProcess>();
        process->start(program, arguments);
        if (!process->waitForStarted())
            return nullptr;
        const qint64 pid = process->processId();
        m_processes.push_back(std::move(process));
        if (!waitUntil([&] { return argv0Of(pid) == argv0; }))
            return nullptr;
        return m_processes.back().get();
    }

    QProcess *start(const QString &program, const QStringList &arguments)
    {
        return start(program, arguments, program);
    }

    // Starts `program` with `argv0` as its argv[0], the way a loader starts a Windows program.
    QProcess *startAs(const QString &argv0, const QString &program)
    {
        return start(
            QStringLiteral("bash"),
            {QStringLiteral("-c"), QStringLiteral("exec -a \"$0\" \"$1\" 600"), argv0, program},
            argv0);
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

class ProcessListTest : public ::testing::Test
{
protected:
    // A copy of sleep under `name` in the test's folder.
    QString copyOfSleep(const QString &name)
    {
        const QString path = m_folder.filePath(name);
        if (!QFile::copy(QStringLiteral("/bin/sleep"), path))
            return {};
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QTemporaryDir m_folder;
    Processes m_processes;
};

TEST_F(ProcessListTest, CountsProcessesByExecutableName)
{
    const QString name = uniqueName();
    const QString exeName = name + QStringLiteral(".exe");
    ASSERT_TRUE(m_processes.start(copyOfSleep(exeName), {QStringLiteral("600")}));
    ASSERT_TRUE(m_processes.start(copyOfSleep(name), {QStringLiteral("600")}));
    // A Windows program under a loader: another executable, its own name only in argv[0].
    ASSERT_TRUE(m_processes.startAs(QStringLiteral("C:\\Prog\\%1").arg(exeName),
                                    QStringLiteral("/bin/sleep")));

    const struct {
        QString exeName;
        int expected;
    } cases[] = {
        {exeName, 3}, // the ".exe" copy, the native copy and the loaded one
        {name, 1}, // only the native copy
        {exeName.toUpper(), 0},
        {name.toUpper(), 0},
        {name + QStringLiteral(".EXE"), 0},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.exeName.toStdString());
        EXPECT_EQ(countRunning(testCase.exeName), testCase.expected);
    }
}

TEST_F(ProcessListTest, WindowsArgv0GivesTheProgramName)
{
    const QString exeName = uniqueName() + QStringLiteral(".exe");
    const QProcess *loaded = m_processes.startAs(
        QStringLiteral("C:\\Program Files\\Obrin\\%1").arg(exeName), QStringLiteral("/bin/sleep"));
    ASSERT_TRUE(loaded);

    EXPECT_EQ(namesOf(listProcesses(), quint32(loaded->processId())),
              QStringList({QStringLiteral("sleep"), exeName}));
}

TEST_F(ProcessListTest, DeletedExecutableKeepsItsName)
{
    const QString name = uniqueName();
    const QString path = copyOfSleep(name);
    const QProcess *process = m_processes.start(path, {QStringLiteral("600")});
    ASSERT_TRUE(process);
    ASSERT_TRUE(QFile::remove(path));

    EXPECT_EQ(namesOf(listProcesses(), quint32(process->processId())), QStringList({name}));
    EXPECT_EQ(countRunning(name), 1);
}

TEST_F(ProcessListTest, ListsThisProcessInAscendingPidOrder)
{
    const QList<ProcessEntry> processes = listProcesses();

    EXPECT_TRUE(std::is_sorted(
        processes.begin(), processes.end(),
        [](const ProcessEntry &a, const ProcessEntry &b) { return a.pid <= b.pid; }));
    const QStringList ownNames = namesOf(processes, quint32(::getpid()));
    EXPECT_TRUE(ownNames.contains(QFileInfo(QCoreApplication::applicationFilePath()).fileName()))
        << ::testing::PrintToString(ownNames);
}

// A proc tree made up for the test, with the odd cases the real one has.
class ProcTreeTest : public ::testing::Test
{
protected:
    struct Entry {
        QString pid;
        QByteArray exeTarget; // none: no link, as for a kernel thread or another user's process
        QByteArray cmdline;
        QByteArray comm;
    };

    void addEntry(const Entry &entry)
    {
        const QDir root(m_root.path());
        ASSERT_TRUE(root.mkpath(entry.pid));
        const QString folder = root.filePath(entry.pid);
        if (!entry.exeTarget.isEmpty()) {
            const QByteArray link = QFile::encodeName(folder + QStringLiteral("/exe"));
            ASSERT_EQ(::symlink(entry.exeTarget.constData(), link.constData()), 0);
        }
        writeFile(folder + QStringLiteral("/cmdline"), entry.cmdline);
        writeFile(folder + QStringLiteral("/comm"), entry.comm);
    }

    static void writeFile(const QString &path, const QByteArray &content)
    {
        if (content.isNull())
            return;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir m_root;
};

TEST_F(ProcTreeTest, ReadsNamesTheWayTheProcFilesGiveThem)
{
    using namespace Qt::StringLiterals;
    const Entry entries[] = {
        {u"100"_s, "/home/u/build/Dialora (deleted)", QByteArray("./Dialora\0", 10), "Dialora\n"},
        {u"9"_s, "/opt/tools/nine", QByteArray("/opt/tools/nine\0--flag\0", 23), "nine\n"},
        {u"10"_s, "/usr/lib/wine/wine64-preloader",
         QByteArray("C:\\Program Files\\Obrin\\ObrinRGX.exe\0", 36), "ObrinRGX.exe\n"},
        {u"2"_s, {}, "", "kthreadd\n"},
        {u"30"_s, "/usr/bin/python3.11", QByteArray("python3\0tool.py\0", 16), "tool.py\n"},
        {u"77"_s, {}, {}, {}}, // ended during the scan: nothing left to read
        {u"sys"_s, "/usr/bin/fake", QByteArray("fake\0", 5), "fake\n"},
    };
    for (const Entry &entry : entries)
        addEntry(entry);

    const QList<ProcessEntry> processes = listProcesses(m_root.path());

    const QList<std::pair<quint32, QStringList>> expected = {
        {2, {u"kthreadd"_s}},
        {9, {u"nine"_s}},
        {10, {u"wine64-preloader"_s, u"ObrinRGX.exe"_s}},
        {30, {u"python3.11"_s, u"python3"_s, u"tool.py"_s}},
        {100, {u"Dialora"_s}},
    };
    ASSERT_EQ(processes.size(), expected.size());
    for (qsizetype i = 0; i < processes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(processes[i].pid, expected[i].first);
        EXPECT_EQ(processes[i].exeNames, expected[i].second);
    }
}

TEST_F(ProcTreeTest, MissingTreeGivesNoProcesses)
{
    EXPECT_TRUE(listProcesses(m_root.filePath(QStringLiteral("absent"))).isEmpty());
}

} // namespace
} // namespace dialora
