#pragma once
// The seven-segment displays and the next-block preview.
#include <QMargins>
#include <QTimer>
#include <QWidget>
#include <array>
#include <string>

#include "Game.h"

namespace pelto {

class TSevenSegment : public QWidget {
public:
    TSevenSegment(int digits, QWidget* parent);
    // Shows a decimal text (no leading zeros; characters other than digits and '-' stay dark).
    void SetValue(const std::string& text);
    const std::string& Value() const { return text_; }
    static constexpr QRgb kLit = 0xFFFF0000u, kUnlit = 0xFF404040u;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int digits_;
    std::string text_;
};

// Keeps a top-level window centred on the screen, frame included: when it is
// shown and again when the window manager's frame arrives or, with
// followSize, when its layout gives it another size. A move by the user stays.
class TScreenCentre : public QObject {
public:
    TScreenCentre(QWidget* window, bool followSize);
    void Centre();
    QPoint Target() const;  // the frame's top-left corner when centred

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* window_;
    const bool followSize_;
    QMargins frame_;
    QSize size_;
    bool queued_ = false;
    // the frame's arrival sends no event: looked for a while after the show
    QTimer* look_;
    int looks_ = 0;
};

// The cell pictures shared by the well and the preview.
struct TCellArt {
    std::array<QImage, 8> Skins;  // 1..7
    int BlockWidth = 26, BlockHeight = 22;
};

class TNextPreview : public QWidget {
public:
    TNextPreview(const TCellArt& art, QWidget* parent);
    TBlock Block;
    uint8_t ShowNext = 1;
    void SetBlock(const TBlock& b) { Block.CopyFrom(b); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const TCellArt& art_;
};

}  // namespace pelto
