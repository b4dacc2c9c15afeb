/*
 * Drives one connection without its socket. Received bytes go through the parser into a bounded
 * queue, and processQueue answers the queued requests in order, stopping while a reply is held
 * (split, slow) or once the connection is closing. Each answer follows the host's current fault
 * mode, and the bytes to write gather in m_writes until takeWrites hands them over. tick releases
 * held replies and, in flood modes, pumps a repeating block at the host's flood rate; nextTick
 * tells the caller when tick next has work. After close() nothing more is queued or sent.
 */
#include "ConnectionSession.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace obrin {

namespace {

constexpr std::size_t kFloodBlockSize = 64 * 1024;

// The bytes a flood repeats: a whole number of its units, so that the answers written in
// between start on a boundary.
std::string floodBlock(FaultMode mode, HostSimulation &simulation, Random &random, double now)
{
    std::string block;
    block.reserve(kFloodBlockSize);
    switch (mode) {
    case FaultMode::FloodReplies: {
        const std::string pair = simulation.reply({Command::Level, 0}, now)
            + simulation.reply({Command::Frequency, 0}, now);
        // Only whole pairs are added, so the block holds whole replies and may end short of
        // kFloodBlockSize.
        while (block.size() + pair.size() <= kFloodBlockSize)
            block += pair;
        break;
    }
    case FaultMode::FloodGarbage:
        while (block.size() < kFloodBlockSize) {
            // Draws printable ASCII; a ';' is skipped and drawn again, so this garbage never ends
            // a request.
            const char c = static_cast<char>(random.between(0x20, 0x7E));
            if (c != ';')
                block += c;
        }
        break;
    default:
        // Only the semicolon flood reaches this in practice, because faultModeChanged builds a
        // block only for flood modes.
        block.assign(kFloodBlockSize, ';');
        break;
    }
    return block;
}

// The length of the flood's unit: a reply, or one byte.
long long floodUnit(FaultMode mode)
{
    return mode == FaultMode::FloodReplies ? kReplyLength : 1;
}

} // namespace

ConnectionSession::ConnectionSession(HostState &host, std::uint64_t seed, double now)
    : m_host(host)
    , m_random(seed)
    , m_garbage(Random::mix(seed, 7))
{
    // The host counts open connections, and the destructor balances this count. The fault mode is
    // applied at once, so a session opened during a flood starts flooding.
    m_host.connectionOpened();
    faultModeChanged(now);
}

ConnectionSession::~ConnectionSession()
{
    m_host.connectionClosed();
}

void ConnectionSession::receive(std::string_view bytes, double now)
{
    // A closing session ignores input entirely, so those requests are not counted either.
    if (m_closing)
        return;
    const std::vector<Request> requests = m_parser.feed(bytes);
    m_host.countRequests(requests.size());
    for (const Request &request : requests)
        if (m_queue.size() < kMaxQueued)
            m_queue.push_back(request);
    processQueue(now);
}

void ConnectionSession::tick(double now, std::size_t unsent)
{
    // Releasing also resumes the queue, so requests that waited behind the held reply are answered
    // in this same tick.
    if (m_held && now >= m_held->due)
        release(now);
    if (m_flooding && !m_closing && now >= m_floodLast + kFloodInterval)
        pumpFlood(now, unsent);
}

std::vector<std::string> ConnectionSession::takeWrites()
{
    return std::exchange(m_writes, {});
}

std::optional<double> ConnectionSession::nextTick() const
{
    if (m_closing)
        return std::nullopt;
    std::optional<double> next;
    if (m_held)
        next = m_held->due;
    if (m_flooding)
        next = std::min(next.value_or(m_floodLast + kFloodInterval), m_floodLast + kFloodInterval);
    return next;
}

void ConnectionSession::processQueue(double now)
{
    // Re-checking m_held after each answer keeps replies in order: a split or slow answer sets it
    // and stops the loop until release().
    while (!m_held && !m_closing && !m_queue.empty()) {
        const Request request = m_queue.front();
        m_queue.pop_front();
        answer(request, now);
    }
}

void ConnectionSession::send(std::string bytes)
{
    // Nothing is added after close, but writes already gathered stay for the socket to deliver
    // before it closes.
    if (!m_closing && !bytes.empty())
        m_writes.push_back(std::move(bytes));
}

void ConnectionSession::replySent()
{
    ++m_repliesSent;
    // In drop mode the connection closes right after the dropAfter-th reply; with drop-after 3 the
    // third reply is still sent, then the link closes.
    if (m_host.faultMode() == FaultMode::Drop && m_repliesSent >= m_host.dropAfter())
        close();
}

void ConnectionSession::close()
{
    m_closing = true;
    m_queue.clear();
    m_held.reset();
    m_flooding = false;
}

