#include "sys/PrintFile.h"

#include <QPrinter>

namespace plat {

StagedPrintFile::~StagedPrintFile() { Restore(); }

bool StagedPrintFile::Begin(QPrinter& printer) {
    Restore();
    file_.Discard();
    target_.clear();
    const QString name = printer.outputFileName();
    if (printer.outputFormat() != QPrinter::PdfFormat || name.isEmpty()) return true;
    target_ = name.toLocal8Bit().toStdString();
    if (!file_.Open(target_, nullptr, SpecialTarget::WriteInPlace)) return false;
    // A stream or a device is written in place, by the printer.
    if (file_.InPlace()) {
        file_.Discard();
        return true;
    }
    // The printer opens the temporary file by its name; ours stays open to be
    // synced when the job is done.
    printer_ = &printer;
    name_ = name;
    printer.setOutputFileName(QString::fromLocal8Bit(file_.TempName().c_str()));
    return true;
}

bool StagedPrintFile::Commit() {
    Restore();
    return !file_.File().IsOpen() || file_.Commit();
}

void StagedPrintFile::Discard() {
    Restore();
    file_.Discard();
}

void StagedPrintFile::Restore() {
    if (!printer_) return;
    // A name of its own keeps the printer's PDF format; a job still painting keeps its file.
    if (printer_->printerState() != QPrinter::Active) printer_->setOutputFileName(name_);
    printer_ = nullptr;
}

}  // namespace plat
