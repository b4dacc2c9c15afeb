#include "link/ReplyBuffer.h"

namespace dialora::link {

void ReplyBuffer::append(QByteArrayView bytes)
{
    m_bytes.remove(0, m_taken);
    m_taken = 0;
    m_bytes.append(bytes);
}

bool ReplyBuffer::takeReply(QByteArrayView &reply)
{
    const qsizetype end = m_bytes.indexOf(';', m_taken);
    if (end < 0) {
        if (pendingSize() > kMaxPendingBytes)
            clear();
        return false;
    }
    reply = QByteArrayView(m_bytes).sliced(m_taken, end + 1 - m_taken);
    m_taken = end + 1;
    return true;
}

void ReplyBuffer::clear()
{
    m_bytes.clear();
    m_taken = 0;
}

} // namespace dialora::link
