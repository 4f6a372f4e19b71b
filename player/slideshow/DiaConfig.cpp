/*
 * Edits the settings of a picture show: the picture list with sound and captions per picture, the
 * global values and the keys. The dialog works directly on the caller's options, so there is no
 * set of old values to go back to. Row i of the list and options_.Pictures[i] stand for the same
 * picture, and methods that change one change the other. SelectPicture stores the visible picture
 * fields in the picture currentPicture_ names and then loads the selected one. StoreGlobals
 * collects the remaining controls before the show is tested or the dialog is finished.
 */
#include "DiaConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <cctype>

#include "DiaShow.h"
#include "core/ModalHold.h"
#include "foundation/Paths.h"
#include "foundation/WindowHelpers.h"
#include "dialogs/BkGndDlg.h"
#include "controls/Buttons.h"
#include "controls/DialogSupport.h"
#include "controls/ListBox.h"
#include "controls/Dialogs.h"
#include "controls/EditLimit.h"
#include "sys/StringTable.h"
#include "text/QtText.h"

namespace {

// The position in this list is the number kept in NextKey, PrevKey and CancelKey, so entries must
// not be reordered or inserted in the middle.
constexpr const char* kKeyNames[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10",
                                     "ESCAPE", "ENTER", "Linke Maustaste", "Rechte Maustaste"};
constexpr const char* kSoundFilter = "Sound-Dateien|*.wav|*.mid|";

// The options hold Windows-1252 bytes and the controls QString; Text and Bytes are the two ways
// across.
QString Text(const std::string& s) { return plat::FromCp1252(s); }
std::string Bytes(const QString& s) { return plat::ToCp1252(s); }

// A text put into an edit shows from its start, the caret before it.
void ShowText(QLineEdit* edit, const QString& text) {
    SetEditText(edit, text);
    edit->setCursorPosition(0);
}

// An index outside the filled entries shows as no choice. StoreGlobals skips a box without a
// choice, so a stored global value that the dialog cannot show is kept.
void Select(QComboBox* box, int index) { box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1); }

}  // namespace

// Turns typed seconds into milliseconds. Leading blanks and a sign are taken, and reading stops at
// the first character that does not fit. "1,5" gives 1500, "0.25" gives 250, and text without a
// number gives 0, as does a negative one.
uint32_t DiaSecondsToMs(const std::string& text) {
    const std::string s = text.substr(0, 63);
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int64_t seconds = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        seconds = seconds * 10 + (s[i] - '0');
        // Capping inside the loop keeps a long row of digits from overflowing, while the digits
        // are still consumed so that decimals behind them are found. 2147483 is the largest whole
        // number of seconds whose milliseconds fit in a signed 32-bit value.
        if (seconds > 2147483) seconds = 2147483;
    }
    // Decimals after a comma or point, to the millisecond; further digits are ignored.
    int64_t ms = 0;
    if (i + 1 < s.size() && (s[i] == ',' || s[i] == '.') && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
        // The digits weigh 100, 10 and 1; when the scale reaches 0 the loop ends. "1,2345" adds
        // 200 + 30 + 4.
        int scale = 100;
        for (++i; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && scale > 0; ++i, scale /= 10)
            ms += (s[i] - '0') * scale;
    }
    if (negative) return 0;
    return uint32_t(std::min<int64_t>(seconds * 1000 + ms, 2147483000));
}

std::string DiaMsToSecondsText(uint32_t ms) {
    // Rounded to the nearest tenth: 1250 becomes 13 tenths and shows as "1,3", 1249 shows as
    // "1,2", and 2000 as "2" without a decimal. The 64-bit sum keeps the added 50 from wrapping
    // for values near the top of the range.
    const uint32_t tenths = uint32_t((uint64_t(ms) + 50) / 100);
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10) text += "," + std::to_string(tenths % 10);
    return text;
}

