#pragma once
// The progress windows of long operations that run on the UI thread
// (installation, searching, unpacking). Each call repaints the presentation
// and runs one cancel poll, so the screen stays painted meanwhile; our own
// posted events wait until the poll ends, user input is dropped.
#include <QDialog>
#include <QMargins>

#include <cstdint>
#include <string>

class TxGauge;

// A small modeless window with a segmented bar (IDD_PROGRESS).
// Control id of the progress bar's frame.
enum : int { IDC_PROGRESS_BAR = 100 };

class TProgressDialog : public QDialog {
public:
    TProgressDialog(QWidget* owner, const std::string& text);
    ~TProgressDialog() override;
    // Caption = the text; the bar takes the place of control 100.
    void SetupWindow();
    TxGauge* Gauge() const { return gauge_; }
    const std::string& Text() const { return text_; }
    // Centres the window with its frame on the screen, as the copy dialog
    // stands; until the window manager has framed it, the frame of frameLike
    // (the presentation's window) stands in for its own.
    void CentreWithFrame(QWidget* frameLike);
    // Once its own frame is known: centred again when it differs from the one
    // it was placed with.
    void KeepCentred();

private:
    std::string text_;
    TxGauge* gauge_ = nullptr;
    QMargins placedWith_;
    bool framed_ = false;
};

// percent 100 closes the window; any other value opens it (with text, on the
// first call) and sets the bar.
void ShowProgress(int32_t percent, const std::string& text);
// total -1 starts a run (the byte sum becomes 0), -2 ends it; any other call
// adds step bytes and shows sum * 100 / total percent. text is not used.
void ShowUnzipProgress(const std::string& text, int64_t total, int64_t step);

// The open windows, null when none.
TProgressDialog* ProgressDialog();
TProgressDialog* UnzipProgressDialog();

// Escape seen by a progress poll since the last reset (a long operation
// cancels on it); Return is noted too.
bool ProgressEscapeLatched();
bool ProgressReturnLatched();
void ResetProgressKeys();
