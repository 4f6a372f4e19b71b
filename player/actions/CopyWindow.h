#pragma once
// The window of the system copy: a bar, the file being copied and
// "Abbrechen"; the overwrite question with Ja / Ja, alle / Nein / Abbrechen.
#include <QDialog>

#include <string>

#include "fs/CopyEngine.h"

class QLabel;
class TxGauge;

// Resource id of the "Ja, alle" button of the overwrite question.
inline constexpr int kYesToAllId = 29302;

class TCopyProgressWindow : public QDialog {
public:
    TCopyProgressWindow(QWidget* owner, const std::string& caption);
    // Callbacks for the copy engine that drive this window.
    plat::CopyCallbacks Callbacks();
    bool Cancelled() const { return cancelled_; }
    TxGauge* Gauge() const { return gauge_; }

private:
    bool Progress(int64_t done, int64_t total, std::string_view file);

    TxGauge* gauge_;
    QLabel* file_;
    bool cancelled_ = false;
    uint64_t lastPump_ = 0;
    bool pumped_ = false;
};

// Asks whether an existing file is replaced (IDD_OVERWRITE, run through ExecDialog).
plat::OverwriteAnswer AskOverwrite(QWidget* owner, const std::string& caption, const std::string& file);

// Runs a copy with the window; a failure or refusal is reported with text 1004.
// True when everything was copied.
bool RunCopyWithWindow(QWidget* owner, const std::string& caption,
                       const std::function<plat::CopyResult(const plat::CopyCallbacks&)>& copy);
