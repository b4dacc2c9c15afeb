/*
 * Lets the setup dialog's controls treat a system edit field in the portable edit rules' terms: a
 * key press as a KeyStroke, the selection with the end that holds the caret, the text as a narrow
 * string, and the clipboard's text. KeyStrokeOf reads the modifiers and maps the virtual key. For
 * a digit, period or space key off the keypad, it then looks at the character the layout queued
 * and lets that character decide. SelectionOf gets the two ends in order and finds the caret's end
 * from where the focused field draws its caret.
 */
#include "win32/controls/EditField.h"

#include "win32/WideText.h"

#include <algorithm>
#include <cstdlib>

namespace dialora::win32::EditField {

namespace {

bool isHeld(int virtualKey)
{
    // The high-order bit marks the key as down, and it makes the returned SHORT negative.
    return GetKeyState(virtualKey) < 0;
}

EditKey editKeyOf(WPARAM virtualKey)
{
    switch (virtualKey) {
    case VK_OEM_PERIOD:
    case VK_DECIMAL:
        return EditKey::Period;
    case VK_SPACE:
        return EditKey::Space;
    case VK_LEFT:
        return EditKey::Left;
    case VK_RIGHT:
        return EditKey::Right;
    case VK_BACK:
        return EditKey::Backspace;
    case VK_DELETE:
        return EditKey::Delete;
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
        return EditKey::Shift;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
        return EditKey::Control;
    default:
        return EditKey::Other;
    }
}

// The digit of a main-row or keypad digit key, 0 for any other key.
char digitOf(WPARAM virtualKey)
{
    if (virtualKey >= '0' && virtualKey <= '9')
        return char(virtualKey);
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9)
        return char('0' + (virtualKey - VK_NUMPAD0));
    return 0;
}

// The printable character the key types, which TranslateMessage queued for the field before
// the key's own message came; 0 for none.
wchar_t typedCharacter(HWND edit)
{
    MSG next;
    // PM_NOREMOVE leaves the character queued so the field still receives it; control characters
    // below space, such as Ctrl+A's 0x01, count as none.
    if (!PeekMessageW(&next, edit, WM_CHAR, WM_CHAR, PM_NOREMOVE) || next.wParam < L' ')
        return 0;
    return wchar_t(next.wParam);
}

EditKey editKeyOfCharacter(wchar_t character)
{
    if (character >= L'0' && character <= L'9')
        return EditKey::Digit;
    if (character == L'.')
        return EditKey::Period;
    return character == L' ' ? EditKey::Space : EditKey::Other;
}

bool isKeypadKey(WPARAM virtualKey)
{
    return (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) || virtualKey == VK_DECIMAL;
}

int pointXOf(HWND edit, int position)
{
    const LRESULT point = SendMessageW(edit, EM_POSFROMCHAR, WPARAM(position), 0);
    // The x is in the low word; reading it as a short keeps it negative for a character scrolled
    // off the left edge.
    return short(LOWORD(point));
}

} // namespace

KeyStroke KeyStrokeOf(HWND edit, WPARAM virtualKey)
{
    KeyStroke stroke;
    // The modifiers first: a look at the queue may bring the key state up to date under it.
    stroke.shift = isHeld(VK_SHIFT);
    stroke.alt = isHeld(VK_MENU);
    stroke.control = isHeld(VK_CONTROL);
    stroke.digit = digitOf(virtualKey);
    stroke.key = stroke.digit ? EditKey::Digit : editKeyOf(virtualKey);
    // Only these three may turn out to type something else in the layout; for example, Shift+1 on
    // a US layout starts as Digit '1', the queued '!' makes it Other, and its digit goes back to
    // 0.
    const bool mayTypeOther = stroke.key == EditKey::Digit || stroke.key == EditKey::Period
        || stroke.key == EditKey::Space;
    if (!mayTypeOther || isKeypadKey(virtualKey))
        return stroke;
    if (const wchar_t character = typedCharacter(edit)) {
        stroke.key = editKeyOfCharacter(character);
        stroke.digit = stroke.key == EditKey::Digit ? char(character) : 0;
    }
    return stroke;
}

Selection SelectionOf(HWND edit)
{
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // EM_GETSEL gives start no greater than end, so the caret is first taken to be at the end;
    // with 1..3 made by Shift+Left from 3, the caret is drawn at character 1's x and the ends
    // swap.
    Selection selection{int(end), int(start)};
    POINT caret{};
    // A pixel's leeway: the caret may be drawn just beside the character's edge.
    if (start != end && GetFocus() == edit && GetCaretPos(&caret)
        && std::abs(caret.x - pointXOf(edit, int(start))) <= 1)
        std::swap(selection.caret, selection.anchor);
    return selection;
}

void Select(HWND edit, const Selection &selection)
{
    // The second end is the one that holds the caret.
    SendMessageW(edit, EM_SETSEL, WPARAM(selection.anchor), LPARAM(selection.caret));
}

std::string TextOf(HWND edit)
{
    const int length = GetWindowTextLengthW(edit);
    std::wstring text(std::size_t(length) + 1, L'\0');
    // The buffer holds one more character for the terminator; the resize keeps only what
    // GetWindowTextW copied.
    text.resize(std::size_t(GetWindowTextW(edit, text.data(), length + 1)));
    return Narrow(text);
}

void SetText(HWND edit, std::string_view text)
{
    SetWindowTextW(edit, Widen(text).c_str());
}

std::string ClipboardText(HWND owner)
{
    // An unopenable clipboard, such as one another window holds open, reads as no text.
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(owner))
        return {};
    std::string text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto *wide = static_cast<const wchar_t *>(GlobalLock(data))) {
            text = Narrow(wide);
            GlobalUnlock(data);
        }
    }
    // Reached on every path once the clipboard was opened.
    CloseClipboard();
    return text;
}

} // namespace dialora::win32::EditField
