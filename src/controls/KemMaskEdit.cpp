#include "controls/KemMaskEdit.h"

#include "controls/EditKeyEvent.h"
#include "setup/MaskEditRules.h"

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
    return MaskEditRules::ConvertStr(text.toStdString());
}

QString TKemMaskEdit::ConvertValToFormattedStr(quint64 value)
{
    return QString::fromStdString(MaskEditRules::FormattedText(value));
}

void TKemMaskEdit::keyPressEvent(QKeyEvent *event)
{
    const QScopedValueRollback pressing(m_keyPressing, true);
    const std::optional<MaskEditState> next =
        MaskEditRules::KeyDown(State(), KeyStrokeOf(event->key(), event->modifiers()));
    if (!next) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    Show(*next);
    event->accept();
}

MaskEditState TKemMaskEdit::State() const
{
    MaskEditState state{MaskedText().toStdString(), cursorPosition(), cursorPosition()};
    if (hasSelectedText()) {
        const int start = selectionStart();
        const int end = start + selectionLength();
        state.anchor = state.caret == start ? end : start;
    }
    return state;
}

void TKemMaskEdit::Show(const MaskEditState &state)
{
    const std::string shown = MaskedText().toStdString();
    for (int position = 0; position < int(state.text.size()); ++position) {
        if (shown[position] == state.text[position])
            continue;
        setCursorPosition(position);
        if (state.text[position] == ' ')
            del();
        else
            insert(QString(QChar(state.text[position])));
    }
    if (state.anchor == state.caret)
        setCursorPosition(state.caret);
    else
        setSelection(state.anchor, state.caret - state.anchor);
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
