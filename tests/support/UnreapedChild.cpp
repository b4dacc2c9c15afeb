#include "UnreapedChild.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dialora::test {

UnreapedChild::UnreapedChild(const QByteArray &name)
{
    // Close-on-exec, so that programs the test starts later do not hold the pipe open.
    int release[2];
    if (::pipe2(release, O_CLOEXEC) != 0)
        return;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The test process has threads: only plain system calls until the child exits.
        ::prctl(PR_SET_NAME, name.constData());
        ::close(release[1]);
        char byte;
        while (::read(release[0], &byte, 1) < 0) { }
        ::_exit(0);
    }
    ::close(release[0]);
    if (pid < 0) {
        ::close(release[1]);
        return;
    }
    m_pid = pid;
    m_release = release[1];
}

UnreapedChild::~UnreapedChild()
{
    end();
    if (m_pid > 0)
        ::waitpid(m_pid, nullptr, 0);
}

bool UnreapedChild::end()
{
    if (m_release >= 0) {
        ::close(m_release);
        m_release = -1;
    }
    if (m_pid <= 0)
        return false;
    // Waits for the exit but leaves the child to be collected later.
    siginfo_t info{};
    return ::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOWAIT) == 0;
}

} // namespace dialora::test
