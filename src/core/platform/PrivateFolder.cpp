#include "platform/PrivateFolder.h"

#include "numeric/Convert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

QString reasonAgainstOwner(const char *what, const QString &path, const struct stat &status)
{
    if (status.st_uid != geteuid())
        return QStringLiteral("The settings %1 %2 belongs to %3, not to you. Move it out of the "
                              "way, so that the meter can make its own.")
            .arg(QLatin1String(what), path, ownerName(status.st_uid));
    return {};
}

QString reasonAgainstPermissions(const char *what, const QString &path, const struct stat &status)
{
    if (status.st_mode & kWritableByOthers)
        return QStringLiteral("The settings %1 %2 can be written by other users (permissions "
                              "%3). Make it yours alone with: chmod go-w %4")
            .arg(QLatin1String(what), path, permissions(status.st_mode), shellQuoted(path));
    return {};
}

// The settings folder: the user's, and writable by the user alone.
QString reasonAgainstOwnFolder(const QString &path, const struct stat &status)
{
    const QString reason = reasonAgainstOwner("folder", path, status);
    return reason.isEmpty() ? reasonAgainstPermissions("folder", path, status) : reason;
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
            own ? reasonAgainstOwnFolder(path, status) : reasonAgainstAbove(path, status);
        if (!reason.isEmpty())
            return reason;
        own = false;
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            return {};
        path = parent;
    }
}

// A folder that is the user's and open to no one else: nobody but the user and the superuser
// can reach what lies below it.
bool isPrivate(const struct stat &status)
{
    return status.st_uid == geteuid() && !(status.st_mode & (S_IRWXG | S_IRWXO));
}

// Whether `folder` or a folder above it, where symbolic links lead, is private.
bool behindPrivateFolder(const QString &folder)
{
    QString path = QFileInfo(folder).canonicalFilePath();
    while (!path.isEmpty()) {
        struct stat status { };
        if (::stat(nativePath(path).constData(), &status) != 0)
            return false;
        if (isPrivate(status))
            return true;
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            return false;
        path = parent;
    }
    return false;
}

// The settings file itself. Others cannot write a file they cannot reach, whatever its
// permissions say: one behind a private folder, with no other name that might lie elsewhere.
// So a file made under a lax umask stays usable, while one that others can reach must be
// writable by the user alone.
QString reasonAgainstSettingsFile(const QString &path, const struct stat &status)
{
    const QString reason = reasonAgainstOwner("file", path, status);
    if (!reason.isEmpty())
        return reason;
    if (status.st_nlink == 1 && behindPrivateFolder(QFileInfo(path).path()))
        return {};
    return reasonAgainstPermissions("file", path, status);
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
        return reasonAgainstSettingsFile(file, link);
    const QString target = savedFile(file);
    const QString reason = reasonAgainstFolders(QFileInfo(target).path(), false);
    if (!reason.isEmpty())
        return reason;
    struct stat status { };
    if (::stat(nativePath(target).constData(), &status) != 0)
        return errno == ENOENT ? QString() : cannotCheck(target, errno);
    return reasonAgainstSettingsFile(target, status);
}

// Read-only as a file can be on Windows: the user may not write it, or no one may. The
// superuser may write any file, so for it the permissions alone tell.
bool isReadOnly(const QString &path, const struct stat &status)
{
    if (!(status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        return true;
    return ::faccessat(AT_FDCWD, nativePath(path).constData(), W_OK, AT_EACCESS) != 0
        && errno == EACCES;
}

QString cannotWrite(const QString &file, const QString &reason)
{
    return QStringLiteral("Cannot write the file %1: %2. The file is left as it was.")
        .arg(file, reason);
}

// The permissions for the file that replaces `target`: its own, or the user's alone for a new
// file. Throws PlatformError when the file is read-only.
mode_t replacementPermissions(const QString &file, const QString &target)
{
    struct stat status { };
    if (::stat(nativePath(target).constData(), &status) != 0)
        return S_IRUSR | S_IWUSR;
    if (isReadOnly(target, status))
        throw PlatformError(
            (cannotWrite(file,
                         QStringLiteral("it is read-only (permissions %1); to let it be saved, "
                                        "make it writable with: chmod u+w %2")
                             .arg(permissions(status.st_mode), shellQuoted(target))))
                .toStdString());
    return status.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
}

// Why `contents` could not all be written; empty when they were. A write cut short, as when
// the disk fills up, shows in the count written.
QString writeFailure(int descriptor, const QByteArray &contents)
{
    qsizetype done = 0;
    while (done < contents.size()) {
        const ssize_t count =
            ::write(descriptor, contents.constData() + done, size_t(contents.size() - done));
        if (count > 0) {
            done += count;
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (done == 0 && count < 0)
            return errorText(errno);
        return QStringLiteral("only %1 of %2 bytes could be written; the disk may be full")
            .arg(done)
            .arg(contents.size());
    }
    return {};
}

// Gives a new temporary file its permissions and contents and flushes it to the disk; why
// that failed, or empty. Unlike creating a file, changing its permissions ignores the umask.
QString fillFailure(int descriptor, const QByteArray &contents, mode_t permissions)
{
    if (::fchmod(descriptor, permissions) != 0)
        return errorText(errno);
    const QString failure = writeFailure(descriptor, contents);
    if (!failure.isEmpty())
        return failure;
    return ::fsync(descriptor) == 0 ? QString() : errorText(errno);
}

// Why `contents` could not be put in the place of `target`; empty when they were.
QString replaceFailure(const QString &target, const QByteArray &contents, mode_t permissions)
{
    QByteArray temporary = nativePath(target) + ".XXXXXX";
    // Created open to the user alone, or less under an odd umask, until fchmod.
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        return errorText(errno);
    QString failure = fillFailure(descriptor, contents, permissions);
    if (::close(descriptor) != 0 && failure.isEmpty())
        failure = errorText(errno);
    if (failure.isEmpty() && ::rename(temporary.constData(), nativePath(target).constData()) != 0)
        failure = errorText(errno);
    if (!failure.isEmpty())
        ::unlink(temporary.constData());
    return failure;
}

// Writes a folder's entries through to the disk, so that a file just renamed into it is still
// there after a power loss. Throws PlatformError when the disk reports an error; file systems
// that cannot sync a folder are taken as they are.
void SyncFolder(const QString &folder)
{
    const int descriptor =
        ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        throw PlatformError(
            (QStringLiteral("Cannot open the folder %1 to write it to the disk: %2.")
                 .arg(folder, errorText(errno)))
                .toStdString());
    const int result = ::fsync(descriptor);
    const int error = errno;
    ::close(descriptor);
    // EINVAL: a file system that has nothing to sync for a folder.
    if (result != 0 && error != EINVAL)
        throw PlatformError((QStringLiteral("Cannot write the folder %1 to the disk: %2.")
                                 .arg(folder, errorText(error)))
                                .toStdString());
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
            throw PlatformError((QStringLiteral("Cannot create the folder %1: %2: %3.")
                                     .arg(folder, path, errorText(error)))
                                    .toStdString());
    }
}

void ReplaceFile(const QString &file, const QByteArray &contents)
{
    const QString target = savedFile(file);
    const QString failure = replaceFailure(target, contents, replacementPermissions(file, target));
    if (!failure.isEmpty())
        throw PlatformError((cannotWrite(file, failure)).toStdString());
    SyncFolder(QFileInfo(target).path());
}

} // namespace dialora
