/*
 * Lets the user edit a background and see the result at once. The constructor clones the caller's
 * TBackground, and the controls and the preview work on that clone. A change of type, pattern,
 * colour or picture ends in UpdateControls, which enables the controls that fit the kind, stores
 * the kind, reloads the clone and repaints the preview. The linked flag is the exception: it is
 * read from its check box only on OK, just before the clone is assigned back. Cancelling leaves
 * the caller's object untouched.
 */
#include "BkGndDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>

#include "controls/Buttons.h"
#include "controls/DialogSupport.h"
#include "controls/Dialogs.h"
#include "controls/ListBox.h"
#include "dialogs/MediaFileDialog.h"
#include "gdi/Gdi.h"
#include "sys/StringTable.h"
#include "text/QtText.h"

namespace {

// Maps a position in the type list to a fill kind. The order must match the strings that start at
// IDS_BKGND_KIND_FIRST, since both are read with the same index.
constexpr int kKindOfEntry[plat::kBkgndKindCount] = {BackgroundKind::None,         BackgroundKind::Solid,     BackgroundKind::GradientDown,
                                  BackgroundKind::GradientUp,   BackgroundKind::Stretched, BackgroundKind::Tiled,
                                  BackgroundKind::Pattern};

}  // namespace

// ---- TPeepHole ----

TPeepHole::TPeepHole(QWidget* parent, const TBackground* background) : QPushButton(parent), background_(background) {
    SetControlId(this, IDC_BKGND_PREVIEW);
    setEnabled(false);
    setFocusPolicy(Qt::NoFocus);
}

QImage TPeepHole::Render() const {
    // A QImage with a zero side is null and cannot be painted on, so a collapsed widget still gets
    // one pixel.
    QImage img(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    img.fill(Qt::white);
    plat::TDC dc(img);
    if (background_) background_->Paint(dc, {0, 0, img.width(), img.height()}, {0, 0}, true);
    return img;
}

void TPeepHole::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, Render());
    p.setPen(Qt::black);
    // Qt draws an outline one pixel past the rectangle's size, so a widget 150 wide needs 149 to
    // keep its right edge visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- TBkGndDlg ----

TBkGndDlg::TBkGndDlg(QWidget* parent, TBackground& background)
    : QDialog(parent), background_(background), copy_(std::make_unique<TBackground>(background)) {
    RegisterControlStrings();
    SetControlId(this, IDD_BKGND);
    setWindowTitle(QStringLiteral("Hintergrund"));
    auto* grid = new QGridLayout(this);
    // Drop-down lists: the wheel turns the focused one only, a letter finds the next item.
    type_ = new TNotifyComboBox(this);
    SetControlId(type_, IDC_BKGND_TYPE);
    pattern_ = new TNotifyComboBox(this);
    SetControlId(pattern_, IDC_BKGND_PATTERN);
    bitmaps_ = new QPushButton(QStringLiteral("Bitmaps..."), this);
    SetControlId(bitmaps_, IDC_BKGND_BITMAPS);
    colors_ = new QPushButton(QStringLiteral("Farben ..."), this);
    SetControlId(colors_, IDC_BKGND_COLORS);
    endColor_ = new QPushButton(QStringLiteral("Endfarbe..."), this);
    SetControlId(endColor_, IDC_BKGND_END_COLOR);
    reference_ = new QCheckBox(QStringLiteral("Referenz"), this);
    SetControlId(reference_, IDC_BKGND_REFERENCE);
    peep_ = new TPeepHole(this, copy_.get());
    peep_->setMinimumSize(150, 110);
    help_ = new THelpButton(this, IDHELP_CTL);
    help_->setText(QStringLiteral("&Hilfe"));
    help_->SetHelpContext(480);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok, IDOK_CTL);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Abbruch"), this);
    SetControlId(cancel, IDCANCEL_CTL);
    grid->addWidget(new QLabel(QStringLiteral("Hintergrundtyp:"), this), 0, 0);
    grid->addWidget(type_, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Muster:"), this), 2, 0);
    grid->addWidget(pattern_, 3, 0);
    grid->addWidget(bitmaps_, 4, 0);
    grid->addWidget(reference_, 5, 0);
    grid->addWidget(colors_, 6, 0);
    grid->addWidget(endColor_, 7, 0);
    grid->addWidget(peep_, 0, 1, 6, 1);
    grid->addWidget(ok, 0, 2);
    grid->addWidget(cancel, 1, 2);
    grid->addWidget(help_, 2, 2);

    // Set-up.
    reference_->setChecked(background_.Flags & kBackgroundLinked);
    for (int i = 0; i < plat::kBkgndKindCount; ++i) type_->addItem(DialogText(this, plat::IDS_BKGND_KIND_FIRST + i), kKindOfEntry[i]);
    for (int i = 0; i < plat::kBkgndPatternCount; ++i) pattern_->addItem(DialogText(this, plat::IDS_BKGND_PATTERN_FIRST + i));
    // A pattern outside 0 to 11 leaves the list without a selection. If the kind is Pattern,
    // UpdateControls then stores 0: 15 gives index -1, which becomes 0.
    pattern_->setCurrentIndex(copy_->Pattern >= 0 && copy_->Pattern < 12 ? copy_->Pattern : -1);
    type_->setCurrentIndex(type_->findData(int(background_.Kind)));
    UpdateControls();

    // The signals are connected only after the lists are filled. Adding the first item to an empty
    // combo box already changes its index, and UpdateControls would then write a half-built state
    // into the copy.
    QObject::connect(type_, &QComboBox::currentIndexChanged, this, [this] { TypeChanged(); });
    QObject::connect(pattern_, &QComboBox::currentIndexChanged, this, [this] { PatternChanged(); });
    QObject::connect(colors_, &QPushButton::clicked, this, [this] { ColorsClicked(); });
    QObject::connect(endColor_, &QPushButton::clicked, this, [this] { EndColorClicked(); });
    QObject::connect(bitmaps_, &QPushButton::clicked, this, [this] { BitmapsClicked(); });
    QObject::connect(ok, &QPushButton::clicked, this, [this] { ConfirmClicked(); });
    QObject::connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    QObject::connect(help_, &QPushButton::clicked, help_, &THelpButton::ShowHelp);
}

