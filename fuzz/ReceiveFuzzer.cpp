// The receive path: a byte stream from the host, cut into reads, through the reply buffer into
// the meter window's reply handling, its readout and its request cycle. A value that does not
// convert is reported by the window itself and must not escape.
//
// Input: one byte for the read length (1 to 256), one byte of switches, the frequency offset
// (8 bytes, little-endian), then the stream.
#include "FuzzSupport.h"

#include "link/ReplyBuffer.h"

#include <QtEndian>

#include <algorithm>

namespace {

using namespace dialora;

constexpr size_t kHeaderSize = 10;

enum SwitchBit : uint8_t {
    kQrgOffsetOn = 1 << 0,
    kQrgVisible = 1 << 1,
    kDbmTextOn = 1 << 2,
    kDbmTextBicolor = 1 << 3,
    kPeakActive = 1 << 4,
    kLocaleShift = 5, // the top three bits pick the locale
};

void applySwitches(TMainForm &meter, uint8_t switches, quint64 qrgOffset)
{
    meter.QrgOffsetOn = switches & kQrgOffsetOn;
    meter.QrgVisible = switches & kQrgVisible;
    meter.dBmTextOn = switches & kDbmTextOn;
    meter.dBmTextBicolor = switches & kDbmTextBicolor;
    meter.PeakActive = switches & kPeakActive;
    meter.QrgOffset = qrgOffset;
    meter.RefreshNeedlePeak();
    fuzz::UseLocale(switches >> kLocaleShift, meter);
}

// Each read through a buffer of its own: every reply it hands out ends at the first ';' after
// the previous one and is judged alike by the quick look and the full checks, and the
// unfinished rest stays bounded.
void checkFraming(link::ReplyBuffer &buffer, std::string_view read)
{
    buffer.append(read);
    std::string_view reply;
    while (buffer.takeReply(reply)) {
        fuzz::Require(reply.ends_with(';') && std::count(reply.begin(), reply.end(), ';') == 1,
                      "a reply ends at the first ';' after the previous one");
        const std::optional<link::Reply> checked = link::AcceptReply(std::string(reply));
        fuzz::Require(link::FrameKind(reply)
                          == (checked ? std::optional(checked->kind) : std::nullopt),
                      "the quick look at a reply's bytes agrees with the reply checks");
    }
    fuzz::Require(buffer.pendingSize() <= link::ReplyBuffer::kMaxPendingBytes,
                  "the unfinished rest stays bounded");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < kHeaderSize)
        return 0;
    // A window per input, so that every find replays from its input alone.
    const std::unique_ptr<TMainForm> meter = fuzz::MakeMeter();
    applySwitches(*meter, data[1], qFromLittleEndian<quint64>(data + 2));

    const size_t readLength = size_t(data[0]) + 1;
    link::ReplyBuffer buffer;
    for (size_t at = kHeaderSize; at < size; at += readLength) {
        const std::string_view read(reinterpret_cast<const char *>(data + at),
                                    std::min(readLength, size - at));
        checkFraming(buffer, read);
        // Every read finds a request owed, so that replies answer it as well as arrive unasked.
        if (!meter->Cycle.RequestPending) {
            meter->Cycle.RequestPending = true;
            meter->Cycle.AwaitedReply =
                (at / readLength) % 2 ? link::ReplyKind::Frequency : link::ReplyKind::Level;
        }
        meter->ReceiveBytes(read);
        meter->ShowUnaskedReplies();
    }
    return 0;
}
