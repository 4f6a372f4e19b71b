/*
 * Runs a file dialog for media files with a preview panel beside or below the file list.
 * RunMediaFileDialog builds the dialog, whose mask decides the name filters and the panel layout.
 * Each change of selection passes through SelectionChanged to UpdatePreview, and
 * TPreviewWindow::SetFile then sorts the file by name and loads a picture, opens an MCI player or
 * asks the registered loader for a first frame. Text is only recognised there; the dialog reads it
 * into its own text box. The preview switch is shared by the dialogs of the process.
 */
#include "MediaFileDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <charconv>
#include <climits>
#include <filesystem>

#include "foundation/Paths.h"
#include "controls/DialogSupport.h"
#include "controls/Dialogs.h"
#include "controls/DrawHelpers.h"
#include "fs/FileOps.h"
#include "fs/Path.h"
#include "gdi/Gdi.h"
#include "images/LoadImage.h"
#include "media/Mci.h"
#include "richedit/RtfReader.h"
#include "sys/FileKinds.h"
#include "sys/Shell.h"
#include "text/CaseMap.h"
#include "text/QtText.h"

namespace {

struct TMaskFilter {
    uint32_t bit;
    const char* text;
};
// Table order is the order in the file type list. Each text consists of label and pattern pairs
// that end in a bar, so entries can simply be joined.
constexpr TMaskFilter kFilters[] = {
    {kMediaMaskPictures, "Bitmap-Dateien|*.dib;*.bmp;*.gif;*.jpg;*.pcd;*.pcx;*.tga;*.tif;*.wmf|"},
    {kMediaMaskText, "Text- oder RTF-Dateien|*.txt;*.rtf|"},
    {kMediaMaskRtf, "RTF-Dateien|*.rtf|"},
    {kMediaMaskSound, "Wave-Dateien (*.wav)|*.wav|Midi-Dateien (*.mid;*.rmi)|*.mid;*.rmi|"},
    {kMediaMaskFlic, "AutoDesk Animationen (*.flc;*.fli)|*.flc;*.fli|"},
    {kMediaMaskAnimations, "Kavel Animationen|*.abp;*.flx;*.gif|"},
    {kMediaMaskVideo, "AVI-Dateien (*.avi)|*.avi|QuickTime-Dateien (*.mov)|*.mov|MPEG-Dateien (*.mpg)|*.mpg|"},
};

TFirstFrameLoader& FrameLoader() {
    static TFirstFrameLoader loader;
    return loader;
}

QString Q(const std::string& s) { return plat::FromCp1252(s); }

std::string Upper(const std::string& s) { return plat::ToUpper1252(s); }

// The path is put into capitals before the search, so part must be given in capitals too.
bool Contains(const std::string& path, const char* part) { return Upper(path).find(part) != std::string::npos; }

// Returns the extension with its dot, or nothing when the last dot belongs to a folder:
// "C:\bilder\foto.Jpg" gives ".JPG", "C:\a.b\foto" gives an empty string.
std::string LastExtensionUpper(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t sep = path.find_last_of("\\/");
    if (dot == std::string::npos || (sep != std::string::npos && sep > dot)) return {};
    return Upper(path.substr(dot));
}

// Numbers the MCI aliases, so that a new preview does not reuse the name of one that is still
// open.
int g_previewCounter = 0;

// A number in an MCI reply: its leading digits, capped to what a slider holds;
// 0 when it starts with anything else.
int ReplyNumber(const std::string& reply) {
    // Read as 64 bits so that large values can be capped: "1200 ms" gives 1200 and "3000000000"
    // gives INT_MAX. A minus sign is no digit here, so "-5" gives 0.
    uint64_t v = 0;
    const auto r = std::from_chars(reply.data(), reply.data() + reply.size(), v);
    if (r.ec == std::errc::invalid_argument) return 0;
    if (r.ec == std::errc::result_out_of_range || v > uint64_t(INT_MAX)) return INT_MAX;
    return int(v);
}

}  // namespace

std::string MediaFileFilter(uint32_t mask) {
    std::string f;
    for (const auto& e : kFilters)
        if (mask & e.bit) f += e.text;
    return f + "Alle Dateien (*.*)|*.*|";
}

// The mask must be exactly one of the two text bits. Combined with another bit it gets the picture
// template.
int MediaDialogTemplate(uint32_t mask) { return mask == kMediaMaskText || mask == kMediaMaskRtf ? IDD_MEDIA_TEXT : IDD_MEDIA_PREVIEW; }

bool& MediaPreviewSwitch() {
    static bool on = true;
    return on;
}

// Rounds to the nearest thousand but shows at least 1: 1499 gives 1, 1500 gives 2, and 0 also
// gives 1.
int64_t PreviewKilobytes(int64_t bytes) { return std::max<int64_t>(1, (bytes + 500) / 1000); }

