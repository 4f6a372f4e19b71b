/*
 * Runs the main game window. Mouse input is turned into calls on the rules object, and the hooks
 * set in the constructor bring its results back as repaints, sounds, timer starts and message
 * boxes. Board, icons and buttons are drawn into a back buffer that paint events copy out, while
 * score and time are labels on top. FormActiv has to load the settings, language, saved slot,
 * sounds and skin, in that order, before play; FormClos writes the settings, game and high scores
 * back. L and T, the board's origin, are shared by the drawing and the hit tests, so PlaceOrigins
 * repaints after changing them.
 */
#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTime>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstring>

#include "Windows.h"
#include "fs/FileOps.h"
#include "fs/Folders.h"
#include "fs/Path.h"
#include "media/Mci.h"
#include "store/Profile.h"
#include "sys/Clock.h"
#include "sys/MessageBox.h"
#include "sys/Screen.h"
#include "sys/Shell.h"
#include "sys/Translations.h"
#include "text/QtText.h"

namespace qw {

// Draws from the buffer alone: the picture was composed there beforehand, so a repaint needs no
// game state and runs no game code.
template <class Base>
void TBuffered<Base>::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    buffer_.Paint(p, e->rect());
}

// The buffer takes the new size before the base class sees the event, so handlers run from there
// already find a buffer that matches the widget.
template <class Base>
void TBuffered<Base>::resizeEvent(QResizeEvent* e) {
    buffer_.Resize(this->width(), this->height(), plat::RGB(0, 0, 0));
    Base::resizeEvent(e);
}

// The template's members are defined in this source file, so the bases used elsewhere must be
// instantiated here; a further base class needs its own line or its users will not link.
template class TBuffered<QWidget>;
template class TBuffered<QDialog>;

namespace {
// Rectangles as left, top, right, bottom with the right and bottom edges outside.
QRect R(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }

// Texts of our own that the language files do not hold; %s is a file, %c a cause.
enum TOwnText {
    // The values are column numbers into texts in OwnText, so both must keep the same order.
    kDamagedSlot, kCannotWrite, kCannotRead, kHighDamaged, kSkinInstead, kNotAPicture, kNotASkin, kPictureCut,
    kPictureSmall, kNotALanguage, kLanguageInstead
};

// Picks the text by language and id, then fills the first %s and the first %c. For example,
// language 0 with kCannotRead, file "a.bmp" and cause "not a picture" gives "a.bmp cannot be read:
// not a picture."
std::string OwnText(int lang, TOwnText id, const std::string& file = {}, const std::string& cause = {}) {
    // The rows are English, German and French in code page 1252. A literal is split after an
    // escape where the next letter is a hex digit: in "besch\xE4" "digt" the d would otherwise be
    // read as part of the escape.
    static const char* const texts[3][11] = {
        {"The saved game %s is damaged and was not loaded.", "%s cannot be written: %c.", "%s cannot be read: %c.",
         "The hall of fame %s is damaged; its damaged entries were left out.", "The skin %s is used instead.",
         "not a picture", "not a skin", "the picture is cut short", "the picture is smaller than %s pixels",
         "not a language file", "The built-in English texts are used instead."},
        {"Der Spielstand %s ist besch\xE4" "digt und wurde nicht geladen.", "%s kann nicht geschrieben werden: %c.",
         "%s kann nicht gelesen werden: %c.",
         "Die Bestenliste %s ist besch\xE4" "digt; besch\xE4" "digte Eintr\xE4" "ge wurden ausgelassen.",
         "Stattdessen wird das Aussehen %s verwendet.", "kein Bild", "kein Aussehen", "das Bild ist unvollst\xE4" "ndig",
         "das Bild ist kleiner als %s Pixel", "keine Sprachdatei",
         "Stattdessen werden die eingebauten englischen Texte verwendet."},
        {"La partie %s est endommag\xE9" "e et n'a pas \xE9t\xE9 charg\xE9" "e.", "Impossible d'\xE9" "crire %s : %c.",
         "Impossible de lire %s : %c.",
         "Le tableau d'honneur %s est endommag\xE9; les entr\xE9" "es endommag\xE9" "es ont \xE9t\xE9 ignor\xE9" "es.",
         "L'habillage %s est utilis\xE9 \xE0 la place.", "pas une image", "pas un habillage",
         "l'image est incompl\xE8te", "l'image est plus petite que %s pixels", "pas un fichier de langue",
         "Les textes anglais int\xE9gr\xE9s sont utilis\xE9s \xE0 la place."}};
    // A language outside 0..2 takes the nearest row, so -1 reads English and 7 reads French
    // instead of running off the table.
    std::string t = texts[std::clamp(lang, 0, 2)][id];
    // A text without the marker stays as it is, so callers may leave out the arguments that their
    // text does not use.
    if (const size_t at = t.find("%s"); at != std::string::npos) t.replace(at, 2, file);
    if (const size_t at = t.find("%c"); at != std::string::npos) t.replace(at, 2, cause);
    return t;
}

// A Windows-form path as the player knows it: native, in 1252 for the box.
std::string Shown(const std::string& winPath) {
    // An empty path shows as a pair of quotes, so the sentence around it still has a visible name;
    // a path with no native form is shown as it came.
    if (winPath.empty()) return "\"\"";
    const std::filesystem::path native = plat::ToNativePath(winPath);
    return native.empty() ? winPath : plat::NativeNameTo1252(native.string());
}

// The cause of the last failed file call.
std::string Cause() { return plat::ErrorText(errno ? errno : EIO); }

// The cause of a failed write: a folder of the file's path that cannot be
// made names its own cause (a read-only home), else the write's.
std::string WriteCause(const std::string& winPath) {
    // Taken first, because the attempt to make the folder below may change errno and the write's
    // own cause would be lost.
    const std::string cause = Cause();
    const std::filesystem::path native = plat::ToNativePath(winPath);
    std::string folderCause;
    // This really tries to make the folder. If that works, the folder was not the obstacle and the
    // write's cause stands.
    if (!native.empty() && native.has_parent_path() && !plat::MakeFolderPathNative(native.parent_path(), &folderCause))
        return folderCause;
    return cause;
}

// Skin picture i (0..5); error says which file could not be used and why: one
// that cannot be read, is cut short or is smaller than the picture must be.
QImage LoadPicture(const std::string& winPath, int i, int lang, std::string& error) {
    // Cleared so that a failure which sets no errno is reported by Cause as a general I/O error
    // and not with a stale code from an earlier call.
    errno = 0;
    const auto bytes = plat::ReadWholeFile(winPath);
    if (!bytes) {
        error = OwnText(lang, kCannotRead, Shown(winPath), Cause());
        return {};
    }
    QImage img;
    img.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), int(bytes->size()));
    if (img.isNull()) {
        error = OwnText(lang, kCannotRead, Shown(winPath), OwnText(lang, kNotAPicture));
        return img;
    }
    // A decoder can return an image for a file that ends too early, so a successful load is not
    // enough and the bytes are checked separately.
    if (!PictureBytesWhole(*bytes)) {
        error = OwnText(lang, kCannotRead, Shown(winPath), OwnText(lang, kPictureCut));
        return {};
    }
    // The minimum depends on i; a larger picture passes. The drawing code cuts fixed cells out of
    // these pictures, so a smaller one would leave cells missing.
    const TPictureSize least = kSkinPictureMinimum[i];
    if (img.width() < least.Width || img.height() < least.Height) {
        const std::string size = std::to_string(least.Width) + " x " + std::to_string(least.Height);
        error = OwnText(lang, kCannotRead, Shown(winPath), OwnText(lang, kPictureSmall, size));
        return {};
    }
    // One opaque 32-bit format for the skin pictures, the same as imBlack has.
    return img.convertToFormat(QImage::Format_RGB32);
}

