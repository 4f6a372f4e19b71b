/*
 * Runs dialogs through a replaceable driver and registers the strings and folder bitmap of the
 * controls. ExecDialog hands a dialog to the current ScopedDialogDriver, or opens it modally when
 * there is none. ResText registers the strings before looking one up, so its callers need no
 * set-up.
 */
#include "foundation/controls/DialogSupport.h"

#include <QPainter>

#include <mutex>

#include "gdi/Gdi.h"
#include "sys/StringTable.h"
#include "text/QtText.h"

namespace {
ScopedDialogDriver* g_driver = nullptr;

// 20 x 20 folder with an arrow, in the 16-colour palette; white is the background.
QImage FolderBitmap() {
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(qRgb(255, 255, 255));
    QPainter p(&img);
    p.setPen(QColor(0, 0, 0));
    p.setBrush(QColor(255, 255, 0));
    p.drawRect(2, 6, 15, 10);
    p.setBrush(QColor(128, 128, 0));
    p.drawRect(2, 4, 6, 2);
    p.setPen(QColor(0, 0, 128));
    p.drawLine(8, 11, 14, 11);
    p.drawLine(12, 9, 14, 11);
    p.drawLine(12, 13, 14, 11);
    return img;
}
}  // namespace

ScopedDialogDriver::ScopedDialogDriver(TDialogDriver driver) : driver_(std::move(driver)), previous_(g_driver) {
    g_driver = this;
}
// Brings back the driver that was current at construction. Drivers may nest, but must end in
// reverse order.
ScopedDialogDriver::~ScopedDialogDriver() { g_driver = previous_; }

int ScopedDialogDriver::Run(QDialog& d) {
    ++runs_;
    // An empty driver rejects the dialog without showing it; the run is counted all the same.
    return driver_ ? driver_(d) : QDialog::Rejected;
}

int ExecDialog(QDialog& dialog) {
    if (g_driver) return g_driver->Run(dialog);
    return dialog.exec();
}

void RegisterControlStrings() {
    static std::once_flag once;
    std::call_once(once, [] { plat::RegisterFoundationStrings(); });
}

void RegisterControlBitmaps() {
    static std::once_flag once;
    std::call_once(once, [] { plat::RegisterBitmapResource(IDB_FOLDER_BROWSE, FolderBitmap); });
}

QString ResText(uint32_t id) {
    RegisterControlStrings();
    return plat::FromCp1252(plat::LoadResString(id));
}
