/*
 * Splits the byte stream into ';'-terminated replies, keeping any unfinished tail for the next
 * read.
 */
#include "frmMain/ReplyBuffer.h"

namespace dialora::link {

QList<QByteArray> ReplyBuffer::append(const QByteArray &bytes)
{
    m_pending += bytes;
    QList<QByteArray> replies;
    qsizetype end;
    while ((end = m_pending.indexOf(';')) >= 0) {
        replies.append(m_pending.left(end + 1));
        m_pending.remove(0, end + 1);
    }
    // Checked after splitting, so only an unterminated tail longer than the limit is discarded.
    if (m_pending.size() > kMaxPendingBytes)
        m_pending.clear();
    return replies;
}

} // namespace dialora::link
