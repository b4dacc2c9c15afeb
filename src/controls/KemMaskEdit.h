#pragma once

#include "setup/MaskEditRules.h"

#include <QLineEdit>

namespace dialora {

// A one-line edit for an unsigned 64-bit number shown as four groups of three digits
// ("000.001.234.567"), such as a frequency offset in hertz. It comes with its mask: twelve
// digit positions, the dots kept in the text, "_" shown for an empty position, centred.
//
// Value and text are kept in step on every key release (any key, also Shift, Tab or an
// arrow): the text is parsed into Value, an empty position counting as 0 in its place, and
// Value is written back formatted. Only then does keyReleased go out, so a handler already
// sees the new Value. Backspace does nothing at all. What a typed key does to the text is
// MaskEditRules'; the caret's movement and the shortcuts are the line edit's own.
class TKemMaskEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TKemMaskEdit(QWidget *parent = nullptr);

    quint64 Value() const { return m_value; }
    // Stores the value, without comparing, and always rewrites the text; the caret and the
    // selection stay where they were, the text keeping its shape.
    void SetValue(quint64 value);

    // The text the conversion reads: the mask's positions as shown, with a space for each
    // empty one. Without a mask, the text as it is.
    QString MaskedText() const;

    // Text to number: spaces count as 0, dots are dropped. Throws ConvertError when what is
    // left is not a whole number.
    static qint64 ConvertStr(const QString &text);
    // Number to text in the mask's shape; only the twelve lowest decimal digits appear.
    static QString ConvertValToFormattedStr(quint64 value);

signals:
    // After the text was parsed into Value and rewritten.
    void keyReleased(int key, Qt::KeyboardModifiers modifiers);
    // The user changed the text without a key (a paste with the mouse or from the context
    // menu, a drop, an undo from the menu), and Value was taken from it.
    void editedWithoutKey();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    MaskEditState State() const;
    // Writes the positions that differ through the line edit's own editing, which keeps the
    // empty ones in place (a new text would close them up), then sets the caret.
    void Show(const MaskEditState &state);
    void TakeText();
    void TextEditedWithoutKey();

    quint64 m_value = 0;
    bool m_keyPressing = false;
};

} // namespace dialora
