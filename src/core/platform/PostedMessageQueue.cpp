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
    const bool wasEmpty = m_messages.isEmpty();
    if (isMouseMove(message) && !wasEmpty && isMouseMove(m_messages.constLast())
        && m_messages.constLast().window == message.window)
        m_messages.last() = message;
    else
        m_messages.append(message);
    return wasEmpty;
}

QList<PostedMessage> PostedMessageQueue::takeAll()
{
    return std::exchange(m_messages, {});
}

} // namespace dialora
