#include "sys/PostedEvent.h"
#include <QCoreApplication>
namespace plat {
PostedEvent::PostedEvent(uint32_t m, uintptr_t w, intptr_t l) : QEvent(EventType()), message(m), wParam(w), lParam(l) {}
QEvent::Type PostedEvent::EventType() { static const auto t = QEvent::Type(QEvent::registerEventType()); return t; }
void PostAppMessage(QObject* r, uint32_t m, uintptr_t w, intptr_t l) { QCoreApplication::postEvent(r, new PostedEvent(m, w, l)); }
void PostQuitRequest(int) {}
MessageTarget::MessageTarget(Handler h, QObject* parent) : QObject(parent), handler_(std::move(h)) {}
void MessageTarget::customEvent(QEvent*) {}
}  // namespace plat
