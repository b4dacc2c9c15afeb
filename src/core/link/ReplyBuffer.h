#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dialora::link {

// TCP delivers a stream: a read may hold several replies or part of one. The buffer keeps the
// unfinished rest between reads and hands out the complete replies one at a time, each as its
// bytes up to and including the ';', in the order received. Nothing is collected: a read full
// of replies costs no more memory than the read itself.
class ReplyBuffer
{
public:
    // Bytes without a ';' beyond this are dropped, so a peer that never ends a reply cannot
    // make the buffer grow without bound.
    static constexpr std::size_t kMaxPendingBytes = 4096;

    // Adds the bytes of one read. The replies of the previous read must have been taken.
    void append(std::string_view bytes);
    // The next complete reply, valid until the next append or clear; false when none is left.
    bool takeReply(std::string_view &reply);
    void clear();
    // Bytes received and not yet handed out.
    std::size_t pendingSize() const { return m_bytes.size() - m_taken; }

private:
    std::string m_bytes;
    std::size_t m_taken = 0;
};

} // namespace dialora::link
