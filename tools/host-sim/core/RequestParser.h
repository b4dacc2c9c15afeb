#pragma once
// Cuts the byte stream of one connection into requests at ';'. Requests may arrive split over
// several reads or several in one read. Anything between two ';' that is not a well-formed
// request body (e.g. "rx00", "RX04", "RX000", NULs) is ignored. The pending text is bounded:
// a run of more than kMaxPending bytes without ';' is thrown away up to the next ';'.

#include "ReplyFormat.h"

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace obrin {

class RequestParser
{
public:
    static constexpr std::ptrdiff_t kMaxPending = 64;

    // Feeds received bytes; returns the complete, well-formed requests they finish, in order.
    std::vector<Request> feed(std::string_view bytes);

    // Bytes waiting for their ';' (never more than kMaxPending).
    std::ptrdiff_t pendingSize() const { return std::ssize(m_pending); }

    // Number of pieces ignored so far (malformed or over-long).
    int ignoredCount() const { return m_ignored; }

private:
    std::string m_pending;
    bool m_discarding = false;
    int m_ignored = 0;
};

} // namespace obrin
