/*
 * Runs modal dialogs for colours, files, fonts and folders on top of Qt, and builds a folder-copy
 * dialog from single controls. The Run functions turn the caller's value into a Qt dialog, hand it
 * to ExecDialog and store the choice in the caller's variable only after an accepted result. Paths
 * are kept in Windows form and pass through NativeOf and WindowsOf on their way to and from the
 * toolkit. The custom colours and the run-after-unpack choice sit in function statics, so they
 * outlast the dialog that set them.
 */
#include "controls/Dialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringListModel>

#include <cmath>
#include <cstring>

#include "controls/Buttons.h"
#include "controls/DialogSupport.h"
#include "foundation/WindowHelpers.h"
#include "fs/Path.h"
#include "gdi/Gdi.h"
#include "sys/FileKinds.h"
#include "sys/MessageBox.h"
#include "sys/Screen.h"
#include "sys/StringTable.h"
#include "text/CaseMap.h"
#include "text/QtText.h"

using namespace plat;

namespace {

QString NativeOf(const std::string& winPath) {
    if (winPath.empty()) return {};
    const auto p = ToNativePath(winPath);
    return QString::fromStdString(p.string());
}

// A chosen native path in Windows form; a path no drive holds stays native.
std::string WindowsOf(const QString& native) {
    const std::filesystem::path p(native.toStdString());
    std::string w = ToWindowsPath(p);
    return w.empty() ? NativeNameTo1252(p.string()) : w;
}

}  // namespace

// Returns the one shared table, so a change made through the reference shows in the next colour
// dialog. It starts as a ramp of greys: entry 0 is (1, 1, 1), entry 1 is (16, 16, 16) and entry 15
// is (240, 240, 240).
std::array<COLORREF, 16>& CustomColors() {
    static std::array<COLORREF, 16> table = [] {
        std::array<COLORREF, 16> t{};
        t[0] = RGB(1, 1, 1);
        for (int k = 1; k < 16; ++k) t[k] = RGB(uint8_t(16 * k), uint8_t(16 * k), uint8_t(16 * k));
        return t;
    }();
    return table;
}

// The table counts its two rows of eight from left to right, Qt counts its custom colours down the
// columns. Entry 1 goes to slot 2, entry 7 to 14, entry 8 to 1 and entry 15 to 15. Entries 0 to 15
// each get a slot of their own, so the same mapping serves for writing and for reading back.
int CustomColourSlot(int entry) { return (entry / 8) + 2 * (entry % 8); }

bool RunColorDialog(QWidget* owner, COLORREF& color) {
    auto& table = CustomColors();
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(CustomColourSlot(i), ToQColor(table[i]));
    QColorDialog dlg(ToQColor(color), owner);
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    const int r = ExecDialog(dlg);
    // Read back before the result is looked at: custom colours defined in a cancelled dialog are
    // kept, while the caller's colour is not touched.
    for (int i = 0; i < 16; ++i) table[i] = FromQColor(QColorDialog::customColor(CustomColourSlot(i)));
    if (r != QDialog::Accepted) return false;
    // The selected colour is set when the dialog itself closes with OK. A dialog driver may return
    // Accepted without closing it, and then the current colour counts.
    const QColor c = dlg.selectedColor().isValid() ? dlg.selectedColor() : dlg.currentColor();
    color = FromQColor(c);
    return true;
}

namespace {
// Names the file dialog would refuse to start with.
bool AcceptableStartName(const std::string& name) {
    if (name.empty()) return true;
    // Colon, slash and backslash pass, because the name may be a whole path. The test for c < 32
    // comes first and also catches a zero byte, which strchr would find as the end of its list.
    for (unsigned char c : name)
        if (c < 32 || std::strchr("<>\"|?*", c)) return false;
    // A name on a drive that has no native path is refused; one without a drive prefix is not
    // looked up.
    if (HasDrivePrefix(name) && ToNativePath(name).empty()) return false;
    return true;
}
}  // namespace