void SetFirstFrameLoader(TFirstFrameLoader loader) { FrameLoader() = std::move(loader); }
bool HasFirstFrameLoader() { return bool(FrameLoader()); }

// ---- TMediaPreview ----

TMediaPreview::TMediaPreview(QWidget* parent) : QWidget(parent) {
    video_ = new QWidget(this);
    video_->setAttribute(Qt::WA_TransparentForMouseEvents);
    play_ = new QPushButton(QStringLiteral("\u25B6"), this);
    play_->setObjectName("play");
    play_->setFocusPolicy(Qt::NoFocus);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName("position");
    timer_ = new QTimer(this);
    QObject::connect(timer_, &QTimer::timeout, this, [this] { Poll(); });
    QObject::connect(play_, &QPushButton::clicked, this, [this] {
        std::string mode;
        // Asks the device instead of trusting the button's symbol, which can be out of date until
        // the next poll when playback has ended by itself.
        plat::MciSendString("status " + alias_ + " mode", &mode);
        if (mode == "playing") Stop();
        else Play();
    });
    QObject::connect(slider_, &QSlider::sliderReleased, this, [this] {
        plat::MciSendString("seek " + alias_ + " to " + std::to_string(slider_->value()));
    });
}

TMediaPreview::~TMediaPreview() {
    if (open_) plat::MciSendString("close " + alias_);
}

bool TMediaPreview::Open(const std::string& path) {
    // The path is placed between quotes in the command string, and a quote inside it would end it
    // early.
    if (path.find('"') != std::string::npos) return false;
    alias_ = "mmprev" + std::to_string(++g_previewCounter);
    if (plat::MciSendString("open \"" + path + "\" alias " + alias_ + " wait") != 0) return false;
    open_ = true;
    // Must come before the length is read: length, position and seek target then share the
    // slider's unit, milliseconds.
    plat::MciSendString("set " + alias_ + " time format milliseconds");
    // Sound files have no window; the video fills the area above the bar.
    const bool video = plat::MciSendString("window " + alias_ + " handle " +
                                           std::to_string(plat::WindowHandleOf(video_))) == 0;
    video_->setVisible(video);
    std::string length;
    plat::MciSendString("status " + alias_ + " length", &length);
    slider_->setRange(0, ReplyNumber(length));
    // Called by hand because the first layout ran before the device was open and could not send it
    // the picture size. The event is not used, so null will do.
    resizeEvent(nullptr);
    timer_->start(250);
    return true;
}

void TMediaPreview::Play() {
    plat::MciSendString("play " + alias_);
    play_->setText(QStringLiteral("\u25A0"));
}

void TMediaPreview::Stop() {
    plat::MciSendString("stop " + alias_);
    play_->setText(QStringLiteral("\u25B6"));
}

void TMediaPreview::Poll() {
    std::string pos, mode;
    // The handle is left alone while the user drags it. Moving it from here causes no seek, since
    // only a release sends one.
    if (plat::MciSendString("status " + alias_ + " position", &pos) == 0 && !slider_->isSliderDown() && !pos.empty())
        slider_->setValue(ReplyNumber(pos));
    if (plat::MciSendString("status " + alias_ + " mode", &mode) == 0 && mode != "playing")
        play_->setText(QStringLiteral("\u25B6"));
}

void TMediaPreview::resizeEvent(QResizeEvent*) {
    const int bar = 22;
    play_->setGeometry(0, height() - bar, bar, bar);
    // A widget 146 wide gives the slider 122, starting at 24. The clamp to 0 covers widgets
    // narrower than the button.
    slider_->setGeometry(bar + 2, height() - bar, std::max(0, width() - bar - 2), bar);
    video_->setGeometry(0, 0, width(), std::max(0, height() - bar));
    if (open_) plat::MciSendString("put " + alias_ + " destination at 0 0 " + std::to_string(video_->width()) + " " +
                                   std::to_string(video_->height()));
}

// ---- TPreviewWindow ----

TPreviewWindow::TPreviewWindow(QWidget* parent) : QFrame(parent) {
    SetControlId(this, IDC_MEDIA_PREVIEW_WINDOW);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(pal);
}

TPreviewWindow::~TPreviewWindow() = default;

