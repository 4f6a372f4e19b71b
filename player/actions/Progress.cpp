/*
 * Shows how far a long operation has got, in one window for general steps and a second for
 * unpacking. Each step first repaints the presentation and polls the keys, then opens its window
 * if needed, sets the bar and, at 100 percent, destroys the window. The windows, the byte sum and
 * the key latches are function-local statics, so they outlive a single call. A key seen in any
 * step stays latched until ResetProgressKeys, which an operation therefore calls before its first
 * step.
 */
#include "actions/Progress.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWindow>

#include "zip/ZipExtract.h"
#include "core/BookStruct.h"
#include "core/ObjectWindow.h"
#include "foundation/WindowHelpers.h"
#include "controls/DialogSupport.h"
#include "controls/Gauge.h"
#include "sys/Screen.h"
#include "sys/EventLoop.h"
#include "sys/Trace.h"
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
// Bytes unpacked so far in the current run; each step adds to it and total -1 sets it back to 0.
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

// Null without a current book: the progress window then has no owner and no page is repainted.
QWidget* HostWindow() {
    TBookStruct* book = CurrentBook();
    return book ? book->OwnerWindow : nullptr;
}

// For the trace: the steps of a progress window's run and the paints of the
// page and of the bar meanwhile (a page that does not change is not painted).
class PaintCount : public QObject {
public:
    int steps = 0, page = 0, bar = 0;
    void Watch(QWidget* host, QWidget* gauge) {
        if (host && host != page_) host->installEventFilter(this), page_ = host;
        if (gauge) gauge->installEventFilter(this), bar_ = gauge;
    }
    // Runs before the dialog is deleted. The counts go back to 0, since the same object serves the
    // next window.
    void End(const char* what) {
        if (steps > 0)
            plat::Trace(std::string(what) + " closed steps=" + std::to_string(steps) +
                        " page-paints=" + std::to_string(page) + " bar-paints=" + std::to_string(bar));
        if (page_) page_->removeEventFilter(this);
        steps = page = bar = 0;
        page_ = bar_ = nullptr;
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        // Whatever is not the page counts as the bar. Returning false lets the watched widget
        // still handle the event.
        if (e->type() == QEvent::Paint) ++(o == page_ ? page : bar);
        return false;
    }

private:
    QPointer<QWidget> page_, bar_;
};

// One counter per window kind, created only once tracing is on; until then this is null and
// callers must check.
PaintCount* Counter(bool unzip) {
    static PaintCount* counts[2] = {};
    PaintCount*& c = counts[unzip ? 1 : 0];
    if (!c && plat::TraceOn()) c = new PaintCount;
    return c;
}

// Paints what is invalid in the presentation, as UpdateWindow does (nothing
// when nothing is), and takes what waits in the queue once.
void RepaintAndPoll(PaintCount* count, TProgressDialog* d) {
    if (count) ++count->steps;
    // Delivers just the pending repaint of the top-level window, so other posted events stay in
    // the queue.
    if (QWidget* host = HostWindow()) QCoreApplication::sendPostedEvents(host->window(), QEvent::UpdateRequest);
    const plat::PollResult r = plat::PollInput({Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter});
    // Return and Enter share one latch.
    if (r.keyPressed) (r.key == Qt::Key_Escape ? EscapeLatch() : ReturnLatch()) = true;
    if (d) d->KeepCentred();
}

void Opened(TProgressDialog* d, PaintCount* count, const char* what) {
    if (!count) return;
    count->Watch(HostWindow(), d->Gauge());
    plat::Trace(std::string(what) + " open");
}

// Takes the pointer by reference and clears it, so the next step sees no window and can open a new
// one.
void Close(TProgressDialog*& d, PaintCount* count, const char* what) {
    if (count && d) count->End(what);
    delete d;
    d = nullptr;
}

}  // namespace

