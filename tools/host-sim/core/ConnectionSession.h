#pragma once
// One client connection of the host without its socket: cuts the received bytes into requests
// and answers them one after the other, each reply before the next request is taken up, in the
// way the current fault mode says, and floods the link when it says so. A front end's socket
// hands it what arrived and writes what it gives back; the times are the simulation's seconds
// (HostSimulation::elapsedSeconds), given by the caller so that tests can choose them.

#include "GarbageMaker.h"
#include "HostState.h"
#include "Random.h"
#include "RequestParser.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace obrin {

class ConnectionSession
{
public:
    static constexpr std::size_t kMaxQueued = 256;
    static constexpr double kFloodInterval = 0.005; // seconds between the flood's writes
    // The flood never keeps more than this unsent, so the host does not grow when the peer
    // reads slower than the flood's rate.
    static constexpr long long kFloodBacklog = 1024 * 1024;

    ConnectionSession(HostState &host, std::uint64_t seed, double now);
    ~ConnectionSession();
    ConnectionSession(const ConnectionSession &) = delete;
    ConnectionSession &operator=(const ConnectionSession &) = delete;

    // Bytes received at `now`.
    void receive(std::string_view bytes, double now);

    // Does what is due at `now`: a reply held back (split, slow) and the flood's share.
    // `unsent`: bytes the socket still holds unwritten, which the flood keeps below its bound.
    void tick(double now, std::size_t unsent);

    // Starts or stops the flood after the host's fault mode changed.
    void faultModeChanged(double now);

    // The writes to make, in order, each in one call of the socket; taken away.
    std::vector<std::string> takeWrites();

    // When tick() has something to do next; none while nothing waits for time.
    std::optional<double> nextTick() const;

    // True once the connection is to end: the socket writes what it was given, then closes.
    bool closing() const { return m_closing; }

private:
    // A reply held back by split (the rest of its bytes) or slow (the request, answered when
    // its time comes).
    struct HeldReply {
        double due = 0.0;
        std::optional<Request> request;
        std::string rest;
    };

    void processQueue(double now);
    void answer(const Request &request, double now);
    void release(double now);
    void send(std::string bytes);
    void replySent();
    void close();
    void pumpFlood(double now, std::size_t unsent);

    HostState &m_host;
    RequestParser m_parser;
    std::deque<Request> m_queue;
    Random m_random;
    GarbageMaker m_garbage;
    std::optional<HeldReply> m_held;
    bool m_closing = false;
    int m_repliesSent = 0;
    std::array<bool, kReceiverCount> m_frequencyOwed{}; // coalesced: FX already sent with RX
    std::vector<std::string> m_writes;

    bool m_flooding = false;
    double m_floodLast = 0.0;   // the flood's previous turn
    double m_floodBudget = 0.0; // bytes the rate allows and not yet written
    std::string m_floodBlock;   // repeated by the flood, whole replies only
    std::size_t m_floodOffset = 0;
};

} // namespace obrin