void ConnectionSession::release(double now)
{
    // The held reply is moved out and reset before sending, so processQueue below finds nothing
    // held. A split reply sends its remaining bytes; a slow one is answered now, with the current
    // time.
    const HeldReply held = std::move(*m_held);
    m_held.reset();
    send(held.request ? m_host.simulation().reply(*held.request, now) : held.rest);
    replySent();
    processQueue(now);
}

void ConnectionSession::faultModeChanged(double now)
{
    const FaultMode mode = m_host.faultMode();
    // A closing session never starts a flood. Leaving a flood mode only clears the flag.
    m_flooding = isFlood(mode) && !m_closing;
    if (!m_flooding)
        return;
    m_floodBlock = floodBlock(mode, m_host.simulation(), m_random, now);
    m_floodOffset = 0;
    m_floodBudget = 0;
    m_floodLast = now;
}

// Writes what the rate allowed since the last turn, in whole units, keeping at most
// kFloodBacklog unsent.
void ConnectionSession::pumpFlood(double now, std::size_t unsent)
{
    const double rate = m_host.floodRate() * 1e6;
    // The budget grows by the rate in bytes per second times the seconds since the last turn,
    // capped at kFloodBacklog; at a flood rate of 2, a 0.005 s turn adds 10000 bytes.
    m_floodBudget = std::min(m_floodBudget + rate * (now - m_floodLast), double(kFloodBacklog));
    m_floodLast = now;
    // Never more than it takes to bring the socket's unsent bytes up to kFloodBacklog; if the
    // socket already holds more, this is negative and nothing is written.
    long long bytes =
        std::min(static_cast<long long>(m_floodBudget), kFloodBacklog - (long long)unsent);
    // Rounding down to whole units keeps reply floods on reply boundaries, so answers sent in
    // between stay intact; the remainder stays in the budget for the next turn.
    bytes -= bytes % floodUnit(m_host.faultMode());
    if (bytes <= 0)
        return;
    m_floodBudget -= double(bytes);
    m_host.countFlooded(static_cast<std::uint64_t>(bytes));
    std::string out;
    out.reserve(static_cast<std::size_t>(bytes));
    // Copies from m_floodOffset and wraps to the block's start, so successive writes continue one
    // repeating pattern.
    while (std::ssize(out) < bytes) {
        const std::size_t piece = std::min<std::size_t>(
            static_cast<std::size_t>(bytes) - out.size(), m_floodBlock.size() - m_floodOffset);
        out.append(m_floodBlock, m_floodOffset, piece);
        m_floodOffset = (m_floodOffset + piece) % m_floodBlock.size();
    }
    send(std::move(out));
}

void ConnectionSession::answer(const Request &request, double now)
{
    HostSimulation &simulation = m_host.simulation();
    switch (m_host.faultMode()) {
    case FaultMode::None:
    case FaultMode::FloodReplies:
    case FaultMode::FloodSemicolons:
    case FaultMode::FloodGarbage:
        send(simulation.reply(request, now));
        replySent();
        break;
    case FaultMode::Silent:
        break;
    case FaultMode::Drop:
        // This is checked before sending, so with drop-after 0 no reply goes out and the first
        // request closes the link.
        if (m_repliesSent >= m_host.dropAfter()) {
            close();
            break;
        }
        send(simulation.reply(request, now));
        replySent();
        break;
    case FaultMode::Garbage:
        send(m_garbage.dress(simulation.reply(request, now)));
        replySent();
        break;
    case FaultMode::Coalesced:
        // A level request also sends that receiver's frequency reply and marks it owed. The next
        // frequency request of the receiver is then swallowed, and only the level reply counts
        // toward the replies sent.
        if (request.command == Command::Level) {
            const Request frequency{Command::Frequency, request.receiver};
            send(simulation.reply(request, now) + simulation.reply(frequency, now));
            m_frequencyOwed[static_cast<std::size_t>(request.receiver)] = true;
            replySent();
        } else if (m_frequencyOwed[static_cast<std::size_t>(request.receiver)]) {
            // Already sent with the level reply.
            m_frequencyOwed[static_cast<std::size_t>(request.receiver)] = false;
        } else {
            send(simulation.reply(request, now));
            replySent();
        }
        break;
    case FaultMode::Slow:
        // The request itself is held, so its reply is computed when it is released and reflects
        // the state at that time.
        m_held = HeldReply{now + m_host.delayMs() / 1000.0, request, {}};
        break;
    case FaultMode::Split: {
        std::string reply = simulation.reply(request, now);
        // A cut in 1..size-1 leaves at least one byte in each part; the second part follows 5 to
        // 30 ms later, and replySent runs only then.
        const auto cut = static_cast<std::size_t>(m_random.between(1, int(reply.size()) - 1));
        std::string rest = reply.substr(cut);
        reply.resize(cut);
        send(std::move(reply));
        m_held = HeldReply{now + m_random.between(5, 30) / 1000.0, std::nullopt, std::move(rest)};
        break;
    }
    }
}

} // namespace obrin
