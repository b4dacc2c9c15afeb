#pragma once

#include "settings/Settings.h"
#include "setup/SetupSession.h"

#include <QString>

namespace dialora {

// What the setup dialog may do to the running meter. The dialog edits a copy of the meter's
// settings and hands each change to one of these operations, so that the meter alone decides
// how a change reaches its window, its gauge and its link.
class MeterSetup
{
public:
    // The settings as the meter runs with them; the dialog copies them when it opens.
    virtual const TMeterSettings &CurrentSettings() const = 0;
    // Such as "Rx2", for the dialog's title.
    virtual QString ReceiverName() const = 0;

    // The three timings, in milliseconds, take effect at once.
    virtual void ApplyTimings(quint32 refreshNeedle, quint32 readFromRgx, quint32 resetPeak) = 0;
    // The size steps the meter saves; the window keeps its size until ResizeBy or the next start.
    virtual void ApplySizeFactor(int xfactor) = 0;
    // The window grows (or shrinks, for negative steps) by that many size steps now.
    virtual void ResizeBy(int steps) = 0;
    // The frequency offset added to the shown frequency, in hertz.
    virtual void ApplyOffset(quint64 offset) = 0;
    // The link to the host is closed and opened again at this address and port, which the
    // meter keeps and saves.
    virtual void ReopenLink(const QString &host, int port) = 0;

protected:
    ~MeterSetup() = default;
};

// The setup session's changes handed to the meter in the meter's own types.
class MeterSetupTarget final : public SetupTarget
{
public:
    explicit MeterSetupTarget(MeterSetup &meter)
        : m_meter(meter)
    {
    }

    void ApplyTimings(std::uint32_t refreshNeedle, std::uint32_t readFromRgx,
                      std::uint32_t resetPeak) override
    {
        m_meter.ApplyTimings(refreshNeedle, readFromRgx, resetPeak);
    }
    void ApplySizeFactor(int xfactor) override { m_meter.ApplySizeFactor(xfactor); }
    void ResizeBy(int steps) override { m_meter.ResizeBy(steps); }
    void ApplyOffset(std::uint64_t offset) override { m_meter.ApplyOffset(offset); }
    void ReopenLink(const std::string &host, int port) override
    {
        m_meter.ReopenLink(QString::fromStdString(host), port);
    }

private:
    MeterSetup &m_meter;
};

} // namespace dialora
