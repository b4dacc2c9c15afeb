#include "controls/KemMaskEdit.h"

#include "numeric/Convert.h"

#include <QKeyEvent>
#include <QScopedValueRollback>

namespace dialora {

namespace {

// Qt's "9" is a required digit (its "0" an optional one); the text after ';' is the blank.
constexpr char kInputMask[] = "999.999.999.999;_";
constexpr QChar kBlank = u'_';

// Where the caret and the selection are, so that rewriting the text leaves them in place.
struct CaretState {
    int cursor;
    int selectionStart;
    int selectionLength;

    static CaretState of(const QLineEdit &edit)
    {
        return {edit.cursorPosition(), edit.selectionStart(), edit.selectionLength()};
    }

    void restore(QLineEdit &edit) const
    {
        if (selectionLength == 0) {
            edit.setCursorPosition(cursor);
        } else if (cursor == selectionStart) {
            edit.setSelection(selectionStart + selectionLength, -selectionLength);
        } else {
            edit.setSelection(selectionStart, selectionLength);
        }
    }
};

} // namespace

TKemMaskEdit::TKemMaskEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setInputMask(QLatin1String(kInputMask));
    setAlignment(Qt::AlignCenter);
    connect(this, &QLineEdit::textEdited, this, &TKemMaskEdit::TextEditedWithoutKey);
}

void TKemMaskEdit::SetValue(quint64 value)
{
    m_value = value;
    const CaretState caret = CaretState::of(*this);
    setText(ConvertValToFormattedStr(value));
    caret.restore(*this);
}

QString TKemMaskEdit::MaskedText() const
{
    // text() leaves out the empty positions, which would shift the digits before them down
    // in weight; the shown text keeps every position in its place.
    if (inputMask().isEmpty())
        return text();
    QString shown = displayText();
    return shown.replace(kBlank, u' ');
}

qint64 TKemMaskEdit::ConvertStr(const QString &text)
{
    QString digits = text;
    digits.replace(u' ', u'0');
    digits.remove(u'.');
    return StrToInt64(digits.toStdString());
}

QString TKemMaskEdit::ConvertValToFormattedStr(quint64 value)
{
    QStringList groups;
    for (int i = 0; i < 4; ++i) {
        groups.prepend(QStringLiteral("%1").arg(value % 1000, 3, 10, QLatin1Char('0')));
        value /= 1000;
    }
    return groups.join(u'.');
}

void TKemMaskEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Backspace)
        return;
    const QScopedValueRollback pressing(m_keyPressing, true);
    QLineEdit::keyPressEvent(event);
}

void TKemMaskEdit::keyReleaseEvent(QKeyEvent *event)
{
    // A held key repeats its press; only the real release counts, as one key stroke.
    if (event->isAutoRepeat()) {
        QLineEdit::keyReleaseEvent(event);
        return;
    }
    TakeText();
    QLineEdit::keyReleaseEvent(event);
    emit keyReleased(event->key(), event->modifiers());
}

void TKemMaskEdit::TakeText()
{
    SetValue(quint64(ConvertStr(MaskedText())));
}

// A paste, drop or undo from the mouse is followed by no key release; without this, Value
// would lag behind the text until the next key.
void TKemMaskEdit::TextEditedWithoutKey()
{
    if (m_keyPressing)
        return;
    TakeText();
    emit editedWithoutKey();
}

} // namespace dialora