TProgressDialog::TProgressDialog(QWidget* owner, const std::string& text) : QDialog(owner), text_(text) {
    setObjectName("IDD_PROGRESS");
    setWindowTitle(QStringLiteral("Fortschritt der Installation"));
    setModal(false);
    setFixedSize(DluX(261), DluY(23));
    // Holds the place of the bar: SetupWindow reads this control's geometry and lays the gauge
    // over it.
    auto* edit = new QLineEdit(this);
    edit->setReadOnly(true);
    edit->setGeometry(DluX(3), DluY(4), DluX(255), DluY(16));
    SetControlId(edit, IDC_PROGRESS_BAR);
}

TProgressDialog::~TProgressDialog() = default;

// Must run before the first use of Gauge(), which is null until then.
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

namespace {
// Null margins mean there is no native window yet, or its frame is not known.
QMargins FrameOf(QWidget* w) {
    QWindow* handle = w ? w->windowHandle() : nullptr;
    return handle ? handle->frameMargins() : QMargins();
}
}  // namespace

// With a 1024 pixel wide screen, a 400 pixel window and 4 pixel side margins, w is 408 and x is
// 308. placedWith_ keeps the margins used, for KeepCentred to compare.
void TProgressDialog::CentreWithFrame(QWidget* frameLike) {
    QMargins m = FrameOf(this);
    framed_ = !m.isNull();
    if (!framed_ && frameLike) m = FrameOf(frameLike->window());
    placedWith_ = m;
    const plat::ScreenMetrics s = plat::GetScreenMetrics();
    const int w = width() + m.left() + m.right(), h = height() + m.top() + m.bottom();
    // The position of a window is that of its frame.
    move((s.width - w) / 2, (s.height - h) / 2);
}

// Called at each step but moves the window at most once: framed_ ends the checks as soon as real
// margins have been seen, even if they equal the borrowed ones.
void TProgressDialog::KeepCentred() {
    if (framed_ || !isVisible()) return;
    const QMargins m = FrameOf(this);
    if (m.isNull()) return;
    if (m != placedWith_) CentreWithFrame(nullptr);
    framed_ = true;
}

void ShowProgress(int32_t percent, const std::string& text) {
    PaintCount* count = Counter(false);
    RepaintAndPoll(Dialog() ? count : nullptr, Dialog());
    TProgressDialog*& d = Dialog();
    // A call with 100 and no open window opens nothing.
    if (!d && percent != 100) {
        d = new TProgressDialog(HostWindow(), text);
        d->SetupWindow();
        d->CentreWithFrame(HostWindow());
        d->show();
        Opened(d, count, "progress");
    }
    if (d) d->Gauge()->SetValue(percent);
    if (percent == 100) Close(d, count, "progress");
}

void ShowUnzipProgress(const std::string&, int64_t total, int64_t step) {
    // Avoids a division by zero for an empty archive.
    if (total == 0) total = 1;
    if (total == -1) UnzipSum() = 0;
    UnzipSum() += step;
    // The fraction is cut off: 999 of 1000 bytes give 99, so the window stays open until the sum
    // reaches the total.
    const int32_t percent = total == -2 ? 100 : int32_t(double(UnzipSum()) * 100.0 / double(total));
    PaintCount* count = Counter(true);
    RepaintAndPoll(UnzipDialog() ? count : nullptr, UnzipDialog());
    TProgressDialog*& d = UnzipDialog();
    if (!d) {
        d = new TProgressDialog(HostWindow(), "Fortschritt des Entpackens");
        d->SetupWindow();
        d->setWindowTitle(plat::FromCp1252(UnzipText(2142)));
        d->CentreWithFrame(HostWindow());
        d->show();
        // A window opened at 100 percent closes again in this same call, so it is not traced as a
        // run.
        if (percent != 100) Opened(d, count, "unzip progress");
    }
    d->Gauge()->SetValue(percent);
    if (percent == 100) Close(d, count, "unzip progress");
}

TProgressDialog* ProgressDialog() { return Dialog(); }
TProgressDialog* UnzipProgressDialog() { return UnzipDialog(); }
bool ProgressEscapeLatched() { return EscapeLatch(); }
bool ProgressReturnLatched() { return ReturnLatch(); }
void ResetProgressKeys() { EscapeLatch() = ReturnLatch() = false; }
