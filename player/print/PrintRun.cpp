#include "print/PrintRun.h"

#include <climits>

#include <QEvent>
#include <QPageRanges>
#include <QPainter>
#include <QPicture>
#include <QPrintDialog>
#include <QPrinter>

#include "print/PrintOut.h"
#include "controls/DialogSupport.h"
#include "core/PlayerServices.h"
#include "foundation/FailureText.h"
#include "gdi/Gdi.h"
#include "sys/MessageBox.h"
#include "sys/PrintFile.h"
#include "sys/StringTable.h"
#include "text/QtText.h"

namespace {
// Keeps a control disabled whatever the dialog does to it.
struct TKeepDisabled : QObject {
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::EnabledChange)
            if (auto* w = qobject_cast<QWidget*>(watched); w && w->isEnabled()) w->setEnabled(false);
        return false;
    }
};

// Qt's dialog leaves "Seiten von" to be chosen without PrintPageRange (the
// range then goes to the print server, or nowhere for a PDF file) and enables
// the server's "Seiten" for every printer chosen: a job without a page range
// offers neither.
void OfferNoPageRange(QPrintDialog& dialog) {
    auto* keep = new TKeepDisabled(&dialog);
    for (const char* name : {"printRange", "pagesRadioButton"}) {
        if (auto* w = dialog.findChild<QWidget*>(QString::fromLatin1(name))) {
            w->setEnabled(false);
            w->installEventFilter(keep);
        }
    }
}
}  // namespace

bool ShowPrintDialog(QPrinter& printer, QWidget* owner, const TPrintJob& job) {
    int minPage = 0, maxPage = 0, fromPage = 0, toPage = 0;
    job.GetDialogInfo(minPage, maxPage, fromPage, toPage);
    // The shared printer keeps no range of an earlier job.
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFromTo(minPage > 0 ? fromPage : 0, minPage > 0 ? toPage : 0);
    // Also names the file the dialog offers for a PDF.
    printer.setDocName(plat::FromCp1252(job.Title));
    if (plat::ApplyPrintOutput(printer)) return true;
    QPrintDialog dialog(&printer, owner);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, minPage > 0);
    if (minPage > 0) dialog.setMinMax(minPage, maxPage);
    else OfferNoPageRange(dialog);
    return ExecDialog(dialog) == QDialog::Accepted;
}

namespace {
bool PrintPages(TPrintJob& job, QPrinter& printer) {
    printer.setFullPage(true);
    printer.setDocName(plat::FromCp1252(job.Title));
    job.SetPrintParams(MeasurePrinter(printer));
    job.BeginPrinting();
    if (!job.HasOutput()) return false;
    // A chosen range: the pages before it are laid out but not printed.
    const QPageRanges ranges = printer.printRange() == QPrinter::PageRange ? printer.pageRanges() : QPageRanges();
    const int last = ranges.isEmpty() ? INT_MAX : ranges.lastPage();
    QPainter painter;
    for (int page = 1; page <= last && job.HasPage(page); ++page) {
        if (!ranges.isEmpty() && !ranges.contains(page)) {
            QPicture skipped;
            QPainter scratch(&skipped);
            job.PrintPage(scratch, page);
            continue;
        }
        if (!painter.isActive()) {
            if (!painter.begin(&printer)) return false;
        } else if (!printer.newPage()) {
            painter.end();
            return false;
        }
        painter.save();
        job.PrintPage(painter, page);
        painter.restore();
    }
    // Nothing of the job in the range: nothing went to the printer.
    return painter.isActive() && painter.end();
}
}  // namespace

bool RunPrintJob(TPrintJob& job, QPrinter& printer, TPrintFailure* failure) {
    plat::StagedPrintFile file;
    if (file.Begin(printer) && PrintPages(job, printer) && file.Commit()) return true;
    // The pages fail without a cause of the file's.
    if (failure) *failure = {file.Target(), file.Error()};
    return false;
}

std::string PrintFailureText(const std::string& text, const TPrintFailure& failure) {
    if (failure.error == 0 || failure.file.empty()) return text;
    return FailureMessage(text, ShownNativePath(failure.file), CauseText(failure.error));
}

bool PrintWithDialog(TPrintJob& job, QPrinter* printer, QWidget* owner, const std::string& caption) {
    RegisterPrintStrings();
    if (!printer) printer = plat::ThePrinter();
    // No printer set up: the print dialog offers a PDF file named after the book.
    if (!plat::PrinterAvailable()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        plat::OfferPdfFileName(*printer, plat::FromCp1252(BookTitle()));
    }
    if (!ShowPrintDialog(*printer, owner, job)) return true;
    TPrintFailure failure;
    if (RunPrintJob(job, *printer, &failure)) return true;
    plat::MessageBox(owner, PrintFailureText(plat::LoadResString(IDS_JOB_PRINT_FAILED), failure), caption,
                     plat::MB_OK | plat::MB_ICONEXCLAMATION);
    return false;
}

void RegisterPrintStrings() {
    static const plat::ResString kStrings[] = {
        {IDS_JOB_PRINT_FAILED, "Das Dokument konnte nicht gedruckt werden."},
    };
    plat::RegisterStrings(kStrings);
}