// Positions and sizes are in dialog units, turned into pixels by DluX and DluY. Controls with an
// id are looked up by it later, and SetupWindow comes last because it needs them to exist. The
// options are held by reference and must outlive the dialog.
TDiaConfigDialog::TDiaConfigDialog(QWidget* owner, TDiaOption& options) : QDialog(owner), options_(options) {
    setObjectName("DIASHOW_CONFIG");
    setWindowTitle("Diashow konfigurien");
    QFont font(QStringLiteral("MS Sans Serif"));  // the template's 8-point font
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(DluX(425), DluY(259));
    PlaceAtTemplatePosition(this, 40, 45);

    pictures_ = new TNotifyListBox(this);
    SetControlId(pictures_, IDC_DIA_PICTURES);
    pictures_->setGeometry(DluX(3), DluY(5), DluX(289), DluY(55));
    // Sorting would move rows away from their pictures, because the row number is used as the
    // index into options_.Pictures.
    pictures_->setSortingEnabled(false);
    // Every choice notifies, also of the picture shown already: its values are stored.
    pictures_->OnSelChange = [this] { SelectPicture(); };

    connect(AddButton(IDC_DIA_INSERT, "Einf\xC3\xBCgen", 2, 58, 38, 14), &QPushButton::clicked, this, [this] { Insert(); });
    connect(AddButton(IDC_DIA_DELETE, "L\xC3\xB6schen", 41, 58, 38, 14), &QPushButton::clicked, this, [this] { Delete(); });
    AddCheck(IDC_DIA_PIC_SOUND_ON, "Sound", 110, 60, 34, 12);
    connect(AddButton(IDC_DIA_PIC_SOUND, "...", 150, 59, 15, 13), &QPushButton::clicked, this, [this] { PictureSound(); });
    connect(AddButton(IDC_DIA_UP, "Oben", 238, 58, 27, 14), &QPushButton::clicked, this, [this] { Move(-1); });
    connect(AddButton(IDC_DIA_DOWN, "Unten", 266, 58, 27, 14), &QPushButton::clicked, this, [this] { Move(1); });
    AddStatic("Lokale Beschriftung:", 2, 75, 89, 8);
    AddStatic("Kopfzeile:", 7, 89, 36, 8);
    AddEdit(IDC_DIA_PIC_HEADER, 45, 87, 87, 12, 0);
    connect(AddButton(IDC_DIA_PIC_HEADER_FONT, "Schrift...", 135, 86, 43, 14), &QPushButton::clicked, this, [this] { PictureFont(true); });
    AddStatic("Ausrichtung:", 186, 89, 44, 8);
    AddList(IDC_DIA_PIC_HEADER_ALIGN, 230, 87, 50, 53);
    AddStatic("Fu\xC3\x9Fzeile:", 7, 104, 36, 8);
    AddEdit(IDC_DIA_PIC_FOOTER, 45, 103, 87, 12, 0);
    connect(AddButton(IDC_DIA_PIC_FOOTER_FONT, "Schrift...", 135, 102, 43, 14), &QPushButton::clicked, this, [this] { PictureFont(false); });
    AddStatic("Ausrichtung:", 186, 105, 44, 8);
    AddList(IDC_DIA_PIC_FOOTER_ALIGN, 230, 103, 50, 53);
    // The literal is split after the escape, since the following "be" would be read as more hex
    // digits.
    AddGroup("\xC3\x9C" "berg\xC3\xA4nge", 4, 118, 276, 30);
    AddStatic("Typ:", 10, 132, 34, 8);
    AddList(IDC_DIA_TRANSITION, 47, 130, 109, 121);
    AddStatic("\xC3\x9C" "bergangsdauer/sec:", 165, 131, 72, 8);
    // The time fields take at most 8 characters; the 0 passed for the caption fields sets no
    // limit.
    AddEdit(IDC_DIA_TRANSITION_TIME, 241, 129, 32, 12, 8);
    AddGroup("Automatischer Seitenwechsel", 4, 149, 276, 30);
    AddStatic("Umbl\xC3\xA4ttern nach:", 24, 163, 67, 8);
    AddEdit(IDC_DIA_PAGE_TIME, 94, 161, 32, 12, 8);
    AddStatic("sec", 129, 162, 12, 8);
    AddCheck(IDC_DIA_ENDLESS, "Endlosmodus", 180, 160, 55, 12);
    AddGroup("Seitenhintergrund/musik", 4, 180, 276, 32);
    connect(AddButton(IDC_DIA_BACKGROUND, "Hintergrund", 11, 192, 50, 14), &QPushButton::clicked, this, [this] { Background(); });
    // Connected to clicked, which reports the user's clicks and not setChecked, so SetupWindow has
    // to call BackgroundSoundToggled itself.
    connect(AddCheck(IDC_DIA_BK_SOUND_ON, "Sound", 71, 193, 37, 12), &QCheckBox::clicked, this, [this] { BackgroundSoundToggled(); });
    connect(AddButton(IDC_DIA_BK_SOUND, "...", 108, 192, 13, 14), &QPushButton::clicked, this, [this] { BackgroundSound(); });
    AddGroup("Globale Beschriftung", 4, 213, 276, 42);
    AddStatic("Kopfzeile:", 9, 224, 36, 8);
    AddEdit(IDC_DIA_HEADER, 47, 222, 87, 12, 0);
    connect(AddButton(IDC_DIA_HEADER_FONT, "Schrift...", 137, 221, 43, 14), &QPushButton::clicked, this, [this] { GlobalFont(true); });
    AddStatic("Ausrichtung:", 184, 224, 44, 8);
    AddList(IDC_DIA_HEADER_ALIGN, 229, 222, 50, 53);
    AddStatic("Fu\xC3\x9Fzeile:", 9, 239, 36, 8);
    AddEdit(IDC_DIA_FOOTER, 47, 238, 87, 12, 0);
    connect(AddButton(IDC_DIA_FOOTER_FONT, "Schrift...", 137, 237, 43, 14), &QPushButton::clicked, this, [this] { GlobalFont(false); });
    AddStatic("Ausrichtung:", 184, 240, 44, 8);
    AddList(IDC_DIA_FOOTER_ALIGN, 229, 238, 50, 53);
    AddGroup("Steuerung", 283, 118, 139, 61);
    AddStatic("Seite vor mit:", 288, 130, 43, 10);
    AddList(IDC_DIA_NEXT_KEY, 346, 128, 73, 64);
    AddStatic("Abbruch mit:", 288, 144, 43, 10);
    AddList(IDC_DIA_CANCEL_KEY, 346, 143, 73, 64);
    AddStatic("Seite zur\xC3\xBC" "ck mit:", 288, 160, 57, 10);
    AddList(IDC_DIA_PREV_KEY, 346, 158, 73, 64);
    AddGroup("PCD-Datei Ladeoptionen", 283, 181, 139, 74);
    AddStatic("Aufl\xC3\xB6sung:", 288, 194, 43, 8);
    AddList(IDC_DIA_PCD_RESOLUTION, 346, 192, 73, 51);
    AddStatic("Farbtiefe:", 288, 209, 34, 8);
    AddList(IDC_DIA_PCD_DEPTH, 346, 206, 73, 49);
    QPushButton* finish = AddButton(IDOK_CTL, "Beenden", 307, 6, 50, 14);
    finish->setDefault(true);
    connect(finish, &QPushButton::clicked, this, [this] { Finish(); });
    connect(AddButton(IDC_DIA_TEST, "&Test", 307, 23, 50, 14), &QPushButton::clicked, this, [this] { Test(); });
    help_ = new THelpButton(this, IDHELP_CTL);
    help_->setText("&Hilfe");
    help_->setGeometry(DluX(307), DluY(40), DluX(50), DluY(14));
    help_->SetHelpContext(780);
    SetupWindow();
}

