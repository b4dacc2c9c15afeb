/*
 * Helpers shared by the settings tests: one store instance, file reads and writes that report
 * failures to GoogleTest, and guards that change process-wide state (the umask, an environment
 * variable, the file-size limit with the SIGXFSZ handler) in their constructor and put it back in
 * their destructor. Nested guards restore correctly when they are destroyed in reverse order, as
 * scoped locals are. ReportRecorder hands out a callback that appends to its own list, so the
 * recorder must outlive whatever holds that callback.
 */
#include "SettingsTestSupport.h"

#include "posix/PosixSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>

namespace settings_test {

const dialora::SettingsStore &settingsStore()
{
    // A function-local static: built on the first call and shared by every test after it.
    static const dialora::PosixSettingsStore store;
    return store;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        // The failure is non-fatal, so the test goes on with empty contents.
        return {};
    }
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!QDir().mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly)
        || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

mode_t permissionsOf(const QString &path)
{
    struct stat status { };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        ADD_FAILURE() << "cannot stat " << path.toStdString();
        return 0;
    }
    // Keeps the permission, setuid, setgid and sticky bits and drops the file type; a folder with
    // mode 040755 gives 0755.
    return status.st_mode & 07777;
}

UmaskGuard::UmaskGuard(mode_t mask)
    : m_saved(::umask(mask))
{
}

UmaskGuard::~UmaskGuard()
{
    ::umask(m_saved);
}

EnvironmentGuard::EnvironmentGuard(const char *name, const std::optional<QByteArray> &value)
    : m_name(name)
{
    // Tells an unset variable from one set to empty: m_saved stays empty only when it was unset,
    // so the destructor unsets it again rather than setting it to empty.
    if (qEnvironmentVariableIsSet(name))
        m_saved = qgetenv(name);
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

EnvironmentGuard::~EnvironmentGuard()
{
    if (m_saved)
        qputenv(m_name, *m_saved);
    else
        qunsetenv(m_name);
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    // Without this the kernel ends the process instead of failing the write.
    m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_saved);
    rlimit limit = m_saved;
    // Only the soft limit changes; the hard limit is kept, so the destructor can raise it back
    // without privilege.
    limit.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        ADD_FAILURE() << "cannot limit the file size";
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_savedHandler);
}

dialora::ErrorReport ReportRecorder::function()
{
    return [this](const std::string &text, const std::string &caption) {
        m_reports.append({QString::fromStdString(text), QString::fromStdString(caption)});
    };
}

} // namespace settings_test