void TPreviewWindow::SetFile(const std::string& path) {
    // The old content goes first. Dropping the media player closes its device, so a sound stops
    // when another file is selected.
    picture_.reset();
    frame_ = QImage();
    media_.reset();
    kind_ = None;
    const std::string ext = LastExtensionUpper(path);
    if (path.empty() || !FileExists(path)) {
        kind_ = None;
    } else if (img::IsImageFileName(path.c_str())) {
        kind_ = Picture;
        picture_ = LoadDibWithPcdSettings(path, 1, 2);
        // An unreadable picture keeps the kind Picture but has no bitmap. Callers therefore have
        // to check PictureDib as well as the kind.
        if (picture_ && !picture_->Valid()) picture_.reset();
    } else if (ext == ".MID" || ext == ".WAV" || ext == ".RMI" || ext == ".MPG" || ext == ".VPG" || ext == ".DAT" ||
               ext == ".AVI" || ext == ".MOV") {
        media_ = std::make_unique<TMediaPreview>(this);
        if (media_->Open(path)) {
            kind_ = Media;
            media_->setGeometry(contentsRect());
            // Qt does not show a child that is added to an already visible parent by itself.
            media_->show();
        } else {
            media_.reset();
        }
    } else if (Contains(path, ".RTF") || Contains(path, ".TXT")) {
        kind_ = Text;
    } else if (Contains(path, ".ABP") || Contains(path, ".FLX")) {
        kind_ = Animation;
        if (FrameLoader()) frame_ = FrameLoader()(path, Animation);
    } else if (Contains(path, ".FLC") || Contains(path, ".FLI")) {
        kind_ = Flic;
        if (FrameLoader()) frame_ = FrameLoader()(path, Flic);
    }
    update();
}

QRect TPreviewWindow::PictureRect() const {
    const QRect area = contentsRect();
    int w = 0, h = 0;
    if (picture_) w = picture_->Width(), h = picture_->Height();
    else if (!frame_.isNull()) w = frame_.width(), h = frame_.height();
    if (w <= 0 || h <= 0) return {};
    plat::TSize fit{w, h};
    FitSizeKeepAspect(w, h, area.width(), area.height(), fit);
    // Never enlarged.
    if (w < fit.cx && h < fit.cy) fit = {w, h};
    // Centres the fitted size: 140 x 70 in an area of 140 x 140 starts 35 below its top.
    return QRect(area.left() + (area.width() - fit.cx) / 2, area.top() + (area.height() - fit.cy) / 2, fit.cx, fit.cy);
}

void TPreviewWindow::paintEvent(QPaintEvent* e) {
    QFrame::paintEvent(e);
    if (kind_ != Picture && kind_ != Flic && kind_ != Animation) return;
    const QRect r = PictureRect();
    if (r.isEmpty()) return;
    QPainter p(this);
    if (picture_) {
        // The bitmap is first drawn scaled into an image of the target size, which the Qt painter
        // then copies unscaled.
        QImage img(r.size(), QImage::Format_RGB32);
        plat::TDC dc(img);
        DrawDibBlit(dc, picture_.get(), 0, 0, picture_->Width(), picture_->Height(), 0, 0, r.width(), r.height(), true, 0);
        p.drawImage(r.topLeft(), img);
    } else {
        p.drawImage(r, frame_);
    }
}

// ---- TMMFileOpenDialog ----

TMMFileOpenDialog::TMMFileOpenDialog(QWidget* owner, uint32_t mask, const std::string& start)
    : QFileDialog(owner), template_(MediaDialogTemplate(mask)) {
    // The panel is added to the dialog's own grid layout, which only Qt's built-in dialog has; a
    // system dialog offers no place for it.
    setOption(QFileDialog::DontUseNativeDialog);
    plat::ListByNameOnly(*this);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    setNameFilters(ConvertFilter(MediaFileFilter(mask)));
    if (!start.empty() && start.size() < 260) {
        const QFileInfo fi(QString::fromStdString(plat::ToNativePath(start).string()));
        if (fi.dir().exists()) setDirectory(fi.dir().path());
        selectFile(fi.fileName());
    }
    auto* panel = new QWidget(this);
    SetControlId(panel, template_);
    preview_ = new TPreviewWindow(panel);
    for (int i = 0; i < 3; ++i) {
        info_[i] = new QLabel(panel);
        SetControlId(info_[i], IDC_MEDIA_INFO1 + i);
    }
    check_ = new QCheckBox(QStringLiteral("Vorschau"), panel);
    SetControlId(check_, IDC_MEDIA_PREVIEW_ON);
    edit_ = new QPushButton(QStringLiteral("&Bearbeiten"), panel);
    SetControlId(edit_, IDC_MEDIA_EDIT);
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (template_ == IDD_MEDIA_PREVIEW) {
        auto* box = new QVBoxLayout(panel);
        preview_->setFixedSize(146, 150);
        box->addWidget(preview_);
        for (QLabel* l : info_) box->addWidget(l);
        box->addWidget(check_);
        box->addWidget(edit_);
        box->addStretch();
        // columnCount is one past the last column, so the panel becomes a new column on the right,
        // spanning all existing rows.
        if (grid) grid->addWidget(panel, 0, grid->columnCount(), grid->rowCount(), 1);
        preview_->show();
    } else {
        auto* box = new QVBoxLayout(panel);
        textHost_ = new QTextEdit(panel);
        SetControlId(textHost_, IDC_MEDIA_TEXT);
        textHost_->setReadOnly(true);
        textHost_->setMinimumHeight(105);
        // The hidden window is still needed in the text layout: UpdatePreview relies on its
        // SetFile to tell whether the selection is a text.
        preview_->setFixedSize(0, 0);
        preview_->hide();
        for (QLabel* l : info_) l->hide();
        auto* row = new QHBoxLayout;
        row->addWidget(check_);
        row->addStretch();
        row->addWidget(edit_);
        box->addWidget(textHost_);
        box->addLayout(row);
        if (grid) grid->addWidget(panel, grid->rowCount(), 0, 1, grid->columnCount());
    }
    edit_->setEnabled(false);
    check_->setChecked(template_ == IDD_MEDIA_TEXT ? true : MediaPreviewSwitch());
    QObject::connect(this, &QFileDialog::currentChanged, this, [this](const QString& p) { SelectionChanged(p); });
    QObject::connect(check_, &QCheckBox::toggled, this, [this](bool on) { PreviewToggled(on); });
    QObject::connect(edit_, &QPushButton::clicked, this, [this] { EditClicked(); });
}

