#pragma once

#include "setup/MaskEditRules.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

namespace dialora::win32 {

// A one-line edit field of the system for an unsigned 64-bit number shown as four groups of
// three digits ("000.001.234.567"), such as a frequency offset in hertz: twelve digit
// positions, the dots kept in the text, "_" shown for an empty position, centred.
//
// Value and text are kept in step on every key release (any key, also Shift, Tab or an
// arrow): the text is parsed into the value, an empty position counting as 0 in its place,
// and the value is written back formatted. Only then does the edited handler run, so it
// already sees the new value. Backspace does nothing at all. What a typed key does to the
// text is MaskEditRules', the same as on every platform; the caret's movement is the edit
// field's own.
class MaskEdit
{
public:
    // A child of `parent` at `bounds`, in the parent's client coordinates, and a tab stop.
    MaskEdit(HWND parent, const RECT &bounds);
    ~MaskEdit();
    MaskEdit(const MaskEdit &) = delete;
    MaskEdit &operator=(const MaskEdit &) = delete;

    HWND handle() const { return m_edit; }

    std::uint64_t value() const { return m_value; }
    // Stores the value, without comparing, and always rewrites the text; the caret and the
    // selection stay where they were.
    void setValue(std::uint64_t value);

    // The text the conversion reads: the mask's positions as shown, with a space for each
    // empty one.
    std::string maskedText() const;

    // Runs after every change the user makes: a key release, or an edit without a key (a
    // paste or a cut from the context menu), once the value has been taken from the text.
    void setEditedHandler(std::function<void()> edited);

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR self);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // True when the key was handled here and goes no further.
    bool keyDown(WPARAM virtualKey);
    bool character(WPARAM character);
    LRESULT keyUp(UINT message, WPARAM wParam, LPARAM lParam);

    MaskEditState state() const;
    // Writes the text as shown, "_" for an empty position, then sets the caret.
    void show(const MaskEditState &state);
    void paste();
    void cut();
    void clear();
    void takeText();
    void editedWithoutKey();

    HWND m_edit = nullptr;
    std::uint64_t m_value = 0;
    std::function<void()> m_edited;
};

} // namespace dialora::win32