// Folds the high half of the wall clock's count into the low half and mixes in the millisecond
// clock, so the seed does not rest on the slowly changing upper bits alone.
uint32_t ClockSeed() {
    const auto wall = std::chrono::system_clock::now().time_since_epoch().count();
    return uint32_t(wall) ^ uint32_t(wall >> 32) ^ uint32_t(plat::NowMs());
}
}  // namespace

// ---- sound players ----

TSoundPlayers::TSoundPlayers()
    : Send([](const std::string& command, std::string* reply) { return plat::MciSendString(command, reply); }) {}

namespace {
// The name under which later commands address an opened sound: player 3 is "qwsnd3".
std::string Alias(int player) { return "qwsnd" + std::to_string(player); }
}  // namespace

// Opens 1.snd to 5.snd, all or none. On the first failure it names the file and cause and leaves
// open_ false, which turns Play and StopAll into no-ops. startDir must end with a separator, as
// the file name is appended directly.
bool TSoundPlayers::Open(const std::string& startDir, std::string& failedFile, std::string& cause) {
    Close();
    for (int i = 1; i <= 5; ++i) {
        const std::string file = startDir + std::to_string(i) + ".snd";
        // Send returns 0 for success and an error number otherwise. The quotes keep a folder name
        // with spaces in one piece.
        if (const uint32_t error = Send("open \"" + file + "\" type waveaudio alias " + Alias(i), nullptr)) {
            failedFile = file;
            cause = plat::MciErrorText(error);
            // Close would return at once here because open_ is still false, so the players opened
            // before number i are closed by hand.
            for (int j = 1; j < i; ++j) Send("close " + Alias(j), nullptr);
            return false;
        }
    }
    open_ = true;
    return true;
}

// Does nothing when already closed, so FormClos and the destructor can both call it.
void TSoundPlayers::Close() {
    if (!open_) return;
    for (int i = 1; i <= 5; ++i) Send("close " + Alias(i), nullptr);
    open_ = false;
}

void TSoundPlayers::StopAll() {
    if (!open_) return;
    for (int i = 1; i <= 5; ++i) Send("stop " + Alias(i), nullptr);
}

// Takes a player from 1 to 5 and silences the others first, so one sound is heard at a time.
// Without rewind the sound goes on from where it was stopped.
void TSoundPlayers::Play(int player, bool rewind) {
    if (!open_) return;
    StopAll();
    const std::string a = Alias(player);
    if (rewind) {
        Send("seek " + a + " to start", nullptr);
    } else {
        // a player that ran to its end starts again from the beginning
        std::string position, length;
        Send("status " + a + " position", &position);
        Send("status " + a + " length", &length);
        // The replies are numbers as text. Position "1200" of length "1200" seeks to the start,
        // while "400" of "1200" plays on. An empty length means there was no answer, and then no
        // seek is made.
        if (!length.empty() && std::atoll(position.c_str()) >= std::atoll(length.c_str()))
            Send("seek " + a + " to start", nullptr);
    }
    Send("play " + a, nullptr);
}

// ---- the game window ----

