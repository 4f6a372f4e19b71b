// Fuzz target: the RTF reader and the control's positions over its document.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzApp.h"
#include <QTextDocument>

#include "richedit/RichEdit.h"
#include "richedit/RtfReader.h"

// Loads the input into a small control, then scrolls, hit-tests, formats and deletes, checking
// positions against the text length.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Qt needs its application object before fonts and text layout are used.
    FuzzApp<QGuiApplication>();
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    plat::TRichEditControl control;
    control.LoadBytes(in);
    control.SetClientSize(120, 80);
    const int length = control.TextLength();
    if (control.Text().size() != length) __builtin_trap();
    if (control.LineCount() < 1) __builtin_trap();
    control.ScrollPage(true);
    control.CharFromPos({10, 10});
    // The position returned may not lie past the end of the text.
    if (control.FormatRange(nullptr, QRect(0, 0, 120, 80), 0, false) > length) __builtin_trap();
    (void)control.PlainText();
    control.DeleteRange(length / 2, length);
    return 0;
}
