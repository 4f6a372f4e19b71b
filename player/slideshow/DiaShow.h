#pragma once
// The full-screen slide show: the pictures of a TDiaOption one after the
// other on the show background with captions, turned by the page time or the
// control keys, with a transition between pictures and a background sound or
// a sound per picture.
#include <QDialog>
#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "DiaData.h"
#include "dib/Dib.h"

namespace plat {
class Timer;
}

// How the show reaches the MCI interpreter (tests install a recording fake;
// an empty one restores plat::MciSendString).
using TDiaMciSender = std::function<uint32_t(const std::string& command, QObject* notify)>;
void SetDiaMciSender(TDiaMciSender sender);

// The key code of a key (Qt::Key): 0..9 F1..F10, 10 Escape, 11 Enter; else kDiaNoKey.
int16_t DiaKeyCode(int qtKey);

class TDiaShowWindow : public QDialog {
public:
    // The options are borrowed and never changed.
    TDiaShowWindow(QWidget* owner, const TDiaOption& options);
    ~TDiaShowWindow() override;

    void SetupWindow();
    void LoadCurrent();
    void NextPicture();
    void PrevPicture();
    void RunTransition();
    void PlaySound(const std::string& path);
    void StopSound();
    // One input's key code; fromCommand: Escape or Enter as the dialog's commands.
    void HandleKeyCode(int16_t code, bool fromCommand);
    // The page-time test of each timer tick.
    void TimerTick();
    // The sound-end notification.
    void SoundNotify(uint32_t flags);

    // What painting shows on a client area of this size.
    QImage Render(int width, int height) const;

    int CurrentIndex() const { return currentIndex_; }
    const plat::TDib* CurrentDib() const { return currentDib_.get(); }
    bool SoundOpen() const { return soundOpen_; }

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    // The second press of a double click is no button press: it turns nothing.
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void customEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void PostClose();
    void Invalidate();

    const TDiaOption& options_;
    uint32_t startTick_ = 0;
    std::unique_ptr<plat::TDib> currentDib_;
    int currentIndex_ = 0;
    bool soundOpen_ = false;
    bool setUp_ = false;
    std::unique_ptr<plat::Timer> timer_;
    // What the window shows; redrawn only when a repaint was asked for, so a
    // transition captures the previous picture.
    QImage shown_;
    bool dirty_ = true;
};