TMain::TMain() : Random(ClockSeed()) {
    setObjectName("Main");
    setWindowTitle("Quader Werfer");
    setMouseTracking(true);
    // The modal dialogs of this window are opened through ExecDialog, so replacing this one member
    // changes how they are run.
    ExecDialog = [](QDialog& d) { return d.exec(); };
    Quit = [](int code) { QCoreApplication::exit(code); };
    StartDir = plat::ProgramFolder();
    // File names are appended to StartDir directly, so it has to end with a backslash. The test
    // for empty comes first because back() on an empty string is undefined.
    if (StartDir.empty() || StartDir.back() != '\\') StartDir += '\\';
    resize(640, 480);
    buffer_.Resize(640, 480, plat::RGB(0, 0, 0));

    // The picture of an empty cell: black with a grey line along the top and left edges, made here
    // so that it needs no skin file.
    Skin.imBlack = QImage(30, 30, QImage::Format_RGB32);
    Skin.imBlack.fill(Qt::black);
    for (int i = 0; i < 30; ++i) {
        Skin.imBlack.setPixel(i, 0, qRgb(109, 109, 109));
        Skin.imBlack.setPixel(0, i, qRgb(109, 109, 109));
    }

    Scor = new QLabel("0", this);
    Scor->setObjectName("Scor");
    QFont sf("Arial");
    sf.setPixelSize(19);
    sf.setBold(true);
    Scor->setFont(sf);
    Scor->setStyleSheet("color: #00FF00; background: transparent;");
    Scor->resize(140, 26);
    // Without tracking, the label would get move events only while a mouse button is held, and the
    // event filter would miss plain hovering.
    Scor->setMouseTracking(true);
    Scor->installEventFilter(this);
    lblTime = new QLabel("00:00", this);
    lblTime->setObjectName("lblTime");
    QFont tf("Times New Roman");
    tf.setPixelSize(16);
    lblTime->setFont(tf);
    lblTime->setStyleSheet("color: #008000; background: transparent;");
    lblTime->move(8, 8);
    lblTime->resize(120, 20);

    loadsave = new QMenu(this);
    loadsave->setObjectName("loadsave");
    loadsave->addSeparator();
    auto* group = new QActionGroup(this);
    // Ticking one slot unticks the others. Qt moves the tick before the triggered handler runs,
    // which is why SlotClick has to put it back when a slot cannot be loaded.
    group->setExclusive(true);
    for (int i = 0; i < 3; ++i) {
        GameItems[size_t(i)] = loadsave->addAction(QString("Game #%1").arg(i + 1));
        // Qt reads up to two digits after the percent sign, so %11 is a single marker and the
        // names become Game1, Game2 and Game3.
        GameItems[size_t(i)]->setObjectName(QString("Game%11").arg(i + 1));
        GameItems[size_t(i)]->setCheckable(true);
        group->addAction(GameItems[size_t(i)]);
        connect(GameItems[size_t(i)], &QAction::triggered, this, [this, i] { SlotClick(i + 1); });
    }
    GameItems[0]->setChecked(true);
    loadsave->addSeparator();
    Renameslots1 = loadsave->addMenu("Rename slots");
    for (int i = 0; i < 3; ++i) {
        RenameItems[size_t(i)] = Renameslots1->addAction(QString("Rename slot #%1").arg(i + 1));
        RenameItems[size_t(i)]->setObjectName(QString("Renameslot%11").arg(i + 1));
        connect(RenameItems[size_t(i)], &QAction::triggered, this, [this, i] { RenameClick(i + 1); });
    }

    tmrSTEP.SetCallback([this] { Rules.StepTimer(); });
    AntiMinus.SetCallback([this] { Rules.AntiMinusTimer(); });
    tmrTime.SetCallback([this] { tmrTimeTimer(); });
    tmrAutoSave.SetCallback([this] { AutoSave(); });
    for (plat::Timer* t : {&tmrSTEP, &AntiMinus, &tmrTime, &tmrAutoSave}) t->SetHeldDuringPolls(false);

    // The rules reach the window, the sounds and the timers through these hooks, so they must be
    // set before the first NewClick in FormActiv.
    TRulesHooks& h = Rules.Hooks;
    h.FieldUpDate = [this](bool full) { FieldUpDate(full); };
    h.Sound = [this](TSound s) { PlaySound(s); };
    h.Beep = [] { plat::MessageBeep(); };
    // The rules pass an index into Lang, not a text, so the message follows the language in use.
    h.Message = [this](int text) { Message(Lang[size_t(text)], plat::MB_OK | plat::MB_ICONINFORMATION); };
    // This and the step timer below read the speed at each start, so a changed setting takes
    // effect the next time the timer is started.
    h.RestartAntiMinus = [this] { AntiMinus.Start(uint32_t(Settings.DisappearSpeed)); };
    h.StopStepTimer = [this] { tmrSTEP.Stop(); };
    h.StartStepTimer = [this] { tmrSTEP.Start(uint32_t(Settings.GameSpeed)); };
    h.ShowScore = [this](int32_t score) { ShowScore(score); };
    h.GameOver = [this] { ShowGameOver(); };

    // the board origin from the window's own size, before the display mode is applied
    L = (width() - 480) / 2;
    // With the 640 x 480 size set above, L is 80 and T is 0; these hold until PlaceOrigins works
    // them out again.
    T = (height() - 480) / 2;

    // These must exist before FormActiv runs, because SetWState and ReadLangFile use them without
    // a null check.
    Splash = std::make_unique<TSplash>(*this);
    Scores = std::make_unique<TScores>(*this);
    Options = std::make_unique<TOptions>(*this);
    EnterName = std::make_unique<TEnterName>(*this, this);
    GameOver = std::make_unique<TGameOver>(*this);
    RnTo = std::make_unique<TfrmRnTo>(this);
    // The three windows whose outer size FitOuterWindow keeps; the filter tells it when they are
    // shown, moved, resized, painted or activated.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(Scores.get()),
                       static_cast<QWidget*>(Options.get())})
        w->installEventFilter(this);
}

TMain::~TMain() { Players.Close(); }

int TMain::ScreenWidth() const { return plat::GetScreenMetrics().width; }
int TMain::ScreenHeight() const { return plat::GetScreenMetrics().height; }

// Gives the box this window as its parent only while it is visible, so messages during start-up
// stand alone. Returns the id of the chosen button.
int TMain::Message(const std::string& text, uint32_t flags) {
    return plat::MessageBox(isVisible() ? this : nullptr, text, kCaption, flags);
}

// Loads everything the game needs and starts the clock and the autosave at the very end. Returns
// false, after telling the player, when the language file cannot be read, a sound cannot be opened
// or no skin can be used. Damaged or unreadable high scores are only reported.
bool TMain::FormActiv() {
    // 1. the high scores
    const std::string hig = plat::ProgramFileForRead("Qwerfo.hig");
    std::string highUnread;  // told once the language's texts are read
    int highDamaged = 0;
    if (plat::IsFile(hig)) {
        errno = 0;
        if (const auto bytes = plat::ReadWholeFile(hig)) ReadHighFile(*bytes, High, &highDamaged);
        else highUnread = Shown(hig) + ": " + Cause();
        HighReadFailed = !highUnread.empty();
    }
    // 2. a new game, then 3. the settings
    Settings = ReadSettings(kIniFile, StartDir);
    // The colour count comes first: NewClick builds the board under it, and LoadGame below uses it
    // for the file name and for decoding the saved game.
    Rules.NumCol = Settings.NumberOfColors;
    Rules.NewClick();
    SoundOn = Settings.Sounds;
    for (int i = 0; i < 3; ++i) GameItems[size_t(i)]->setText(plat::FromCp1252(Settings.GameCaptions[size_t(i)]));
    FullScreen = Settings.Fullscreen;
    SetWState();
    CurrentSlot = Settings.CurrentGame;
    LangIndex = Settings.LangFile;
    {
        // The box only has to show the stored language; with signals on, a handler of its index
        // change would run as if the player had picked one.
        const QSignalBlocker block(Options->cbLang);
        Options->cbLang->setCurrentIndex(LangIndex);
    }
    std::string error;
    if (!ReadLangFile(StartDir + LangFileName(LangIndex), error)) {
        Message(error, plat::MB_OK | plat::MB_ICONERROR);
        return false;
    }
    if (HighReadFailed) Message(Lang[13] + "\n" + highUnread, plat::MB_OK | plat::MB_ICONWARNING);
    if (highDamaged) Message(OwnText(LangIndex, kHighDamaged, Shown(hig)), plat::MB_OK | plat::MB_ICONWARNING);
    // Loads without saving: the board is still the fresh one from NewClick, and saving it would
    // overwrite the player's stored game.
    LoadGame(CurrentSlot, false, true, true);
    // The slot number comes from the settings, so its range is checked before it is used as an
    // index.
    if (CurrentSlot >= 1 && CurrentSlot <= 3) GameItems[size_t(CurrentSlot - 1)]->setChecked(true);
    std::string failed, cause;
    if (!Players.Open(StartDir, failed, cause)) {
        Message(OwnText(LangIndex, kCannotRead, Shown(failed), cause), plat::MB_OK | plat::MB_ICONERROR);
        return false;
    }
    // 4. the skin text, 5. its pictures; a skin that cannot be used gives way to the language's own
    if (!UseSkin(Settings.SkinFile, error)) {
        const std::string own = StartDir + SkinForLanguage(LangIndex);
        std::string ownError;
        // The language's own skin is tried only if it is a different file from the one that just
        // failed, and ownError stays empty when it was not tried.
        const bool fallback = own != Settings.SkinFile && UseSkin(own, ownError);
        Message(Lang[14] + "\n" + error + (fallback ? "\n" + OwnText(LangIndex, kSkinInstead, Shown(own)) : ""),
                plat::MB_OK | plat::MB_ICONERROR);
        if (!fallback) {
            if (!ownError.empty()) Message(Lang[14] + "\n" + ownError, plat::MB_OK | plat::MB_ICONERROR);
            return false;
        }
    }
    UpDateScores();
    Rules.UndoReady = false;
    // The clock label is renewed each second, the current slot saved each minute.
    tmrTime.Start(1000);
    tmrAutoSave.Start(60000);
    return true;
}

