/*
 * Builds the game's modal dialogs in the language of the edition and converts between their
 * Unicode text and the 1252 strings used outside them. Each constructor passes through Fixed for
 * border and position, creates its controls and connects the buttons. The caller fills the
 * controls, runs the dialog and reads them back only after OK; the score dialog differs, as it
 * saves its table itself. Prompts and choosers are function members set in the constructors, so a
 * caller can put its own in their place.
 */
#include "Dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "Art.h"
#include "Widgets.h"
#include "fs/Path.h"
#include "sys/MessageBox.h"
#include "sys/Shell.h"
#include "sys/WindowOwner.h"
#include "text/QtText.h"

namespace pelto {

// A null pointer counts as empty text.
QString Q(const char* t) { return plat::FromCp1252(t ? t : ""); }
QString Q(const std::string& t) { return plat::FromCp1252(t); }
std::string B(const QString& t) { return plat::ToCp1252(t); }

// A name that has no native form is shown as it is stored, so the user never sees an empty field
// for a file that is set.
std::string ShownPath(const std::string& winPath) {
    if (winPath.empty()) return {};
    const std::filesystem::path native = plat::ToNativePath(winPath);
    return native.empty() ? winPath : plat::NativeNameTo1252(native.string());
}

// The comparison goes through ShownPath because the dialog was filled with that form, not with
// before itself. It must come first: only then does an untouched field skip the conversion.
std::string StoredPath(const std::string& shown, const std::string& before) {
    if (shown == ShownPath(before)) return before;
    // A cleared field comes back empty, which the callers take as no file chosen.
    if (shown.empty() || plat::HasDrivePrefix(shown)) return shown;
    const std::string win = plat::ToWindowsPath(plat::NameFrom1252(shown));
    // A typed name that cannot be put in Windows form is kept as typed rather than lost.
    return win.empty() ? shown : win;
}

namespace {
// A drop-down list turns with the wheel only while it holds the focus.
class TDropDownList : public QComboBox {
public:
    // StrongFocus leaves out focus by wheel. With the combo box's usual policy, turning the wheel
    // over the list would first give it the focus, and the test in wheelEvent would then always
    // pass.
    explicit TDropDownList(QWidget* parent) : QComboBox(parent) { setFocusPolicy(Qt::StrongFocus); }

protected:
    void wheelEvent(QWheelEvent* e) override {
        // An ignored wheel event goes on to the parent widget.
        if (hasFocus()) QComboBox::wheelEvent(e);
        else e->ignore();
    }
};

// A fixed dialog border: a caption with the close box only, and the size of
// the dialog's layout, which neither the window manager nor the user changes.
class TFixedBorder : public QObject {
public:
    // The dialog is both the watched object and the parent, so the filter is deleted with it.
    explicit TFixedBorder(QDialog* d) : QObject(d) { d->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Polished once, just before the first show: the layout stands by then.
        // Its fixed size is given at once, before the window manager first sees
        // the window (a size fixed later leaves its frame's boxes drawn).
        if (e->type() == QEvent::Polish)
            if (QLayout* l = static_cast<QWidget*>(watched)->layout()) {
                // From here on the layout holds the dialog at its size hint, whatever resize is
                // asked for.
                l->setSizeConstraint(QLayout::SetFixedSize);
                // Applies the size now instead of at the next layout request, which would come
                // after the window is created.
                l->activate();
            }
        // False lets the dialog handle the event as well.
        return false;
    }
};

// Called at the start of each constructor, before there is a layout. That works because
// TFixedBorder looks for the layout only when the dialog is polished.
void Fixed(QDialog* d, const char* caption) {
    d->setWindowTitle(Q(caption));
    d->setModal(true);
    // CustomizeWindowHint switches off the default decorations, so only those named here appear
    // and there are no minimise or maximise boxes.
    d->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // Not leaked: the constructor makes d its parent.
    new TFixedBorder(d);
    new TScreenCentre(d, true);
}
// Returns the widget in its own type, so that a new expression can be named and assigned in one
// step.
template <class W>
W* Named(W* w, const char* name) {
    w->setObjectName(name);
    return w;
}
// When third is given, a further button is made and handed back through it. It is not connected
// here: the caller must do that, and a click on it does not close the dialog by itself.
QHBoxLayout* OkCancel(QDialog* d, const TTexts& T, QPushButton** third = nullptr, const char* thirdText = nullptr) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = Named(new QPushButton("OK", d), "OK");
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
    row->addWidget(ok);
    auto* cancel = Named(new QPushButton(Q(T.Cancel), d), "Cancel");
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    row->addWidget(cancel);
    if (third) {
        *third = Named(new QPushButton(Q(thirdText), d), "BitBtn3");
        row->addWidget(*third);
    }
    return row;
}
}  // namespace

