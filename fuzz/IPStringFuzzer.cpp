// Typed address texts: the padding and the check of a dotted address, and the address editor
// that is given it. What the checks accept, the editor shows and gives back unchanged; what
// they reject, it refuses.
#include "FuzzSupport.h"

#include "controls/EditIPAddr.h"
#include "link/IPAddrUtils.h"

#include <string>

namespace {

using namespace dialora;

// PadIPString and CheckPaddedIPString in turn; true when the text passes both.
bool passesChecks(const std::string &text)
{
    std::string padded;
    try {
        padded = PadIPString(text);
    } catch (const PlatformError &) {
        return false;
    }
    fuzz::Require(padded.size() == 12, "a padded address has 12 characters");
    try {
        CheckPaddedIPString(padded, text);
    } catch (const PlatformError &) {
        return false;
    }
    return true;
}

// Gives the text to the editor; true when it took it.
bool editorTakes(CEditIPAddr &editor, const QString &text)
{
    try {
        editor.SetText(text);
    } catch (const EAssertionFailed &) {
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::StartApplication();
    static CEditIPAddr editor;
    const QString text = fuzz::Utf8Text(data, size);
    const QString before = editor.GetText();

    const bool valid = text.isEmpty() || passesChecks(text.toStdString());
    const bool taken = editorTakes(editor, text);
    fuzz::Require(taken == valid, "the editor takes exactly the addresses the checks pass");
    fuzz::Require(editor.GetText() == (taken ? text : before),
                  "a taken address reads back unchanged, a refused one changes nothing");
    return 0;
}
