#pragma once

#include "setup/EditKey.h"

#include <windows.h>

#include <string>
#include <string_view>

// What the setup dialog's controls read from and write to the system's edit fields, in the
// terms of the portable edit rules.
namespace dialora::win32::EditField {

// A key going down in `edit`, as the edit rules see it, with the modifiers held. A key that
// types a character is the character it types in the keyboard's layout, as on every platform:
// Shift and 1 on a US keyboard types "!", no digit. The keypad's digits are digits and its
// decimal key the period, whatever mark the layout puts on it.
KeyStroke KeyStrokeOf(HWND edit, WPARAM virtualKey);

// The selection runs from anchor to caret, none when they are equal.
struct Selection {
    int caret = 0;
    int anchor = 0;
};

// The field's selection. The system gives its two ends in order only; which of them holds the
// caret shows where the focused field draws it. An unfocused field has it at the end.
Selection SelectionOf(HWND edit);
void Select(HWND edit, const Selection &selection);

std::string TextOf(HWND edit);
void SetText(HWND edit, std::string_view text);

// The clipboard's text, "" when it holds none.
std::string ClipboardText(HWND owner);

} // namespace dialora::win32::EditField
