#include "controls/EditIPAddr.h"

#include "controls/EditKeyEvent.h"
#include "link/IPAddrUtils.h"
#include "platform/qt/ErrorReport.h"
#include "setup/IPAddrEditRules.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace dialora {

namespace {

constexpr int kWidth = 100;
constexpr int kHeight = 21;
constexpr int kTripletWidth = 26;
constexpr int kDotWidth = 3;

void showEntryErrorBox(QWidget *parent, const QString &message)
{
    ShowMessageBox(message, QStringLiteral("Error"), BoxKind::Error, parent);
}

CEditIPAddr::EntryErrorDisplay &entryErrorDisplay()
{
    static CEditIPAddr::EntryErrorDisplay display = showEntryErrorBox;
    return display;
}

// A left-button release over the widget that had the press.
bool isClick(const QEvent &event, const QWidget &widget)
{
    if (event.type() != QEvent::MouseButtonRelease)
        return false;
    const auto &mouse = static_cast<const QMouseEvent &>(event);
    return mouse.button() == Qt::LeftButton && widget.rect().contains(mouse.position().toPoint());
}

// The keypad's decimal key is the period, whatever mark the keyboard layout puts on it. (Its
// digits arrive as the main digits already, with the keypad flag.)
int mainKeyOf(const QKeyEvent &event)
{
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    if (keypad && (event.key() == Qt::Key_Comma || event.key() == Qt::Key_Period))
        return Qt::Key_Period;
    return event.key();
}

} // namespace

CEditIPAddr::CEditIPAddr(QWidget *parent)
    : QWidget(parent)
{
    CreatePanel();
    for (int index = 0; index < kTriplets; ++index) {
        CreateTriplet(index);
        if (index < kTriplets - 1)
            CreateDot(index);
    }
    resize(kWidth, kHeight);
    setMinimumWidth(kWidth);
}

void CEditIPAddr::CreatePanel()
{
    m_panel = new QFrame(this);
    m_panel->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_panel->setAutoFillBackground(true);
    m_panel->setBackgroundRole(QPalette::Base);
    m_panel->setCursor(Qt::IBeamCursor);
    m_panel->installEventFilter(this);
}

void CEditIPAddr::CreateTriplet(int index)
{
    auto *triplet = new QLineEdit(m_panel);
    triplet->setFrame(false);
    triplet->setMaxLength(IPAddrEditRules::kTripletDigits);
    triplet->setAlignment(Qt::AlignCenter);
    // The keyboard reaches the address at its first triplet; the others by typing on.
    triplet->setFocusPolicy(index == 0 ? Qt::StrongFocus : Qt::ClickFocus);
    // The keys admit digits only; this keeps a paste or a drop to digits as well.
    triplet->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), triplet));
    triplet->installEventFilter(this);
    // Only the user's edits count: the control's own writes (Text, the 255 limit) must not
    // move the focus on.
    connect(triplet, &QLineEdit::textEdited, this, [this, index] { TripletChange(index); });
    m_triplets[index] = triplet;
}

void CEditIPAddr::CreateDot(int index)
{
    auto *dot = new QLabel(QStringLiteral("."), m_panel);
    // The triplets centre their digits vertically; the dot sits on the same line.
    dot->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    dot->installEventFilter(this);
    m_dots[index] = dot;
}

QString CEditIPAddr::GetText()
{
    IPAddrEditState state = State(0);
    const std::string text = IPAddrEditRules::ReadText(state.triplets, m_acceptOctal);
    if (text.empty())
        return QString();
    for (int index = 0; index < kTriplets; ++index)
        m_triplets[index]->setText(QString::fromStdString(state.triplets[index]));
    return QString::fromStdString(text);
}

void CEditIPAddr::SetText(const QString &text)
{
    const auto triplets = IPAddrEditRules::TripletsOf(text.toStdString());
    if (!triplets)
        throw EAssertionFailed("Bad IP address string given to component");
    for (int index = 0; index < kTriplets; ++index)
        m_triplets[index]->setText(QString::fromStdString((*triplets)[index]));
    if (!text.isEmpty())
        m_triplets[0]->selectAll();
}

bool CEditIPAddr::CanShow(const QString &text)
{
    return IPAddrEditRules::TripletsOf(text.toStdString()).has_value();
}

void CEditIPAddr::SetEntryErrorDisplay(EntryErrorDisplay display)
{
    entryErrorDisplay() = display ? std::move(display) : EntryErrorDisplay(showEntryErrorBox);
}

bool CEditIPAddr::eventFilter(QObject *watched, QEvent *event)
{
    // A handled click goes no further: a label passes its mouse events on to the panel.
    if (watched == m_panel && isClick(*event, *m_panel)) {
        PanelClick();
        return true;
    }
    const auto dot = std::find(m_dots.cbegin(), m_dots.cend(), watched);
    if (dot != m_dots.cend() && isClick(*event, **dot)) {
        DotClick(int(dot - m_dots.cbegin()));
        return true;
    }
    const auto triplet = std::find(m_triplets.cbegin(), m_triplets.cend(), watched);
    if (triplet != m_triplets.cend())
        TripletEvent(int(triplet - m_triplets.cbegin()), *event);
    return QWidget::eventFilter(watched, event);
}

