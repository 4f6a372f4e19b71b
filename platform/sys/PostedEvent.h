#pragma once
// Our own posted events: a message id and two parameters, queued to a receiver
// object on its thread. Cancel polls hold them and deliver them afterwards.
#include <QEvent>
#include <QObject>
#include <cstdint>
#include <functional>

namespace plat {

constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_USER = 0x0400;

class PostedEvent : public QEvent {
public:
    PostedEvent(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // The registered QEvent type of every PostedEvent.
    static QEvent::Type EventType();

    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

// Queues a PostedEvent to the receiver (delivered by its event loop, in order).
void PostAppMessage(QObject* receiver, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);

// Queues a quit request: when it is delivered, the quit handler runs with the
// code (by default QCoreApplication::exit).
void PostQuitRequest(int exitCode = 0);
// Replaces the quit handler (an empty one restores the default); returns the previous one.
std::function<void(int)> SetQuitHandler(std::function<void(int)> handler);

// A receiver that hands each PostedEvent to a function.
class MessageTarget : public QObject {
public:
    using Handler = std::function<void(uint32_t message, uintptr_t wParam, intptr_t lParam)>;
    explicit MessageTarget(Handler h, QObject* parent = nullptr);
    void SetHandler(Handler h) { handler_ = std::move(h); }

protected:
    void customEvent(QEvent* e) override;

private:
    Handler handler_;
};

}  // namespace plat
