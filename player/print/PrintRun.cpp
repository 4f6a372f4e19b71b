#include "print/PrintRun.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "print/PrintOut.h"
#include "controls/DialogSupport.h"
#include "gdi/Gdi.h"
#include "sys/MessageBox.h"
#include "sys/StringTable.h"
#include "text/QtText.h"

bool ShowPrintDialog(QPrinter& printer, QWidget* owner) {
    if (plat::ApplyPrintOutput(printer)) return true;
    QPrintDialog dialog(&printer, owner);
    return ExecDialog(dialog) == QDialog::Accepted;
}

bool RunPrintJob(TPrintJob& job, QPrinter& printer) {
    printer.setFullPage(true);
    printer.setDocName(plat::FromCp1252(job.Title));
    job.SetPrintParams(MeasurePrinter(printer));
    job.BeginPrinting();
    if (!job.HasOutput()) return true;
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    for (int page = 1; job.HasPage(page); ++page) {
        if (page > 1 && !printer.newPage()) {
            painter.end();
            return false;
        }
        painter.save();
        job.PrintPage(painter, page);
        painter.restore();
    }
    return painter.end();
}

bool PrintWithDialog(TPrintJob& job, QPrinter* printer, QWidget* owner, const std::string& caption) {
    RegisterPrintStrings();
    if (!plat::PrinterAvailable()) {
        plat::MessageBox(owner, plat::LoadResString(IDS_JOB_NO_PRINTER), caption, plat::MB_OK | plat::MB_ICONEXCLAMATION);
        return false;
    }
    if (!printer) printer = plat::ThePrinter();
    if (!ShowPrintDialog(*printer, owner)) return true;
    if (RunPrintJob(job, *printer)) return true;
    plat::MessageBox(owner, plat::LoadResString(IDS_JOB_PRINT_FAILED), caption, plat::MB_OK | plat::MB_ICONEXCLAMATION);
    return false;
}

void RegisterPrintStrings() {
    static const plat::ResString kStrings[] = {
        {IDS_JOB_PRINT_FAILED, "Das Dokument konnte nicht gedruckt werden."},
        {IDS_JOB_NO_PRINTER, "Es ist kein Drucker eingerichtet."},
    };
    plat::RegisterStrings(kStrings);
}
