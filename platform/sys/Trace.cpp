#include "sys/Trace.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

#include "sys/Clock.h"

namespace plat {
namespace {
std::FILE* TraceFile() {
    static std::FILE* const file = [] {
        const char* path = std::getenv("QMV_TRACE");
        return path && *path ? std::fopen(path, "ae") : nullptr;
    }();
    return file;
}
}  // namespace

bool TraceOn() { return TraceFile() != nullptr; }

void Trace(std::string_view line) {
    std::FILE* f = TraceFile();
    if (!f) return;
    // One write per line, so that the reader never sees half of one.
    std::fprintf(f, "%llu %.*s\n", static_cast<unsigned long long>(NowMs()), int(line.size()), line.data());
    std::fflush(f);
}

void TraceWhenShown(QWidget* window, std::string line) {
    QWindow* handle = window && TraceOn() ? window->windowHandle() : nullptr;
    if (!handle) return;
    // The first expose paints and flushes the window; the line follows once that is done.
    class Watch : public QObject {
    public:
        Watch(QWindow* w, std::string l) : QObject(w), line_(std::move(l)) { w->installEventFilter(this); }
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Expose && static_cast<QWindow*>(o)->isExposed()) {
                o->removeEventFilter(this);
                QMetaObject::invokeMethod(this, [this] {
                    Trace(line_);
                    deleteLater();
                }, Qt::QueuedConnection);
            }
            return false;
        }

    private:
        std::string line_;
    };
    new Watch(handle, std::move(line));
}
}  // namespace plat