// The counterpart of FormActiv: gathers the running state into Settings, then writes settings,
// current game and high scores. A failed write is told and the rest still goes on, so one bad file
// does not cost the others.
void TMain::FormClos() {
    tmrSTEP.Stop();
    tmrAutoSave.Stop();
    Settings.Sounds = SoundOn;
    for (int i = 0; i < 3; ++i) Settings.GameCaptions[size_t(i)] = plat::ToCp1252(GameItems[size_t(i)]->text());
    Settings.NumberOfColors = Rules.NumCol;
    Settings.Fullscreen = FullScreen;
    Settings.CurrentGame = CurrentSlot;
    Settings.LangFile = LangIndex;
    errno = 0;
    // The path is worked out again on failure only to name the file in the message.
    if (!WriteSettings(Settings, kIniFile)) {
        const std::string ini = plat::ProfilePath(kIniFile);
        Message(OwnText(LangIndex, kCannotWrite, Shown(ini), WriteCause(ini)), plat::MB_OK | plat::MB_ICONERROR);
    }
    // Saves only. With load false the slot argument is not used: SaveSlot writes to CurrentSlot,
    // so this 1 does not mean the first slot.
    LoadGame(1, true, false);
    bool whole = true;
    const std::string hig = plat::ProgramFileForWrite("Qwerfo.hig");
    // Another copy of the game may have written the table since this one read
    // it: this run's entries go into the file's table as it stands now, the
    // copies taking turns on the folder's lock, which is let go before a box
    // (the other copy's exit does not wait for its answer).
    std::string unwritten;
    {
        const std::filesystem::path higNative = plat::ToNativePath(hig);
        const plat::PathLock lock(higNative.has_parent_path() ? higNative.parent_path() : std::filesystem::path("."),
                                  true);
        if (plat::IsFile(hig)) {
            if (const auto now = plat::ReadWholeFile(hig)) {
                THighTable merged;
                ReadHighFile(*now, merged);
                // Only this run's entries are added to the table just read, so what another copy
                // wrote in the meantime is kept. Without a file the table in memory is written as
                // it is.
                AddHighEntries(merged, NewHighEntries);
                High = merged;
            }
        }
        const std::string bytes = WriteHighFile(High, whole);
        errno = 0;
        // The text doubles as the failure flag: it stays empty when the write succeeds and is
        // shown after the lock has been released.
        if (!plat::WriteFileAtomic(hig, bytes)) unwritten = WriteCause(hig);
    }
    if (!unwritten.empty())
        Message(Lang[15] + "\n" + OwnText(LangIndex, kCannotWrite, Shown(hig), unwritten),
                plat::MB_OK | plat::MB_ICONWARNING);
    else if (!whole)
        Message(Lang[15], plat::MB_OK | plat::MB_ICONWARNING);
    Players.Close();
}

// Loads the interface texts; LangIndex must already be set, as it chooses the wording of errors
// and the button texts. Returns false only if the file cannot be read. A readable file of the
// wrong kind gives the built-in English texts, a message and true.
bool TMain::ReadLangFile(const std::string& file, std::string& error) {
    errno = 0;
    const auto bytes = plat::ReadWholeFile(file);
    if (!bytes) {
        error = OwnText(LangIndex, kCannotRead, Shown(file), Cause());
        return false;
    }
    const bool text = IsLangText(*bytes);
    Lang = text ? ParseLangFile(*bytes) : BuiltInLangTexts();
    plat::InstallQtTranslations(!text ? "en" : LangIndex == 1 ? "de" : LangIndex == 2 ? "fr" : "en");
    // the new-game question's buttons speak the language too
    static const char* const kYesNo[3][2] = {{"&Yes", "&No"}, {"&Ja", "&Nein"}, {"&Oui", "&Non"}};
    // Falls back to English along with the texts: if LangIndex is 2 but the file was no language
    // file, the buttons say Yes and No and not Oui and Non.
    const int language = text && LangIndex >= 1 && LangIndex <= 2 ? LangIndex : 0;
    plat::SetMessageBoxButtonText(plat::IDYES, kYesNo[language][0]);
    plat::SetMessageBoxButtonText(plat::IDNO, kYesNo[language][1]);
    // The language texts are in code page 1252 and are converted wherever they go into a Qt
    // widget.
    lblTime->setToolTip(plat::FromCp1252(Lang[10]));
    for (int i = 0; i < 3; ++i)
        RenameItems[size_t(i)]->setText(plat::FromCp1252(Lang[9] + std::to_string(i + 1)));
    Renameslots1->setTitle(plat::FromCp1252(Lang[8]));
    EnterName->Label1->setText(plat::FromCp1252(Lang[2]));
    GameOver->Label1->setText(plat::FromCp1252(Lang[1]));
    // At start-up this returns without drawing, because the language is read before any skin is
    // loaded.
    FormPaint();
    if (Options->isVisible()) Options->FormPaint();
    // a file that cannot be a language file: told, and the built-in texts hold
    if (!text)
        Message(OwnText(LangIndex, kCannotRead, Shown(file), OwnText(LangIndex, kNotALanguage)) + "\n" +
                    OwnText(LangIndex, kLanguageInstead),
                plat::MB_OK | plat::MB_ICONERROR);
    return true;
}

