#pragma once

#include <functional>

namespace dialora {

// Base of the gauge's settings objects. A setter stores a changed value and calls Changed(),
// which raises OnChange with the object as sender, unless notifications are switched off
// (the scale, its bands and its labels switch them off while their constructors set the
// defaults).
class TNotifier
{
public:
    using TNotifyEvent = std::function<void(TNotifier *sender)>;

    virtual ~TNotifier() = default;

    // Copies what the class copies from another settings object; each class says what that is.
    virtual void Assign(const TNotifier &source) = 0;

    TNotifyEvent OnChange;

protected:
    TNotifier() = default;
    TNotifier(const TNotifier &) = delete;
    TNotifier &operator=(const TNotifier &) = delete;

    void Changed()
    {
        if (OnChange && m_notifying)
            OnChange(this);
    }
    void SetNotifying(bool on) { m_notifying = on; }

    // Stores `value` into `field` unless they are already equal, and says whether it did.
    // Floats compare exactly, so a NaN always counts as a change.
    template <typename T>
    static bool Replace(T &field, const T &value)
    {
        if (field == value)
            return false;
        field = value;
        return true;
    }
    // Replace, and notify when the value changed.
    template <typename T>
    void Store(T &field, const T &value)
    {
        if (Replace(field, value))
            Changed();
    }

private:
    bool m_notifying = true;
};

} // namespace dialora