void CEditIPAddr::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    Show(IPAddrEditRules::Entered(State(0)));
}

void CEditIPAddr::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_panel->setGeometry(rect());
    LayoutRow();
}

// The triplets and dots in a row from the panel's left edge, each as high as the panel's
// inside and as wide as it is made. A wider panel leaves empty space on the right; a narrower
// one clips the row.
void CEditIPAddr::LayoutRow()
{
    const QRect inside = m_panel->contentsRect();
    int left = inside.left();
    const auto place = [&](QWidget *part, int width) {
        part->setGeometry(left, inside.top(), width, inside.height());
        left += width;
    };
    for (int index = 0; index < kTriplets; ++index) {
        place(m_triplets[index], kTripletWidth);
        if (index < kTriplets - 1)
            place(m_dots[index], kDotWidth);
    }
}

void CEditIPAddr::TripletEvent(int index, const QEvent &event)
{
    switch (event.type()) {
    case QEvent::KeyPress:
        TripletKeyDown(index, static_cast<const QKeyEvent &>(event));
        break;
    case QEvent::KeyRelease:
        TripletKeyUp();
        break;
    case QEvent::FocusOut:
        TripletFocusOut(static_cast<const QFocusEvent &>(event));
        break;
    default:
        break;
    }
}

void CEditIPAddr::TripletKeyDown(int index, const QKeyEvent &event)
{
    const IPAddrEditState before = State(index);
    const IPAddrEditRules::KeyResult result =
        IPAddrEditRules::KeyDown(before, KeyStrokeOf(mainKeyOf(event), event.modifiers()),
                                 QApplication::mouseButtons().testFlag(Qt::LeftButton));
    if (result.state != before)
        Show(result.state);
    // The key still reaches this triplet (a moving caret is wanted); whether it may change the
    // text is decided here, for the length of the key stroke.
    if (!result.mayEdit)
        m_triplets[index]->setReadOnly(true);
}

void CEditIPAddr::TripletKeyUp()
{
    for (QLineEdit *triplet : m_triplets)
        triplet->setReadOnly(false);
}

void CEditIPAddr::TripletFocusOut(const QFocusEvent &event)
{
    // A key whose release goes to another widget (Tab, Esc closing the dialog) ends its
    // stroke here, or the triplet it was pressed in would stay read-only.
    TripletKeyUp();
    // Another window or a context menu taking the focus is no leaving of the address.
    if (event.reason() == Qt::ActiveWindowFocusReason || event.reason() == Qt::PopupFocusReason)
        return;
    if (!m_panel->isAncestorOf(QApplication::focusWidget()))
        PanelExit();
}

void CEditIPAddr::TripletChange(int index)
{
    const IPAddrEditState edited = State(index);
    const IPAddrEditRules::EditResult result = IPAddrEditRules::TextEdited(edited);
    if (result.state != edited)
        Show(result.state);
    if (!result.entryError.empty())
        ShowEntryError(QString::fromStdString(result.entryError));
}

void CEditIPAddr::DotClick(int index)
{
    Show(IPAddrEditRules::DotClicked(State(index), index));
}

void CEditIPAddr::PanelClick()
{
    Show(IPAddrEditRules::PanelClicked(State(0)));
}

void CEditIPAddr::PanelExit()
{
    PlaceCaret(IPAddrEditRules::Left(State(0)));
}

IPAddrEditState CEditIPAddr::State(int focus) const
{
    IPAddrEditState state;
    for (int index = 0; index < kTriplets; ++index)
        state.triplets[index] = m_triplets[index]->text().toStdString();
    const QLineEdit &triplet = *m_triplets[focus];
    state.focus = focus;
    state.caret = triplet.cursorPosition();
    state.anchor = state.caret;
    if (triplet.hasSelectedText()) {
        const int start = triplet.selectionStart();
        const int end = start + triplet.selectionLength();
        state.anchor = state.caret == start ? end : start;
    }
    return state;
}

void CEditIPAddr::Show(const IPAddrEditState &state)
{
    for (int index = 0; index < kTriplets; ++index) {
        const QString text = QString::fromStdString(state.triplets[index]);
        if (m_triplets[index]->text() != text)
            m_triplets[index]->setText(text);
    }
    m_triplets[state.focus]->setFocus();
    PlaceCaret(state);
}

void CEditIPAddr::PlaceCaret(const IPAddrEditState &state)
{
    QLineEdit *triplet = m_triplets[state.focus];
    if (state.anchor == state.caret)
        triplet->setCursorPosition(state.caret);
    else
        triplet->setSelection(state.anchor, state.caret - state.anchor);
}

void CEditIPAddr::ShowEntryError(const QString &message)
{
    entryErrorDisplay()(window(), message);
}

} // namespace dialora
