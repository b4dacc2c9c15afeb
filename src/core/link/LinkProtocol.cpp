/*
 * Builds requests and screens replies of the link protocol. A received reply is cut at its ';',
 * split into command, two digit fields and value, and accepted only with an 11-character value and
 * a known command. FrameKind repeats these checks on the raw bytes, so AcceptFrame can refuse a
 * frame before copying it.
 */
#include "link/LinkProtocol.h"

#include "numeric/Convert.h"

#include <algorithm>

namespace dialora::link {

std::string BuildRequest(std::string_view command, int idx)
{
    // Receiver 1 gives "RX" + '0' + "0" + ';', that is "RX00;".
    return std::string(command) + '0' + std::to_string(idx - 1) + ';';
}

bool FrameReply(std::string &text)
{
    const std::size_t end = text.find(';');
    if (end == std::string::npos || end <= 4)
        return false;
    text.resize(end);
    return true;
}

bool SplitReply(std::string &reply, int &field1, int &field2, std::string &value)
{
    const std::string_view text = reply;
    try {
        // For "RX00-00000073.5", positions 2 and 3 give 0 and 0, the value is "-00000073.5", and
        // the command "RX" stays in reply.
        field1 = StrToInt(text.substr(std::min<std::size_t>(2, text.size()), 1));
        field2 = StrToInt(text.substr(std::min<std::size_t>(3, text.size()), 1));
    } catch (const ConvertError &) {
        return false;
    }
    value = text.substr(4);
    reply.resize(2);
    return true;
}

std::optional<Reply> AcceptReply(std::string text)
{
    Reply reply;
    if (!FrameReply(text) || !SplitReply(text, reply.field1, reply.field2, reply.value))
        return std::nullopt;
    if (reply.value.size() != kValueLength)
        return std::nullopt;
    if (text == kLevelCommand)
        reply.kind = ReplyKind::Level;
    else if (text == kFrequencyCommand)
        reply.kind = ReplyKind::Frequency;
    else
        return std::nullopt;
    return reply;
}

std::optional<ReplyKind> FrameKind(std::string_view frame)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // Sixteen bytes whose first ';' is the last pass FrameReply (the ';' at 15 is past 4) and
    // leave exactly an 11-character value.
    if (frame.size() != kReplyLength || frame.find(';') != kReplyLength - 1 || !isDigit(frame[2])
        || !isDigit(frame[3]))
        return std::nullopt;
    if (frame.starts_with(kLevelCommand))
        return ReplyKind::Level;
    if (frame.starts_with(kFrequencyCommand))
        return ReplyKind::Frequency;
    return std::nullopt;
}

std::optional<Reply> AcceptFrame(std::string_view frame)
{
    if (!FrameKind(frame))
        return std::nullopt;
    return AcceptReply(std::string(frame));
}

} // namespace dialora::link