namespace {
// The open and save dialog with the checks its flags ask for at OK: a folder
// that must exist, a file that must exist, the question before a file is
// made; a "no" or a message keeps the dialog open. The toolkit asks before it
// replaces a file (OFN_OVERWRITEPROMPT).
class TFileDialog : public QFileDialog {
public:
    TFileDialog(QWidget* owner, uint32_t flags) : QFileDialog(owner), flags_(flags) {}
    void accept() override {
        const QStringList chosen = selectedFiles();
        // Leaving before the base class's accept is what keeps the dialog open. The checks apply
        // when exactly one name is chosen.
        if (chosen.size() == 1 && !Acceptable(chosen.first())) return;
        QFileDialog::accept();
    }

private:
    bool Acceptable(const QString& native) {
        const QFileInfo file(native);
        // A folder is opened, a pattern filters: the toolkit's business.
        if (file.isDir() || file.fileName().contains(QChar('*')) || file.fileName().contains(QChar('?'))) return true;
        const std::string name = ToCp1252(QDir::toNativeSeparators(native));
        const std::string caption = ToCp1252(windowTitle());
        // Either flag asks for the folder, so with OFN_FILEMUSTEXIST alone a missing folder is
        // reported as such and not as a missing file.
        if ((flags_ & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !QFileInfo(file.path()).isDir()) {
            MessageBox(this, name + "\nDer Pfad existiert nicht.\n\xDC" "berpr\xFC" "fen Sie den Pfad.", caption,
                       MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        if (file.exists()) return true;
        // Tested before OFN_CREATEPROMPT: with both flags set, a missing file is refused and the
        // question never comes up.
        if (flags_ & OFN_FILEMUSTEXIST) {
            MessageBox(this, name + "\nDie Datei wurde nicht gefunden.\n\xDC" "berpr\xFC" "fen Sie den Dateinamen.",
                       caption, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        // A yes just lets the name through; nothing is created here.
        if (flags_ & OFN_CREATEPROMPT)
            return MessageBox(this, name + "\nDiese Datei existiert nicht.\nSoll sie erstellt werden?", caption,
                              MB_YESNO | MB_ICONQUESTION) == IDYES;
        return true;
    }

    uint32_t flags_;
};
}  // namespace

// path is both the starting name and the answer, and a false return leaves it unchanged. An
// initialDir takes precedence over the folder in path, whose file name is still preselected.
bool RunFileDialog(QWidget* owner, std::string& path, bool open, const std::string& filter, const char* defaultExt,
                   uint32_t flags, const std::string& customFilter, const std::string& initialDir) {
    // A path of 259 bytes is still used as the start, one of 260 or more is dropped.
    std::string start = path.size() >= 260 ? std::string() : path;
    // A name the dialog cannot start with opens it with an empty name instead.
    if (!AcceptableStartName(start)) start.clear();
    TFileDialog dlg(owner, flags);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    ListByNameOnly(dlg);
    dlg.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // One file; whether it must exist is the dialog's own check at OK.
    dlg.setFileMode(QFileDialog::AnyFile);
    // Qt asks before replacing a file unless told otherwise, so a missing flag has to be turned
    // into an option.
    if (!open && !(flags & OFN_OVERWRITEPROMPT)) dlg.setOption(QFileDialog::DontConfirmOverwrite);
    QStringList filters = ConvertFilter(filter);
    // Just the first entry of the custom filter is used, ahead of the others. If it converts to
    // nothing, value(0) yields a null string, which the next line removes together with other
    // empty entries.
    if (!customFilter.empty()) filters.prepend(ConvertFilter(customFilter).value(0));
    filters.removeAll(QString());
    if (!filters.isEmpty()) dlg.setNameFilters(filters);
    const std::string ext = defaultExt ? defaultExt : "*";
    // An extension of "*", an empty one or a null pointer means that names are left without an
    // added suffix.
    if (ext != "*" && !ext.empty()) dlg.setDefaultSuffix(FromCp1252(ext));
    if (!initialDir.empty()) dlg.setDirectory(NativeOf(initialDir));
    if (!start.empty()) {
        const QString native = NativeOf(start);
        const QFileInfo fi(native);
        // If the folder of the starting name is gone, the dialog stays in the folder it opened
        // with.
        if (initialDir.empty() && fi.dir().exists()) dlg.setDirectory(fi.dir().path());
        dlg.selectFile(fi.fileName());
    }
    if (ExecDialog(dlg) != QDialog::Accepted) return false;
    const QStringList chosen = dlg.selectedFiles();
    if (chosen.isEmpty()) return false;
    path = WindowsOf(chosen.first());
    return true;
}

namespace {
// The font dialog within the record's size limits (CF_LIMITSIZE): OK with a
// size outside them says so and keeps the dialog open.
class TLimitedFontDialog : public QFontDialog {
public:
    TLimitedFontDialog(const QFont& start, QWidget* owner, int32_t smallest, int32_t largest)
        : QFontDialog(start, owner), smallest_(smallest), largest_(largest) {}
    // Accept and reject both end in done, so this is the place to stop an OK. With limits of 8 to
    // 72, a size of 7.5 is refused and 72 passes. A largest size of 0 or less, or a smallest above
    // the largest, switches the check off.
    void done(int result) override {
        if (result == QDialog::Accepted && largest_ > 0 && smallest_ <= largest_) {
            const double points = currentFont().pointSizeF();
            if (points < smallest_ || points > largest_) {
                MessageBox(this,
                           "Der Schriftgrad muss zwischen " + std::to_string(smallest_) + " und " +
                               std::to_string(largest_) + " liegen.",
                           "Schriftart", MB_OK | MB_ICONEXCLAMATION);
                return;
            }
        }
        QFontDialog::done(result);
    }

private:
    int32_t smallest_, largest_;
};

// The colours the font dialog offers with effects, in its order.
struct TFontColour {
    COLORREF Colour;
    const char* Name;
};
// The position in this table is also the index in the combo box: AddColourChoice fills the box in
// this order, and RunFontDialog turns the selected index back into a colour. Both rely on the box
// holding exactly these entries.
constexpr TFontColour kFontColours[] = {
    {RGB(0, 0, 0), "Schwarz"},       {RGB(128, 0, 0), "Dunkelrot"},  {RGB(0, 128, 0), "Grün"},
    {RGB(128, 128, 0), "Olivgrün"},  {RGB(0, 0, 128), "Marineblau"}, {RGB(128, 0, 128), "Violett"},
    {RGB(0, 128, 128), "Blaugrün"},  {RGB(128, 128, 128), "Grau"},   {RGB(192, 192, 192), "Silber"},
    {RGB(255, 0, 0), "Rot"},         {RGB(0, 255, 0), "Hellgrün"},   {RGB(255, 255, 0), "Gelb"},
    {RGB(0, 0, 255), "Blau"},        {RGB(255, 0, 255), "Fuchsia"},  {RGB(0, 255, 255), "Aquamarin"},
    {RGB(255, 255, 255), "Weiß"},
};

// "Farbe:" below the dialog's effects, with the colour selected when it is
// one of the list (none otherwise: OK then keeps it); the sample shows it.
QComboBox* AddColourChoice(QFontDialog& dlg, COLORREF colour) {
    QGroupBox* effects = nullptr;
    QLineEdit* sample = nullptr;
    // The groups are told apart by what they hold: one with a check box is taken for the effects,
    // another one with a line edit for the sample.
    for (QGroupBox* g : dlg.findChildren<QGroupBox*>()) {
        if (g->findChild<QCheckBox*>()) effects = g;
        else if (auto* e = g->findChild<QLineEdit*>()) sample = e;
    }
    // Without a place for the choice the result is null, and RunFontDialog then leaves the
    // record's colour alone.
    if (!effects || !effects->layout()) return nullptr;
    auto* label = new QLabel(QString::fromUtf8("&Farbe:"), effects);
    auto* box = new QComboBox(effects);
    SetControlId(box, IDC_FONT_COLOR);
    label->setBuddy(box);
    int current = -1;
    for (const TFontColour& c : kFontColours) {
        QPixmap swatch(16, 12);
        swatch.fill(ToQColor(c.Colour));
        // count() before the item is added is the index that the item will get.
        if (c.Colour == colour && current < 0) current = box->count();
        box->addItem(QIcon(swatch), QString::fromUtf8(c.Name));
    }
    box->setCurrentIndex(current);
    effects->layout()->addWidget(label);
    effects->layout()->addWidget(box);
    auto show = [box, sample](int i) {
        if (!sample || i < 0) return;
        QPalette p = sample->palette();
        p.setColor(QPalette::Text, ToQColor(kFontColours[i].Colour));
        sample->setPalette(p);
    };
    QObject::connect(box, &QComboBox::currentIndexChanged, box, show);
    // The index was set before the connection existed, so the sample gets its first colour by this
    // direct call.
    show(box->currentIndex());
    return box;
}
// CF_LIMITSIZE: the size list offers only the sizes within the limits; the
// dialog fills it anew for each font, and each fill is cut after it.
void LimitSizeList(QFontDialog& dlg, int32_t smallest, int32_t largest) {
    // The size list is recognised by its content: the first list view over a non-empty string list
    // whose entries are all whole numbers. Views that show names fail that test and are passed
    // over.
    for (QListView* view : dlg.findChildren<QListView*>()) {
        auto* model = qobject_cast<QStringListModel*>(view->model());
        if (!model || model->stringList().isEmpty()) continue;
        bool sizes = true;
        for (const QString& s : model->stringList()) {
            bool number = false;
            s.toInt(&number);
            sizes = sizes && number;
        }
        if (!sizes) continue;
        auto cut = [view, model, smallest, largest] {
            QStringList kept;
            for (const QString& s : model->stringList())
                if (const int n = s.toInt(); n >= smallest && n <= largest) kept << s;
            // setStringList below resets the model and so queues this function again. That second
            // run finds nothing more to remove and returns here; without this test the resets
            // would go on without end.
            if (kept.size() == model->stringList().size()) return;
            const QString current = view->currentIndex().data().toString();
            model->setStringList(kept);
            // The reset drops the selection, so the former size is selected again if it is still
            // in the list.
            if (const qsizetype row = kept.indexOf(current); row >= 0) view->setCurrentIndex(model->index(int(row)));
        };
        // Queued, so that the dialog has finished its own work on the new list before entries
        // vanish from it.
        QObject::connect(model, &QAbstractItemModel::modelReset, view, cut, Qt::QueuedConnection);
        cut();
        return;
    }
}

// A style of normal width: stretch 100, or unknown and no width word in its name.
bool NormalWidth(const QFont& f, const QString& style) {
    if (f.stretch() != QFont::AnyStretch) return f.stretch() == QFont::Unstretched;
    static const QRegularExpression width(QStringLiteral("condensed|expanded|narrow|wide|compressed|extended"),
                                          QRegularExpression::CaseInsensitiveOption);
    return !width.match(style).hasMatch();
}

// The family's own style nearest to a weight and slant (the slant first; an
// oblique style slants as an italic one does), of normal width among equals.
QString FamilyStyle(const QString& family, int weight, bool italic) {
    QString best;
    // The smallest distance wins. The slant's 100000 outweighs any difference in weight, and
    // doubling that difference leaves the width's 1 to decide between equal weights only. For an
    // upright 700, an upright bold scores 0, a condensed bold 1, a regular of 400 scores 600 and a
    // bold italic 100000. On a tie the earlier style stays; a family without styles gives an empty
    // name.
    int bestDistance = 0;
    for (const QString& style : QFontDatabase::styles(family)) {
        const QFont f = QFontDatabase::font(family, style, 12);
        const int distance = 2 * std::abs(f.weight() - weight) + (f.italic() != italic ? 100000 : 0) +
                             (NormalWidth(f, style) ? 0 : 1);
        if (best.isEmpty() || distance < bestDistance) best = style, bestDistance = distance;
    }
    return best;
}

// Without CF_EFFECTS the dialog shows no effects (nor colour).
void HideEffects(QFontDialog& dlg) {
    for (QGroupBox* g : dlg.findChildren<QGroupBox*>())
        if (g->findChild<QCheckBox*>()) g->hide();
}
}  // namespace

// Works on a copy of the record, so a cancel leaves the caller's data as it was, flags included.
// The record's face is resolved to an installed family and one of its styles, the dialog runs on
// that font, and the answer is translated back into LOGFONT fields.
bool RunFontDialog(QWidget* owner, TChooseFontDialog::TData& data) {
    TChooseFontDialog::TData copy = data;
    copy.Flags |= CF_INITTOLOGFONTSTRUCT;
    const QFont initial = FontFromLogFont(copy.LogFont);
    // The dialog lists real families: start it at the one the face resolves to.
    const QFontInfo resolved(initial);
    QFont start = initial;
    start.setFamily(resolved.family());
    start.setPointSizeF(resolved.pointSizeF());
    // The dialog finds its style by name, and the toolkit's own name for a weight
    // and slant is translated ("Fett"): name the family's style of the record's.
    start.setStyleName(FamilyStyle(resolved.family(), initial.weight(), initial.italic()));
    const bool limited = (copy.Flags & CF_LIMITSIZE) != 0;
    // Limits of 0 and 0 stand for no limit in TLimitedFontDialog::done.
    TLimitedFontDialog dlg(start, owner, limited ? copy.SizeMin : 0, limited ? copy.SizeMax : 0);
    // The steps below search for child widgets, so they need the toolkit's own dialog and not the
    // platform's.
    dlg.setOption(QFontDialog::DontUseNativeDialog);
    // TrueType only: the scalable fonts.
    if (copy.Flags & CF_TTONLY) dlg.setOption(QFontDialog::ScalableFonts);
    if (limited && copy.SizeMin <= copy.SizeMax) LimitSizeList(dlg, copy.SizeMin, copy.SizeMax);
    if (!(copy.Flags & CF_EFFECTS)) HideEffects(dlg);
    const QComboBox* colours = (copy.Flags & CF_EFFECTS) ? AddColourChoice(dlg, copy.Color) : nullptr;
    if (ExecDialog(dlg) != QDialog::Accepted) return false;
    // With no entry selected the index is -1 and the record keeps a colour that the list does not
    // offer.
    if (colours && colours->currentIndex() >= 0) copy.Color = kFontColours[colours->currentIndex()].Colour;
    const QFont f = dlg.selectedFont().family().isEmpty() ? dlg.currentFont() : dlg.selectedFont();
    LOGFONT& lf = copy.LogFont;
    // A family that merely stands in for the record's face keeps the face name.
    if (QFontInfo(initial).family() != QFontInfo(f).family()) {
        const std::string face = ToCp1252(f.family());
        // The field is cleared first, because strncpy adds no terminator to a name of 31 or more
        // characters.
        std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
        std::strncpy(lf.lfFaceName, face.c_str(), 31);
    }
    double points = f.pointSizeF();
    // A font set in pixels has no positive point size; at 96 dots per inch, 16 pixels make 12
    // points.
    if (points <= 0) points = f.pixelSize() * 72.0 / 96.0;
    // A negative height means the character height without internal leading. 12 points give -16
    // here and 120 in PointSize, which counts tenths of a point.
    lf.lfHeight = -int32_t(std::lround(points * 96.0 / 72.0));
    copy.PointSize = int32_t(std::lround(points * 10));
    lf.lfWeight = f.weight();
    lf.lfItalic = f.italic();
    lf.lfUnderline = f.underline();
    lf.lfStrikeOut = f.strikeOut();
    data = copy;
    return true;
}

std::string FolderDialogStart(const std::string& path) {
    size_t b = 0, e = path.size();
    while (b < e && path[b] == ' ') ++b;
    while (e > b && path[e - 1] == ' ') --e;
    while (e > b && path[e - 1] == '\\') --e;
    return path.substr(b, e - b);
}

std::string FolderBrowserStart(const std::string& start) {
    std::filesystem::path native = start.empty() ? std::filesystem::path() : ToNativePath(start);
    // With an error code is_directory does not throw; a folder that cannot be examined counts as
    // missing.
    std::error_code ec;
    if (native.empty() || !native.is_absolute()) native = ToNativePath("C:\\");
    while (!native.empty() && !std::filesystem::is_directory(native, ec)) {
        // A root is its own parent, so the climb would never end without this test.
        if (native == native.parent_path()) return {};
        native = native.parent_path();
    }
    return native.string();
}

bool RunFolderDialog(QWidget* owner, std::string& path) {
    QFileDialog dlg(owner, QString::fromUtf8("W\u00e4hlen Sie ein Verzeichnis aus:"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    ListByNameOnly(dlg);
    dlg.setFileMode(QFileDialog::Directory);
    // Never the current or the last visited folder: the start's nearest existing folder.
    if (const std::string start = FolderBrowserStart(FolderDialogStart(path)); !start.empty())
        dlg.setDirectory(QString::fromStdString(start));
    if (ExecDialog(dlg) != QDialog::Accepted) return false;
    const QStringList chosen = dlg.selectedFiles();
    if (chosen.isEmpty()) return false;
    path = WindowsOf(chosen.first());
    return true;
}

// Written by TCopyFolderDialog::Ok; a cancelled dialog leaves the earlier value standing.
bool& RunAfterUnpack() {
    static bool flag = false;
    return flag;
}

// ---- Folder-copy dialog ----

namespace {
// Turns a rectangle in dialog units into pixels, each number rounded by itself: (7, 7, 276, 20)
// becomes (11, 11, 414, 33).
QRect Dlu(int x, int y, int w, int h) { return QRect(DluX(x), DluY(y), DluX(w), DluY(h)); }
}  // namespace

TCopyFolderDialog::TCopyFolderDialog(QWidget* parent, const std::string& caption, const std::string& prompt,
                                     std::string& target, const std::string& runFile, const std::string& info)
    : QDialog(parent), target_(target), caption_(caption), prompt_(prompt), runFile_(runFile), info_(info) {
    setObjectName("IDD_COPYFOLDER");
    promptLabel_ = new QLabel(this);
    promptLabel_->setWordWrap(true);
    promptLabel_->setGeometry(Dlu(7, 7, 276, 20));
    SetControlId(promptLabel_, IDC_COPY_PROMPT);
    targetEdit_ = new QLineEdit(this);
    targetEdit_->setGeometry(Dlu(7, 30, 250, 14));
    SetControlId(targetEdit_, IDC_COPY_TARGET);
    // Moved but not sized here: its size comes from the bitmap when Setup calls SetupWindow.
    browseButton_ = new TOwnerDrawPushbutton(this, IDC_COPY_BROWSE, IDB_FOLDER_BROWSE);
    browseButton_->move(DluX(262), DluY(29));
    runSetupCheck_ = new QCheckBox(QString::fromUtf8("Nach dem Entpacken Datei setup.exe starten"), this);
    runSetupCheck_->setGeometry(Dlu(7, 50, 276, 12));
    SetControlId(runSetupCheck_, IDC_COPY_RUN_SETUP);
    infoLabel_ = new QLabel(QStringLiteral("Information:"), this);
    infoLabel_->setGeometry(Dlu(7, 68, 100, 10));
    SetControlId(infoLabel_, IDC_COPY_INFO_LABEL);
    infoText_ = new QPlainTextEdit(this);
    infoText_->setReadOnly(true);
    infoText_->setGeometry(Dlu(7, 80, 276, 90));
    SetControlId(infoText_, IDC_COPY_INFO);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    ok_->setGeometry(Dlu(87, 176, 50, 14));
    SetControlId(ok_, IDOK_CTL);
    cancel_ = new QPushButton(QStringLiteral("Abbruch"), this);
    cancel_->setGeometry(Dlu(153, 176, 50, 14));
    SetControlId(cancel_, IDCANCEL_CTL);
    // 290 x 201 units come to 435 x 327 pixels, the size with the information box showing.
    fullHeight_ = DluY(201);
    setFixedSize(DluX(290), fullHeight_);
    connect(browseButton_, &QPushButton::clicked, this, [this] { Browse(); });
    connect(ok_, &QPushButton::clicked, this, [this] { Ok(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// Fills the controls and fits the window to what is shown. It shifts the buttons and shrinks the
// window from where they stand, so it counts on the constructor's layout. Centring comes last
// because it needs the final size.
void TCopyFolderDialog::Setup() {
    browseButton_->SetupWindow();
    const ScreenMetrics s = GetScreenMetrics();
    setWindowTitle(FromCp1252(caption_));
    promptLabel_->setText(FromCp1252(prompt_));
    targetEdit_->setText(FromCp1252(target_));
    // The target is the first control: it opens focused, its text selected, so typing replaces it.
    targetEdit_->setFocus();
    targetEdit_->selectAll();
    runSetupCheck_->setChecked(true);
    runSetupCheck_->hide();
    if (!runFile_.empty()) {
        // DialogString aborts the program when a string is missing, so the strings are registered
        // before it is asked.
        RegisterControlStrings();
        std::string text = DialogString(this, IDS_RUN_AFTER_UNPACK);
        // The name replaces the one %s; the rest is literal.
        if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, runFile_);
        runSetupCheck_->setText(FromCp1252(text));
        runSetupCheck_->show();
    }
    if (!info_.empty()) {
        infoText_->setPlainText(FromCp1252(info_));
        infoText_->show();
        infoLabel_->show();
    } else {
        infoText_->hide();
        infoLabel_->hide();
        // The height from the top of the information text to the bottom of OK. With the
        // constructor's layout that is 309 - 130 = 179 pixels, and the window shrinks from 327 to
        // 148.
        const int d = ok_->geometry().bottom() + 1 - infoText_->geometry().top();
        // With the check box showing, the buttons rise 14 pixels less to stay clear of it: their
        // top goes from 286 to 121 instead of 107. isHidden is asked because nothing counts as
        // visible before the dialog itself is shown.
        const int move = d - (runSetupCheck_->isHidden() ? 0 : 14);
        setFixedSize(width(), height() - d);
        ok_->move(ok_->x(), ok_->y() - move);
        cancel_->move(cancel_->x(), cancel_->y() - move);
    }
    move(s.workArea.left + (s.width - width()) / 2, (s.height - height()) / 2);
    CentreOnScreenWithFrame(this);
}

void TCopyFolderDialog::Browse() {
    // The typed text goes into target_ first, since RunFolderDialog starts from it and leaves it
    // alone on a cancel. Ok reads the field again, so what the field shows is what counts.
    target_ = ToCp1252(targetEdit_->text());
    if (RunFolderDialog(this, target_)) targetEdit_->setText(FromCp1252(ToLower1252(target_)));
}

// Just text that begins with a slash is converted, and it alone can fail: false means that no
// drive holds the path, and folder is then empty. Anything else passes as 1252 bytes without a
// check.
bool TypedTargetFolder(const QString& typed, std::string& folder) {
    const QString t = typed.trimmed();
    // A native absolute path enters in drive form, as the "..." button's answer does.
    if (t.startsWith('/')) {
        folder = ToWindowsPath(std::filesystem::path(t.toStdString()));
        return !folder.empty();
    }
    folder = ToCp1252(typed);
    return true;
}

std::string TargetOutsideDrivesText(const QString& typed) {
    return "Das Zielverzeichnis " + ToCp1252(typed.trimmed()) + " liegt au\xDF" "erhalb der Laufwerke.";
}

void TCopyFolderDialog::Ok() {
    const QString typed = targetEdit_->text();
    std::string folder;
    std::string refusal;
    // Blank text is caught first, so TypedTargetFolder sees only text with something in it.
    if (typed.trimmed().isEmpty()) refusal = "Bitte geben Sie ein Zielverzeichnis an.";
    else if (!TypedTargetFolder(typed, folder)) refusal = TargetOutsideDrivesText(typed);
    if (!refusal.empty()) {
        MessageBox(this, refusal, caption_, MB_OK | MB_ICONINFORMATION);
        targetEdit_->setFocus();
        return;
    }
    // Both results are stored before accept ends the modal run, so they are ready when Execute
    // returns.
    target_ = folder;
    RunAfterUnpack() = runSetupCheck_->isChecked();
    accept();
}

int TCopyFolderDialog::Execute() {
    Setup();
    return ExecDialog(*this);
}

// ---- Directory dialog ----

TDirectoryDialog::TDirectoryDialog(QWidget* parent, const std::string& initialFolder)
    : parent_(parent), folder_(initialFolder) {}

// The chosen folder replaces folder_ and is where a further call starts; a cancel keeps the old
// one. Unlike RunFolderDialog, this hands the start to the toolkit without first climbing to a
// folder that exists.
bool TDirectoryDialog::Execute() {
    QFileDialog dlg(parent_, QStringLiteral("Verzeichnis"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    ListByNameOnly(dlg);
    dlg.setFileMode(QFileDialog::Directory);
    if (!folder_.empty()) dlg.setDirectory(NativeOf(folder_));
    if (ExecDialog(dlg) != QDialog::Accepted) return false;
    const QStringList chosen = dlg.selectedFiles();
    if (chosen.isEmpty()) return false;
    folder_ = WindowsOf(chosen.first());
    return true;
}
