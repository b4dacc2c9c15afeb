// Typed text of the numeric masked edit. A text either converts or raises ConvertError; a
// value the mask can show converts back from its own formatted text.
#include "FuzzSupport.h"

#include "controls/KemMaskEdit.h"
#include "numeric/Convert.h"

namespace {

using namespace dialora;

// The largest value whose every digit fits in the mask's twelve positions.
constexpr qint64 kMaskMax = 999'999'999'999;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    qint64 value = 0;
    try {
        value = TKemMaskEdit::ConvertStr(fuzz::Utf8Text(data, size));
    } catch (const ConvertError &) {
        return 0;
    }
    if (value < 0 || value > kMaskMax)
        return 0;
    const QString formatted = TKemMaskEdit::ConvertValToFormattedStr(quint64(value));
    fuzz::Require(TKemMaskEdit::ConvertStr(formatted) == value,
                  "a value the mask shows converts back from its text");
    return 0;
}
