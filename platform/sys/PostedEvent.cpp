/*
 * Messages in the Windows form, a number with two parameters, travel through Qt's event queue as
 * one registered event type, and the receiver's customEvent unpacks them. A quit request takes the
 * same path to a hidden object, which calls the quit handler or, where none is set, leaves the
 * event loop with the exit code.
 */
#include "sys/PostedEvent.h"

#include <QCoreApplication>

namespace plat {
namespace {
std::function<void(int)> g_quitHandler;

// Receives quit requests; lives as long as the application.
class QuitTarget : public QObject {
protected:
    void customEvent(QEvent* e) override {
        if (e->type() == PostedEvent::EventType()) {
            auto* pe = static_cast<PostedEvent*>(e);
            if (pe->message != WM_QUIT) return;
            if (g_quitHandler)
                g_quitHandler(int(pe->wParam));
            else
                QCoreApplication::exit(int(pe->wParam));
        }
    }
};

QObject* QuitReceiver() {
    static QuitTarget* target = nullptr;
    if (!target) {
        target = new QuitTarget;
        if (auto* app = QCoreApplication::instance()) {
            // Events are delivered in the receiver's thread, and the first request may come from
            // another one.
            target->moveToThread(app->thread());
            QObject::connect(app, &QObject::destroyed, [] { delete target; target = nullptr; });
        }
    }
    return target;
}
}  // namespace

PostedEvent::PostedEvent(uint32_t m, uintptr_t w, intptr_t l)
    : QEvent(EventType()), message(m), wParam(w), lParam(l) {}

QEvent::Type PostedEvent::EventType() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void PostAppMessage(QObject* receiver, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // The queue owns the event and deletes it after delivery.
    if (receiver) QCoreApplication::postEvent(receiver, new PostedEvent(message, wParam, lParam));
}

void PostQuitRequest(int exitCode) {
    // A negative code survives the casts: -1 is widened here and narrowed to -1 again in
    // customEvent.
    QCoreApplication::postEvent(QuitReceiver(), new PostedEvent(WM_QUIT, uintptr_t(exitCode), 0));
}

std::function<void(int)> SetQuitHandler(std::function<void(int)> handler) {
    // After the swap the parameter holds the former handler, which the caller can put back later.
    std::swap(handler, g_quitHandler);
    return handler;
}

MessageTarget::MessageTarget(Handler h, QObject* parent) : QObject(parent), handler_(std::move(h)) {}

void MessageTarget::customEvent(QEvent* e) {
    if (e->type() != PostedEvent::EventType() || !handler_) return;
    auto* pe = static_cast<PostedEvent*>(e);
    handler_(pe->message, pe->wParam, pe->lParam);
}

}  // namespace plat
