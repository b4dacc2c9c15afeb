#include "link/RequestCycle.h"

namespace dialora::link {

TickWork RequestCycle::tick(std::uint32_t elapsedMs, bool unfinishedBytes,
                            const CycleIntervals &intervals)
{
    TickWork work;
    ReadAcc += elapsedMs;
    NeedleAcc += elapsedMs;
    if (RequestPending)
        waitForReply(elapsedMs, unfinishedBytes, work);

    if (NeedleAcc >= intervals.needleMs) {
        work.moveNeedles = true;
        NeedleAcc = 0;
    }
    if (ReadAcc >= intervals.readMs && LinkReady) {
        LinkReady = false;
        work.sendRequest = true;
        ReadAcc = 0;
    }
    if (LinkDown) {
        DownAcc += elapsedMs;
        if (DownAcc >= kReopenAfterMs) {
            work.reopenLink = true;
            DownAcc = 0;
        }
    }
    return work;
}

// A reply that is late, never comes or comes without its ';'. After the time-out the cycle
// stops waiting for it and clears what came of it. Bytes that came without a ';' were the
// host's answer, garbled: the cycle goes on. A reply of which nothing came may still come
// late: it counts as lost half a second later, so that a host that dropped it does not stop
// the cycle for good, while a host that is only late still answers before the next request
// reaches it.
void RequestCycle::waitForReply(std::uint32_t elapsedMs, bool unfinishedBytes, TickWork &work)
{
    ReplyAcc += elapsedMs;
    if (!RequestAbandoned && ReplyAcc >= kReplyTimeoutMs) {
        work.clearUnfinishedBytes = true;
        CmdIndex = 0;
        RequestAbandoned = true;
        if (unfinishedBytes)
            ReplyAcc = kReplyLostMs;
    }
    if (ReplyAcc >= kReplyLostMs) {
        RequestPending = RequestAbandoned = false;
        LinkReady = true;
    }
}

std::string_view RequestCycle::command() const
{
    return CmdIndex == 0 ? kLevelCommand : kFrequencyCommand;
}

void RequestCycle::requestSent()
{
    RequestPending = true;
    RequestAbandoned = false;
    AwaitedReply = CmdIndex == 0 ? ReplyKind::Level : ReplyKind::Frequency;
    ReplyAcc = 0;
}

// The reply the host owes comes next; anything it sends while it owes nothing, and a good
// reply of the other kind, answer nothing. A reply that fails the checks cannot say what it
// answers, so it is taken as the owed one.
bool RequestCycle::answers(std::optional<ReplyKind> kind) const
{
    return RequestPending && (!kind || *kind == AwaitedReply);
}

// A bad reply is dropped and a late one only updates the readout; both leave the next level
// request to the next tick.
AnswerUse RequestCycle::answer(std::optional<ReplyKind> kind)
{
    const bool abandoned = RequestAbandoned;
    RequestPending = RequestAbandoned = false;
    CmdIndex = 0;
    LinkReady = true;
    if (!kind)
        return AnswerUse::Drop;
    // The frequency reply completes the cycle; only the level reply asks for more.
    if (abandoned || *kind == ReplyKind::Frequency)
        return AnswerUse::Show;
    return AnswerUse::ShowThenFollowUp;
}

void RequestCycle::startFollowUp()
{
    LinkReady = false;
    CmdIndex = 1;
}

void RequestCycle::linkOpening()
{
    RequestPending = RequestAbandoned = false;
    LinkDown = false;
}

void RequestCycle::linkLost()
{
    LinkReady = false;
    RequestPending = false;
    LinkDown = true;
    DownAcc = 0;
}

} // namespace dialora::link
