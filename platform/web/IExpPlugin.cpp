// The browser window library: each element is a QWebEngineView in its host
// window. Home is the first address an element navigated to.
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEngineView>
#include <QWidget>
#include <map>

#include "web/IExp.h"

namespace {

struct Element {
    QPointer<QWebEngineView> view;
    QUrl home;
};

std::map<int32_t, Element>& Elements() {
    static std::map<int32_t, Element> e;
    return e;
}

int32_t g_next = 1;

QWebEngineView* ViewOf(int32_t id) {
    auto it = Elements().find(id);
    return it == Elements().end() ? nullptr : it->second.view.data();
}

int32_t Zoom(int32_t id, double factor) {
    QWebEngineView* v = ViewOf(id);
    if (!v) return 0;
    v->setZoomFactor(factor);
    return 1;
}

}  // namespace

#define IEXP_EXPORT extern "C" __attribute__((visibility("default")))

IEXP_EXPORT int32_t IEXP_AddEle() {
    const int32_t id = g_next++;
    Elements()[id];
    return id;
}

IEXP_EXPORT int32_t IEXP_Create(int32_t id, uint32_t, const int32_t*, void* hostWindow, int32_t) {
    auto it = Elements().find(id);
    if (it == Elements().end() || !hostWindow || it->second.view) return 0;
    auto* host = static_cast<QWidget*>(hostWindow);
    auto* view = new QWebEngineView(host);
    view->setGeometry(0, 0, 0, 0);
    view->show();
    it->second.view = view;
    return 1;
}

IEXP_EXPORT int32_t IEXP_Navigate2(int32_t id, const char* address) {
    auto it = Elements().find(id);
    if (it == Elements().end() || !it->second.view) return 0;
    if (!address || !*address) {
        it->second.view->reload();
        return 1;
    }
    const QUrl url = QUrl::fromUserInput(QString::fromUtf8(address));
    if (!url.isValid()) return 0;
    if (it->second.home.isEmpty()) it->second.home = url;
    it->second.view->setUrl(url);
    return 1;
}

IEXP_EXPORT int32_t IEXP_SetEleRect(int32_t id, const int32_t* r) {
    QWebEngineView* v = ViewOf(id);
    if (!v || !r) return 0;
    v->setGeometry(r[0], r[1], std::max(0, r[2] - r[0]), std::max(0, r[3] - r[1]));
    return 1;
}

IEXP_EXPORT int32_t IEXP_ShowEle(int32_t id, int32_t show) {
    QWebEngineView* v = ViewOf(id);
    if (!v) return 0;
    v->setVisible(show != 0);
    return 1;
}

IEXP_EXPORT int32_t IEXP_DeleteEle(int32_t id) {
    auto it = Elements().find(id);
    if (it == Elements().end()) return 0;
    delete it->second.view.data();
    Elements().erase(it);
    return 1;
}

IEXP_EXPORT int32_t IEXP_GoBack(int32_t id) {
    QWebEngineView* v = ViewOf(id);
    if (!v || !v->history()->canGoBack()) return 0;
    v->back();
    return 1;
}

IEXP_EXPORT int32_t IEXP_GoForward(int32_t id) {
    QWebEngineView* v = ViewOf(id);
    if (!v || !v->history()->canGoForward()) return 0;
    v->forward();
    return 1;
}

IEXP_EXPORT int32_t IEXP_Stop(int32_t id) {
    QWebEngineView* v = ViewOf(id);
    if (!v) return 0;
    v->stop();
    return 1;
}

IEXP_EXPORT int32_t IEXP_Refresh(int32_t id) {
    QWebEngineView* v = ViewOf(id);
    if (!v) return 0;
    v->reload();
    return 1;
}

IEXP_EXPORT int32_t IEXP_GoHome(int32_t id) {
    auto it = Elements().find(id);
    if (it == Elements().end() || !it->second.view || it->second.home.isEmpty()) return 0;
    it->second.view->setUrl(it->second.home);
    return 1;
}

IEXP_EXPORT int32_t IEXP_Print(int32_t id) {
    QWebEngineView* v = ViewOf(id);
    if (!v || QPrinterInfo::availablePrinters().isEmpty()) return 0;
    auto* printer = new QPrinter(QPrinterInfo::defaultPrinter());
    QObject::connect(v, &QWebEngineView::printFinished, v, [printer](bool) { delete printer; },
                     Qt::SingleShotConnection);
    v->print(printer);
    return 1;
}

IEXP_EXPORT int32_t IEXP_ViewFontsLargest(int32_t id) { return Zoom(id, 1.5); }
IEXP_EXPORT int32_t IEXP_ViewFontsLarge(int32_t id) { return Zoom(id, 1.25); }
IEXP_EXPORT int32_t IEXP_ViewFontsMedium(int32_t id) { return Zoom(id, 1.0); }
IEXP_EXPORT int32_t IEXP_ViewFontsSmall(int32_t id) { return Zoom(id, 0.85); }
IEXP_EXPORT int32_t IEXP_ViewFontsSmallest(int32_t id) { return Zoom(id, 0.7); }
