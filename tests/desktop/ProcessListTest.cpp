// The process list: a made-up proc tree for the rules of reading it, and real processes under
// chosen names for counting by executable name as the meter does. No display needed.

#include "posix/ProcessList.h"

#include "DesktopSession.h"
#include "UnreapedChild.h"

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

QStringList toQStringList(const std::vector<std::string> &names)
{
    QStringList list;
    for (const std::string &name : names)
        list.append(QString::fromStdString(name));
    return list;
}

QStringList namesOf(const std::vector<ProcessEntry> &processes, quint32 pid)
{
    for (const ProcessEntry &process : processes) {
        if (process.pid == pid)
            return toQStringList(process.exeNames);
    }
    return {};
}

int countRunning(const QString &exeName)
{
    const std::vector<ProcessEntry> processes = listProcesses();
    return int(std::count_if(processes.begin(), processes.end(), [&](const ProcessEntry &process) {
        return processRunsExecutable(process, exeName.toStdString());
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
        {name, 1},    // only the native copy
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
    const std::vector<ProcessEntry> processes = listProcesses();

    EXPECT_TRUE(std::is_sorted(
        processes.begin(), processes.end(),
        [](const ProcessEntry &a, const ProcessEntry &b) { return a.pid <= b.pid; }));
    const QStringList ownNames = namesOf(processes, quint32(::getpid()));
    EXPECT_TRUE(ownNames.contains(QFileInfo(QCoreApplication::applicationFilePath()).fileName()))
        << ::testing::PrintToString(ownNames);
}

TEST_F(ProcessListTest, ZombieIsNotRunning)
{
    const QString name = uniqueName();
    test::UnreapedChild child(name.toLatin1());
    ASSERT_GT(child.pid(), 0);
    ASSERT_TRUE(waitUntil([&] { return countRunning(name) == 1; }))
        << "the running child is counted under its name";

    ASSERT_TRUE(child.end());
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(child.pid()))) << "reaped";
    EXPECT_TRUE(namesOf(listProcesses(), quint32(child.pid())).isEmpty());
    EXPECT_EQ(countRunning(name), 0);
}

// A proc tree made up for the test, with the odd cases the real one has.
class ProcTreeTest : public ::testing::Test
{
protected:
    // The user whose processes the tests list, and someone else.
    static constexpr quint32 kUser = 1000;
    static constexpr quint32 kOtherUser = 1001;

    struct Entry {
        QString pid;
        QByteArray exeTarget; // none: no link, as for a kernel thread or another user's process
        QByteArray cmdline;
        QByteArray comm; // none: the process has ended and left none of its files
    };
    // What the stat and status files say besides the name.
    struct Status {
        char state = 'S';
        quint64 startTime = 4242;
        quint32 realUid = kUser;
        quint32 effectiveUid = kUser;
    };

    void addEntry(const Entry &entry) { addEntry(entry, Status{}); }

    void addEntry(const Entry &entry, const Status &status)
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
        if (entry.comm.isNull())
            return;
        const QByteArray name = entry.comm.chopped(entry.comm.endsWith('\n') ? 1 : 0);
        // Fields 4 to 21, then the start time (22), then more numbers unlike it.
        writeFile(folder + QStringLiteral("/stat"),
                  entry.pid.toLatin1() + " (" + name + ") " + status.state
                      + " 1 1 1 0 -1 4194560 7 0 0 0 3 2 0 0 20 0 1 0 "
                      + QByteArray::number(status.startTime)
                      + " 8192000 300 18446744073709551615\n");
        const QByteArray real = QByteArray::number(status.realUid);
        const QByteArray effective = QByteArray::number(status.effectiveUid);
        writeFile(folder + QStringLiteral("/status"),
                  "Name:\t" + name + "\nState:\t" + status.state + "\nPid:\t" + entry.pid.toLatin1()
                      + "\nUid:\t" + real + '\t' + effective + '\t' + real + '\t' + effective
                      + "\nGid:\t0\t0\t0\t0\n");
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

    const std::vector<ProcessEntry> processes = listProcesses(m_root.path().toStdString(), kUser);

    const QList<std::pair<quint32, QStringList>> expected = {
        {2, {u"kthreadd"_s}},
        {9, {u"nine"_s}},
        {10, {u"wine64-preloader"_s, u"ObrinRGX.exe"_s}},
        {30, {u"python3.11"_s, u"python3"_s, u"tool.py"_s}},
        {100, {u"Dialora"_s}},
    };
    ASSERT_EQ(qsizetype(processes.size()), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(processes[std::size_t(i)].pid, expected[i].first);
        EXPECT_EQ(toQStringList(processes[std::size_t(i)].exeNames), expected[i].second);
    }
}

TEST_F(ProcTreeTest, KeepsTheUsersRunningProcessesWithTheirStartTimes)
{
    using namespace Qt::StringLiterals;
    const struct {
        QString pid;
        QByteArray comm;
        Status status;
        bool listed;
    } cases[] = {
        {u"11"_s, "Dialora\n", {'S', 5100}, true},
        {u"12"_s, "Dialora\n", {'R', 5200}, true},
        {u"13"_s, "Dialora\n", {'D', 5300}, true},
        {u"14"_s, "Dialora\n", {'Z', 5400}, false}, // zombie
        {u"15"_s, "Dialora\n", {'X', 5500}, false}, // dead
        {u"16"_s, "Dialora\n", {'S', 5600, kOtherUser, kOtherUser}, false},
        // The real user decides, not the effective one of a set-user-id program.
        {u"17"_s, "Dialora\n", {'S', 5700, kOtherUser, kUser}, false},
        {u"18"_s, "Dialora\n", {'S', 5800, kUser, kOtherUser}, true},
        // comm may hold spaces and parentheses, even what looks like a zombie's fields.
        {u"19"_s, "a) (b c\n", {'S', 5900}, true},
        {u"20"_s, "x) Z 1 2\n", {'R', 6000}, true},
        {u"21"_s, "y) (Z) \n", {'Z', 6100}, false},
    };
    struct Listed {
        quint32 pid;
        quint64 startTime;
        QStringList names;
    };
    QList<Listed> expected;
    for (const auto &c : cases) {
        addEntry({c.pid, {}, {}, c.comm}, c.status);
        if (c.listed) {
            expected.append(
                {c.pid.toUInt(), c.status.startTime, {QString::fromLatin1(c.comm.chopped(1))}});
        }
    }

    QList<Listed> listed;
    for (const ProcessEntry &process : listProcesses(m_root.path().toStdString(), kUser))
        listed.append({process.pid, process.startTime, toQStringList(process.exeNames)});

    ASSERT_EQ(listed.size(), expected.size());
    for (qsizetype i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i].pid, expected[i].pid);
        EXPECT_EQ(listed[i].startTime, expected[i].startTime) << expected[i].pid;
        EXPECT_EQ(listed[i].names, expected[i].names) << expected[i].pid;
    }
}

TEST_F(ProcTreeTest, MissingTreeGivesNoProcesses)
{
    EXPECT_TRUE(listProcesses(m_root.filePath(QStringLiteral("absent")).toStdString()).empty());
}

} // namespace
} // namespace dialora
