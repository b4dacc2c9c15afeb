// The request/reply texts of the link to the host.
#include "frmMain/MainForm.h"

#include "gauge/KemSMeter.h"

namespace dialora {

QByteArray TMainForm::RequestText() const
{
    return link::BuildRequest(Commands.value(CmdIndex), KemSMeter1->Idx());
}

void TMainForm::HandleReply(const QString &text)
{
    const std::optional<link::Reply> reply = link::AcceptReply(text);
    if (!reply)
        return;
    switch (reply->kind) {
    case link::ReplyKind::Level:
        HandleLevelReply(*reply);
        break;
    case link::ReplyKind::Frequency:
        HandleFrequencyReply(*reply);
        break;
    }
}

// A level reply is followed at once by the frequency request.
void TMainForm::HandleLevelReply(const link::Reply &)
{
    CmdIndex = 1;
}

// The frequency reply completes the cycle: the next level request may go out.
void TMainForm::HandleFrequencyReply(const link::Reply &)
{
    CmdIndex = 0;
    LinkReady = true;
}

} // namespace dialora