// Switches to another skin completely or not at all. The text must name all six pictures and each
// must load; until then only locals are filled, so on failure Skin and Settings.SkinFile keep
// their old values and error holds the reason.
bool TMain::UseSkin(const std::string& file, std::string& error) {
    errno = 0;
    const auto bytes = plat::ReadWholeFile(file);
    if (!bytes) {
        error = OwnText(LangIndex, kCannotRead, Shown(file), Cause());
        return false;
    }
    const TSkinText text = ParseSkinText(*bytes);
    // An empty name would leave just the program folder as the picture's path, so a single blank
    // line among the picture lines rejects the file.
    const bool named = std::none_of(std::begin(kSkinPictureLines), std::end(kSkinPictureLines),
                                    [&](int line) { return text.Line(size_t(line)).empty(); });
    if (text.Empty() || !named) {
        error = OwnText(LangIndex, kCannotRead, Shown(file), OwnText(LangIndex, kNotASkin));
        return false;
    }
    QImage loaded[6];
    // i stands for the same picture in kSkinPictureLines, in LoadPicture's minimum sizes and in
    // targets below, so the three orders must agree. The names are taken relative to StartDir,
    // wherever the skin text itself lies.
    for (int i = 0; i < 6; ++i) {
        loaded[i] = LoadPicture(StartDir + text.Line(size_t(kSkinPictureLines[i])), i, LangIndex, error);
        if (loaded[i].isNull()) return false;
    }
    // all six read: only now the skin changes
    QImage* targets[6] = {&Skin.bgimg, &Skin.br, &Skin.citems, &Skin.pictograms, &Skin.titles, &Skin.bfont};
    for (int i = 0; i < 6; ++i) *targets[i] = loaded[i];
    Skin.Text = text;
    Settings.SkinFile = file;
    FormPaint();
    for (int x = 1; x <= 10; ++x)
        for (int y = 1; y <= 10; ++y) DrawBrick(x, y);
    for (int e = 1; e <= 4; ++e)
        for (int p = 1; p <= 10; ++p)
            for (int k = 1; k <= 3; ++k) DrawNext(e, p, k);
    return true;
}

// Writes the running game to CurrentSlot under a name made from the colour count and the slot. It
// shows no box itself but returns the reason in error, so AutoSave can stay quiet about repeated
// failures.
bool TMain::SaveSlot(std::string& error) {
    const TSaveRec rec{Rules.Board, Rules.Nexts, Rules.Score, Rules.RefillCount};
    const std::string file = plat::ProgramFileForWrite(SaveFileName(Rules.NumCol, CurrentSlot));
    errno = 0;
    if (plat::WriteFileAtomic(file, EncodeSaveRec(rec))) return true;
    error = OwnText(LangIndex, kCannotWrite, Shown(file), WriteCause(file));
    return false;
}

void TMain::AutoSave() {
    std::string error;
    if (SaveSlot(error)) {
        // A successful save arms the message again, so a later failure is told anew.
        autoSaveFailed_ = false;
    } else if (!autoSaveFailed_) {
        // told once; the next minute tries again without a new box
        autoSaveFailed_ = true;
        // The flag is already set when the box opens, so a timer tick arriving while it waits for
        // an answer brings no second one.
        Message(error, plat::MB_OK | plat::MB_ICONERROR);
    }
}

// Saves the current slot, loads another, or both. If the save fails nothing is loaded, so the
// running game is not lost. An unreadable or damaged slot returns false and leaves board and
// CurrentSlot alone, except at start-up, where a new game takes its place.
bool TMain::LoadGame(int slot, bool save, bool load, bool startUp) {
    if (save) {
        std::string error;
        if (!SaveSlot(error)) {
            Message(error, plat::MB_OK | plat::MB_ICONERROR);
            return false;
        }
    }
    if (!load) return true;
    // An undo step belongs to the board being left and must not be applied to the loaded one.
    Rules.UndoReady = false;
    const std::string file = plat::ProgramFileForRead(SaveFileName(Rules.NumCol, slot));
    if (plat::IsFile(file)) {
        errno = 0;
        const auto bytes = plat::ReadWholeFile(file);
        // rec is empty for a failed read as well as for bad contents; bytes tells the two apart
        // when the message is chosen.
        const std::optional<TSaveRec> rec = bytes ? DecodeSaveRec(*bytes, Rules.NumCol) : std::nullopt;
        if (!rec) {
            Message(bytes ? OwnText(LangIndex, kDamagedSlot, Shown(file))
                          : OwnText(LangIndex, kCannotRead, Shown(file), Cause()),
                    plat::MB_OK | plat::MB_ICONERROR);
            if (!startUp) return false;
            Rules.NewClick();  // the slot starts new; the damaged file stays until the next save
        } else {
            Rules.Board = rec->Board;
            Rules.Nexts = rec->Nexts;
            Rules.Score = rec->Score;
            Rules.RefillCount = rec->RefillCount;
        }
    } else {
        // A slot without a file has not been saved yet and begins with a new game.
        Rules.NewClick();
    }
    // Reached only once the slot's game is in place, so the next save goes to the slot that the
    // board belongs to.
    CurrentSlot = slot;
    return true;
}

// Applies full screen or windowed mode to the game, score and options windows together.
// PlaceOrigins comes last because it reads their new sizes.
void TMain::SetWState() {
    const int sw = ScreenWidth(), sh = ScreenHeight();
    QWidget* windows[3] = {this, Scores.get(), Options.get()};
    for (QWidget* w : windows) {
        const Qt::WindowFlags type = w == this ? Qt::Window : Qt::Dialog;
        const Qt::WindowFlags flags =
            FullScreen ? type | Qt::FramelessWindowHint
                       : type | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                             Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
        if (w->isVisible() && w->windowHandle()) {
            // A shown window keeps showing: hiding the options window in its
            // modal loop would end the loop and leave it modal while hidden.
            w->overrideWindowFlags(flags);
            w->windowHandle()->setFlags(flags);
        } else {
            w->setWindowFlags(flags);
        }
        if (FullScreen) {
            w->setGeometry(0, 0, sw, sh);
        } else {
            // the client before the window manager frames it; FitOuterWindow
            // takes the frame off once there is one
            w->setGeometry((sw - 640) / 2, (sh - 480) / 2, 680, 510);
            FitOuterWindow(w);
        }
    }
    PlaceOrigins();
}

// Sizes the client area so that client and frame together are 680 x 510. With a frame of 4 left, 4
// right, 30 top and 4 bottom the client becomes 672 x 476. It does nothing in full screen or
// before the window is shown.
void TMain::FitOuterWindow(QWidget* w) {
    if (FullScreen || fitting_ || !w->isVisible() || !w->windowHandle()) return;
    const QMargins frame = w->windowHandle()->frameMargins();
    const QSize client(680 - frame.left() - frame.right(), 510 - frame.top() - frame.bottom());
    // This ends the cycle: the resize below brings events that call here again, and the next call
    // finds the size already right.
    if (w->size() == client) return;
    fitting_ = true;
    w->resize(client);
    w->move((ScreenWidth() - 640) / 2, (ScreenHeight() - 480) / 2);  // a window's position is its frame's
    fitting_ = false;
    PlaceOrigins();
    // PlaceOrigins repaints only the game window, so a resized dialog has to draw its own contents
    // again.
    if (w == Scores.get()) Scores->FormPaint();
    if (w == Options.get()) Options->FormPaint();
}

