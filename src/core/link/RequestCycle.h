#pragma once

#include "link/LinkProtocol.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace dialora::link {

// How often the tick's work falls due, in milliseconds.
struct CycleIntervals {
    std::uint32_t readMs = 0;   // between level requests
    std::uint32_t needleMs = 0; // between needle steps
};

// The work one tick leaves to the meter, in this order.
struct TickWork {
    // The owed reply was given up: the bytes that came of it are not a reply's beginning.
    bool clearUnfinishedBytes = false;
    bool moveNeedles = false;
    // The request for command() is due.
    bool sendRequest = false;
    // The link has been down for kReopenAfterMs: it is due to be opened again.
    bool reopenLink = false;
};

// What the meter does with a reply that answered the owed request.
enum class AnswerUse {
    Drop,             // it failed the checks
    Show,             // only its value is shown
    ShowThenFollowUp, // a level reply in time: once shown, startFollowUp() asks for the frequency
};

// The request cycle of one receiver, paced by the meter's ticks: a level request, and after its
// reply at once the frequency request, then the next level request when the read interval is
// over. The cycle knows nothing of the socket or the gauge: it takes ticks, replies and link
// events and says what is due. Its state is open, so that a test can set up any moment of
// the cycle directly.
class RequestCycle
{
public:
    // Past kReplyTimeoutMs the cycle gives up on the owed reply: unfinished bytes are cleared,
    // and the reply, should it still come, may update the readout but starts nothing. Past
    // kReplyLostMs (at once when bytes without a ';' came) it counts as lost and the next
    // request may go out.
    static constexpr std::uint32_t kReplyTimeoutMs = 1000;
    static constexpr std::uint32_t kReplyLostMs = 1500;
    // A lost or failed link is opened again this long after it went down, so that a host
    // whose server restarts is read again without the user, and a host that is away is asked
    // no more often than this.
    static constexpr std::uint32_t kReopenAfterMs = 2000;

    // `unfinishedBytes`: bytes of a reply without its ';' are waiting.
    TickWork tick(std::uint32_t elapsedMs, bool unfinishedBytes, const CycleIntervals &intervals);
    // The command ("RX" or "FX") of the request that goes out next.
    std::string_view command() const;
    // The request for command() went out: its reply is owed from now.
    void requestSent();

    // Whether a reply of this kind (none: it failed the checks) answers the owed request.
    bool answers(std::optional<ReplyKind> kind) const;
    // The owed reply came; `kind` as for answers(). The next level request waits for the tick.
    AnswerUse answer(std::optional<ReplyKind> kind);
    // The level reply was shown: the frequency request goes out at once.
    void startFollowUp();

    // The link is being opened (again): nothing is owed on it.
    void linkOpening();
    void linkConnected() { LinkReady = true; }
    // Closed by the peer, or failed: no request goes out until it connects again, and the
    // link is due to be opened again kReopenAfterMs later.
    void linkLost();

    // Index into the commands: 0 the level request, 1 the frequency request.
    int CmdIndex = 0;
    // A tick may send the next level request.
    bool LinkReady = false;
    // Milliseconds since the last level request and needle step.
    std::uint32_t ReadAcc = 0;
    std::uint32_t NeedleAcc = 0;
    // The host owes the reply to the request that went out last; ReplyAcc counts how long.
    // The host answers each request with one reply, in order, so the next reply it sends is
    // that one, and no further request goes out while it is owed.
    bool RequestPending = false;
    ReplyKind AwaitedReply = ReplyKind::Level;
    std::uint32_t ReplyAcc = 0;
    bool RequestAbandoned = false;
    // The link is down (lost or failed, not yet opened again); DownAcc counts how long.
    bool LinkDown = false;
    std::uint32_t DownAcc = 0;

private:
    void waitForReply(std::uint32_t elapsedMs, bool unfinishedBytes, TickWork &work);
};

} // namespace dialora::link
