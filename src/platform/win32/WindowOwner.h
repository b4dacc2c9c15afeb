#pragma once

#include <windows.h>

namespace dialora::win32 {

// The object a window procedure hands its window's messages to: the creation parameter given
// to CreateWindowExW, kept in the window's user data from the window's first message on. Null
// for a window made without one.
template <typename Owner>
Owner *WindowOwner(HWND window, UINT message, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto *creation = reinterpret_cast<const CREATESTRUCTW *>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    return reinterpret_cast<Owner *>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

} // namespace dialora::win32
