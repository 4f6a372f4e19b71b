#include "actions/CopyWindow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "foundation/FailureText.h"
#include "foundation/WindowHelpers.h"
#include "controls/DialogSupport.h"
#include "controls/Gauge.h"
#include "sys/Clock.h"
#include "sys/CloseSignals.h"
#include "sys/EventLoop.h"
#include "sys/MessageBox.h"
#include "sys/StringTable.h"
#include "sys/Trace.h"
#include "text/QtText.h"
#include "actions/ActionTexts.h"

namespace {
constexpr uint64_t kPumpEveryMs = 40;

std::string CopyCause(const plat::CopyResult& r) {
    switch (r.problem) {
    case plat::CopyProblem::None: return {};
    case plat::CopyProblem::TooLong: return "Der Pfad ist l\xE4nger als 259 Zeichen.";
    case plat::CopyProblem::SameFile: return "Quelle und Ziel sind dieselbe Datei.";
    case plat::CopyProblem::IntoItself: return "Das Ziel liegt im Quellverzeichnis.";
    case plat::CopyProblem::NotAFile: return "Die Quelle ist keine gew\xF6hnliche Datei.";
    case plat::CopyProblem::NotAFolder: return "Die Quelle ist kein Verzeichnis.";
    case plat::CopyProblem::NoDrive: return "Der Pfad liegt auf keinem Laufwerk.";
    case plat::CopyProblem::System: return CauseText(r.error);
    }
    return {};
}

class TOverwriteDialog : public QDialog {
public:
    TOverwriteDialog(QWidget* owner, const std::string& caption, const std::string& file) : QDialog(owner) {
        setObjectName("IDD_OVERWRITE");
        setWindowTitle(plat::FromCp1252(caption));
        auto* text = new QLabel(plat::FromCp1252(FormatText(DialogString(this, IDS_OVERWRITE_QUESTION), ShownPath(file))), this);
        text->setGeometry(DluX(7), DluY(7), DluX(250), DluY(24));
        text->setWordWrap(true);
        const struct {
            int id;
            QString label;
        } buttons[] = {{plat::IDYES, QStringLiteral("Ja")},
                       {kYesToAllId, DialogText(this, IDS_YES_TO_ALL)},
                       {plat::IDNO, QStringLiteral("Nein")},
                       {plat::IDCANCEL, DialogText(this, IDS_CANCEL_COPY)}};
        int x = 7;
        for (const auto& b : buttons) {
            auto* button = new QPushButton(b.label, this);
            button->setGeometry(DluX(x), DluY(36), DluX(58), DluY(14));
            SetControlId(button, b.id);
            connect(button, &QPushButton::clicked, this, [this, id = b.id] { done(id); });
            x += 64;
        }
        setFixedSize(DluX(264), DluY(56));
        CenterWindow(this, nullptr);
    }
};
}  // namespace

TCopyProgressWindow::TCopyProgressWindow(QWidget* owner, const std::string& caption) : QDialog(owner) {
    setObjectName("IDD_COPYPROGRESS");
    setWindowTitle(plat::FromCp1252(caption));
    setWindowModality(Qt::ApplicationModal);
    file_ = new QLabel(this);
    file_->setGeometry(DluX(7), DluY(7), DluX(250), DluY(10));
    gauge_ = new TxGauge(this, "", 100, DluX(7), DluY(20), DluX(250), DluY(12));
    gauge_->SetRange(0, 100);
    gauge_->SetLed(4, 90);
    auto* cancel = new QPushButton(DialogText(this, IDS_CANCEL_COPY), this);
    cancel->setGeometry(DluX(107), DluY(38), DluX(50), DluY(14));
    SetControlId(cancel, plat::IDCANCEL);
    connect(cancel, &QPushButton::clicked, this, [this] { cancelled_ = true; });
    connect(this, &QDialog::rejected, this, [this] { cancelled_ = true; });
    setFixedSize(DluX(264), DluY(58));
}

plat::CopyCallbacks TCopyProgressWindow::Callbacks() {
    plat::CopyCallbacks cb;
    cb.progress = [this](int64_t done, int64_t total, std::string_view file) { return Progress(done, total, file); };
    cb.overwrite = [this](std::string_view target) {
        const plat::OverwriteAnswer a = AskOverwrite(this, plat::ToCp1252(windowTitle()), std::string(target));
        if (a == plat::OverwriteAnswer::Cancel) cancelled_ = true;
        return a;
    };
    return cb;
}

bool TCopyProgressWindow::Progress(int64_t done, int64_t total, std::string_view file) {
    gauge_->SetValue(total > 0 ? int(double(done) * 100.0 / double(total)) : 100);
    const uint64_t now = plat::NowMs();
    if (!pumped_ || now - lastPump_ >= kPumpEveryMs) {
        pumped_ = true;
        lastPump_ = now;
        file_->setText(plat::FromCp1252(ShownPath(file)));
        if (!isVisible()) {
            CenterWindow(this, nullptr);
            show();
            if (plat::TraceOn()) plat::Trace("copy progress open");
        }
        // The window is modal: other windows get no input meanwhile.
        plat::PumpMessages();
    }
    // A close asked for meanwhile (a signal) ends the copy as "Abbrechen" does.
    return !cancelled_ && !plat::CloseAsked();
}

plat::OverwriteAnswer AskOverwrite(QWidget* owner, const std::string& caption, const std::string& file) {
    TOverwriteDialog d(owner, caption, file);
    switch (ExecDialog(d)) {
    case plat::IDYES: return plat::OverwriteAnswer::Yes;
    case kYesToAllId: return plat::OverwriteAnswer::YesAll;
    case plat::IDNO: return plat::OverwriteAnswer::No;
    default: return plat::OverwriteAnswer::Cancel;
    }
}

bool RunCopyWithWindow(QWidget* owner, const std::string& caption,
                       const std::function<plat::CopyResult(const plat::CopyCallbacks&)>& copy) {
    plat::CopyResult r;
    {
        // The window runs the event queue while it copies.
        plat::ModalHold hold;
        TCopyProgressWindow window(owner, caption);
        r = copy(window.Callbacks());
    }
    if (r.status == plat::CopyStatus::Failed || r.status == plat::CopyStatus::Refused)
        plat::MessageBox(owner, FailureMessage(plat::LoadResString(1004), ShownPath(r.path), CopyCause(r)), caption,
                         plat::MB_OK | plat::MB_ICONERROR);
    return r.ok();
}