// ---- High scores ----

TFormScore::TFormScore(Edition e, plat::Registry& reg, QWidget* parent) : QDialog(parent), e_(e), reg_(reg) {
    const TTexts& T = Texts(e);
    setObjectName("FormScore");
    Fixed(this, T.ScoreCaption);
    // Row 0 holds the mode list, rows 1 to 5 the five places and row 6 the buttons.
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(Q(T.LabBlocks), this), 0, 0, 1, 2);
    ComboBlocks = Named(new TDropDownList(this), "ComboBlocks");
    // The order of the items matters: item i stands for mode i + 1, both in the activated handler
    // and in SelectMode.
    for (const char* item : T.ScoreItems) ComboBlocks->addItem(Q(item));
    grid->addWidget(ComboBlocks, 0, 2);
    QFont f = font();
    f.setPixelSize(13);
    for (int p = 0; p < 5; ++p) {
        QFont rowFont = f;
        rowFont.setBold(p == 0);
        Labels[size_t(p)] = Named(new QLabel(QString::number(p + 1), this), ("Label" + std::to_string(p + 1)).c_str());
        LabNames[size_t(p)] = new QLabel(this);
        LabNames[size_t(p)]->setObjectName(QString("LabName%1").arg(p + 1));
        LabScores[size_t(p)] = new QLabel(this);
        LabScores[size_t(p)]->setObjectName(QString("LabScore%1").arg(p + 1));
        LabScores[size_t(p)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        LabNames[size_t(p)]->setMinimumWidth(160);
        LabScores[size_t(p)]->setMinimumWidth(70);
        for (QLabel* l : {Labels[size_t(p)], LabNames[size_t(p)], LabScores[size_t(p)]}) {
            l->setFont(rowFont);
            grid->addWidget(l, p + 1, l == Labels[size_t(p)] ? 0 : (l == LabNames[size_t(p)] ? 1 : 2));
        }
    }
    auto* row = new QHBoxLayout;
    BitBtn1 = Named(new QPushButton("OK", this), "BitBtn1");
    BitBtn2 = Named(new QPushButton(Q(T.ScoreClear), this), "BitBtn2");
    row->addWidget(BitBtn1);
    row->addWidget(BitBtn2);
    grid->addLayout(row, 6, 0, 1, 3);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { ClearClick(); });
    // activated comes only from a choice by the user. SelectMode sets the index in code and so
    // does not load the table a second time through here.
    connect(ComboBlocks, &QComboBox::activated, this, [this](int i) {
        // LoadScores is given no mode, so it has to be set in the table first.
        Table.Mode = uint8_t(i + 1);
        Table.LoadScores(reg_);
        ShowTable();
    });
    // Handed to Table.AddScore as the source of the player's name; a cancelled prompt gives
    // nullopt, which is distinct from an empty name.
    AskName = [this](const std::string& last) -> std::optional<std::string> {
        const TTexts& T = Texts(e_);
        // asked before the table shows: the box belongs to the window in front
        QInputDialog d(isVisible() ? this : plat::DefaultOwner());
        new TScreenCentre(&d, true);
        d.setWindowTitle(Q(T.ScoreCaption));
        d.setLabelText(Q(e_ == Edition::German ? T.ScorePrompt : "Enter your name"));
        d.setTextValue(Q(last));
        d.setOkButtonText("OK");
        d.setCancelButtonText(Q(T.Cancel));
        if (auto* edit = d.findChild<QLineEdit*>()) edit->setMaxLength(255);
        if (d.exec() != QDialog::Accepted) return std::nullopt;
        return B(d.textValue());
    };
}

// Esc and the close box both arrive here, since QDialog's closeEvent calls reject on a visible
// dialog. closing_ tells them apart; without it the close box would ask to clear the table.
void TFormScore::reject() {
    if (closing_) QDialog::reject();
    else ClearClick();
}

// The flag is up only during the base call, so a later Esc again counts as the clear button.
void TFormScore::closeEvent(QCloseEvent* e) {
    closing_ = true;
    QDialog::closeEvent(e);
    closing_ = false;
}

