#include "IEObject.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QStyle>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "IELoader.h"
#include "core/ModalHold.h"
#include "core/PlayerServices.h"
#include "fs/FileOps.h"
#include "fs/Path.h"
#include "gdi/Gdi.h"
#include "objects/DocumentHost.h"
#include "sys/Clock.h"
#include "sys/EventLoop.h"
#include "sys/PrintFile.h"
#include "sys/ProgramStart.h"
#include "sys/StringTable.h"
#include "sys/Trace.h"
#include "text/QtText.h"
#include "web/EngineLeftovers.h"
#include "web/IExp.h"

namespace {

template <class F>
F Entry(const char* name) {
    return reinterpret_cast<F>(ResolveIExpEntry(name));
}

// A print the engine never finishes does not hold the player for ever. The
// checks shorten the deadline with QMV_PRINT_WAIT_MS (never lengthen it).
uint64_t PrintWaitMs() {
    static const uint64_t ms = [] {
        constexpr uint64_t kPrintWaitMs = 120000;
        const char* v = std::getenv("QMV_PRINT_WAIT_MS");
        char* end = nullptr;
        const unsigned long long n = v && *v ? std::strtoull(v, &end, 10) : 0;
        return end && !*end && n > 0 && n < kPrintWaitMs ? uint64_t(n) : kPrintWaitMs;
    }();
    return ms;
}

// Shown while the player waits for a print: a small window over the frame
// that takes no focus.
class TPrintNotice : public QWidget {
public:
    explicit TPrintNotice(QWidget* frame)
        : QWidget(frame, Qt::Tool | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint) {
        setObjectName("TPrintNotice");
        setAttribute(Qt::WA_ShowWithoutActivating);
        setWindowTitle(plat::FromCp1252(ApplicationTitle()));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(24, 16, 24, 16);
        layout->addWidget(new QLabel(QStringLiteral("Die Seite wird gedruckt ..."), this));
        adjustSize();
        if (frame) move(frame->geometry().center() - rect().center());
        show();
    }
};

// A print into the player's printer; a PDF file is renamed over its target
// once whole. The jobs live until their print ends: one still running when the
// program ends leaves no file (its printer stays, the engine may still hold it).
struct TWebPrintJob {
    std::unique_ptr<QPrinter> printer;
    plat::StagedPrintFile file;
};

std::vector<std::unique_ptr<TWebPrintJob>>& WebPrintJobs() {
    static auto* jobs = [] {
        auto* list = new std::vector<std::unique_ptr<TWebPrintJob>>;
        qAddPostRoutine([] {
            static auto* kept = new std::vector<std::unique_ptr<QPrinter>>;
            for (auto& job : WebPrintJobs()) {
                job->file.Discard();
                kept->push_back(std::move(job->printer));
            }
            // The views of prints given up, which the library keeps off their windows until
            // the print ends, go before the engine's profile does (which would warn of them).
            QList<QPointer<QWidget>> views;
            for (QWidget* w : QApplication::allWidgets())
                if (!w->parentWidget() && w->inherits("QWebEngineView")) views.append(w);
            for (const QPointer<QWidget>& view : views) delete view.data();
        });
        return list;
    }();
    return *jobs;
}

// A failed print, as one line on standard error: the PDF file (or the
// printer) and the cause.
void ReportPrintFailure(const TWebPrintJob& job, const std::string& cause) {
    const std::string where = job.file.Target().empty() ? job.printer->printerName().toStdString() : job.file.Target();
    std::fprintf(stderr, "QMVRUN: %s: %s\n", plat::ShownName(where).c_str(), cause.c_str());
}

void WebPrintDone(void* context, int32_t ok, const char* cause) {
    auto& jobs = WebPrintJobs();
    auto it = std::find_if(jobs.begin(), jobs.end(), [context](const auto& j) { return j.get() == context; });
    if (it == jobs.end()) return;
    std::unique_ptr<TWebPrintJob> job = std::move(*it);
    jobs.erase(it);
    if (!ok)
        ReportPrintFailure(*job, cause && *cause ? cause : "the page could not be printed");
    else if (!job->file.Commit())
        ReportPrintFailure(*job, plat::ErrorText(errno));
}

// The elements of the HTML windows that exist, and those whose print a wait
// gave up: a print given up is never waited for again.
std::set<int32_t>& LiveElements() {
    static std::set<int32_t> ids;
    return ids;
}
std::set<int32_t>& GivenUp() {
    static std::set<int32_t> ids;
    return ids;
}

// One deadline for every print a page change or book switch waits for (the
// page rebuilt), or the end of the player (each wait of its own).
uint64_t PrintDeadline() {
    const std::optional<uint64_t> rebuild = PageRebuildStart();
    return (rebuild ? *rebuild : plat::NowMs()) + PrintWaitMs();
}

}  // namespace

