/*
 * Runs a subclassed system edit field whose text only MaskEditRules change. Each key press goes to
 * the rules as the current state, meaning the text with spaces for empty positions plus the
 * selection, and a state they return is shown with "_" for each space. The character messages that
 * follow are swallowed, and paste, cut and clear are routed through the rules. A key release, or
 * an edit made without a key, parses the text into the value and writes the value back formatted,
 * and only then calls the edited handler.
 */
#include "win32/controls/MaskEdit.h"

#include "win32/EscapedErrors.h"
#include "win32/controls/EditField.h"

#include <commctrl.h>

#include <algorithm>

namespace dialora::win32 {

namespace {

constexpr char kBlank = '_';
constexpr char kEmpty = ' ';
// The field can never hold more characters than the mask's empty text.
constexpr int kTextLimit = int(MaskEditRules::kEmptyText.size());

// The characters a control key produces that the field itself acts on.
constexpr WPARAM kSelectAllCharacter = 0x01; // Ctrl+A
constexpr WPARAM kCopyCharacter = 0x03;      // Ctrl+C
constexpr WPARAM kPasteCharacter = 0x16;     // Ctrl+V
constexpr WPARAM kCutCharacter = 0x18;       // Ctrl+X

std::string replaced(std::string text, char from, char to)
{
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

bool isPlainShift(const KeyStroke &stroke)
{
    return stroke.shift && !stroke.control && !stroke.alt;
}

} // namespace

MaskEdit::MaskEdit(HWND parent, const RECT &bounds)
{
    m_edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_CENTER | ES_AUTOHSCROLL,
                             bounds.left, bounds.top, bounds.right - bounds.left,
                             bounds.bottom - bounds.top, parent, nullptr, GetModuleHandleW(nullptr),
                             nullptr);
    SendMessageW(m_edit, EM_SETLIMITTEXT, kTextLimit, 0);
    // The field starts as the empty mask, with the caret at the start and nothing selected.
    show({std::string(MaskEditRules::kEmptyText), 0, 0});
    SetWindowSubclass(m_edit, &MaskEdit::procedure, 0, reinterpret_cast<DWORD_PTR>(this));
}

MaskEdit::~MaskEdit()
{
    if (!IsWindow(m_edit))
        return;
    RemoveWindowSubclass(m_edit, &MaskEdit::procedure, 0);
    DestroyWindow(m_edit);
}

void MaskEdit::setValue(std::uint64_t value)
{
    m_value = value;
    // The selection is read before the text is written and restored after it, so the rewrite
    // leaves the caret where it was.
    const EditField::Selection selection = EditField::SelectionOf(m_edit);
    EditField::SetText(m_edit, MaskEditRules::FormattedText(value));
    EditField::Select(m_edit, selection);
}

std::string MaskEdit::maskedText() const
{
    return replaced(EditField::TextOf(m_edit), kBlank, kEmpty);
}

void MaskEdit::setEditedHandler(std::function<void()> edited)
{
    m_edited = std::move(edited);
}

LRESULT CALLBACK MaskEdit::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR self)
{
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, &MaskEdit::procedure, id);
        return DefSubclassProc(window, message, wParam, lParam);
    }
    auto *edit = reinterpret_cast<MaskEdit *>(self);
    return Guarded([&] { return edit->handleMessage(message, wParam, lParam); }, LRESULT(0));
}

LRESULT MaskEdit::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (keyDown(wParam))
            return 0;
        break;
    case WM_CHAR:
        if (!character(wParam))
            return 0;
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // A release always runs the default handling first, then syncs the value and calls the
        // handler.
        return keyUp(message, wParam, lParam);
    case WM_PASTE:
        paste();
        // Each of these three edits leaves the key messages unseen and then syncs the value the
        // way a key release would.
        editedWithoutKey();
        return 0;
    case WM_CUT:
        cut();
        editedWithoutKey();
        return 0;
    case WM_CLEAR:
        clear();
        editedWithoutKey();
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        // The rules own the text: there is no earlier one to go back to.
        return FALSE;
    default:
        break;
    }
    return DefSubclassProc(m_edit, message, wParam, lParam);
}

bool MaskEdit::keyDown(WPARAM virtualKey)
{
    const KeyStroke stroke = EditField::KeyStrokeOf(m_edit, virtualKey);
    // A state back means the rules handled the key and the field never sees it; an empty result
    // leaves keys such as the arrows to the field.
    if (const std::optional<MaskEditState> next = MaskEditRules::KeyDown(state(), stroke)) {
        show(*next);
        return true;
    }
    // The field would edit its text itself on these keys, past the rules.
    if (virtualKey == VK_INSERT && isPlainShift(stroke)) {
        paste();
        return true;
    }
    // Every Delete the rules left is swallowed, and only Shift alone with Delete cuts.
    if (virtualKey == VK_DELETE) {
        if (isPlainShift(stroke))
            cut();
        return true;
    }
    return false;
}

// Whether the field may have the character: the keys have typed what they may already, so
// only the shortcuts that leave the text alone pass; paste and cut go through the rules.
bool MaskEdit::character(WPARAM character)
{
    switch (character) {
    case kSelectAllCharacter:
    case kCopyCharacter:
        return true;
    case kPasteCharacter:
        paste();
        return false;
    case kCutCharacter:
        cut();
        return false;
    default:
        return false;
    }
}

LRESULT MaskEdit::keyUp(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The field handles the release first, so takeText reads the text as it stands afterwards.
    const LRESULT result = DefSubclassProc(m_edit, message, wParam, lParam);
    takeText();
    if (m_edited)
        m_edited();
    return result;
}

MaskEditState MaskEdit::state() const
{
    const EditField::Selection selection = EditField::SelectionOf(m_edit);
    return {maskedText(), selection.caret, selection.anchor};
}

void MaskEdit::show(const MaskEditState &state)
{
    const std::string shown = replaced(state.text, kEmpty, kBlank);
    if (EditField::TextOf(m_edit) != shown)
        EditField::SetText(m_edit, shown);
    EditField::Select(m_edit, {state.caret, state.anchor});
}

void MaskEdit::paste()
{
    const MaskEditState before = state();
    // The clipboard's text goes through the rules as if typed, and only while the current text
    // keeps the mask's shape.
    if (MaskEditRules::HasMaskShape(before.text))
        show(MaskEditRules::Typed(before, EditField::ClipboardText(m_edit)));
}

void MaskEdit::cut()
{
    const MaskEditState before = state();
    // With nothing selected a cut does nothing, not even a copy.
    if (before.caret == before.anchor)
        return;
    // The default procedure copies the selection as shown, "_" included, before the rules delete
    // it.
    DefSubclassProc(m_edit, WM_COPY, 0, 0);
    clear();
}

void MaskEdit::clear()
{
    // A Delete stroke with no modifiers, treated exactly as the key would be.
    if (const std::optional<MaskEditState> next =
            MaskEditRules::KeyDown(state(), KeyStroke{EditKey::Delete}))
        show(*next);
}

void MaskEdit::takeText()
{
    // setValue writes the parsed number back formatted, so an empty position is shown as the digit
    // it counted as.
    setValue(std::uint64_t(MaskEditRules::ConvertStr(maskedText())));
}

// A paste, cut or delete from the context menu is followed by no key release; without this
// the value would lag behind the text until the next key.
void MaskEdit::editedWithoutKey()
{
    takeText();
    if (m_edited)
        m_edited();
}

} // namespace dialora::win32
