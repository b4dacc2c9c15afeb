#include "platform/ProcessList.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace dialora {

namespace {

struct DirCloser {
    void operator()(DIR *dir) const { ::closedir(dir); }
};

std::optional<quint32> pidFromName(const char *name)
{
    bool ok = false;
    const quint32 pid = QByteArray(name).toUInt(&ok);
    return ok ? std::optional<quint32>(pid) : std::nullopt;
}

QList<quint32> pidsIn(const QString &procRoot)
{
    QList<quint32> pids;
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(QFile::encodeName(procRoot).constData()));
    if (!dir)
        return pids;
    while (const dirent *entry = ::readdir(dir.get())) {
        if (const auto pid = pidFromName(entry->d_name))
            pids.append(*pid);
    }
    // The directory lists pids in no numeric order ("10" may come before "9").
    std::sort(pids.begin(), pids.end());
    return pids;
}

// A file's content; with a `terminator`, only up to there: a command line can be long and
// only argv[0] is wanted.
QByteArray readFile(const QByteArray &path, std::optional<char> terminator = std::nullopt)
{
    QByteArray data;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return data;
    char buffer[1024];
    while (!terminator || !data.contains(*terminator)) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        data.append(buffer, count);
    }
    ::close(fd);
    return data;
}

// The start of a file up to the first `terminator`.
QByteArray readFirstField(const QByteArray &path, char terminator)
{
    const QByteArray data = readFile(path, terminator);
    const qsizetype end = data.indexOf(terminator);
    return end < 0 ? data : data.left(end);
}

struct StatFields {
    char state = 0;
    quint64 startTime = 0;
};

// The state and the start time from the stat file, "pid (comm) state ppid ...". comm may hold
// spaces, ')' and line breaks of its own, so the fields are counted from the last ')'.
std::optional<StatFields> readStat(const QByteArray &pidDir)
{
    const QByteArray stat = readFile(pidDir + "/stat");
    const qsizetype commEnd = stat.lastIndexOf(')');
    if (commEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(commEnd + 1).simplified().split(' ');
    // Indexes after comm: the state is the file's 3rd field, the start time its 22nd.
    constexpr qsizetype stateIndex = 0;
    constexpr qsizetype startTimeIndex = 22 - 3;
    if (fields.size() <= startTimeIndex || fields[stateIndex].size() != 1)
        return std::nullopt;
    bool ok = false;
    const quint64 startTime = fields[startTimeIndex].toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return StatFields{fields[stateIndex].front(), startTime};
}

// A zombie ('Z') or dead ('X', 'x' on older kernels) process has ended; only its entry is left
// until its parent collects it.
bool hasEnded(char state)
{
    return state == 'Z' || state == 'X' || state == 'x';
}

// The real user id from the status file's "Uid:" line (real, effective, saved, file system).
// The owner of the process's folder would be the effective id, and root for any process that
// is not dumpable, such as a set-user-id program.
std::optional<quint32> readRealUserId(const QByteArray &pidDir)
{
    for (const QByteArray &line : readFile(pidDir + "/status").split('\n')) {
        if (!line.startsWith("Uid:"))
            continue;
        bool ok = false;
        const quint32 uid = line.mid(4).simplified().split(' ').front().toUInt(&ok);
        return ok ? std::optional<quint32>(uid) : std::nullopt;
    }
    return std::nullopt;
}

QByteArray readLink(const QByteArray &path)
{
    char target[4096];
    const ssize_t length = ::readlink(path.constData(), target, sizeof target);
    return length > 0 ? QByteArray(target, length) : QByteArray();
}

QString lastPathPart(const QString &path, QStringView separators)
{
    qsizetype start = 0;
    for (const QChar separator : separators)
        start = std::max(start, path.lastIndexOf(separator) + 1);
    return path.mid(start);
}

QString exeLinkName(const QByteArray &pidDir)
{
    // The kernel marks an executable file removed since the start with this suffix.
    static const QString deletedSuffix = QStringLiteral(" (deleted)");
    QString target = QFile::decodeName(readLink(pidDir + "/exe"));
    if (target.endsWith(deletedSuffix))
        target.chop(deletedSuffix.size());
    return lastPathPart(target, u"/");
}

QString argv0Name(const QByteArray &pidDir)
{
    // A Windows program run by a loader reports its Windows path here.
    return lastPathPart(QFile::decodeName(readFirstField(pidDir + "/cmdline", '\0')), u"/\\");
}

QString commName(const QByteArray &pidDir)
{
    return QFile::decodeName(readFirstField(pidDir + "/comm", '\n'));
}

QStringList exeNamesOf(const QByteArray &pidDir)
{
    QStringList names;
    for (const QString &name : {exeLinkName(pidDir), argv0Name(pidDir), commName(pidDir)}) {
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}

} // namespace

quint32 currentUserId()
{
    return quint32(::getuid());
}

QList<ProcessEntry> listProcesses(const QString &procRoot, quint32 userId)
{
    const QByteArray root = QFile::encodeName(procRoot);
    QList<ProcessEntry> processes;
    for (const quint32 pid : pidsIn(procRoot)) {
        const QByteArray pidDir = root + '/' + QByteArray::number(pid);
        const std::optional<StatFields> stat = readStat(pidDir);
        if (!stat || hasEnded(stat->state) || readRealUserId(pidDir) != userId)
            continue;
        QStringList names = exeNamesOf(pidDir);
        if (!names.isEmpty())
            processes.append({pid, std::move(names), stat->startTime});
    }
    return processes;
}

} // namespace dialora
