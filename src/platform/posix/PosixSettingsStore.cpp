/*
 * Supplies the settings store on POSIX: it finds the application-data folder from the environment
 * and reads a settings file whole. The safety check, folder creation and file replacement are
 * handed to the PrivateFolder functions of the same names. A missing settings file is reported as
 * absent rather than as an error.
 */
#include "posix/PosixSettingsStore.h"

#include "posix/PrivateFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace dialora {

namespace {

// An environment variable's value; empty when it is not set.
std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : std::string();
}

std::string readError(const std::string &file, int error)
{
    return "Cannot read the file " + file + ": " + std::strerror(error) + ".";
}

// Closes the descriptor however reading ends.
struct Descriptor {
    int value;
    ~Descriptor() { ::close(value); }
};

} // namespace

std::string PosixSettingsStore::ApplicationDataFolder() const
{
    // APPDATA wins over XDG_CONFIG_HOME; a variable set to the empty string counts as unset, and
    // the search moves on.
    for (const char *name : {"APPDATA", "XDG_CONFIG_HOME"}) {
        const std::string folder = environment(name);
        if (!folder.empty())
            return folder;
    }
    const std::string home = environment("HOME");
    // Without a home the settings would land at the root of the file system.
    if (home.empty())
        throw RefusedSettings("There is no folder for the settings: none of APPDATA, "
                              "XDG_CONFIG_HOME and HOME is set. Set HOME to your home folder "
                              "and start the meter again.");
    // CleanPath drops a trailing slash, so a HOME of "/home/u/" gives "/home/u/.config" with no
    // doubled separator.
    return CleanPath(home) + "/.config";
}

std::optional<std::string> PosixSettingsStore::ReadFile(const std::string &file) const
{
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        // ENOENT, or ENOTDIR when a part of the path is a file, means there are no settings yet;
        // any other error, such as EACCES, throws.
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        throw PlatformError(readError(file, errno));
    }
    // Made only after the open succeeded, so it closes a valid descriptor on return and on throw
    // alike.
    const Descriptor closer{descriptor};
    std::string contents;
    char buffer[65536];
    for (;;) {
        // On EINTR nothing is appended and the loop reads again; a count of 0 is the end of the
        // file.
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count > 0)
            contents.append(buffer, size_t(count));
        else if (count == 0)
            return contents;
        else if (errno != EINTR)
            throw PlatformError(readError(file, errno));
    }
}

std::string PosixSettingsStore::UnsafeReason(const std::string &folder,
                                             const std::string &file) const
{
    return UnsafeSettingsReason(folder, file);
}

void PosixSettingsStore::CreatePrivateFolder(const std::string &folder) const
{
    dialora::CreatePrivateFolder(folder);
}

void PosixSettingsStore::ReplaceFile(const std::string &file, const std::string &contents) const
{
    dialora::ReplaceFile(file, contents);
}

} // namespace dialora
