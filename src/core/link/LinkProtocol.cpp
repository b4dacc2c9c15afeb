#include "link/LinkProtocol.h"

#include "numeric/Convert.h"

namespace dialora::link {

QByteArray BuildRequest(const QString &command, int idx)
{
    return (command + u'0' + QString::number(idx - 1) + u';').toLatin1();
}

bool FrameReply(QString &text)
{
    const qsizetype end = text.indexOf(u';');
    const QString framed = end < 0 ? QString() : text.left(end);
    if (framed.size() <= 4)
        return false;
    text = framed;
    return true;
}

bool SplitReply(QString &reply, int &field1, int &field2, QString &value)
{
    try {
        const QString command = reply.left(2);
        field1 = StrToInt(reply.mid(2, 1).toStdString());
        field2 = StrToInt(reply.mid(3, 1).toStdString());
        value = reply.mid(4);
        reply = command;
        return true;
    } catch (const ConvertError &) {
        return false;
    }
}

std::optional<Reply> AcceptReply(QString text)
{
    Reply reply;
    if (!FrameReply(text) || !SplitReply(text, reply.field1, reply.field2, reply.value))
        return std::nullopt;
    if (reply.value.size() != kValueLength)
        return std::nullopt;
    if (text == QLatin1String(kLevelCommand))
        reply.kind = ReplyKind::Level;
    else if (text == QLatin1String(kFrequencyCommand))
        reply.kind = ReplyKind::Frequency;
    else
        return std::nullopt;
    return reply;
}

std::optional<ReplyKind> FrameKind(QByteArrayView frame)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (frame.size() != kReplyLength || frame.indexOf(';') != kReplyLength - 1 || !isDigit(frame[2])
        || !isDigit(frame[3]))
        return std::nullopt;
    if (frame.startsWith(kLevelCommand))
        return ReplyKind::Level;
    if (frame.startsWith(kFrequencyCommand))
        return ReplyKind::Frequency;
    return std::nullopt;
}

std::optional<Reply> AcceptFrame(QByteArrayView frame)
{
    if (!FrameKind(frame))
        return std::nullopt;
    return AcceptReply(QString::fromLatin1(frame));
}

} // namespace dialora::link
