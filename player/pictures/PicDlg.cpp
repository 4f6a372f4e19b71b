/*
 * Shows one picture in a modal frameless dialog that ends on a click, Enter, Esc or a timeout.
 * Both constructors only take the picture and call Build, which creates the widgets that do not
 * depend on its size. The first show event runs SetupWindow, which computes the layout, fills the
 * scroll area and starts the timer, so a borrowed picture must live and the close time be set
 * until then. Clicks, timeouts and unreadable pictures all end in a posted reject.
 */
#include "PicDlg.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>

#include "controls/DialogSupport.h"
#include "foundation/SysInfo.h"
#include "gdi/Gdi.h"
#include "images/LoadImage.h"
#include "sys/Clock.h"
#include "sys/Screen.h"
#include "sys/Timer.h"

namespace {
// Rounds up so that a small remainder can still be scrolled to: 1 and 20 pixels give 1 unit, 21
// give 2. A picture smaller than the window gives a negative range, which counts as 0.
int Units(int pixels) { return pixels <= 0 ? 0 : (pixels + kPicDlgScrollUnit - 1) / kPicDlgScrollUnit; }
}  // namespace

// A close time overrides coversScreen: a timed viewer is always the picture-sized window. On a
// 1920x1080 screen a 1000x800 picture gets the window 460,140 to 1460,940 without scrolling; one
// 2000 wide is cut to 1920 and gets RangeX 4 for the remaining 80 pixels.
TPicDlgLayout LayoutPicDlg(int W, int H, int w, int h, bool coversScreen, uint32_t closeTime) {
    TPicDlgLayout l;
    int rangeX, rangeY;
    if (closeTime != 0 || !coversScreen) {
        const int c = std::min(W, w), e = std::min(H, h);
        l.Window = {(W - c) / 2, (H - e) / 2, (W - c) / 2 + c, (H - e) / 2 + e};
        rangeX = w - c;
        rangeY = h - e;
    } else {
        l.Window = {0, 0, W, H};
        rangeX = w - W;
        rangeY = h - H;
        l.PictureAt = {w < W ? (W - w) / 2 : 0, h < H ? (H - h) / 2 : 0};
    }
    l.RangeX = Units(rangeX);
    l.RangeY = Units(rangeY);
    l.HScroll = l.RangeX != 0;
    l.VScroll = l.RangeY != 0;
    return l;
}

TPicDlg::TPicDlg(QWidget* parent, const plat::TDib* picture, bool coversScreen, plat::COLORREF colour)
    : QDialog(parent), picture_(picture), coversScreen_(coversScreen), colour_(colour) {
    Build();
}

// The name is appended to the program folder as it stands, with no separator added. If loading
// fails, picture_ stays null and SetupWindow closes the dialog.
TPicDlg::TPicDlg(QWidget* parent, const std::string& fileName, uint32_t closeTime)
    : QDialog(parent), closeTime_(closeTime) {
    const std::string path = GlobalInfo().ProgramFolder + fileName;
    if (plat::HGlobal block = img::LoadImageAsDib(path)) {
        owned_ = std::make_unique<plat::TDib>(std::move(block));
        picture_ = owned_.get();
    }
    Build();
}

TPicDlg::~TPicDlg() = default;

void TPicDlg::Build() {
    setObjectName(QString::number(IDD_PICDLG));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    // Esc and Enter end the dialog through these two hidden buttons.
    auto* cancel = new QPushButton(this);
    SetControlId(cancel, IDCANCEL_CTL);
    cancel->hide();
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    ok_ = new QPushButton(this);
    SetControlId(ok_, IDOK_CTL);
    ok_->setDefault(true);
    ok_->hide();
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    area_ = new QScrollArea(this);
    area_->setFrameShape(QFrame::NoFrame);
    area_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    area_->setWidgetResizable(false);
    // The scroll bars are the window's own: keys and the wheel do not scroll,
    // only the mouse on a bar does.
    area_->setFocusPolicy(Qt::NoFocus);
    for (QWidget* w : {area_->viewport(), static_cast<QWidget*>(area_->horizontalScrollBar()),
                       static_cast<QWidget*>(area_->verticalScrollBar())}) {
        w->setFocusPolicy(Qt::NoFocus);
        w->installEventFilter(this);
    }
}

