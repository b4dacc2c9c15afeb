#pragma once

#include "setup/IPAddrEditRules.h"

#include <QWidget>

#include <array>
#include <functional>

class QFocusEvent;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;

namespace dialora {

// An editor for a dotted IPv4 address: four boxes of up to three digits, the triplets, with
// a dot between them, in a bordered panel. The keyboard moves between the triplets as if the
// address were one text: typing a third digit, a period or a space moves on; the arrows and
// Backspace cross the dots. A triplet holds digits only and never a value above 255.
// Focusing the control passes the focus on to the first triplet, its text selected. A click
// on a dot goes to the end of the triplet before it, a click on the bare panel to the end of
// the last one; when the focus leaves the address, the first triplet's text is selected.
// Those rules are IPAddrEditRules'; this widget hands them its keys, clicks and edits and
// shows the state they give back.
class CEditIPAddr : public QWidget
{
    Q_OBJECT

public:
    explicit CEditIPAddr(QWidget *parent = nullptr);

    // The Text property. Reading gives the four triplets joined by dots, "" when all are
    // empty; it also writes back what it read: an empty triplet becomes "0" and, unless
    // AcceptOctal, a number loses its leading zeros.
    QString GetText();
    // "" empties the triplets. Anything but a dotted address of four decimal parts 0 to 255
    // without leading zeros throws EAssertionFailed("Bad IP address string given to
    // component") and changes nothing. Selects triplet 0's text.
    void SetText(const QString &text);
    // Whether SetText takes `text`: the empty text or a dotted IPv4 address as above. A host
    // name or an IPv6 address is not.
    static bool CanShow(const QString &text);

    bool AcceptOctal() const { return m_acceptOctal; }
    void SetAcceptOctal(bool acceptOctal) { m_acceptOctal = acceptOctal; }

    QLineEdit *Triplet(int index) const { return m_triplets.at(index); }
    QLabel *Dot(int index) const { return m_dots.at(index); }
    QFrame *Panel() const { return m_panel; }

    // Shows the message when a triplet was given a value above 255. The default is a modal
    // error box with an OK button; tests record the message instead. nullptr restores it.
    using EntryErrorDisplay = std::function<void(QWidget *parent, const QString &message)>;
    static void SetEntryErrorDisplay(EntryErrorDisplay display);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr int kTriplets = IPAddrEditState::kTriplets;

    void CreatePanel();
    void CreateTriplet(int index);
    void CreateDot(int index);
    void LayoutRow();

    void TripletEvent(int index, const QEvent &event);
    void TripletKeyDown(int index, const QKeyEvent &event);
    void TripletKeyUp();
    void TripletFocusOut(const QFocusEvent &event);
    void TripletChange(int index);
    void DotClick(int index);
    void PanelClick();
    void PanelExit();

    // The triplets and the caret, the caret being in triplet `focus`.
    IPAddrEditState State(int focus) const;
    // Writes the triplets' texts that differ, then puts the focus and the caret where `state`
    // has them.
    void Show(const IPAddrEditState &state);
    void PlaceCaret(const IPAddrEditState &state);
    void ShowEntryError(const QString &message);

    bool m_acceptOctal = false;
    std::array<QLineEdit *, kTriplets> m_triplets{};
    std::array<QLabel *, kTriplets - 1> m_dots{};
    QFrame *m_panel = nullptr;
};

} // namespace dialora
