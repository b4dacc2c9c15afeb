/*
 * Keeps received bytes in one string and hands out replies as views into it, marking them taken;
 * append drops the taken prefix first, so earlier views must be finished.
 */
#include "link/ReplyBuffer.h"

namespace dialora::link {

void ReplyBuffer::append(std::string_view bytes)
{
    m_bytes.erase(0, m_taken);
    m_taken = 0;
    m_bytes.append(bytes);
}

bool ReplyBuffer::takeReply(std::string_view &reply)
{
    const std::size_t end = m_bytes.find(';', m_taken);
    if (end == std::string::npos) {
        // With no ';' pending, bytes beyond kMaxPendingBytes are all dropped, including any
        // reply's beginning.
        if (pendingSize() > kMaxPendingBytes)
            clear();
        return false;
    }
    reply = std::string_view(m_bytes).substr(m_taken, end + 1 - m_taken);
    m_taken = end + 1;
    return true;
}

void ReplyBuffer::clear()
{
    m_bytes.clear();
    m_taken = 0;
}

} // namespace dialora::link
