/*
 * Turns a Qt key code and its modifier flags into a KeyStroke, the form the edit rules read: a
 * digit key carries its character, a few named keys map to EditKey values, and the Shift, Alt and
 * Control flags are copied whatever the key is.
 */
#pragma once

#include "setup/EditKey.h"

#include <Qt>

namespace dialora {

// A Qt key with its modifiers as the setup dialog's edit rules see it.
inline KeyStroke KeyStrokeOf(int key, Qt::KeyboardModifiers modifiers)
{
    KeyStroke stroke;
    // Qt's digit key codes run in order, so Key_7 gives '0' + 7, the character '7'.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        stroke.key = EditKey::Digit;
        stroke.digit = char('0' + (key - Qt::Key_0));
    } else {
        switch (key) {
        case Qt::Key_Period:
            stroke.key = EditKey::Period;
            break;
        case Qt::Key_Space:
            stroke.key = EditKey::Space;
            break;
        case Qt::Key_Left:
            stroke.key = EditKey::Left;
            break;
        case Qt::Key_Right:
            stroke.key = EditKey::Right;
            break;
        case Qt::Key_Backspace:
            stroke.key = EditKey::Backspace;
            break;
        case Qt::Key_Delete:
            stroke.key = EditKey::Delete;
            break;
        case Qt::Key_Shift:
            stroke.key = EditKey::Shift;
            break;
        case Qt::Key_Control:
            stroke.key = EditKey::Control;
            break;
        // Any other key, a letter or Tab say, leaves stroke.key as a fresh KeyStroke has it, while
        // its modifiers are still recorded below.
        default:
            break;
        }
    }
    stroke.shift = modifiers.testFlag(Qt::ShiftModifier);
    stroke.alt = modifiers.testFlag(Qt::AltModifier);
    stroke.control = modifiers.testFlag(Qt::ControlModifier);
    return stroke;
}

} // namespace dialora
