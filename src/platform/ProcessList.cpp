#include "platform/ProcessList.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <memory>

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

// The start of a file up to the first `terminator`; stops reading there, because a command
// line can be long and only argv[0] is wanted.
QByteArray readFirstField(const QByteArray &path, char terminator)
{
    QByteArray data;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return data;
    char buffer[1024];
    while (!data.contains(terminator)) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        data.append(buffer, count);
    }
    ::close(fd);
    const qsizetype end = data.indexOf(terminator);
    return end < 0 ? data : data.left(end);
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

QList<ProcessEntry> listProcesses(const QString &procRoot)
{
    const QByteArray root = QFile::encodeName(procRoot);
    QList<ProcessEntry> processes;
    for (const quint32 pid : pidsIn(procRoot)) {
        QStringList names = exeNamesOf(root + '/' + QByteArray::number(pid));
        if (!names.isEmpty())
            processes.append({pid, std::move(names)});
    }
    return processes;
}

} // namespace dialora