bool WaitForWebPrints(std::vector<int32_t> ids) {
    auto printing = Entry<IExpElementCall>("IEXP_Printing");
    if (!printing) return true;
    std::erase_if(ids, [](int32_t id) { return id == -1 || GivenUp().count(id) != 0; });
    auto running = [&] { return std::any_of(ids.begin(), ids.end(), [&](int32_t id) { return printing(id) != 0; }); };
    if (!running()) return true;
    std::unique_ptr<TPrintNotice> notice;
    // Without its display no window can be made: the wait goes on without its notice.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) && !plat::DisplayLost())
        notice = std::make_unique<TPrintNotice>(GetMainFrameWindow());
    const uint64_t deadline = PrintDeadline(), now = plat::NowMs();
    plat::Trace("print wait");
    const bool done = plat::WaitUntil([&] { return !running(); }, deadline > now ? deadline - now : 0,
                                      plat::WaitMode::KeepInput);
    if (!done)
        for (int32_t id : ids)
            if (printing(id)) GivenUp().insert(id);
    plat::Trace(done ? "print wait done" : "print given up");
    return done;
}

bool FinishWebPrints() {
    const bool done = WaitForWebPrints(std::vector<int32_t>(LiveElements().begin(), LiveElements().end()));
    // The player ends: a print still running (given up now or by an earlier wait) leaves no file.
    const std::string cause = "the print did not end within " + std::to_string(PrintWaitMs() / 1000) +
                              " s and was given up; no file was written";
    for (const auto& job : WebPrintJobs()) ReportPrintFailure(*job, cause);
    return done;
}

std::string IEAddressForLibrary(const std::string& address) {
    if (address.find(":\\") != std::string::npos && address.find("://") == std::string::npos)
        return QUrl::fromLocalFile(QString::fromStdString(plat::ToNativePath(address).string())).toString().toStdString();
    return address;
}

// ---- host window ----

TIEHostWindow::TIEHostWindow(QWidget* parent, TIEObject* owner) : TPageInputWindow(parent, owner), owner_(owner) {}

void TIEHostWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    owner_->EvSize();
}

// ---- object ----

TIEObject::TIEObject(TObjectWindow* page, const TObjectInfo& info, TData* data)
    : TObjectElement(page, info, data), TPageInputForwarder(static_cast<TObjectElement&>(*this)) {
    // What a killed render process of the engine leaves goes at the end, however the player ends.
    static const bool sweep = (plat::AtProgramEnd(plat::RemoveEngineLeftovers), true);
    (void)sweep;
    host_ = std::make_unique<TIEHostWindow>(DocumentHost().PageWidget(page), this);
    host_->hide();  // shown by the page
    elementId_ = -1;
    if (!GetIEData()) Data = std::make_unique<TIEData>();
    Name = plat::LoadResString(IDS_IE_OBJECT);
    // The run's first HTML window brings the engine in.
    LoadIExpLibrary();
    if (auto add = Entry<IExpAddEle>("IEXP_AddEle")) elementId_ = add();
    if (elementId_ != -1) LiveElements().insert(elementId_);
    if (auto create = Entry<IExpCreate>("IEXP_Create")) {
        const int32_t zero[4] = {0, 0, 0, 0};
        create(elementId_, kIEHostStyle, zero, host_.get(), Id());
    }
    NavigateToAddress();
    host_->setEnabled(true);
    SetupWindow();
}

TIEObject::~TIEObject() { CleanupWindow(); }

void TIEObject::SetupWindow() {
    const TPoint so = GetScrollOrigin();
    const TRect& r = Info.Geometry.Rect;
    const QSize before = host_->size();
    host_->setGeometry(r.left - so.x, r.top - so.y, r.Width(), r.Height());
    // A hidden widget hears of its size only when shown: the element follows now.
    if (!host_->isVisible() || before == host_->size()) EvSize();
}

