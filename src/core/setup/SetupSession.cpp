/*
 * Keeps one opening of the setup dialog. m_edited holds the changed values and m_opened what Esc
 * puts back. m_bars holds the bar positions and m_shown the timings the labels show. Open moves
 * each bar through the same MoveBar, BarMoved and ApplyTimings path a drag takes, so every change
 * reaches the meter at once. Save or Cancel ends the session.
 */
#include "setup/SetupSession.h"

#include "numeric/Convert.h"
#include "setup/IPAddrEditRules.h"

#include <algorithm>

namespace dialora {

namespace {

constexpr int kMaxPort = 65535;

} // namespace

SetupSession::SetupSession(SetupTarget &meter, int minSizeStep, int maxSizeStep)
    : m_meter(meter)
    , m_minSizeStep(minSizeStep)
    , m_maxSizeStep(maxSizeStep)
{
}

// The session object outlives an opening, so a bar may already sit at the value being restored.
void SetupSession::Open(const SetupValues &current)
{
    m_edited = current;
    m_opened = current;
    MoveBarTo(Bar::Needle, m_edited.tickRefreshNeedle);
    // Taken after the needle bar moved, which may have raised the read interval. With needle 30
    // and read 20, the needle move makes read 30, and Esc puts back 30.
    m_opened.tickReadFromRgx = m_edited.tickReadFromRgx;
    MoveBarTo(Bar::Read, m_edited.tickReadFromRgx);
    m_opened.tickResetPeak = m_edited.tickResetPeak;
    MoveBarTo(Bar::ResetPeak, m_edited.tickResetPeak);
    m_shown = {m_opened.tickRefreshNeedle, m_opened.tickReadFromRgx, m_opened.tickResetPeak};

    const bool editable = IPAddrEditRules::TripletsOf(current.hostAddress).has_value();
    m_shownAddress = editable ? current.hostAddress : std::string();
    m_keptAddress = editable ? std::string() : current.hostAddress;
}

void SetupSession::MoveBarTo(Bar bar, std::uint32_t value)
{
    const Range range = kBarRanges[index(bar)];
    // A stored value outside the range lands on its end: a reset peak of 8000 moves the bar to
    // 5000.
    const int position = int(std::clamp<std::uint32_t>(value, std::uint32_t(range.minimum),
                                                       std::uint32_t(range.maximum)));
    MoveBar(bar, position);
}

void SetupSession::MoveBar(Bar bar, int position)
{
    // A value already equal to the bar's position is neither reapplied nor held at the needle
    // interval.
    if (m_bars[index(bar)] == position)
        return;
    m_bars[index(bar)] = position;
    BarMoved(bar);
}

void SetupSession::BarMoved(Bar bar)
{
    const auto position = std::uint32_t(BarPosition(bar));
    switch (bar) {
    case Bar::Needle:
        // The read interval is held at least at the needle interval. Moving the needle bar to 40
        // with read 20 applies read 40.
        ApplyTimings(position, std::max(m_edited.tickReadFromRgx, position),
                     m_edited.tickResetPeak);
        break;
    case Bar::Read:
        // Moving the read bar to 20 with needle 30 applies 30, while the bar stays at 20.
        ApplyTimings(m_edited.tickRefreshNeedle, std::max(position, m_edited.tickRefreshNeedle),
                     m_edited.tickResetPeak);
        break;
    case Bar::ResetPeak:
        ApplyTimings(m_edited.tickRefreshNeedle, m_edited.tickReadFromRgx, position);
        m_shown[index(Bar::ResetPeak)] = m_edited.tickResetPeak;
        // Only the peak changed, so only its label is updated; the other two cases may change both
        // needle and read.
        return;
    }
    m_shown[index(Bar::Needle)] = m_edited.tickRefreshNeedle;
    m_shown[index(Bar::Read)] = m_edited.tickReadFromRgx;
}

void SetupSession::ApplyTimings(std::uint32_t refreshNeedle, std::uint32_t readFromRgx,
                                std::uint32_t resetPeak)
{
    m_edited.tickRefreshNeedle = refreshNeedle;
    m_edited.tickReadFromRgx = readFromRgx;
    m_edited.tickResetPeak = resetPeak;
    m_meter.ApplyTimings(refreshNeedle, readFromRgx, resetPeak);
}

void SetupSession::StepSize(int step)
{
    const int wanted = m_edited.xfactor + step;
    m_edited.xfactor = std::clamp(wanted, m_minSizeStep, m_maxSizeStep);
    m_meter.ApplySizeFactor(m_edited.xfactor);
    // Past a limit the factor is held there and the window is not resized: at maximum 10, a +1
    // from 10 applies 10 and calls no ResizeBy.
    if (m_edited.xfactor == wanted)
        m_meter.ResizeBy(step);
}

void SetupSession::EditOffset(std::uint64_t offset)
{
    m_edited.qrgOffset = offset;
    m_meter.ApplyOffset(offset);
}

std::optional<int> SetupSession::PortOf(std::string_view text)
{
    try {
        const int port = StrToInt(text);
        // Zero, negative values and values above 65535 give nothing, as does text StrToInt
        // rejects.
        if (port > 0 && port <= kMaxPort)
            return port;
    } catch (const ConvertError &) {
    }
    return std::nullopt;
}

void SetupSession::Save(std::string_view typedAddress, int port)
{
    // An empty typed address keeps the one the editor could not show.
    m_edited.hostAddress = typedAddress.empty() ? m_keptAddress : std::string(typedAddress);
    m_edited.hostPort = port;
    m_meter.ReopenLink(m_edited.hostAddress, m_edited.hostPort);
    ApplyTimings(std::uint32_t(BarPosition(Bar::Needle)), std::uint32_t(BarPosition(Bar::Read)),
                 std::uint32_t(BarPosition(Bar::ResetPeak)));
    EditOffset(m_edited.qrgOffset);
}

void SetupSession::Cancel()
{
    m_meter.ApplyTimings(m_opened.tickRefreshNeedle, m_opened.tickReadFromRgx,
                         m_opened.tickResetPeak);
    m_meter.ApplySizeFactor(m_opened.xfactor);
    m_meter.ApplyOffset(m_opened.qrgOffset);
}

} // namespace dialora