void TFormScore::SelectMode(int m) {
    Table.SelectMode(reg_, m);
    // The index is taken from the table's own mode after the call, not from m, so list and table
    // agree.
    ComboBlocks->setCurrentIndex(Table.Mode - 1);
    ShowTable();
}

void TFormScore::ShowTable() {
    for (int p = 0; p < 5; ++p) {
        // The new row's blue wins over the red of first place; a NewRow of -1 matches no row.
        const char* colour = p == Table.NewRow ? "blue" : (p == 0 ? "red" : "black");
        for (QLabel* l : {Labels[size_t(p)], LabNames[size_t(p)], LabScores[size_t(p)]})
            l->setStyleSheet(QString("color: %1").arg(colour));
        LabNames[size_t(p)]->setText(Q(Table.Names[size_t(p)]));
        LabScores[size_t(p)]->setText(Q(Table.ScoreTexts[size_t(p)]));
    }
}

int32_t TFormScore::AddScore(int32_t s) {
    // Starts as true, so that an AddScore that leaves it untouched reports no failure.
    bool saved = true;
    const int32_t r = Table.AddScore(reg_, s, AskName, &saved);
    // The rows are redrawn before a failure is reported, so the new entry already stands in them
    // when a message comes up.
    ShowTable();
    Saved(saved);
    return r;
}

void TFormScore::OkClick() {
    // Takes the blue mark off the new entry, so the table comes up plain the next time.
    Table.NewRow = -1;
    ShowTable();
    Saved(Table.SaveScores(reg_));
    // The dialog closes even if the save failed; Saved has reported that by then.
    accept();
}

void TFormScore::ClearClick() {
    const TTexts& T = Texts(e_);
    // Any answer but Yes leaves the table alone. In both cases the dialog stays open.
    if (plat::MessageBox(this, T.ScoreClearQuestion, kCaption, plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
        return;
    const bool saved = Table.Clear(reg_);
    ShowTable();
    Saved(saved);
}

void TFormScore::Saved(bool saved) {
    // The callback is optional; without one a failed save passes silently.
    if (!saved && OnSaveFailed) OnSaveFailed();
}

// ---- Preferences ----

TFormOptions::TFormOptions(Edition e, QWidget* parent) : QDialog(parent) {
    const TTexts& T = Texts(e);
    setObjectName("FormOptions");
    Fixed(this, T.OptCaption);
    auto* v = new QVBoxLayout(this);
    CheckNext = Named(new QCheckBox(Q(T.OptNext), this), "CheckNext");
    CheckSound = Named(new QCheckBox(Q(T.OptSound), this), "CheckSound");
    CheckFast = Named(new QCheckBox(Q(T.OptFast), this), "CheckFast");
    v->addWidget(CheckNext);
    v->addWidget(CheckSound);
    v->addWidget(CheckFast);
    auto* music = new QGroupBox(Q(T.OptMusicGroup), this);
    auto* mv = new QGridLayout(music);
    CheckMusic = Named(new QCheckBox(Q(T.OptMusic), music), "CheckMusic");
    EditMusic = Named(new QLineEdit(music), "EditMusic");
    EditMusic->setMinimumWidth(240);
    Button1 = Named(new QPushButton(Q(T.OptLoadMusic), music), "Button1");
    mv->addWidget(CheckMusic, 0, 0, 1, 2);
    mv->addWidget(EditMusic, 1, 0);
    mv->addWidget(Button1, 1, 1);
    v->addWidget(music);
    auto* size = new QGroupBox(Q(T.OptSizeGroup), this);
    auto* sv = new QHBoxLayout(size);
    RadioSmall = Named(new QRadioButton(Q(T.OptSmall), size), "RadioSmall");
    RadioLarge = Named(new QRadioButton(Q(T.OptLarge), size), "RadioLarge");
    sv->addWidget(RadioSmall);
    sv->addWidget(RadioLarge);
    v->addWidget(size);
    v->addLayout(OkCancel(this, T));
    // toggled follows changes made in code as well as clicks, so the field and the button keep up
    // with the box.
    connect(CheckMusic, &QCheckBox::toggled, this, [this] { CheckMusicClick(); });
    ChooseMusic = [this]() -> std::optional<QString> {
        QString f = QFileDialog::getOpenFileName(this, QString(), QString(), "MIDI files (*.MID)");
        if (f.isEmpty()) return std::nullopt;
        // A chosen name without an extension gets one: "tune" becomes "tune.MID".
        if (QFileInfo(f).suffix().isEmpty()) f += ".MID";
        return f;
    };
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (auto f = ChooseMusic()) EditMusic->setText(*f);
    });
}

