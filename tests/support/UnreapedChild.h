#pragma once

#include <QByteArray>

#include <sys/types.h>

namespace dialora::test {

// A child of the test process that runs under `name` (its comm) until end() and then stays a
// zombie: it has ended, but the test does not collect it before this object goes.
class UnreapedChild
{
public:
    explicit UnreapedChild(const QByteArray &name);
    ~UnreapedChild();
    UnreapedChild(const UnreapedChild &) = delete;
    UnreapedChild &operator=(const UnreapedChild &) = delete;

    // 0 when the child could not be started.
    pid_t pid() const { return m_pid; }
    // Lets the child exit and returns once it is a zombie; false when that cannot be seen.
    bool end();

private:
    pid_t m_pid = 0;
    int m_release = -1; // closing it lets the child exit
};

} // namespace dialora::test
