#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The texts the meter and the host exchange: 5-character requests such as "RX00;" and replies
// of 15 characters ended by ';' such as "RX00-00000073.5;".
namespace dialora::link {

inline constexpr char kLevelCommand[] = "RX";
inline constexpr char kFrequencyCommand[] = "FX";
inline constexpr qsizetype kValueLength = 11;
// A whole reply as received: command, two fields, the value and the ';'.
inline constexpr qsizetype kReplyLength = 4 + kValueLength + 1;

// The request for `command` ("RX" or "FX") of receiver `idx` (1 to 4).
QByteArray BuildRequest(const QString &command, int idx);

// Cuts `text` at its first ';'. Fails, leaving `text` as it was, unless more than four
// characters precede the ';'.
bool FrameReply(QString &text);

// Splits a framed reply into its command (left in `reply`), the two one-digit fields and the
// value. Fails when a field is not a decimal digit.
bool SplitReply(QString &reply, int &field1, int &field2, QString &value);

enum class ReplyKind { Level, Frequency };

struct Reply {
    ReplyKind kind = ReplyKind::Level;
    int field1 = 0;
    int field2 = 0;
    QString value;
};

// The checks a received text passes before it counts as a reply: framing, splitting, an
// 11-character value and a known command. Anything else gives nothing.
std::optional<Reply> AcceptReply(QString text);

// For one reply as the stream delivers it, its bytes up to and including its ';': the kind
// AcceptReply would give it, or nothing when AcceptReply refuses it. It looks at the bytes
// only, so a host that floods the link costs little more than reading.
std::optional<ReplyKind> FrameKind(QByteArrayView frame);

// AcceptReply for such a frame.
std::optional<Reply> AcceptFrame(QByteArrayView frame);

} // namespace dialora::link