void TFormOptions::CheckMusicClick() {
    EditMusic->setEnabled(CheckMusic->isChecked());
    Button1->setEnabled(CheckMusic->isChecked());
}

// ---- Keys ----

TFormKey::TFormKey(Edition e, QWidget* parent) : QDialog(parent) {
    const TTexts& T = Texts(e);
    setObjectName("FormKey");
    Fixed(this, T.KeyCaption);
    auto* grid = new QGridLayout(this);
    // Names, labels and Combos share one order, which the key arrays in DefaultClick and in the
    // main window's SetControlKeysClick must follow.
    const char* names[5] = {"ComboLeft", "ComboRight", "ComboDrop", "ComboRColor", "ComboRBlock"};
    const char* labels[5] = {T.KeyLeft, T.KeyRight, T.KeyDrop, T.KeyRColor, T.KeyRBlock};
    for (int i = 0; i < 5; ++i) {
        Combos[size_t(i)] = Named(new TDropDownList(this), names[i]);
        // Item k is key k of the key table; SelectKey and GetKey rely on index and item being the
        // same.
        for (int k = 0; k < kKeyCount; ++k) Combos[size_t(i)]->addItem(Q(KeyName(e, k)));
        grid->addWidget(new QLabel(Q(labels[i]), this), i, 0);
        grid->addWidget(Combos[size_t(i)], i, 1);
    }
    QPushButton* def = nullptr;
    grid->addLayout(OkCancel(this, T, &def, T.Default), 5, 0, 1, 2);
    connect(def, &QPushButton::clicked, this, [this] { DefaultClick(); });
}

// Lists count from 1, so list 1 is Combos[0].
void TFormKey::SelectKey(int list, uint16_t code) { Combos[size_t(list - 1)]->setCurrentIndex(KeyIndex(code)); }

uint16_t TFormKey::GetKey(int list, uint16_t old) const {
    const int i = Combos[size_t(list - 1)]->currentIndex();
    // An empty selection has index -1 and gives back old.
    return i < 0 || i >= kKeyCount ? old : kKeyCodes[size_t(i)];
}

void TFormKey::DefaultClick() {
    // Windows virtual-key codes: the left, right, down and up arrows, then the space bar.
    const uint16_t codes[5] = {37, 39, 40, 38, 32};
    for (int i = 0; i < 5; ++i) SelectKey(i + 1, codes[i]);
}

// ---- Skins ----

TFormBlocks::TFormBlocks(Edition e, QWidget* parent) : QDialog(parent) {
    const TTexts& T = Texts(e);
    setObjectName("FormBlocks");
    Fixed(this, T.SkinCaption);
    auto* v = new QVBoxLayout(this);
    RadioSolid256 = Named(new QRadioButton(Q(T.SkinSolid256), this), "RadioSolid256");
    RadioSolid = Named(new QRadioButton(Q(T.SkinSolid), this), "RadioSolid");
    RadioPyramid = Named(new QRadioButton(Q(T.SkinPyramid), this), "RadioPyramid");
    RadioNumber = Named(new QRadioButton(Q(T.SkinNumber), this), "RadioNumber");
    int set = 1;
    for (QRadioButton* r : {RadioSolid256, RadioSolid, RadioPyramid, RadioNumber}) {
        v->addWidget(r);
        // Captured by value, set keeps this button's number after the loop has moved on. Switching
        // buttons sends toggled twice, and only the one turned on loads pictures.
        connect(r, &QRadioButton::toggled, this, [this, set](bool on) {
            if (on) LoadPreview(set);
        });
        ++set;
    }
    auto* group = new QGroupBox(Q(T.SkinPreview), this);
    auto* row = new QHBoxLayout(group);
    for (int i = 0; i < 7; ++i) {
        Images[size_t(i)] = new QLabel(group);
        Images[size_t(i)]->setObjectName(QString("Image%1").arg(i + 1));
        Images[size_t(i)]->setFixedSize(26, 22);
        row->addWidget(Images[size_t(i)]);
    }
    v->addWidget(group);
    v->addLayout(OkCancel(this, T));
    // Must come last: the toggled signal runs LoadPreview(2) at once, which needs all seven Images
    // to exist.
    RadioSolid->setChecked(true);
}

