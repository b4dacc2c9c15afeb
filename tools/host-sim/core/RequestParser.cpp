/*
 * Splits the stream at ';' and passes each piece to parseRequestBody. An over-long piece switches
 * the parser to discarding until the next ';', and that piece then counts once as ignored.
 */
#include "RequestParser.h"

namespace obrin {

std::vector<Request> RequestParser::feed(std::string_view bytes)
{
    std::vector<Request> requests;
    for (const char c : bytes) {
        if (c == ';') {
            const std::optional<Request> request =
                m_discarding ? std::nullopt : parseRequestBody(m_pending);
            if (request)
                requests.push_back(*request);
            else
                ++m_ignored;
            m_pending.clear();
            m_discarding = false;
        } else if (!m_discarding) {
            // With kMaxPending at 64, the 65th byte without a ';' clears the buffer instead of
            // growing it.
            if (pendingSize() >= kMaxPending) {
                m_pending.clear();
                m_discarding = true;
            } else {
                m_pending += c;
            }
        }
    }
    return requests;
}

} // namespace obrin
