#include "platform/PrivateFolder.h"

#include "platform/Convert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dialora {

namespace {

constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString ownerName(uid_t uid)
{
    if (const passwd *entry = getpwuid(uid))
        return QStringLiteral("the user %1 (uid %2)")
            .arg(QString::fromLocal8Bit(entry->pw_name))
            .arg(uid);
    return QStringLiteral("the user with uid %1").arg(uid);
}

QString permissions(mode_t mode)
{
    return QStringLiteral("%1").arg(uint(mode & 07777), 4, 8, QLatin1Char('0'));
}

// A path as the shell takes it, for commands the user can copy.
QString shellQuoted(const QString &path)
{
    QString quoted = path;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

QString cannotCheck(const QString &path, int error)
{
    return QStringLiteral("The settings at %1 cannot be checked: %2.").arg(path, errorText(error));
}

// The settings folder and the file: the user's, and writable by the user alone.
QString reasonAgainstOwn(const char *what, const QString &path, const struct stat &status)
{
    if (status.st_uid != geteuid())
        return QStringLiteral("The settings %1 %2 belongs to %3, not to you. Move it out of the "
                              "way, so that the meter can make its own.")
            .arg(QLatin1String(what), path, ownerName(status.st_uid));
    if (status.st_mode & kWritableByOthers)
        return QStringLiteral("The settings %1 %2 can be written by other users (permissions "
                              "%3). Make it yours alone with: chmod go-w %4")
            .arg(QLatin1String(what), path, permissions(status.st_mode), shellQuoted(path));
    return {};
}

// A folder above the settings: the user's or the superuser's, and where others may write into
// it, they must not be able to rename what is not theirs.
QString reasonAgainstAbove(const QString &path, const struct stat &status)
{
    if (status.st_uid != geteuid() && status.st_uid != 0)
        return QStringLiteral("The folder %1, above the settings, belongs to %2, who could "
                              "replace them. Set APPDATA to a folder of your own.")
            .arg(path, ownerName(status.st_uid));
    if ((status.st_mode & kWritableByOthers) && !(status.st_mode & S_ISVTX))
        return QStringLiteral("The folder %1, above the settings, can be written by other users "
                              "(permissions %2), who could replace them. Make it yours alone "
                              "with: chmod go-w %3 (or set APPDATA to a folder of your own).")
            .arg(path, permissions(status.st_mode), shellQuoted(path));
    return {};
}

// The folder and every folder above it, judged where symbolic links lead. The walk starts at
// the nearest folder that exists; with `folderIsOwn`, `folder` itself is judged as the
// settings folder.
QString reasonAgainstFolders(const QString &folder, bool folderIsOwn)
{
    QString existing = QDir::cleanPath(folder);
    bool own = folderIsOwn;
    while (!QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).path();
        if (parent == existing)
            return {};
        existing = parent;
        own = false;
    }
    QString path = QFileInfo(existing).canonicalFilePath();
    if (path.isEmpty())
        return cannotCheck(existing, errno);
    for (;;) {
        struct stat status { };
        if (::stat(nativePath(path).constData(), &status) != 0)
            return cannotCheck(path, errno);
        const QString reason =
            own ? reasonAgainstOwn("folder", path, status) : reasonAgainstAbove(path, status);
        if (!reason.isEmpty())
            return reason;
        own = false;
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            return {};
        path = parent;
    }
}

// Where a save of `file` writes: through symbolic links to the file they lead to.
QString savedFile(const QString &file)
{
    QFileInfo info(file);
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? file : info.filePath();
}

QString reasonAgainstFile(const QString &file)
{
    struct stat link { };
    if (::lstat(nativePath(file).constData(), &link) != 0)
        return errno == ENOENT ? QString() : cannotCheck(file, errno);
    if (!S_ISLNK(link.st_mode))
        return reasonAgainstOwn("file", file, link);
    const QString target = savedFile(file);
    const QString reason = reasonAgainstFolders(QFileInfo(target).path(), false);
    if (!reason.isEmpty())
        return reason;
    struct stat status { };
    if (::stat(nativePath(target).constData(), &status) != 0)
        return errno == ENOENT ? QString() : cannotCheck(target, errno);
    return reasonAgainstOwn("file", target, status);
}

} // namespace

QString UnsafeSettingsReason(const QString &folder, const QString &file)
{
    const QString reason = reasonAgainstFolders(folder, true);
    return reason.isEmpty() ? reasonAgainstFile(file) : reason;
}

void CreatePrivateFolder(const QString &folder)
{
    QStringList missing;
    for (QString path = QDir::cleanPath(folder); !QFileInfo(path).isDir();
         path = QFileInfo(path).path()) {
        missing.prepend(path);
        if (QFileInfo(path).path() == path)
            break;
    }
    for (const QString &path : missing) {
        if (::mkdir(nativePath(path).constData(), S_IRWXU) == 0)
            continue;
        const int error = errno;
        if (error != EEXIST || !QFileInfo(path).isDir())
            throw PlatformError(QStringLiteral("Cannot create the folder %1: %2: %3.")
                                    .arg(folder, path, errorText(error)));
    }
}

void SyncFolder(const QString &folder)
{
    const int descriptor =
        ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        throw PlatformError(QStringLiteral("Cannot open the folder %1 to write it to the disk: %2.")
                                .arg(folder, errorText(errno)));
    const int result = ::fsync(descriptor);
    const int error = errno;
    ::close(descriptor);
    // EINVAL: a file system that has nothing to sync for a folder.
    if (result != 0 && error != EINVAL)
        throw PlatformError(QStringLiteral("Cannot write the folder %1 to the disk: %2.")
                                .arg(folder, errorText(error)));
}

} // namespace dialora