// Pictures are numbered from 1 behind the set's prefix. They stay in Pictures as well as on
// screen, because the main window takes its skins from there after OK.
void TFormBlocks::LoadPreview(int set) {
    const char* prefix = art::SkinPrefix(set);
    for (int i = 0; i < 7; ++i) {
        Pictures[size_t(i)] = art::SkinBitmap(prefix + std::to_string(i + 1));
        Images[size_t(i)]->setPixmap(QPixmap::fromImage(Pictures[size_t(i)]));
    }
}

// The numbers are those LoadPreview takes; 4 is what remains when none of the first three is
// checked.
int TFormBlocks::Checked() const {
    if (RadioSolid256->isChecked()) return 1;
    if (RadioSolid->isChecked()) return 2;
    if (RadioPyramid->isChecked()) return 3;
    return 4;
}

// ---- Background ----

const char* const TFormScreen::kFilter =
    "All (*.bmp;*.ico;*.emf;*.wmf;*.jpg;*.jpeg)|*.bmp;*.ico;*.emf;*.wmf;*.jpg;*.jpeg|Bitmaps (*.bmp)|*.bmp|"
    "Icons (*.ico)|*.ico|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf|JPEG files (*.jpg;*.jpeg)|"
    "*.jpg;*.jpeg";

TFormScreen::TFormScreen(Edition e, bool deep, const std::string& folder, QWidget* parent)
    : QDialog(parent), deep_(deep), folder_(folder) {
    const TTexts& T = Texts(e);
    setObjectName("FormScreen");
    Fixed(this, T.BgCaption);
    auto* v = new QVBoxLayout(this);
    // Fills one group of controls for the well or its surroundings; n changes only the object
    // names.
    auto make = [&](TGroup& g, const char* title, int n) {
        auto* box = new QGroupBox(Q(title), this);
        auto* grid = new QGridLayout(box);
        const bool inner = n == 1;
        // Both radio buttons have box as parent, which makes them exclude each other but not those
        // of the other group.
        g.RadioSolid = new QRadioButton(Q(T.BgUseColor), box);
        g.RadioSolid->setObjectName(QString("RadioSolid%1").arg(n));
        g.Panel = new QLabel(box);
        g.Panel->setObjectName(inner ? "Panel1" : "Panel2");
        g.Panel->setFixedSize(40, 20);
        g.Panel->setAutoFillBackground(true);
        g.ButtonColor = new QPushButton(Q(T.BgSelectColor), box);
        g.ButtonColor->setObjectName(inner ? "Button2" : "Button3");
        g.RadioImage = new QRadioButton(Q(T.BgUseImage), box);
        g.RadioImage->setObjectName(QString("RadioImage%1").arg(n));
        g.EditImage = new QLineEdit(box);
        g.EditImage->setObjectName(QString("EditImage%1").arg(n));
        g.CheckTile = new QCheckBox(Q(T.BgTile), box);
        g.CheckTile->setObjectName(QString("CheckTile%1").arg(n));
        g.ButtonImage = new QPushButton(Q(T.BgSelectImage), box);
        g.ButtonImage->setObjectName(inner ? "Button1" : "Button4");
        grid->addWidget(g.RadioSolid, 0, 0);
        grid->addWidget(g.Panel, 0, 1);
        grid->addWidget(g.ButtonColor, 0, 2);
        grid->addWidget(g.RadioImage, 1, 0);
        grid->addWidget(g.EditImage, 1, 1);
        grid->addWidget(g.CheckTile, 2, 0);
        grid->addWidget(g.ButtonImage, 1, 2);
        v->addWidget(box);
        // The lambdas keep a pointer to the member group. Capturing g by value would copy it, and
        // SetColor would then change the copy's Color.
        TGroup* gp = &g;
        connect(g.ButtonColor, &QPushButton::clicked, this, [this, gp] {
            if (auto c = ChooseColor(gp->Color)) {
                // A chosen colour also switches the group to solid; a cancelled chooser changes
                // nothing.
                gp->RadioSolid->setChecked(true);
                SetColor(*gp, *c);
            }
        });
        connect(g.ButtonImage, &QPushButton::clicked, this, [this, gp] {
            if (auto f = ChooseImage(gp->EditImage->text())) ImageChosen(*gp, *f);
        });
    };
    make(Inner, T.BgInner, 1);
    make(Outer, T.BgOuter, 2);
    QPushButton* def = nullptr;
    v->addLayout(OkCancel(this, T, &def, T.Default));
    connect(def, &QPushButton::clicked, this, [this] { DefaultClick(); });
    ChooseColor = [this](uint32_t c) -> std::optional<uint32_t> {
        // Colours are packed with red in the lowest byte, then green, then blue: 0x0000FF is pure
        // red.
        QColor q = QColorDialog::getColor(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)), this);
        if (!q.isValid()) return std::nullopt;
        return uint32_t(q.red() | (q.green() << 8) | (q.blue() << 16));
    };
    ChooseImage = [this](const QString& start) -> std::optional<QString> {
        // The text goes to stored form and back, so a typed Windows-form name also becomes a
        // native starting place.
        QString f = QFileDialog::getOpenFileName(this, QString(), Q(ShownPath(StoredPath(B(start), ""))),
                                                 "All (*.bmp *.ico *.emf *.wmf *.jpg *.jpeg);;Bitmaps (*.bmp);;"
                                                 "Icons (*.ico);;Enhanced Metafiles (*.emf);;Metafiles (*.wmf);;"
                                                 "JPEG files (*.jpg *.jpeg)");
        if (f.isEmpty()) return std::nullopt;
        if (QFileInfo(f).suffix().isEmpty()) f += ".BMP";
        return f;
    };
}