TDiaConfigDialog::~TDiaConfigDialog() = default;

QPushButton* TDiaConfigDialog::AddButton(int id, const char* text, int x, int y, int w, int h) {
    auto* b = new QPushButton(QString::fromUtf8(text), this);
    SetControlId(b, id);
    b->setGeometry(DluX(x), DluY(y), DluX(w), DluY(h));
    return b;
}

QCheckBox* TDiaConfigDialog::AddCheck(int id, const char* text, int x, int y, int w, int h) {
    auto* c = new QCheckBox(QString::fromUtf8(text), this);
    SetControlId(c, id);
    c->setGeometry(DluX(x), DluY(y), DluX(w), DluY(h));
    return c;
}

QComboBox* TDiaConfigDialog::AddList(int id, int x, int y, int w, int h) {
    // Drop-down lists: a typed letter selects the next entry that begins with it.
    auto* c = new TNotifyComboBox(this);
    SetControlId(c, id);
    // The height h is that of the open list. The closed box is at most 12 units high, and the full
    // h goes to SetDropHeight.
    c->setGeometry(DluX(x), DluY(y), DluX(w), DluY(std::min(h, 12)));
    c->SetDropHeight(DluY(h));
    return c;
}

QLineEdit* TDiaConfigDialog::AddEdit(int id, int x, int y, int w, int h, int limit) {
    auto* e = new QLineEdit(this);
    SetControlId(e, id);
    if (limit > 0) new TEditLimit(e, limit);
    e->setGeometry(DluX(x), DluY(y), DluX(w), DluY(h));
    return e;
}

