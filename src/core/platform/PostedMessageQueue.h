#pragma once

#include "platform/DesktopServices.h"

#include <vector>

namespace dialora {

// The messages posted to this program's windows and not yet handled, in the order they were
// posted. The mouse watch posts one for every mouse event of the desktop, so a mouse move
// posted right after another takes its place: however fast the pointer moves, the queue holds
// no more motion than there are button messages between it, and the handler sees the last
// position. A move never takes the place of one that came before a button message.
class PostedMessageQueue
{
public:
    // True when the queue was empty before: the caller then arranges for it to be handled.
    bool post(const PostedMessage &message);
    std::vector<PostedMessage> takeAll();
    bool isEmpty() const { return m_messages.empty(); }

private:
    std::vector<PostedMessage> m_messages;
};

} // namespace dialora