void TIEObject::CleanupWindow() {
    if (!host_) return;
    // The element's print finishes before the element goes.
    WaitForWebPrints({elementId_});
    host_->hide();
    if (elementId_ != -1) {
        if (auto show = Entry<IExpShowEle>("IEXP_ShowEle")) show(elementId_, 0);
        if (auto del = Entry<IExpElementCall>("IEXP_DeleteEle")) del(elementId_);
        LiveElements().erase(elementId_);
    }
    elementId_ = -1;
    host_.reset();
}

TRect TIEObject::ElementRect(int w, int h) const {
    TRect r{0, 0, w, h};
    const TIEData* d = GetIEData();
    QStyle* style = QApplication::style();
    if (d && (d->Flags & kIEHideVScroll)) r.right += style ? style->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    if (d && (d->Flags & kIEHideHScroll)) r.bottom += style ? style->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    return r;
}

void TIEObject::EvSize() {
    if (!host_ || elementId_ == -1) return;
    const TRect r = ElementRect(host_->width(), host_->height());
    const int32_t rect[4] = {r.left, r.top, r.right, r.bottom};
    if (auto set = Entry<IExpSetEleRect>("IEXP_SetEleRect")) set(elementId_, rect);
}

bool TIEObject::NavigateToAddress() {
    const TIEData* d = GetIEData();
    if (!d || d->Address.empty()) return false;
    return Navigate(IEAddressForLibrary(d->Address).c_str());
}

void TIEObject::SetData(TData* d) {
    TObjectElement::SetData(d);
    if (!GetIEData()) Data = std::make_unique<TIEData>();
    NavigateToAddress();
}

void TIEObject::SetContent(const std::string& text) {
    TObjectElement::SetContent(text);
    TIEData* d = GetIEData();
    if (!d) return;
    d->Address = text;
    ResolveIEAddress(d->Address);
    NavigateToAddress();
}

bool TIEObject::GetFile(int, bool& flag, std::string& path) {
    const TIEData* d = GetIEData();
    if (!d) return false;
    flag = (d->Flags & kIEFileFlag) != 0;
    path = d->Address;
    ResolveIEAddress(path);
    return true;
}

bool TIEObject::GetFileRange(int, std::string& path, int32_t& first, int32_t& last) {
    first = last = -1;
    ResolveIEAddress(path);
    return true;
}

bool TIEObject::Call(const char* entry) {
    if (elementId_ == -1) return false;
    auto f = Entry<IExpElementCall>(entry);
    return f && f(elementId_) != 0;
}

bool TIEObject::Navigate(const char* url) {
    if (elementId_ == -1) return false;
    auto f = Entry<IExpNavigate2>("IEXP_Navigate2");
    return f && f(elementId_, url) != 0;
}

bool TIEObject::GoForward() { return Call("IEXP_GoForward"); }
bool TIEObject::Stop() { return Call("IEXP_Stop"); }
bool TIEObject::Refresh() { return Call("IEXP_Refresh"); }
bool TIEObject::GoHome() { return Call("IEXP_GoHome"); }
bool TIEObject::ViewFontsLargest() { return Call("IEXP_ViewFontsLargest"); }
bool TIEObject::ViewFontsLarge() { return Call("IEXP_ViewFontsLarge"); }
bool TIEObject::ViewFontsMedium() { return Call("IEXP_ViewFontsMedium"); }
bool TIEObject::ViewFontsSmall() { return Call("IEXP_ViewFontsSmall"); }
bool TIEObject::ViewFontsSmallest() { return Call("IEXP_ViewFontsSmallest"); }
bool TIEObject::Print() {
    auto print = Entry<IExpPrintTo>("IEXP_PrintTo");
    if (!print || elementId_ == -1) return false;
    auto job = std::make_unique<TWebPrintJob>();
    job->printer = plat::MakeDefaultPrinter();
    if (!job->printer) return false;
    if (!job->file.Begin(*job->printer)) {
        ReportPrintFailure(*job, plat::ErrorText(errno));
        return false;
    }
    TWebPrintJob* context = job.get();
    WebPrintJobs().push_back(std::move(job));
    if (print(elementId_, context->printer.get(), WebPrintDone, context)) return true;
    WebPrintJobs().pop_back();
    return false;
}
bool TIEObject::GoBack() { return Call("IEXP_GoBack"); }

TObjectElement* CreateIEObject(TObjectWindow* page, TObjectInfo& info, TData* data) {
    return new TIEObject(page, info, data);
}
