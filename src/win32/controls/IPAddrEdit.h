#pragma once

#include "setup/IPAddrEditRules.h"

#include <windows.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace dialora::win32 {

// An editor for a dotted IPv4 address made of the system's edit fields: four boxes of up to
// three digits, the triplets, with a dot between them, in a bordered panel. The keyboard moves
// between the triplets as if the address were one text: typing a third digit, a period or a
// space moves on; the arrows and Backspace cross the dots. A triplet holds digits only and
// never a value above 255. Focusing the panel passes the focus on to the first triplet, its
// text selected; a click on a dot goes to the end of the triplet before it, a click on the
// bare panel to the end of the last one; when the focus leaves the address, the first
// triplet's text is selected. Those rules are IPAddrEditRules', the same as on every platform;
// this control hands them its keys, clicks and edits and shows the state they give back.
class IPAddrEdit
{
public:
    static constexpr int kTriplets = IPAddrEditState::kTriplets;

    // A child of `parent` at `bounds`, in the parent's client coordinates. Only the first
    // triplet is a tab stop: the keyboard reaches the others by typing on.
    IPAddrEdit(HWND parent, const RECT &bounds);
    ~IPAddrEdit();
    IPAddrEdit(const IPAddrEdit &) = delete;
    IPAddrEdit &operator=(const IPAddrEdit &) = delete;

    HWND panel() const { return m_panel; }
    HWND triplet(int index) const { return m_triplets.at(index); }
    HWND dot(int index) const { return m_dots.at(index); }

    // The four triplets joined by dots, "" when all are empty. Reading also writes back what
    // it read: an empty triplet becomes "0" and, unless acceptOctal, a number loses its
    // leading zeros.
    std::string text();
    // "" empties the triplets. Anything but a dotted address of four decimal parts 0 to 255
    // without leading zeros throws EAssertionFailed("Bad IP address string given to
    // component") and changes nothing. Selects the first triplet's text.
    void setText(std::string_view text);

    bool acceptOctal() const { return m_acceptOctal; }
    void setAcceptOctal(bool acceptOctal) { m_acceptOctal = acceptOctal; }

    // The triplets and dots take the font (the control does not own it).
    void setFont(HFONT font);

    // Shows the message when a triplet was given a value above 255, with the window the
    // message belongs to. The default is a modal error box with an OK button.
    using EntryErrorDisplay = std::function<void(HWND owner, const std::string &message)>;
    void setEntryErrorDisplay(EntryErrorDisplay display);

private:
    static LRESULT CALLBACK panelProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK tripletProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam, UINT_PTR index, DWORD_PTR self);
    LRESULT handlePanelMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleTripletMessage(int index, UINT message, WPARAM wParam, LPARAM lParam);

    void createTriplet(int index);
    void createDot(int index);
    void layoutRow();

    void tripletKeyDown(int index, WPARAM virtualKey);
    bool admitsCharacter(WPARAM character) const;
    bool admitsPaste(int index) const;
    void tripletFocusLost(HWND newFocus);
    void command(WORD notification, HWND control);
    void tripletChanged(int index);

    // The triplets and the caret, the caret being in triplet `focus`.
    IPAddrEditState state(int focus) const;
    // Writes the triplets' texts that differ, then puts the focus and the caret where `state`
    // has them.
    void show(const IPAddrEditState &state);
    void placeCaret(const IPAddrEditState &state);
    // The control's own write, which is no edit of the user's.
    void writeTriplet(int index, const std::string &text);

    bool m_acceptOctal = false;
    // A key that may not edit is being pressed: until its release the triplets take no edit.
    bool m_refusing = false;
    bool m_writing = false;
    HWND m_panel = nullptr;
    std::array<HWND, kTriplets> m_triplets{};
    std::array<HWND, kTriplets - 1> m_dots{};
    EntryErrorDisplay m_entryErrorDisplay;
};

} // namespace dialora::win32
