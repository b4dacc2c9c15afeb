#include "controls/EditIPAddr.h"

#include "link/IPAddrUtils.h"
#include "platform/ErrorReport.h"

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
constexpr int kTripletDigits = 3;
constexpr int kMaxTripletValue = 255;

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

// The caret as the crossing rules see it: with a selection, its start, so that a triplet
// whose text is selected stands at its start, not at its end.
qsizetype caretOf(const QLineEdit &triplet)
{
    return triplet.hasSelectedText() ? triplet.selectionStart() : triplet.cursorPosition();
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

// Only a plain digit, Backspace or Delete may edit a triplet; no shortcut, no letter, no
// character of a shifted key, and nothing while the left button may be selecting text.
bool mayEdit(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier))
        return false;
    if (QApplication::mouseButtons().testFlag(Qt::LeftButton))
        return false;
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Backspace
        || key == Qt::Key_Delete;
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
    triplet->setMaxLength(kTripletDigits);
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
    const auto isEmpty = [](const QLineEdit *triplet) { return triplet->text().isEmpty(); };
    if (std::all_of(m_triplets.cbegin(), m_triplets.cend(), isEmpty))
        return QString();
    QStringList parts;
    for (QLineEdit *triplet : m_triplets) {
        if (triplet->text().isEmpty())
            triplet->setText(QStringLiteral("0"));
        else if (!m_acceptOctal)
            triplet->setText(QString::number(StrToInt(triplet->text().toStdString())));
        parts << triplet->text();
    }
    return parts.join(u'.');
}

void CEditIPAddr::SetText(const QString &text)
{
    if (text.isEmpty()) {
        for (QLineEdit *triplet : m_triplets)
            triplet->clear();
        return;
    }
    if (!CanShow(text))
        throw EAssertionFailed(QStringLiteral("Bad IP address string given to component"));
    for (int part = 1; part <= kTriplets; ++part)
        m_triplets[part - 1]->setText(QString::number(GetIPTriplet(text, part)));
    m_triplets[0]->selectAll();
}

bool CEditIPAddr::CanShow(const QString &text)
{
    if (text.isEmpty())
        return true;
    try {
        CheckPaddedIPString(PadIPString(text), text);
        return true;
    } catch (const PlatformError &) {
        return false;
    }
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
    FocusTriplet(0, Caret::SelectAll);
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
    const int key = mainKeyOf(event);
    if (key == Qt::Key_Shift || key == Qt::Key_Control)
        return;
    QLineEdit *triplet = m_triplets[index];
    const qsizetype caret = caretOf(*triplet);
    const bool hasNext = index < kTriplets - 1;
    const bool hasPrevious = index > 0;
    if (key == Qt::Key_Right && hasNext && caret == triplet->text().size()) {
        FocusTriplet(index + 1, Caret::AtStart);
    } else if (key == Qt::Key_Left && hasPrevious && caret == 0) {
        FocusTriplet(index - 1, Caret::AtEnd);
    } else if (key == Qt::Key_Backspace && hasPrevious && caret == 0) {
        QString shortened = m_triplets[index - 1]->text();
        shortened.chop(1);
        m_triplets[index - 1]->setText(shortened);
        FocusTriplet(index - 1, Caret::AtEnd);
    } else if ((key == Qt::Key_Period || key == Qt::Key_Space) && hasNext
               && !triplet->text().isEmpty()) {
        FocusTriplet(index + 1, Caret::SelectAll);
    }
    // The key still reaches this triplet (a moving caret is wanted); whether it may change the
    // text is decided here, for the length of the key stroke.
    if (!mayEdit(key, event.modifiers()))
        triplet->setReadOnly(true);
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
    QLineEdit *triplet = m_triplets[index];
    const QString text = triplet->text();
    if (!text.isEmpty() && StrToInt(text.toStdString()) > kMaxTripletValue) {
        triplet->setText(QString::number(kMaxTripletValue));
        triplet->selectAll();
        ShowEntryError(text
                       + QStringLiteral(" is not a valid entry. Please specify a value between 0 "
                                        "and 255 for this field."));
    } else if (index < kTriplets - 1 && text.size() == kTripletDigits
               && triplet->cursorPosition() == kTripletDigits) {
        FocusTriplet(index + 1, Caret::AtStart);
    }
}

void CEditIPAddr::DotClick(int index)
{
    FocusTriplet(index, Caret::AtEnd);
}

void CEditIPAddr::PanelClick()
{
    FocusTriplet(kTriplets - 1, Caret::AtEnd);
}

void CEditIPAddr::PanelExit()
{
    m_triplets[0]->selectAll();
}

void CEditIPAddr::FocusTriplet(int index, Caret caret)
{
    QLineEdit *triplet = m_triplets[index];
    triplet->setFocus();
    switch (caret) {
    case Caret::AtStart:
        triplet->home(false);
        break;
    case Caret::AtEnd:
        triplet->end(false);
        break;
    case Caret::SelectAll:
        triplet->selectAll();
        break;
    }
}

void CEditIPAddr::ShowEntryError(const QString &message)
{
    entryErrorDisplay()(window(), message);
}

} // namespace dialora
