#pragma once

namespace dialora {

// A key as the setup dialog's edit rules see it, whatever toolkit delivered it. The front end
// maps its own key codes onto these; every key the rules do not tell apart is Other.
enum class EditKey { Other, Digit, Period, Space, Left, Right, Backspace, Delete, Shift, Control };

struct KeyStroke {
    EditKey key = EditKey::Other;
    // '0' to '9' for EditKey::Digit.
    char digit = 0;
    bool shift = false;
    bool alt = false;
    bool control = false;
};

} // namespace dialora