void TDiaConfigDialog::AddStatic(const char* text, int x, int y, int w, int h) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    l->setGeometry(DluX(x), DluY(y), DluX(w), DluY(h));
}

void TDiaConfigDialog::AddGroup(const char* text, int x, int y, int w, int h) {
    auto* g = new QGroupBox(QString::fromUtf8(text), this);
    g->setGeometry(DluX(x), DluY(y), DluX(w), DluY(h));
    // Behind its siblings, so the frame neither covers the controls inside it nor takes their
    // clicks.
    g->lower();
}

void TDiaConfigDialog::EnableId(int id, bool on) { DialogControl(this, id)->setEnabled(on); }

int TDiaConfigDialog::Selected() const { return pictures_->currentRow(); }

// Boxes are filled before anything is chosen in them, as Select checks the index against the
// number of entries. The picture list is filled before BackgroundSoundToggled runs, because that
// depends on whether a picture is selected.
void TDiaConfigDialog::SetupWindow() {
    help_->hide();
    auto* transitions = DialogControl<QComboBox>(this, IDC_DIA_TRANSITION);
    for (int i = 0; i < kDiaTransitionCount; ++i) transitions->addItem(DialogText(this, IDS_DIA_TRANSITION_FIRST + i));
    for (int id : {IDC_DIA_HEADER_ALIGN, IDC_DIA_FOOTER_ALIGN, IDC_DIA_PIC_HEADER_ALIGN, IDC_DIA_PIC_FOOTER_ALIGN}) {
        auto* box = DialogControl<QComboBox>(this, id);
        for (int i = 0; i < kDiaAlignCount; ++i) box->addItem(DialogText(this, IDS_DIA_ALIGN_FIRST + i));
    }
    for (int id : {IDC_DIA_NEXT_KEY, IDC_DIA_CANCEL_KEY, IDC_DIA_PREV_KEY}) {
        auto* box = DialogControl<QComboBox>(this, id);
        for (const char* k : kKeyNames) box->addItem(QString::fromUtf8(k));
    }
    for (int i = 0; i < kPcdResolutionCount; ++i)
        DialogControl<QComboBox>(this, IDC_DIA_PCD_RESOLUTION)->addItem(DialogText(this, IDS_PCD_RESOLUTION_FIRST + i));
    for (int i = 0; i < kPcdDepthCount; ++i)
        DialogControl<QComboBox>(this, IDC_DIA_PCD_DEPTH)->addItem(DialogText(this, IDS_PCD_DEPTH_FIRST + i));
    Select(DialogControl<QComboBox>(this, IDC_DIA_PIC_HEADER_ALIGN), 1);
    Select(DialogControl<QComboBox>(this, IDC_DIA_PIC_FOOTER_ALIGN), 1);

    Select(transitions, options_.Transition);
    ShowText(DialogControl<QLineEdit>(this, IDC_DIA_TRANSITION_TIME), Text(DiaMsToSecondsText(options_.TransitionTime)));
    ShowText(DialogControl<QLineEdit>(this, IDC_DIA_PAGE_TIME), Text(DiaMsToSecondsText(options_.PageTime)));
    DialogControl<QCheckBox>(this, IDC_DIA_ENDLESS)->setChecked(options_.Endless != 0);
    // The resolution is stored from 1 and shown from 0; the colour depth below is stored from 0.
    Select(DialogControl<QComboBox>(this, IDC_DIA_PCD_RESOLUTION), options_.PcdResolution - 1);
    Select(DialogControl<QComboBox>(this, IDC_DIA_PCD_DEPTH), options_.PcdColorDepth);
    DialogControl<QCheckBox>(this, IDC_DIA_BK_SOUND_ON)->setChecked(options_.BackgroundSoundOn != 0);
    ShowText(DialogControl<QLineEdit>(this, IDC_DIA_HEADER), Text(options_.HeaderText));
    ShowText(DialogControl<QLineEdit>(this, IDC_DIA_FOOTER), Text(options_.FooterText));
    Select(DialogControl<QComboBox>(this, IDC_DIA_HEADER_ALIGN), options_.HeaderAlign);
    Select(DialogControl<QComboBox>(this, IDC_DIA_FOOTER_ALIGN), options_.FooterAlign);
    Select(DialogControl<QComboBox>(this, IDC_DIA_NEXT_KEY), options_.NextKey);
    Select(DialogControl<QComboBox>(this, IDC_DIA_PREV_KEY), options_.PrevKey);
    Select(DialogControl<QComboBox>(this, IDC_DIA_CANCEL_KEY), options_.CancelKey);
    FillPictureList();
    BackgroundSoundToggled();
    setWindowTitle(DialogText(this, IDS_DIA_CONFIG_CAPTION));
    pictureFilter_ = DialogString(this, IDS_DIA_PICTURE_FILTER);
    // Centred at the size it shows in (its texts fitted), and again with a window manager's frame.
    FitDialogTexts(this);
    CenterWindow(this, nullptr);
    CentreOnScreenWithFrame(this);
}

