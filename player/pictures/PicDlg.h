#pragma once
// The picture viewer: one picture in a modal popup, either a window of the
// picture's size (at most the screen's) centred on the screen and scrollable,
// or covering the screen with the picture centred on a colour. A click,
// Enter or Esc closes it; a timed form closes itself.
#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>

#include "dib/Dib.h"
#include "gdi/WinTypes.h"

class QPushButton;
class QScrollArea;
namespace plat { class Timer; }

enum : int { IDD_PICDLG = 1300 };
inline constexpr int kPicDlgScrollUnit = 20;
inline constexpr uint32_t kPicDlgTimerPeriod = 50;

// Place and scrolling of the viewer for a picture on a screen.
struct TPicDlgLayout {
    plat::TRect Window;       // screen coordinates
    plat::TPoint PictureAt;   // where the picture's top-left lands in the window (unscrolled)
    int RangeX = 0, RangeY = 0;  // scroll ranges in units of 20 pixels
    bool HScroll = false, VScroll = false;
};
TPicDlgLayout LayoutPicDlg(int screenW, int screenH, int picW, int picH, bool coversScreen, uint32_t closeTime);

class TPicDlg : public QDialog {
public:
    // The picture is borrowed.
    TPicDlg(QWidget* parent, const plat::TDib* picture, bool coversScreen, plat::COLORREF colour);
    // A file below the program folder, loaded by extension and owned; closes itself after closeTime ms.
    TPicDlg(QWidget* parent, const std::string& fileName, uint32_t closeTime);
    ~TPicDlg() override;

    // Closes the dialog closeTime ms after it is shown (0: never); before show.
    void SetCloseTime(uint32_t closeTime) { closeTime_ = closeTime; }
    // Places the window and starts the timed close; posts a close without a picture.
    void SetupWindow();
    const TPicDlgLayout& Layout() const { return layout_; }
    // The timer's tick: closes once the close time has passed.
    void TimerTick();
    bool TimerRunning() const;

protected:
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Build();

    const plat::TDib* picture_ = nullptr;
    std::unique_ptr<plat::TDib> owned_;
    uint32_t closeTime_ = 0;
    uint32_t startTime_ = 0;
    bool coversScreen_ = false;
    plat::COLORREF colour_ = 0;
    bool setUp_ = false;
    TPicDlgLayout layout_;
    QScrollArea* area_ = nullptr;
    QPushButton* ok_ = nullptr;
    std::unique_ptr<plat::Timer> timer_;
};
