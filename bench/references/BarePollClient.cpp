// The floor of the link's work, for scripts/measure.sh to compare the meter with: a client
// that does what the meter's link does at the default rates and nothing else. A 10 ms timer;
// a level request every 20 ms; the frequency request on each level reply; plain poll, read and
// write on a non-blocking socket.
//
//     bare_poll_client PORT [HOST]

#include "link/LinkProtocol.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Each timer expiry adds 10 ms, so with the 20 ms interval below a level request goes out on every
// second tick when ticks are read one at a time.
constexpr int kTickMs = 10;
constexpr int kLevelIntervalMs = 20;
constexpr int kReceiver = 1;

int connectTo(const char *host, int port)
{
    // Non-blocking, so connect returns at once with EINPROGRESS and the wait for the handshake
    // happens in the poll below.
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    if (socket < 0 || inet_pton(AF_INET, host, &address.sin_addr) != 1)
        return -1;
    const int noDelay = 1;
    // Turns off Nagle's algorithm, so each short request leaves at once instead of waiting to be
    // merged with the next.
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
    if (connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0
        && errno != EINPROGRESS)
        return -1;
    pollfd connecting{socket, POLLOUT, 0};
    int error = 0;
    socklen_t length = sizeof(error);
    // The socket turns writable when the handshake ends either way, within 5000 ms; SO_ERROR then
    // tells success (0) from a refused or failed connect.
    if (poll(&connecting, 1, 5000) != 1
        || getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
        return -1;
    return socket;
}

int tickTimer()
{
    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    // The first expiry and the period are both 10 ms, that is 10,000,000 ns.
    const itimerspec every{{0, kTickMs * 1000000L}, {0, kTickMs * 1000000L}};
    if (timer >= 0)
        timerfd_settime(timer, 0, &every, nullptr);
    return timer;
}

bool sendRequest(int socket, std::string_view command)
{
    const std::string request = dialora::link::BuildRequest(command, kReceiver);
    // A short write counts as a failure, and main then ends the client.
    return write(socket, request.data(), request.size()) == ssize_t(request.size());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bare_poll_client PORT [HOST]\n");
        return 2;
    }
    const int socket = connectTo(argc > 2 ? argv[2] : "127.0.0.1", std::atoi(argv[1]));
    const int timer = tickTimer();
    if (socket < 0 || timer < 0) {
        std::perror("bare_poll_client");
        return 1;
    }
    pollfd watched[2] = {{timer, POLLIN, 0}, {socket, POLLIN, 0}};
    std::string received;
    int sinceLevel = 0;
    char buffer[4096];
    for (;;) {
        if (poll(watched, 2, -1) < 0 && errno != EINTR)
            return 1;
        if (watched[0].revents & POLLIN) {
            std::uint64_t ticks = 0;
            // The count holds every expiry since the last read: a loop held up for three ticks
            // adds 30 ms, sends one request and resets to 0, so the surplus 10 ms is dropped.
            if (read(timer, &ticks, sizeof(ticks)) == sizeof(ticks))
                sinceLevel += int(ticks) * kTickMs;
            if (sinceLevel >= kLevelIntervalMs) {
                sinceLevel = 0;
                if (!sendRequest(socket, dialora::link::kLevelCommand))
                    return 1;
            }
        }
        // Hangup and error are read too: read then returns 0 for an orderly close (exit 0) or -1
        // (exit 1).
        if (watched[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t count = read(socket, buffer, sizeof(buffer));
            if (count <= 0)
                return count == 0 ? 0 : 1;
            received.append(buffer, std::size_t(count));
            // Each reply ends at ';', and a partial one stays in received until the rest arrives:
            // with "AB;CD", "AB;" is handled and "CD" is kept.
            for (std::size_t end; (end = received.find(';')) != std::string::npos;) {
                const auto kind =
                    dialora::link::FrameKind(std::string_view(received).substr(0, end + 1));
                received.erase(0, end + 1);
                // Only a level reply sets off a frequency request; replies of any other kind are
                // dropped.
                if (kind == dialora::link::ReplyKind::Level
                    && !sendRequest(socket, dialora::link::kFrequencyCommand))
                    return 1;
            }
        }
    }
}
