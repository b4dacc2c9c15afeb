#pragma once

#include <QByteArray>
#include <QList>

namespace dialora::link {

// TCP delivers a stream: a read may hold several replies or part of one. The buffer keeps the
// unfinished rest between reads and hands out every complete reply, its bytes up to and
// including the ';', in the order received.
class ReplyBuffer
{
public:
    // Bytes without a ';' beyond this are dropped, so a peer that never ends a reply cannot
    // make the buffer grow without bound.
    static constexpr qsizetype kMaxPendingBytes = 4096;

    // Adds the bytes of one read; returns the replies they complete.
    QList<QByteArray> append(const QByteArray &bytes);
    void clear() { m_pending.clear(); }
    qsizetype pendingSize() const { return m_pending.size(); }

private:
    QByteArray m_pending;
};

} // namespace dialora::link