// Centres the 480 x 480 board and the 640 x 400 options area, which starts 80 lower. On a 1920 x
// 1080 full screen L is 720, T 300, OptLeft 640 and OptTop 420. T can turn negative: a 476 high
// client gives -2.
void TMain::PlaceOrigins() {
    const int sw = ScreenWidth(), sh = ScreenHeight();
    if (FullScreen) {
        L = (sw - 480) / 2;
        T = (sh - 480) / 2;
        OptLeft = (sw - 640) / 2;
        OptTop = (sh - 400) / 2 + 80;
    } else {
        L = (width() - 480) / 2;
        T = (height() - 480) / 2;
        OptLeft = (Options->width() - 640) / 2;
        OptTop = (Options->height() - 400) / 2 + 80;
    }
    // The buffer must have its new size before FormPaint draws into it.
    buffer_.Resize(width(), height(), plat::RGB(0, 0, 0));
    Scor->move(L + 495, T + 35);
    FormPaint();
}

// Copies part of a picture into a buffer, pixel for pixel when the sizes match and scaled
// otherwise. A null picture or an empty target is skipped.
void TMain::CopyRect(plat::TBackBuffer& target, const QRect& dst, const QImage& src, const QRect& srcRect) {
    if (src.isNull() || dst.isEmpty()) return;
    {
        QPainter p(&target.Image());
        if (dst.size() == srcRect.size()) p.drawImage(dst.topLeft(), src, srcRect);
        else p.drawImage(dst, src, srcRect);
    }
    // Comes after the inner block, so the painter has finished with the image by the time the area
    // is marked for repainting.
    target.Invalidate(dst);
}

// Lays the picture every 100 pixels whatever its real size; a larger one is partly covered by its
// neighbours. The extra column and row cover the remainder: a width of 680 gives columns 0 to 7,
// reaching 800.
void TMain::TileBackground(plat::TBackBuffer& target, int width, int height) {
    if (Skin.bgimg.isNull()) return;
    for (int c = 0; c <= width / 100 + 1; ++c)
        for (int r = 0; r <= height / 100 + 1; ++r)
            CopyRect(target, QRect(100 * c, 100 * r, Skin.bgimg.width(), Skin.bgimg.height()), Skin.bgimg,
                     Skin.bgimg.rect());
}

// Redraws the whole window, background first because it covers everything else. Without a loaded
// skin it returns at once, so it may be called early.
void TMain::FormPaint() {
    if (Skin.Text.Empty() || !Skin.Loaded()) return;
    tmrTimeTimer();
    TileBackground(buffer_, width(), height());
    FieldUpDate(true);
    DrawButtons();
    ShowScore(Rules.Score);
}

// A full pass draws every cell and the corner icons. A partial pass draws only cells whose colour
// differs from the copies kept by the last partial pass, then renews those copies.
void TMain::FieldUpDate(bool full) {
    if (!Skin.Loaded()) return;
    if (full) DrawIcons();
    for (int x = 1; x <= 10; ++x)
        for (int y = 1; y <= 10; ++y)
            if (full || Rules.At(x, y).Col != DrawnBoard[size_t(x)][size_t(y)].Col) DrawBrick(x, y);
    if (!full) DrawnBoard = Rules.Board;
    // Edge, lane and depth count from 0 in Nexts but from 1 in DrawNext, hence the shifts by one.
    for (int e = 1; e <= 4; ++e)
        for (int p = 1; p <= 10; ++p)
            for (int k = 0; k <= 2; ++k)
                if (full || Rules.Nexts[size_t(e - 1)][size_t(p - 1)][size_t(k)] !=
                                DrawnNexts[size_t(e - 1)][size_t(p - 1)][size_t(k)])
                    DrawNext(e, p, k + 1);
    if (!full) DrawnNexts = Rules.Nexts;
}

// Colour 0 is the empty cell. Otherwise the row in the brick picture is the absolute colour less
// one, and the column is Dir, at most 4, or 5 for a negative colour. Colour 3 with Dir 2 is cut
// from (60, 60), colour -3 from (150, 60).
void TMain::DrawBrick(int x, int y) {
    const TPoint at = CentreCellPos(x, y, L, T);
    const TCell& c = Rules.At(x, y);
    if (c.Col == 0) {
        CopyRect(buffer_, QRect(at.x, at.y, 30, 30), Skin.imBlack, Skin.imBlack.rect());
        return;
    }
    const int row = std::abs(int(c.Col)) - 1;
    const int column = c.Col < 0 ? 5 : std::min<int>(c.Dir, 4);
    CopyRect(buffer_, QRect(at.x, at.y, 30, 30), Skin.br, QRect(30 * column, 30 * row, 30, 30));
}

// Draws a waiting brick in column 0 of the brick picture, the look without a direction; depth 1 is
// the one DrawBrick-side code in HoverEdge highlights. Colours start at 1, so colour 4 is cut from
// y = 90.
void TMain::DrawNext(int e, int p, int depth) {
    const int colour = Rules.Next(e, p, depth - 1);
    const TPoint at = EdgeCellPos(e, p, depth - 1, L, T);
    CopyRect(buffer_, QRect(at.x, at.y, 30, 30), Skin.br, QRect(0, 30 * (colour - 1), 30, 30));
}

// Each corner has two pictures 180 rows apart, chosen by CornerOffset: 0 under the mouse, 180
// otherwise. The top left icon is thus cut from row 2 or from row 182.
void TMain::DrawIcons() {
    const int* h = CornerOffset.data();
    CopyRect(buffer_, R(L, T, L + 89, T + 89), Skin.citems, R(2, h[0] + 2, 91, h[0] + 91));
    CopyRect(buffer_, R(L + 390, T, L + 480, T + 89), Skin.citems, R(92, h[1] + 2, 182, h[1] + 91));
    CopyRect(buffer_, R(L, T + 390, L + 89, T + 479), Skin.citems, R(2, h[2] + 92, 91, h[2] + 181));
    CopyRect(buffer_, R(L + 390, T + 390, L + 479, T + 479), Skin.citems, R(92, h[3] + 92, 181, h[3] + 181));
}

namespace {
// x0 and x1 are columns in the pictograms picture; the other values are offsets from L or T.
// Button 1 is drawn 47 wide from T + 90 to T + 141, but reacts to hovering only up to L + 532 and
// T + 131.
struct TSideButton { int x0, x1, top, bottom; int hoverRight, hoverBottom; };
constexpr TSideButton kSide[4] = {
    {5, 52, 90, 141, 532, 131}, {53, 119, 173, 224, 532, 214},
    {120, 168, 256, 307, 531, 297}, {169, 225, 341, 392, 531, 382}};
}  // namespace

