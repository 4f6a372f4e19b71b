#include "actions/Progress.h"

#include <QLineEdit>

#include "zip/ZipExtract.h"
#include "core/BookStruct.h"
#include "core/ObjectWindow.h"
#include "foundation/WindowHelpers.h"
#include "controls/DialogSupport.h"
#include "controls/Gauge.h"
#include "sys/EventLoop.h"
#include "text/QtText.h"

namespace {

TProgressDialog*& Dialog() {
    static TProgressDialog* d = nullptr;
    return d;
}
TProgressDialog*& UnzipDialog() {
    static TProgressDialog* d = nullptr;
    return d;
}
int64_t& UnzipSum() {
    static int64_t sum = 0;
    return sum;
}
bool& EscapeLatch() {
    static bool latched = false;
    return latched;
}
bool& ReturnLatch() {
    static bool latched = false;
    return latched;
}

QWidget* HostWindow() {
    TBookStruct* book = CurrentBook();
    return book ? book->OwnerWindow : nullptr;
}

// Repaints the presentation and takes what waits in the queue once.
void RepaintAndPoll() {
    if (QWidget* host = HostWindow()) host->repaint();
    const plat::PollResult r = plat::PollInput({Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter});
    if (r.keyPressed) (r.key == Qt::Key_Escape ? EscapeLatch() : ReturnLatch()) = true;
}

void Close(TProgressDialog*& d) {
    delete d;
    d = nullptr;
}

}  // namespace

TProgressDialog::TProgressDialog(QWidget* owner, const std::string& text) : QDialog(owner), text_(text) {
    setObjectName("IDD_PROGRESS");
    setWindowTitle(QStringLiteral("Fortschritt der Installation"));
    setModal(false);
    setFixedSize(DluX(261), DluY(23));
    auto* edit = new QLineEdit(this);
    edit->setReadOnly(true);
    edit->setGeometry(DluX(3), DluY(4), DluX(255), DluY(16));
    SetControlId(edit, IDC_PROGRESS_BAR);
}

TProgressDialog::~TProgressDialog() = default;

void TProgressDialog::SetupWindow() {
    setWindowTitle(plat::FromCp1252(text_));
    const QRect r = DialogControl<QLineEdit>(this, IDC_PROGRESS_BAR)->geometry();
    gauge_ = new TxGauge(this, text_, IDC_PROGRESS_BAR, r.x(), r.y(), r.width(), r.height(), true);
    gauge_->SetRange(1, 100);
    gauge_->SetLed(4, 90);
    gauge_->SetFillColor(plat::RGB(0, 0, 255));
    gauge_->setGeometry(r);
    gauge_->raise();
    gauge_->show();
}

void ShowProgress(int32_t percent, const std::string& text) {
    RepaintAndPoll();
    TProgressDialog*& d = Dialog();
    if (!d && percent != 100) {
        d = new TProgressDialog(HostWindow(), text);
        d->SetupWindow();
        CenterWindow(d, nullptr);
        d->show();
    }
    if (d) d->Gauge()->SetValue(percent);
    if (percent == 100) Close(d);
}

void ShowUnzipProgress(const std::string&, int64_t total, int64_t step) {
    if (total == 0) total = 1;
    if (total == -1) UnzipSum() = 0;
    UnzipSum() += step;
    const int32_t percent = total == -2 ? 100 : int32_t(double(UnzipSum()) * 100.0 / double(total));
    RepaintAndPoll();
    TProgressDialog*& d = UnzipDialog();
    if (!d) {
        d = new TProgressDialog(HostWindow(), "Fortschritt des Entpackens");
        d->SetupWindow();
        d->setWindowTitle(plat::FromCp1252(UnzipText(2142)));
        CenterWindow(d, nullptr);
        d->show();
    }
    d->Gauge()->SetValue(percent);
    if (percent == 100) Close(d);
}

TProgressDialog* ProgressDialog() { return Dialog(); }
TProgressDialog* UnzipProgressDialog() { return UnzipDialog(); }
bool ProgressEscapeLatched() { return EscapeLatch(); }
bool ProgressReturnLatched() { return ReturnLatch(); }
void ResetProgressKeys() { EscapeLatch() = ReturnLatch() = false; }