bool TPicDlg::eventFilter(QObject* watched, QEvent* e) {
    // Returning true ends the wheel event here, before the viewport or a scroll bar can act on it.
    if (e->type() == QEvent::Wheel) return true;
    return QDialog::eventFilter(watched, e);
}

bool TPicDlg::TimerRunning() const { return timer_ && timer_->IsActive(); }

void TPicDlg::SetupWindow() {
    if (setUp_) return;
    // Set before the picture is checked, so a second show neither builds the contents again nor
    // restarts the timeout, even after a failure.
    setUp_ = true;
    // A picture that cannot be read, or whose copy for the screen the memory
    // does not suffice for, closes the dialog at once.
    QPixmap shown;
    if (picture_ && picture_->HasBlock() && picture_->Valid()) shown = QPixmap::fromImage(plat::DibToImage(*picture_));
    if (shown.isNull()) {
        // Posted, because this runs inside the show event: a direct reject would come before the
        // modal loop has started and could not end it.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    const plat::ScreenMetrics screen = plat::GetScreenMetrics();
    layout_ = LayoutPicDlg(screen.width, screen.height, picture_->Width(), picture_->Height(), coversScreen_,
                           closeTime_);
    const plat::TRect& r = layout_.Window;
    setGeometry(r.left, r.top, r.Width(), r.Height());
    area_->setGeometry(0, 0, r.Width(), r.Height());
    // Must stay the same test as in LayoutPicDlg, since PictureAt is set only in its covering
    // branch.
    const bool covering = coversScreen_ && closeTime_ == 0;
    auto* label = new QLabel;
    label->setPixmap(shown);
    label->setFixedSize(picture_->Width(), picture_->Height());
    // Presses pass through the label, so a click on the picture closes the dialog like one beside
    // it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    area_->setHorizontalScrollBarPolicy(layout_.HScroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    area_->setVerticalScrollBarPolicy(layout_.VScroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    area_->horizontalScrollBar()->setSingleStep(kPicDlgScrollUnit);
    area_->verticalScrollBar()->setSingleStep(kPicDlgScrollUnit);
    if (covering) {
        // A sheet of the colour fills what the window's scroll bars leave; the
        // picture stands on it centred where it is smaller than the screen.
        const int bar = area_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area_);
        auto* sheet = new QWidget;
        QPalette pal = sheet->palette();
        pal.setColor(QPalette::Window, plat::ToQColor(colour_));
        sheet->setPalette(pal);
        sheet->setAutoFillBackground(true);
        sheet->setFixedSize(std::max(picture_->Width(), r.Width() - (layout_.VScroll ? bar : 0)),
                            std::max(picture_->Height(), r.Height() - (layout_.HScroll ? bar : 0)));
        label->setParent(sheet);
        label->move(layout_.PictureAt.x, layout_.PictureAt.y);
        area_->setWidget(sheet);
    } else {
        area_->setWidget(label);
    }
    if (closeTime_ != 0) {
        // Taken here and not in the constructor, so the time counts from the showing.
        startTime_ = plat::GetTickCount();
        timer_ = std::make_unique<plat::Timer>([this] { TimerTick(); });
        timer_->Start(kPicDlgTimerPeriod);
    }
}

void TPicDlg::TimerTick() {
    if (closeTime_ == 0 || plat::GetTickCount() - startTime_ < closeTime_) return;
    // Stopped first, so that no further tick posts a second reject.
    if (timer_) timer_->Stop();
    QTimer::singleShot(0, this, &QDialog::reject);
}

void TPicDlg::showEvent(QShowEvent* e) {
    SetupWindow();
    QDialog::showEvent(e);
}

void TPicDlg::mousePressEvent(QMouseEvent* e) {
    e->accept();
    QTimer::singleShot(0, this, &QDialog::reject);
}

void TPicDlg::keyPressEvent(QKeyEvent* e) {
    // QDialog passes over a hidden default button: Enter presses it here.
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Enter on the numeric keypad carries KeypadModifier and must still count; with Ctrl, Alt or
    // Shift the key goes to QDialog.
    if (enter && !(e->modifiers() & ~Qt::KeypadModifier)) {
        e->accept();
        ok_->click();
        return;
    }
    QDialog::keyPressEvent(e);
}