// The lit row is cut from 6 to 57 and the plain one from 58 to 109. Both are 51 high like the
// target areas, so nothing is scaled.
void TMain::DrawButtons() {
    for (int n = 1; n <= 4; ++n) {
        const TSideButton& b = kSide[n - 1];
        const bool lit = HoverButton == n;
        CopyRect(buffer_, R(L + 490, T + b.top, L + 490 + (b.x1 - b.x0), T + b.bottom), Skin.pictograms,
                 R(b.x0, lit ? 6 : 58, b.x1, lit ? 57 : 109));
    }
}

// Letters are cells of 20 x 38 in one row, numbered from 1: cell 3 is cut from x = 40 to 60. With
// anyLetter set, a font 1 character that has no cell is drawn with a text font in the skin's
// colours instead.
void TMain::DrawLetter(plat::TBackBuffer& target, int x, int y, unsigned char c, int font, bool anyLetter) {
    const int k = LetterCell(c, font);
    if (!anyLetter || font != 1 || k != kUnknownLetterCell || c == '?' || Skin.bfont.isNull()) {
        CopyRect(target, QRect(x, y, 20, 38), Skin.bfont, R(20 * (k - 1), 0, 20 * k, 38));
        return;
    }
    // The cell's background from the corner of "A", the ink from its pixel
    // farthest from that.
    const QRgb back = Skin.bfont.pixel(0, 0);
    QRgb ink = back;
    int farthest = -1;
    // The limits keep pixel() inside the picture if it is smaller than one cell.
    for (int py = 0; py < std::min(38, Skin.bfont.height()); ++py)
        for (int px = 0; px < std::min(20, Skin.bfont.width()); ++px) {
            const QRgb v = Skin.bfont.pixel(px, py);
            const int d = std::abs(qRed(v) - qRed(back)) + std::abs(qGreen(v) - qGreen(back)) + std::abs(qBlue(v) - qBlue(back));
            if (d > farthest) farthest = d, ink = v;
        }
    const QRect cell(x, y, 20, 38);
    {
        QPainter p(&target.Image());
        p.fillRect(cell, QColor(back));
        QFont f("Liberation Sans");
        f.setPixelSize(24);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(ink));
        p.drawText(cell, Qt::AlignCenter, plat::FromCp1252(std::string(1, char(c))));
    }
    target.Invalidate(cell);
}

// Places one byte every 20 pixels, which fits code page 1252, where a byte is a letter. A space
// only leaves its gap: "AB C" at x = 10 puts the letters at 10, 30 and 70.
void TMain::DrawString(plat::TBackBuffer& target, int x, int y, int font, const std::string& text, bool anyLetter) {
    const std::string shown = ((text == "Empty" || text == "EMPTY") && LangIndex == 2) ? "VIDE" : text;
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i] != ' ') DrawLetter(target, x + 20 * int(i), y, static_cast<unsigned char>(shown[i]), font, anyLetter);
}

void TMain::DrawCloseButton(plat::TBackBuffer& target, bool hovered) {
    const int h = hovered ? 0 : 90;
    CopyRect(target, R(0, 0, 89, 89), Skin.citems, R(h + 2, 362, h + 91, 451));
}

// Both ends are rounded down alike, so the target is exactly w wide and the title is copied
// without scaling. The options title is 183 wide, the other 175.
void TMain::DrawTitle(plat::TBackBuffer& target, int width, bool options) {
    const int w = options ? 183 : 175;
    const QRect src = options ? R(0, 0, 183, 68) : R(315, 0, 490, 68);
    CopyRect(target, R((width - w) / 2, 5, (width + w) / 2, 73), Skin.titles, src);
}

// Highlights the front brick of the lane under LastMouse and puts the previous one back to its
// plain look. A lane that LaneOpen refuses counts as no lane, which also removes an old highlight.
void TMain::HoverEdge() {
    TLane lane = LaneAt(LastMouse.x(), LastMouse.y(), L, T);
    if (lane.edge && !Rules.LaneOpen(lane.edge, lane.lane)) lane = {};
    if (lane.edge == HoverLane.edge && lane.lane == HoverLane.lane) return;
    if (HoverLane.edge) DrawNext(HoverLane.edge, HoverLane.lane, 1);
    if (lane.edge) {
        // Picks the directional look of the brick by edge: edge 1 uses column 3, edge 2 column 4,
        // edge 3 column 1 and edge 4 column 2. Index 0 means no edge and is not reached.
        static constexpr int column[5] = {0, 3, 4, 1, 2};
        const int colour = Rules.Next(lane.edge, lane.lane, 0);
        const TPoint at = EdgeCellPos(lane.edge, lane.lane, 0, L, T);
        CopyRect(buffer_, QRect(at.x, at.y, 30, 30), Skin.br, QRect(30 * column[lane.edge], 30 * (colour - 1), 30, 30));
    }
    HoverLane = lane;
}

void TMain::FormMouseMove(int x, int y) {
    if (!Skin.Loaded()) return;
    HoverEdge();
    int hover = 0;
    for (int n = 1; n <= 4; ++n) {
        const TSideButton& b = kSide[n - 1];
        if (InBox(L + 490, T + b.top, L + b.hoverRight, T + b.hoverBottom, x, y)) hover = n;
    }
    if (hover != HoverButton) {
        // HoverButton must be set before DrawButtons, which reads it to choose the lit button. The
        // test above saves redrawing on every mouse move.
        HoverButton = hover;
        DrawButtons();
    }
    LastMouse = QPoint(x, y);
    const bool was = CornerHovered;
    // All corners return to the plain picture first, then the one under the mouse gets offset 0.
    // The borders do not count: with L = 80 the left corners take x from 81 to 169.
    CornerOffset.fill(180);
    CornerHovered = false;
    const QPoint corners[4] = {{L, T}, {L + 390, T}, {L, T + 390}, {L + 390, T + 390}};
    for (int i = 0; i < 4; ++i)
        if (corners[i].x() < x && x < corners[i].x() + 90 && corners[i].y() < y && y < corners[i].y() + 90) {
            CornerOffset[size_t(i)] = 0;
            CornerHovered = true;
        }
    if (CornerHovered != was) DrawIcons();
}

void TMain::ScorMouseMove() {
    // The offsets are reset before DrawIcons reads them, so the icons come out plain.
    CornerOffset.fill(180);
    if (CornerHovered) {
        DrawIcons();
        CornerHovered = false;
    }
}

