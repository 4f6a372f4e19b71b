#pragma once
// Dialog push buttons: one that shows a resource bitmap instead of a caption,
// and the help button.
#include <QPushButton>

#include <cstdint>
#include <string>

class TOwnerDrawPushbutton : public QPushButton {
public:
    TOwnerDrawPushbutton(QWidget* parent, int id, int bitmapId);
    // Loads the bitmap and sizes the button to it plus 4 pixels, keeping its position.
    void SetupWindow();
    bool Pressed() const { return pressed_; }
    // The button's look for its current state (client size).
    QImage Render() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    int bitmapId_;
    bool pressed_ = false;
};

class THelpButton : public QPushButton {
public:
    THelpButton(QWidget* parent, int id = 998);
    void SetHelpContext(uint32_t context) { context_ = context; }
    void SetHelpFile(const std::string& file) { file_ = file; }
    uint32_t HelpContext() const { return context_; }
    // What a click does.
    void ShowHelp();

private:
    uint32_t context_ = 0;
    std::string file_;
};