TMMFileOpenDialog::~TMMFileOpenDialog() = default;

void TMMFileOpenDialog::SelectionChanged(const QString& nativePath) {
    std::string path = nativePath.isEmpty() ? std::string() : plat::ToWindowsPath(nativePath.toStdString());
    // A path of 260 characters or more is ignored, so the previous selection and its preview stay.
    if (path.size() >= 260) return;
    selected_ = path;
    UpdatePreview();
    edit_->setEnabled(!selected_.empty() && FileExists(selected_));
}

void TMMFileOpenDialog::PreviewToggled(bool on) {
    MediaPreviewSwitch() = on;
    UpdatePreview();
}

void TMMFileOpenDialog::UpdatePreview() {
    for (QLabel* l : info_) l->clear();
    if (!MediaPreviewSwitch()) {
        // An empty path also closes a running player, so switching the preview off silences it.
        preview_->SetFile({});
        if (textHost_) textHost_->clear();
        return;
    }
    preview_->SetFile(selected_);
    if (preview_->PreviewKind() == TPreviewWindow::Picture && preview_->PictureDib()) {
        const plat::TDib* d = preview_->PictureDib();
        // The literal is split because a hex escape takes in as many hex digits as follow:
        // unsplit, the "e" would become part of \xDF. Q converts the bytes from code page 1252.
        info_[0]->setText(Q("Gr\xF6\xDF" "e: ") + QString::number(d->Width()) + "x" + QString::number(d->Height()));
        info_[1]->setText(QStringLiteral("Anzahl Farben: ") +
                          (d->NumColors() ? QString::number(d->NumColors()) : QStringLiteral("16,7M")));
        const plat::EntryInfo file = plat::QueryPath(selected_, true);
        info_[2]->setText(Q("Dateigr\xF6sse: ") +
                          QString::number(PreviewKilobytes(file.kind == plat::EntryKind::File ? file.size : 0)) + "KB");
    }
    if (textHost_) {
        textHost_->clear();
        if (preview_->PreviewKind() == TPreviewWindow::Text) {
            if (const auto raw = plat::ReadWholeFile(selected_)) {
                if (Contains(selected_, ".RTF")) plat::ReadRtf(*raw, *textHost_->document());
                else plat::ReadPlainText(*raw, *textHost_->document());
            }
        }
    }
}

void TMMFileOpenDialog::EditClicked() {
    if (selected_.empty() || !FileExists(selected_)) return;
    const std::string ext = LastExtensionUpper(selected_);
    std::string program;
    // A file without an extension or without an associated program is left alone, with no message.
    if (ext.empty() || !FindAssociatedApp(plat::ToLower1252(ext), program)) return;
    // The file goes as the program's own argument, never through a command line.
    plat::StartProgram(plat::ToNativePath(program), {plat::ToNativePath(selected_).string()});
}

// path is the starting selection and, on true, the chosen file as a Windows path. When the dialog
// is cancelled or returns no file, path is unchanged and the result is false.
bool RunMediaFileDialog(QWidget* owner, uint32_t mask, std::string& path) {
    TMMFileOpenDialog dlg(owner, mask, path);
    if (ExecDialog(dlg) != QDialog::Accepted) return false;
    const QStringList chosen = dlg.selectedFiles();
    if (chosen.isEmpty()) return false;
    path = plat::ToWindowsPath(chosen.first().toStdString());
    return true;
}