// Tests the click against the side buttons, the corners and the lanes in turn. The button areas
// here are separate numbers from those in kSide: the second button takes clicks from L + 485 but
// lights up only from L + 490.
void TMain::FormMouseDown(int x, int y) {
    if (InBox(L + 490, T + 90, L + 543, T + 130, x, y)) Rules.UndoClick();
    if (InBox(L + 485, T + 173, L + 551, T + 218, x, y)) {
        PlaySound(TSound::Click);
        showMinimized();
    }
    if (InBox(L + 494, T + 256, L + 539, T + 306, x, y)) loadsave->popup(mapToGlobal(QPoint(x, y)));
    if (InBox(L + 489, T + 341, L + 546, T + 389, x, y)) {
        PlaySound(TSound::Click);
        Splash->close();
        // Leaves at once, so no further area is tested and nothing is redrawn after the exit has
        // been set off.
        return;
    }
    auto inCorner = [&](int cx, int cy) { return cx < x && x < cx + 90 && cy < y && y < cy + 90; };
    if (inCorner(L, T)) NewGameQuestion();
    if (inCorner(L + 390, T)) ScoresClick();
    if (inCorner(L, T + 390)) RulesClick();
    if (inCorner(L + 390, T + 390)) OptionsClick();
    const TLane lane = LaneAt(x, y, L, T);
    // Unlike HoverEdge this does not ask LaneOpen first; a click on a closed lane reaches the
    // rules as well.
    if (lane.edge) Rules.Shoot(lane.edge, lane.lane);
    // Shows whatever the click changed, be it a shot, an undo or a new game.
    FieldUpDate(false);
}

void TMain::mousePressEvent(QMouseEvent* e) { FormMouseDown(e->pos().x(), e->pos().y()); }

void TMain::mouseMoveEvent(QMouseEvent* e) { FormMouseMove(e->pos().x(), e->pos().y()); }

// The fitting is queued, so it runs after the watched window has handled the event itself. The
// guarded pointer covers a window destroyed in between. No event is swallowed here; the base class
// decides the result.
bool TMain::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Scor && e->type() == QEvent::MouseMove) ScorMouseMove();
    // The frame comes with no event of its own: the window is fitted after
    // each show, move, resize, paint and activation (no change once it fits).
    const QEvent::Type t = e->type();
    if ((t == QEvent::Show || t == QEvent::Move || t == QEvent::Resize || t == QEvent::Paint ||
         t == QEvent::WindowActivate) &&
        (watched == this || watched == Scores.get() || watched == Options.get()))
        QMetaObject::invokeMethod(
            this, [this, w = QPointer<QWidget>(static_cast<QWidget*>(watched))] { if (w) FitOuterWindow(w); },
            Qt::QueuedConnection);
    return TBuffered<QWidget>::eventFilter(watched, e);
}

void TMain::closeEvent(QCloseEvent* e) {
    // closing the game window ends the program through the exit sequence
    e->ignore();
    Splash->close();
}

// Takes the system's long time format without zone and seconds: "h:mm:ss AP t" becomes "h:mm AP".
// The zone goes first, and trimming removes the blank it leaves.
void TMain::tmrTimeTimer() {
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QChar('t'));
    format.remove(":ss");
    format.remove(".ss");
    lblTime->setText(QTime::currentTime().toString(format.trimmed()));
}

void TMain::ShowScore(int32_t score) { Scor->setText(QString::number(score)); }

// Fetches the table for the current colour count; it has to be called again after the scores or
// the colour count change.
void TMain::UpDateScores() { Scores->Texts = High.Table(Rules.NumCol); }

// Sounds count from 0 and players from 1, so value 2 plays 3.snd.
void TMain::PlaySound(TSound s) {
    if (SoundOn) Players.Play(int(s) + 1, true);
}

// With always set the sound is heard even when sounds are switched off.
void TMain::PlayClick(bool rewind, bool always) {
    if (SoundOn || always) Players.Play(3, rewind);
}

// Unlike in FormActiv, a failure here is only told: the game goes on and Play stays silent.
void TMain::OpenPlayers() {
    std::string failed, cause;
    if (!Players.Open(StartDir, failed, cause))
        Message(OwnText(LangIndex, kCannotRead, Shown(failed), cause), plat::MB_OK | plat::MB_ICONERROR);
}

void TMain::NewGameQuestion() {
    // Any answer other than Yes, including closing the box, leaves the running game as it is.
    if (Message(Lang[7], plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES) return;
    Rules.NewClick();
    PlaySound(TSound::Click);
}

void TMain::ScoresClick() {
    UpDateScores();
    PlaySound(TSound::HallOfFame);
    ExecDialog(*Scores);
}

void TMain::RulesClick() {
    PlaySound(TSound::Click);
    const std::string file = StartDir + "Qwerfo" + std::to_string(LangIndex) + ".html";
    if (!plat::IsFile(file)) {
        Message(Lang[11], plat::MB_OK | plat::MB_ICONERROR);
        return;
    }
    // The desktop's answer may come long after, the window answering meanwhile.
    const auto failed = [this](plat::ShellStatus s) {
        if (s != plat::ShellStatus::Ok) Message(Lang[12], plat::MB_OK | plat::MB_ICONERROR);
    };
    // One handler serves both the status returned at once and one reported later; it shows a box
    // only for a failure.
    failed(plat::OpenDocument(plat::ToNativePath(file), failed, this));
}

void TMain::OptionsClick() {
    PlaySound(TSound::Click);
    ExecDialog(*Options);
}

void TMain::SlotClick(int n) {
    PlaySound(TSound::Click);
    // The menu has already ticked item n. If the slot could not be loaded, the tick goes back to
    // the slot still in use.
    if (LoadGame(n, true, true)) GameItems[size_t(n - 1)]->setChecked(true);
    else if (CurrentSlot >= 1 && CurrentSlot <= 3) GameItems[size_t(CurrentSlot - 1)]->setChecked(true);
}

void TMain::RenameClick(int n) {
    QAction* item = GameItems[size_t(n - 1)];
    RnTo->NewName->setText(item->text());
    RnTo->NewName->selectAll();
    ExecDialog(*RnTo);
    // The dialog's result is not looked at: the item takes whatever text the field holds once the
    // dialog has closed. FormClos stores the captions.
    item->setText(RnTo->NewName->text());
}

// Ends a game in one of two ways: a score good enough for the table asks for a name and shows the
// table, any other shows the game-over window. NewClick comes last in using the score's place,
// after Insert and NewHighEntries have read it.
void TMain::ShowGameOver() {
    const int n = Rules.NumCol;
    if (High.Qualifies(n, Rules.Score)) {
        ExecDialog(*EnterName);
        const std::string name = plat::ToCp1252(EnterName->PlayerName->text());
        High.Insert(n, Rules.Score, name);
        High.SortHigh(n);
        // Remembered apart from High, because FormClos merges just these entries into the table
        // that is on disk by then.
        NewHighEntries.push_back({n, Rules.Score, name});
        UpDateScores();
        Rules.NewClick();
        ExecDialog(*Scores);
    } else {
        ExecDialog(*GameOver);
        Rules.NewClick();
    }
}

}  // namespace qw
