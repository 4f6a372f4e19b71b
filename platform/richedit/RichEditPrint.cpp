#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "richedit/RichEdit.h"

namespace plat {

bool PrintRichEdit(TRichEditControl& control, QPrinter& printer, const QString& documentName) {
    printer.setDocName(documentName);
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // The corner pixel of the first page marks the job even when the text is empty.
    painter.fillRect(QRect(0, 0, 1, 1), Qt::black);
    // Lay the text out in screen pixels over the printable page.
    const double sx = printer.logicalDpiX() / 96.0;
    const double sy = printer.logicalDpiY() / 96.0;
    painter.scale(sx, sy);
    const QRect page(0, 0, int(printer.width() / sx), int(printer.height() / sy));
    const int n = control.TextLength();
    int from = 0;
    while (n > 0) {
        int next = control.FormatRange(&painter, page, from, true);
        if (next <= from) {
            // A line taller than the page: skip past it rather than loop.
            const int line = control.LineFromChar(from);
            next = control.LineIndex(line + 1);
            if (next <= from) next = n;
        }
        if (next >= n) break;
        if (!printer.newPage()) {
            painter.end();
            return false;
        }
        from = next;
    }
    return painter.end();
}

}  // namespace plat