void TDiaConfigDialog::FillPictureList() {
    const QSignalBlocker block(pictures_);
    pictures_->clear();
    for (const auto& p : options_.Pictures) pictures_->addItem(Text(p->Path));
    // With -1 SelectPicture only loads, instead of first writing the contents of the controls into
    // a picture.
    currentPicture_ = -1;
    pictures_->setCurrentRow(pictures_->count() > 0 ? 0 : -1);
    SelectPicture();
}

// Brings the buttons in line with the selection, stores the fields of the previous picture and
// loads those of the new one. Called with the selection unchanged, it writes the fields to the
// picture and shows them again, which is how Finish, Test, Delete and Move save edits in progress.
void TDiaConfigDialog::SelectPicture() {
    const int s = Selected();
    // These controls are enabled first and then switched off where they do not apply, so no
    // disabled state is left over from an earlier selection.
    for (int id : {IDC_DIA_DELETE, IDC_DIA_PIC_SOUND, IDC_DIA_UP, IDC_DIA_DOWN, IDC_DIA_PIC_HEADER_FONT, IDC_DIA_PIC_FOOTER_FONT, IDC_DIA_PIC_HEADER_ALIGN, IDC_DIA_PIC_FOOTER_ALIGN, IDC_DIA_PIC_HEADER, IDC_DIA_PIC_FOOTER, IDC_DIA_PIC_SOUND_ON}) EnableId(id, true);
    if (s < 1) EnableId(IDC_DIA_UP, false);
    if (s >= pictures_->count() - 1) EnableId(IDC_DIA_DOWN, false);
    if (s < 0) {
        for (int id : {IDC_DIA_PIC_SOUND, IDC_DIA_PIC_HEADER_FONT, IDC_DIA_PIC_FOOTER_FONT, IDC_DIA_DELETE, IDC_DIA_PIC_HEADER_ALIGN, IDC_DIA_PIC_FOOTER_ALIGN, IDC_DIA_PIC_HEADER, IDC_DIA_PIC_FOOTER, IDC_DIA_PIC_SOUND_ON}) EnableId(id, false);
        return;
    }
    // The range check covers both the -1 set after a list change and an index beyond the pictures.
    if (currentPicture_ >= 0 && currentPicture_ < int(options_.Pictures.size())) {
        TDiaFileInfo& e = *options_.Pictures[size_t(currentPicture_)];
        e.SoundOn = DialogControl<QCheckBox>(this, IDC_DIA_PIC_SOUND_ON)->isChecked() ? 1 : 0;
        e.HeaderText = Bytes(DialogControl<QLineEdit>(this, IDC_DIA_PIC_HEADER)->text());
        e.FooterText = Bytes(DialogControl<QLineEdit>(this, IDC_DIA_PIC_FOOTER)->text());
        e.HeaderAlign = int16_t(DialogControl<QComboBox>(this, IDC_DIA_PIC_HEADER_ALIGN)->currentIndex());
        e.FooterAlign = int16_t(DialogControl<QComboBox>(this, IDC_DIA_PIC_FOOTER_ALIGN)->currentIndex());
    }
    currentPicture_ = s;
    if (s >= int(options_.Pictures.size())) return;
    const TDiaFileInfo& e = *options_.Pictures[size_t(s)];
    DialogControl<QCheckBox>(this, IDC_DIA_PIC_SOUND_ON)->setChecked(e.SoundOn != 0);
    ShowText(DialogControl<QLineEdit>(this, IDC_DIA_PIC_HEADER), Text(e.HeaderText));
    ShowText(DialogControl<QLineEdit>(this, IDC_DIA_PIC_FOOTER), Text(e.FooterText));
    Select(DialogControl<QComboBox>(this, IDC_DIA_PIC_HEADER_ALIGN), e.HeaderAlign);
    Select(DialogControl<QComboBox>(this, IDC_DIA_PIC_FOOTER_ALIGN), e.FooterAlign);
    EnableId(IDC_DIA_PIC_SOUND, true);
}

