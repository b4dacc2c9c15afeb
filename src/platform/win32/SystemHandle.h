#pragma once

#include <windows.h>

#include <utility>

namespace dialora::win32 {

// A kernel handle closed with its owner. Both null and INVALID_HANDLE_VALUE mean "none": the
// calls that open handles disagree on which they give for a failure.
class SystemHandle
{
public:
    explicit SystemHandle(HANDLE handle = nullptr)
        : m_handle(handle)
    {
    }
    ~SystemHandle()
    {
        if (isValid())
            CloseHandle(m_handle);
    }
    SystemHandle(SystemHandle &&other) noexcept
        : m_handle(std::exchange(other.m_handle, nullptr))
    {
    }
    SystemHandle &operator=(SystemHandle other) noexcept
    {
        std::swap(m_handle, other.m_handle);
        return *this;
    }

    bool isValid() const { return m_handle && m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }
    // Closes the handle now; false when the system reports an error while closing, as a
    // file whose last writes fail can.
    bool close()
    {
        const bool valid = isValid();
        const HANDLE handle = std::exchange(m_handle, nullptr);
        return !valid || CloseHandle(handle) != 0;
    }

private:
    HANDLE m_handle;
};

} // namespace dialora::win32
