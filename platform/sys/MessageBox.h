#pragma once
// Message boxes with the Windows flags and return codes, over QMessageBox.
// Texts are Windows-1252 bytes. Tests install a MessageBoxResponder.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace plat {

// Buttons
constexpr uint32_t MB_OK = 0x0;
constexpr uint32_t MB_OKCANCEL = 0x1;
constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
constexpr uint32_t MB_YESNOCANCEL = 0x3;
constexpr uint32_t MB_YESNO = 0x4;
constexpr uint32_t MB_RETRYCANCEL = 0x5;
constexpr uint32_t MB_TYPEMASK = 0xF;
// Icons
constexpr uint32_t MB_ICONHAND = 0x10;
constexpr uint32_t MB_ICONSTOP = 0x10;
constexpr uint32_t MB_ICONERROR = 0x10;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
constexpr uint32_t MB_ICONWARNING = 0x30;
constexpr uint32_t MB_ICONASTERISK = 0x40;
constexpr uint32_t MB_ICONINFORMATION = 0x40;
constexpr uint32_t MB_ICONMASK = 0xF0;
// Default button
constexpr uint32_t MB_DEFBUTTON1 = 0x000;
constexpr uint32_t MB_DEFBUTTON2 = 0x100;
constexpr uint32_t MB_DEFBUTTON3 = 0x200;
constexpr uint32_t MB_DEFBUTTON4 = 0x300;
constexpr uint32_t MB_DEFMASK = 0xF00;
// Modality and extras (accepted; every box is application-modal)
constexpr uint32_t MB_APPLMODAL = 0x0000;
constexpr uint32_t MB_SYSTEMMODAL = 0x1000;
constexpr uint32_t MB_TASKMODAL = 0x2000;
constexpr uint32_t MB_SETFOREGROUND = 0x10000;
constexpr uint32_t MB_TOPMOST = 0x40000;

// Return codes
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a modal box and returns the ID of the pressed button. Closing the box
// by Esc or its frame answers IDCANCEL where there is a Cancel button, IDNO for
// MB_YESNO, IDOK for MB_OK, and the default button otherwise.
// The box's parent is the owner's top-level window.
int MessageBox(QWidget* owner, std::string_view text, std::string_view caption, uint32_t flags);
// How many boxes are open now (a recorded call opens none).
int OpenMessageBoxCount();

// The button IDs of a flags value, in display order.
std::vector<int> MessageBoxButtons(uint32_t flags);
// The ID of the default button (MB_DEFBUTTONn, falling back to the first button).
int MessageBoxDefault(uint32_t flags);

// Button texts for a program whose language is not German (1252 bytes, '&'
// before the hot key). An empty text brings back the built-in label.
void SetMessageBoxButtonText(int id, std::string_view text);
// The text a button of this ID shows now.
std::string MessageBoxButtonText(int id);
void ResetMessageBoxButtonTexts();

struct MessageBoxCall {
    std::string text;     // 1252 bytes
    std::string caption;  // 1252 bytes
    uint32_t flags = 0;
    QWidget* owner = nullptr;
    std::vector<std::string> buttons;  // the texts shown, in display order
};

// While it lives, MessageBox shows nothing: each call is recorded and answered.
// Answers come from the queue given by Answer(...), then from the answer
// function, else the box's default button.
class MessageBoxResponder {
public:
    using AnswerFn = std::function<int(const MessageBoxCall&)>;

    MessageBoxResponder();
    explicit MessageBoxResponder(AnswerFn fn);
    ~MessageBoxResponder();
    MessageBoxResponder(const MessageBoxResponder&) = delete;
    MessageBoxResponder& operator=(const MessageBoxResponder&) = delete;

    // Queues answers for the next boxes, in order.
    void Answer(std::vector<int> ids);
    const std::vector<MessageBoxCall>& Calls() const { return calls_; }
    void Clear() { calls_.clear(); }

    int Respond(const MessageBoxCall& call);  // used by MessageBox

private:
    AnswerFn fn_;
    std::vector<int> queued_;
    std::vector<MessageBoxCall> calls_;
    MessageBoxResponder* previous_;
};

// While it lives, MessageBox shows real boxes even under a responder (tests
// that drive the box itself); responders made inside it answer again.
class RealMessageBoxes {
public:
    RealMessageBoxes();
    ~RealMessageBoxes();
    RealMessageBoxes(const RealMessageBoxes&) = delete;
    RealMessageBoxes& operator=(const RealMessageBoxes&) = delete;

private:
    MessageBoxResponder* previous_;
};

// The answer a box gives when it is closed without a button (Esc or its frame).
int MessageBoxEscapeAnswer(uint32_t flags);

// The default system beep; nothing without a GUI application. Tests can count beeps.
void MessageBeep();
int BeepCount();

}  // namespace plat
