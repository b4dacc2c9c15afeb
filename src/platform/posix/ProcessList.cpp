#include "posix/ProcessList.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace dialora {

namespace {

struct DirCloser {
    void operator()(DIR *dir) const { ::closedir(dir); }
};

// The whole of `text` as a decimal number, without sign or blanks.
template <typename Number>
std::optional<Number> numberFrom(std::string_view text)
{
    Number number = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return number;
}

std::vector<std::uint32_t> pidsIn(const std::string &procRoot)
{
    std::vector<std::uint32_t> pids;
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(procRoot.c_str()));
    if (!dir)
        return pids;
    while (const dirent *entry = ::readdir(dir.get())) {
        if (const auto pid = numberFrom<std::uint32_t>(entry->d_name))
            pids.push_back(*pid);
    }
    // The directory lists pids in no numeric order ("10" may come before "9").
    std::sort(pids.begin(), pids.end());
    return pids;
}

// A file's content; with a `terminator`, only up to there: a command line can be long and
// only argv[0] is wanted.
std::string readFile(const std::string &path, std::optional<char> terminator = std::nullopt)
{
    std::string data;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return data;
    char buffer[1024];
    while (!terminator || data.find(*terminator) == std::string::npos) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        data.append(buffer, std::size_t(count));
    }
    ::close(fd);
    return data;
}

// The start of a file up to the first `terminator`.
std::string readFirstField(const std::string &path, char terminator)
{
    std::string data = readFile(path, terminator);
    data.resize(std::min(data.find(terminator), data.size()));
    return data;
}

// The words of `text` between any whitespace.
std::vector<std::string> wordsOf(std::string_view text)
{
    std::istringstream stream{std::string(text)};
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(std::move(word));
    return words;
}

struct StatFields {
    char state = 0;
    std::uint64_t startTime = 0;
};

// The state and the start time from the stat file, "pid (comm) state ppid ...". comm may hold
// spaces, ')' and line breaks of its own, so the fields are counted from the last ')'.
std::optional<StatFields> readStat(const std::string &pidDir)
{
    const std::string stat = readFile(pidDir + "/stat");
    const std::size_t commEnd = stat.rfind(')');
    if (commEnd == std::string::npos)
        return std::nullopt;
    const std::vector<std::string> fields = wordsOf(std::string_view(stat).substr(commEnd + 1));
    // Indexes after comm: the state is the file's 3rd field, the start time its 22nd.
    constexpr std::size_t stateIndex = 0;
    constexpr std::size_t startTimeIndex = 22 - 3;
    if (fields.size() <= startTimeIndex || fields[stateIndex].size() != 1)
        return std::nullopt;
    const auto startTime = numberFrom<std::uint64_t>(fields[startTimeIndex]);
    if (!startTime)
        return std::nullopt;
    return StatFields{fields[stateIndex].front(), *startTime};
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
std::optional<std::uint32_t> readRealUserId(const std::string &pidDir)
{
    std::istringstream status(readFile(pidDir + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with("Uid:"))
            continue;
        const std::vector<std::string> ids = wordsOf(std::string_view(line).substr(4));
        return ids.empty() ? std::nullopt : numberFrom<std::uint32_t>(ids.front());
    }
    return std::nullopt;
}

std::string readLink(const std::string &path)
{
    char target[4096];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, std::size_t(length)) : std::string();
}

std::string lastPathPart(const std::string &path, const char *separators)
{
    const std::size_t lastSeparator = path.find_last_of(separators);
    return lastSeparator == std::string::npos ? path : path.substr(lastSeparator + 1);
}

std::string exeLinkName(const std::string &pidDir)
{
    // The kernel marks an executable file removed since the start with this suffix.
    constexpr std::string_view deletedSuffix = " (deleted)";
    std::string target = readLink(pidDir + "/exe");
    if (target.ends_with(deletedSuffix))
        target.resize(target.size() - deletedSuffix.size());
    return lastPathPart(target, "/");
}

std::string argv0Name(const std::string &pidDir)
{
    // A Windows program run by a loader reports its Windows path here.
    return lastPathPart(readFirstField(pidDir + "/cmdline", '\0'), "/\\");
}

std::string commName(const std::string &pidDir)
{
    return readFirstField(pidDir + "/comm", '\n');
}

std::vector<std::string> exeNamesOf(const std::string &pidDir)
{
    std::vector<std::string> names;
    for (std::string name : {exeLinkName(pidDir), argv0Name(pidDir), commName(pidDir)}) {
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    return names;
}

} // namespace

std::uint32_t currentUserId()
{
    return std::uint32_t(::getuid());
}

std::vector<ProcessEntry> listProcesses(const std::string &procRoot, std::uint32_t userId)
{
    std::vector<ProcessEntry> processes;
    for (const std::uint32_t pid : pidsIn(procRoot)) {
        const std::string pidDir = procRoot + '/' + std::to_string(pid);
        const std::optional<StatFields> stat = readStat(pidDir);
        if (!stat || hasEnded(stat->state) || readRealUserId(pidDir) != userId)
            continue;
        std::vector<std::string> names = exeNamesOf(pidDir);
        if (!names.empty())
            processes.push_back({pid, std::move(names), stat->startTime});
    }
    return processes;
}

} // namespace dialora