// The background sound path and the fonts are not collected here; their own dialogs put them into
// the options at once.
void TDiaConfigDialog::StoreGlobals() {
    auto index = [this](int id) { return DialogControl<QComboBox>(this, id)->currentIndex(); };
    if (index(IDC_DIA_TRANSITION) >= 0) options_.Transition = int16_t(index(IDC_DIA_TRANSITION));
    // A time whose text the user left as shown keeps its milliseconds.
    auto time = [this](int id, uint32_t& ms) {
        const std::string text = Bytes(DialogControl<QLineEdit>(this, id)->text());
        // 1234 ms shows as "1,2": left alone it stays 1234, while a typed "1,3" gives 1300.
        if (text != DiaMsToSecondsText(ms)) ms = DiaSecondsToMs(text);
    };
    time(IDC_DIA_TRANSITION_TIME, options_.TransitionTime);
    time(IDC_DIA_PAGE_TIME, options_.PageTime);
    options_.Endless = DialogControl<QCheckBox>(this, IDC_DIA_ENDLESS)->isChecked() ? 1 : 0;
    if (index(IDC_DIA_PCD_RESOLUTION) >= 0) options_.PcdResolution = int16_t(index(IDC_DIA_PCD_RESOLUTION) + 1);
    if (index(IDC_DIA_PCD_DEPTH) >= 0) options_.PcdColorDepth = int16_t(index(IDC_DIA_PCD_DEPTH));
    options_.BackgroundSoundOn = DialogControl<QCheckBox>(this, IDC_DIA_BK_SOUND_ON)->isChecked() ? 1 : 0;
    options_.HeaderText = Bytes(DialogControl<QLineEdit>(this, IDC_DIA_HEADER)->text());
    options_.FooterText = Bytes(DialogControl<QLineEdit>(this, IDC_DIA_FOOTER)->text());
    if (index(IDC_DIA_HEADER_ALIGN) >= 0) options_.HeaderAlign = int16_t(index(IDC_DIA_HEADER_ALIGN));
    if (index(IDC_DIA_FOOTER_ALIGN) >= 0) options_.FooterAlign = int16_t(index(IDC_DIA_FOOTER_ALIGN));
    if (index(IDC_DIA_NEXT_KEY) >= 0) options_.NextKey = int16_t(index(IDC_DIA_NEXT_KEY));
    if (index(IDC_DIA_PREV_KEY) >= 0) options_.PrevKey = int16_t(index(IDC_DIA_PREV_KEY));
    if (index(IDC_DIA_CANCEL_KEY) >= 0) options_.CancelKey = int16_t(index(IDC_DIA_CANCEL_KEY));
}

void TDiaConfigDialog::Finish() {
    StoreGlobals();
    SelectPicture();
    done(QDialog::Accepted);
}

void TDiaConfigDialog::Test() {
    StoreGlobals();
    SelectPicture();
    // Declared before the window, so it is destroyed after it and lasts for the whole show.
    TPageChangeHold hold;
    TDiaShowWindow show(this, options_);
    ExecDialog(show);
}

