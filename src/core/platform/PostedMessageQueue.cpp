/*
 * Holds posted messages until the event loop takes them all at once. post merges back-to-back
 * follow-message mouse moves for the same window, and its result marks the start of a new batch.
 */
#include "platform/PostedMessageQueue.h"

#include <utility>

namespace dialora {

namespace {

bool isMouseMove(const PostedMessage &message)
{
    return message.message == kFollowMessage && message.wParam == MouseMove;
}

} // namespace

bool PostedMessageQueue::post(const PostedMessage &message)
{
    const bool wasEmpty = m_messages.empty();
    if (isMouseMove(message) && !wasEmpty && isMouseMove(m_messages.back())
        && m_messages.back().window == message.window)
        m_messages.back() = message;
    else
        m_messages.push_back(message);
    return wasEmpty;
}

std::vector<PostedMessage> PostedMessageQueue::takeAll()
{
    // Leaves the queue empty, so the next post returns true and starts a new batch.
    return std::exchange(m_messages, {});
}

} // namespace dialora