void TFormScreen::SetColor(TGroup& g, uint32_t c) {
    // The top byte is dropped, so the caller reads back a plain 24-bit colour.
    g.Color = c & 0xFFFFFF;
    QPalette pal = g.Panel->palette();
    pal.setColor(QPalette::Window, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    g.Panel->setPalette(pal);
}

void TFormScreen::ImageChosen(TGroup& g, const QString& file) {
    g.RadioImage->setChecked(true);
    g.EditImage->setText(file);
    // Upper-cased first, so "a.ico" counts too. For an icon the tile box is ticked and locked; for
    // other files it is freed with its tick unchanged.
    const bool ico = file.toUpper().endsWith(".ICO");
    if (ico) g.CheckTile->setChecked(true);
    g.CheckTile->setEnabled(!ico);
}

void TFormScreen::DefaultClick() {
    // With deep colour both groups go to tiled pictures, otherwise to solid colours.
    for (TGroup* g : {&Inner, &Outer}) {
        (deep_ ? g->RadioImage : g->RadioSolid)->setChecked(true);
        g->CheckTile->setChecked(deep_);
        g->CheckTile->setEnabled(true);
    }
    // The colours, black and mid grey, are set in both cases, ready for a switch to solid.
    SetColor(Inner, 0);
    SetColor(Outer, 0x808080);
    // The file name is appended as it stands, so folder_ must end in a backslash.
    Inner.EditImage->setText(deep_ ? Q(ShownPath(folder_ + "texture2.bmp")) : QString());
    Outer.EditImage->setText(deep_ ? Q(ShownPath(folder_ + "texture1.bmp")) : QString());
}

// ---- About ----

TFormAbout::TFormAbout(Edition e, QWidget* parent) : QDialog(parent) {
    const TTexts& T = Texts(e);
    setObjectName("FormAbout");
    Fixed(this, "About");
    auto* v = new QVBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap::fromImage(art::Icon()));
    v->addWidget(icon);
    auto* title = Named(new QLabel(Q(T.AboutTitle), this), "LabelTitle");
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    v->addWidget(title);
    v->addWidget(Named(new QLabel(kVersion, this), "LabelVersion"));
    struct Link {
        const char *name, *text, *url;
    };
    for (Link l : {Link{"Label8", "pelto.morvenholt.example", "https://pelto.morvenholt.example/"},
                   Link{"Label9", "www.morvenholt.example", "https://www.morvenholt.example/"}}) {
        auto* lab = Named(new QLabel(QString("<a href=\"%1\" style=\"color: blue\">%2</a>").arg(l.url, l.text), this), l.name);
        lab->setTextFormat(Qt::RichText);  // the links
        lab->setCursor(Qt::PointingHandCursor);
        // Were this on, the label would open links itself and never emit linkActivated.
        lab->setOpenExternalLinks(false);
        connect(lab, &QLabel::linkActivated, this, [](const QString& url) { plat::OpenUrl(B(url)); });
        v->addWidget(lab);
    }
    auto* ok = Named(new QPushButton("OK", this), "OK");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    v->addWidget(ok);
}

}  // namespace pelto
