/*
 * Puts 1252 text and pictures on the system clipboard and reads them back, converting text to and
 * from Qt strings. Without a GUI application, changes return false and reads give an empty string
 * or a null image.
 */
#include "sys/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "text/QtText.h"

namespace plat {

namespace {
// The cast gives null both for no application and for one without a GUI, so Qt is not asked for a
// clipboard in either case.
QClipboard* Board() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr; }
}  // namespace

bool ClipboardClear() {
    QClipboard* c = Board();
    if (!c) return false;
    c->clear();
    return true;
}

bool ClipboardSetText(std::string_view cp1252) {
    QClipboard* c = Board();
    if (!c) return false;
    c->clear();
    if (!cp1252.empty()) c->setText(FromCp1252(cp1252));
    return true;
}

bool ClipboardSetImage(const QImage& image) {
    QClipboard* c = Board();
    if (!c) return false;
    c->clear();
    if (!image.isNull()) c->setImage(image);
    return true;
}

std::string ClipboardText() {
    QClipboard* c = Board();
    return c ? ToCp1252(c->text()) : std::string();
}

QImage ClipboardImage() {
    QClipboard* c = Board();
    return c ? c->image() : QImage();
}

}  // namespace plat