void TDiaConfigDialog::Insert() {
    TMultiFileSelContainer files;
    if (files.Execute(this, pictureFilter_)) InsertPaths(files.Files);
}

// Adds to the end of both lists, in the order given. The selection and the fields on view stay as
// they are.
void TDiaConfigDialog::InsertPaths(const std::vector<std::string>& paths) {
    const QSignalBlocker block(pictures_);
    for (const std::string& path : paths) {
        options_.Pictures.push_back(std::make_unique<TDiaFileInfo>(path));
        pictures_->addItem(Text(path));
    }
}

void TDiaConfigDialog::Delete() {
    int s = Selected();
    if (s < 0) return;
    SelectPicture();
    {
        const QSignalBlocker block(pictures_);
        delete pictures_->takeItem(s);
        if (s < int(options_.Pictures.size())) options_.Pictures.erase(options_.Pictures.begin() + s);
        // The row that moves up gets selected, or else the new last one: of three rows, deleting
        // row 2 selects row 1, and deleting the only row gives -1.
        if (s >= pictures_->count()) s = pictures_->count() - 1;
        pictures_->setCurrentRow(s);
    }
    // The fields still show the deleted picture; without the reset SelectPicture would write them
    // into the one that took its place.
    currentPicture_ = -1;
    SelectPicture();
}

// A delta of -1 moves up and 1 moves down. At either end, or without a selection, nothing happens.
void TDiaConfigDialog::Move(int delta) {
    const int s = Selected();
    const int t = s + delta;
    if (s < 0 || t < 0 || t >= pictures_->count() || t >= int(options_.Pictures.size())) return;
    // Saves the fields while currentPicture_ still matches the order.
    SelectPicture();
    {
        const QSignalBlocker block(pictures_);
        delete pictures_->takeItem(s);
        std::swap(options_.Pictures[size_t(s)], options_.Pictures[size_t(t)]);
        // After the swap the moved picture is at t. Taking row 0 out of A, B, C leaves B, C, and
        // inserting at 1 gives B, A, C, so t needs no correction when moving down.
        pictures_->insertItem(t, Text(options_.Pictures[size_t(t)]->Path));
        pictures_->setCurrentRow(t);
    }
    // The old index names the neighbour now, so the fields must not be stored through it.
    currentPicture_ = -1;
    SelectPicture();
}

void TDiaConfigDialog::PictureSound() {
    const int s = Selected();
    if (s < 0 || s >= int(options_.Pictures.size())) return;
    // A copy, so that the stored path changes only when the file dialog reports success.
    std::string path = options_.Pictures[size_t(s)]->Sound;
    if (RunFileDialog(this, path, true, kSoundFilter, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY))
        options_.Pictures[size_t(s)]->Sound = path;
}

void TDiaConfigDialog::BackgroundSound() {
    std::string path = options_.BackgroundSound;
    if (RunFileDialog(this, path, true, kSoundFilter, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY))
        options_.BackgroundSound = path;
}

void TDiaConfigDialog::BackgroundSoundToggled() {
    // Leaves the picture's sound box enabled only if the background sound is off and a picture is
    // selected.
    EnableId(IDC_DIA_PIC_SOUND_ON, !DialogControl<QCheckBox>(this, IDC_DIA_BK_SOUND_ON)->isChecked() && Selected() >= 0);
}

void TDiaConfigDialog::GlobalFont(bool header) {
    RunFontDialog(this, header ? options_.HeaderFont : options_.FooterFont);
    // The result of the font dialog is not looked at, so the fonts are rebuilt after a cancel too.
    options_.RebuildFonts();
}

void TDiaConfigDialog::PictureFont(bool header) {
    const int s = Selected();
    if (s < 0 || s >= int(options_.Pictures.size())) return;
    TDiaFileInfo& e = *options_.Pictures[size_t(s)];
    RunFontDialog(this, header ? e.HeaderFont : e.FooterFont);
    options_.RebuildFonts();
}

void TDiaConfigDialog::Background() {
    TBkGndDlg dlg(this, options_.Background);
    ExecDialog(dlg);
}