TBkGndDlg::~TBkGndDlg() = default;

void TBkGndDlg::UpdateControls() {
    if (type_->currentIndex() < 0) return;
    // Disabling a focused widget takes its focus away. The focus is noted here and given back in
    // the Pattern case, so the user can go on stepping through patterns with the keyboard.
    const bool patternHadFocus = pattern_->hasFocus();
    pattern_->setEnabled(false);
    colors_->setEnabled(false);
    bitmaps_->setEnabled(false);
    reference_->setEnabled(false);
    endColor_->setEnabled(false);
    // Resets the caption that a gradient changes to the start colour, so it does not linger on a
    // solid fill.
    colors_->setText(DialogText(this, plat::IDS_BKGND_COLOURS));
    int kind = type_->currentData().toInt();
    switch (kind) {
    case BackgroundKind::Pattern:
        pattern_->setEnabled(true);
        copy_->Pattern = int16_t(std::max(0, pattern_->currentIndex()));
        if (patternHadFocus) pattern_->setFocus();
        break;
    case BackgroundKind::Solid: colors_->setEnabled(true); break;
    case BackgroundKind::Stretched:
    case BackgroundKind::Tiled:
        bitmaps_->setEnabled(true);
        reference_->setEnabled(true);
        break;
    case BackgroundKind::GradientDown:
    case BackgroundKind::GradientUp:
        colors_->setEnabled(true);
        colors_->setText(DialogText(this, plat::IDS_BKGND_START_COLOUR));
        endColor_->setEnabled(true);
        break;
    default: kind = BackgroundKind::None; break;
    }
    copy_->Kind = int16_t(kind);
    // Kind and pattern must be stored before the reload, and the reload must precede the repaint,
    // because the preview paints this same object.
    copy_->Reload();
    peep_->update();
}

void TBkGndDlg::ColorsClicked() {
    if (RunColorDialog(this, copy_->Color1)) UpdateControls();
}

void TBkGndDlg::EndColorClicked() {
    if (RunColorDialog(this, copy_->Color2)) UpdateControls();
}

void TBkGndDlg::BitmapsClicked() {
    // The file name is both the starting point and the result. The file dialog changes it only
    // when a file is accepted, so cancelling keeps the old picture.
    if (RunMediaFileDialog(this, kMediaMaskPictures, copy_->FileName)) UpdateControls();
}

void TBkGndDlg::ConfirmClicked() {
    // The third check box state, partially checked, matches neither branch and leaves the flag as
    // it was.
    if (reference_->checkState() == Qt::Checked) copy_->Flags |= kBackgroundLinked;
    else if (reference_->checkState() == Qt::Unchecked) copy_->Flags &= ~kBackgroundLinked;
    background_.Assign(*copy_);
    accept();
}
