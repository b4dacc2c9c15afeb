#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dialora {

// The settings the setup dialog shows and changes.
struct SetupValues {
    std::uint32_t tickRefreshNeedle = 0;
    std::uint32_t tickReadFromRgx = 0;
    std::uint32_t tickResetPeak = 0;
    int xfactor = 0;
    std::uint64_t qrgOffset = 0;
    std::string hostAddress;
    int hostPort = 0;
};

// What the setup dialog may do to the running meter; the meter alone decides how a change
// reaches its window, its gauge and its link.
class SetupTarget
{
public:
    // The three timings, in milliseconds, take effect at once.
    virtual void ApplyTimings(std::uint32_t refreshNeedle, std::uint32_t readFromRgx,
                              std::uint32_t resetPeak) = 0;
    // The size steps the meter saves; the window keeps its size until ResizeBy or the next start.
    virtual void ApplySizeFactor(int xfactor) = 0;
    // The window grows (or shrinks, for negative steps) by that many size steps now.
    virtual void ResizeBy(int steps) = 0;
    // The frequency offset added to the shown frequency, in hertz.
    virtual void ApplyOffset(std::uint64_t offset) = 0;
    // The link to the host is closed and opened again at this address and port.
    virtual void ReopenLink(const std::string &host, int port) = 0;

protected:
    ~SetupTarget() = default;
};

// The running meter as the setup dialog sees it: the values it shows at opening, the
// receiver for its title, and where its changes go.
class SetupMeter : public SetupTarget
{
public:
    virtual SetupValues CurrentValues() const = 0;
    // Such as "Rx2".
    virtual std::string ReceiverName() const = 0;

protected:
    ~SetupMeter() = default;
};

// One opening of the setup dialog. Timings, size and offset act on the running meter at once;
// Save takes address and port over and reconnects; Esc (and a close from the window manager)
// puts back what was there at opening. Neither writes the settings file: the meter saves
// everything when it closes.
class SetupSession
{
public:
    enum class Bar { Needle, Read, ResetPeak };
    static constexpr int kBars = 3;
    struct Range {
        int minimum;
        int maximum;
    };
    // The timing bars' ranges, in milliseconds.
    static constexpr std::array<Range, kBars> kBarRanges{{{10, 50}, {10, 50}, {1000, 5000}}};

    // The size factor stays within the gauge's sizes: minSizeStep to maxSizeStep.
    SetupSession(SetupTarget &meter, int minSizeStep, int maxSizeStep);

    // Takes the meter's values. Each bar is then moved to its value as far as its range
    // allows, which acts like a move by the user; what Esc puts back is taken from the values
    // as they stand just before each bar moves.
    void Open(const SetupValues &current);

    // A bar moved to `position`; a position it already has changes nothing. The read interval
    // is never below the needle interval, the bar keeping the user's position.
    void MoveBar(Bar bar, int position);
    int BarPosition(Bar bar) const { return m_bars[index(bar)]; }
    // The timings the labels beside the bars show: those at opening until their bar moves.
    std::uint32_t ShownTiming(Bar bar) const { return m_shown[index(bar)]; }

    // One size step per click (+1 or -1), at once; past the limit only the factor is held at it.
    void StepSize(int step);
    // The offset field's value after any change of it.
    void EditOffset(std::uint64_t offset);

    // The values as this session has changed them since it opened.
    const SetupValues &Edited() const { return m_edited; }

    // The address the address editor shows: the stored one, or "" when the editor cannot
    // show it (a host name, an IPv6 address). That one is kept unless the user types one.
    const std::string &AddressToShow() const { return m_shownAddress; }
    const std::string &KeptAddress() const { return m_keptAddress; }

    // The port text as a port number, or nothing when it is not a whole number in 1..65535.
    static std::optional<int> PortOf(std::string_view text);

    // "Save & Exit" with a port PortOf gave: reconnects to the typed address (the kept one
    // when none is typed) and the port, takes the bars as they stand (also a read bar left
    // below the needle bar) and the offset.
    void Save(std::string_view typedAddress, int port);
    // "Esc & Exit": puts back the timings, the size factor and the offset of the opening; the
    // window keeps its size until the next start, where the factor applies.
    void Cancel();

private:
    static constexpr std::size_t index(Bar bar) { return std::size_t(bar); }
    void ApplyTimings(std::uint32_t refreshNeedle, std::uint32_t readFromRgx,
                      std::uint32_t resetPeak);
    void BarMoved(Bar bar);
    void MoveBarTo(Bar bar, std::uint32_t value);

    SetupTarget &m_meter;
    int m_minSizeStep;
    int m_maxSizeStep;
    SetupValues m_edited;
    SetupValues m_opened;
    std::array<int, kBars> m_bars{kBarRanges[0].minimum, kBarRanges[1].minimum,
                                  kBarRanges[2].minimum};
    std::array<std::uint32_t, kBars> m_shown{};
    std::string m_shownAddress;
    std::string m_keptAddress;
};

} // namespace dialora
