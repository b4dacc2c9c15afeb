/*
 * Cuts a stream of bytes into request bodies ended by ';' and parses each with parseRequestBody.
 * Bytes of an unfinished body stay in m_pending between calls, so one request may arrive over
 * several feeds.
 */
#include "RequestParser.h"

namespace obrin {

QList<Request> RequestParser::feed(QByteArrayView bytes)
{
    QList<Request> requests;
    for (const char c : bytes) {
        if (c == ';') {
            const std::optional<Request> request =
                m_discarding ? std::nullopt : parseRequestBody(m_pending);
            if (request)
                requests.append(*request);
            else
                ++m_ignored;
            m_pending.clear();
            m_discarding = false;
        } else if (!m_discarding) {
            // A body that reaches kMaxPending is dropped and everything up to the next ';' is
            // skipped. That ';' then counts one more in m_ignored, and parsing starts fresh after
            // it.
            if (m_pending.size() >= kMaxPending) {
                m_pending.clear();
                m_discarding = true;
            } else {
                m_pending.append(c);
            }
        }
    }
    return requests;
}

} // namespace obrin
