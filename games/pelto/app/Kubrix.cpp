/*
 * Runs the main window and serves as the host that the game logic calls for drawing, sound, waits
 * and score display. Pictures are built in layers: InnerPicture is the bare well, WellImage adds
 * the settled cells, WorkImage adds the falling block, and the Client buffer is what appears on
 * screen. Commands change S, copy it into Game with SyncSettingsToGame and, where sizes may
 * change, call FitWindow before drawing goes on. Delay runs an event loop inside a game step, so
 * timer ticks are dropped and a loss of focus is put off until the step has ended.
 */
#include "Kubrix.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QThread>
#include <QToolButton>
#include <QWindow>
#include <chrono>
#include <filesystem>

#include "Art.h"
#include "Dialogs.h"
#include "images/LoadImage.h"
#include "audio/Sound.h"
#include "fs/FileOps.h"
#include "fs/Folders.h"
#include "fs/Path.h"
#include "media/Mci.h"
#include "store/Registry.h"
#include "sys/Clock.h"
#include "sys/MenuBarKeys.h"
#include "sys/MessageBox.h"
#include "sys/Screen.h"
#include "sys/Shell.h"
#include "sys/Trace.h"
#include "sys/VirtualKeys.h"

namespace pelto {

namespace {
// Width of each of the two side panels. The well is centred in the client area, so twice this
// width has to stay free beside it.
constexpr int kPanelWidth = 140;
using plat::COLORREF;
using plat::RGB;
constexpr COLORREF kFace = RGB(192, 192, 192);
// Red sits in the lowest byte: 0x0000FF gives QColor(255, 0, 0).
QColor Colour(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
std::string Upper(std::string s) {
    // The cast matters for bytes above 127, which may be negative as char and are not valid
    // arguments for toupper.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
// Gives the extension in capitals with its dot: "C:\pics\a.jpg" gives ".JPG". A dot in a folder
// name does not count, so "C:\v1.2\wall" gives an empty string.
std::string Extension(const std::string& file) {
    const auto slash = file.find_last_of("\\/");
    const auto dot = file.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return Upper(file.substr(dot));
}
bool DeepColour() { return plat::GetScreenMetrics().colorBits > 8; }
}  // namespace

void TClientArea::resizeEvent(QResizeEvent* e) {
    // The base class goes first, so that OnResize draws after its work on the resize is done.
    // OnResize stays empty until the end of the form's constructor.
    TBufferedWidget::resizeEvent(e);
    if (OnResize) OnResize();
}

// The order of the steps matters: panels before settings, settings before sizes, sizes before
// pictures, and the resize hook and FitWindow last. A random source passed in is only referred to
// and must outlive the window; with null, the window makes and owns one seeded from the clock.
TFormKubrix::TFormKubrix(Edition e, plat::Registry& reg, IRandom* random, QWidget* parent)
    : QMainWindow(parent),
      edition(e),
      T(Texts(e)),
      Reg(reg),
      ownRandom(random ? nullptr
                       : std::make_unique<TLcgRandom>(uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()))),
      Random(random ? *random : *ownRandom),
      Game(*this, Random),
      notify_([this](uint32_t msg, uintptr_t w, intptr_t) {
          if (msg == plat::MM_MCINOTIFY) MusicNotify(uint32_t(w));
      }) {
    setWindowTitle(kCaption);
    // Message-box buttons speak the edition's language.
    plat::ResetMessageBoxButtonTexts();
    if (e == Edition::English) {
        plat::SetMessageBoxButtonText(plat::IDYES, "&Yes");
        plat::SetMessageBoxButtonText(plat::IDNO, "&No");
        plat::SetMessageBoxButtonText(plat::IDCANCEL, "Cancel");
    }
    setWindowIcon(QIcon(QPixmap::fromImage(art::Icon())));
    setFocusPolicy(Qt::StrongFocus);
    // Dialogs opened by the commands run through this function, so it can be replaced to answer
    // them without a user.
    ShowModal = [](QDialog& d) { return d.exec(); };
    // Each command carries notify_, which brings the player's notifications back to MusicNotify.
    Music.Send = [this](const std::string& cmd, std::string* reply) {
        return plat::MciSendString(cmd, reply, &notify_);
    };
    timer_.SetCallback([this] {
        // Delay processes events, so the timer can fire while a game step is still waiting. Going
        // on would enter Game a second time in the middle of that step.
        if (inDelay_) return;
        Game.TimerTick();
        // A loss of focus noted during the tick's waits is delivered here, once the tick is over.
        TakePendingFocusLoss();
    });

    Client = new TClientArea(this);
    Client->SetBufferFill(kFace);
    // Without focus on the client area, key presses reach the form's own keyPressEvent, which
    // drives the game.
    Client->setFocusPolicy(Qt::NoFocus);
    setCentralWidget(Client);
    BuildPanels();  // the preview is made before the settings are read
    BuildMenus();

    S.Read(Reg, DeepColour(), ProgramFolderWithSlash());
    // The preview holds the value in use; the destructor copies it back into S before writing.
    Preview->ShowNext = S.ShowNext;
    Art.BlockWidth = S.BlockWidth;
    Art.BlockHeight = S.BlockHeight;
    SyncSettingsToGame();

    // The height is 396 for the client area plus whatever the menu bar needs.
    resize(617, 396 + menuBar()->sizeHint().height());
    {
        const plat::ScreenMetrics screen = plat::GetScreenMetrics();
        move((screen.width - width()) / 2, (screen.height - height()) / 2);
    }
    new TScreenCentre(this, false);
    // The well's size in pixels must stand before the three images below are created with it.
    WellWidth = S.ColNumber * S.BlockWidth;
    WellHeight = S.RowNumber * S.BlockHeight;
    WellLeft = (ClientWidth() - WellWidth) / 2;
    WellTop = (ClientHeight() - WellHeight) / 2;
    for (QImage* img : {&InnerPicture, &WellImage, &WorkImage}) {
        *img = QImage(WellWidth, WellHeight, QImage::Format_RGB32);
        img->fill(Qt::black);
    }
    LoadInnerBackground();
    LoadOuterBackground();
    Game.RenewNext();
    LoadSkins();
    // Frames count from 1. DrawCell treats 0 as a plain cell and 5 or more as background alone, so
    // neither needs a picture.
    for (int f = 1; f <= 4; ++f) VanishFrames[size_t(f)] = art::VanishFrame(f);
    MaskPicture = QImage(art::kCellW, art::kCellH, QImage::Format_RGB32);
    Game.GameState = gsIdle;
    Game.FastFall = 0;
    Game.Level = S.StartLevel;
    Game.BlockX = Game.BlockY = 0;
    CheckModeControls();
    // Connected only now, since FormResize touches the panels, labels and images made above.
    Client->OnResize = [this] { FormResize(); };

    Score = new TFormScore(e, Reg, this);
    // Failures of the score table and of the settings share one message, which comes up once.
    Score->OnSaveFailed = [this] { ReportWriteFailure(); };
    FitWindow();
}

// Timer and music stop before anything else, so that neither calls into the game while the window
// goes down.
TFormKubrix::~TFormKubrix() {
    timer_.Stop();
    Music.Close();
    S.ShowNext = Preview->ShowNext;
    if (!S.Write(Reg)) ReportWriteFailure();
}

void TFormKubrix::ReportWriteFailure() {
    // One message per window is enough. The flag is set before the box opens, as the box runs an
    // event loop in which another failure could arrive.
    if (writeFailureShown_) return;
    writeFailureShown_ = true;
    std::string why = Reg.LastWriteError();
    // With no error text, the message names the store's folder instead.
    if (why.empty()) why = plat::NativeNameTo1252(Reg.Folder().string());
    // A hidden window, as when the program is ending, is not used as the parent.
    plat::MessageBox(isVisible() ? this : nullptr, kCannotSave + why, kCaption, plat::MB_OK | plat::MB_ICONERROR);
}

// Callers append file names directly, so the result must end in a backslash: "C:\Pelto" becomes
// "C:\Pelto\".
std::string TFormKubrix::ProgramFolderWithSlash() const {
    std::string f = plat::ProgramFolder();
    if (f.empty() || f.back() != '\\') f += '\\';
    return f;
}

int TFormKubrix::ClientWidth() const { return Client->width(); }
int TFormKubrix::ClientHeight() const { return Client->height(); }

// Game works on its own copies. Any command that changes one of these values in S has to call this
// before it uses Game, or the game goes on with the old ones.
void TFormKubrix::SyncSettingsToGame() {
    Game.ColNumber = S.ColNumber;
    Game.RowNumber = S.RowNumber;
    Game.NumOfBlock = S.NumOfBlock;
    Game.NumOfColor = S.NumOfColor;
    Game.StartLevel = S.StartLevel;
    Game.GameMode = S.GameMode;
    Game.FastDropping = S.FastDropping;
    Game.SoundOn = S.SoundOn;
    Game.LeftKey = S.LeftKey;
    Game.RightKey = S.RightKey;
    Game.DropKey = S.DropKey;
    Game.RColorKey = S.RColorKey;
    Game.RBlockKey = S.RBlockKey;
}

// ---- Building the window ----

void TFormKubrix::BuildPanels() {
    auto panel = [this](QWidget* parent) {
        auto* w = new QWidget(parent);
        // A child widget paints its palette's window colour only with this switched on.
        w->setAutoFillBackground(true);
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, QColor(192, 192, 192));
        w->setPalette(pal);
        return w;
    };
    PanelToolbar = panel(Client);
    PanelToolbar->setObjectName("PanelToolbar");
    PanelInfo = panel(Client);
    PanelInfo->setObjectName("PanelInfo");

    // The defaults make a button as wide as the column; those that share a row pass their own x
    // and width. hint may be null or empty.
    auto button = [this](const char* name, const char* caption, const char* hint, int y, int x = 8, int w = 124) {
        auto* b = new QToolButton(PanelToolbar);
        b->setObjectName(name);
        b->setText(Q(caption));
        if (hint && *hint) b->setToolTip(Q(hint));
        b->setAutoRaise(true);
        // A click must not take the focus away, or the game keys would stop reaching the form.
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(x, y, w, 24);
        return b;
    };
    QFont bold = font();
    bold.setBold(true);
    SpeedNew = button("SpeedButton1", T.BtnNew, T.HintNew, 8);
    SpeedPause = button("SpeedPause", T.BtnPause, T.HintPause, 34);
    SpeedPause->setCheckable(true);
    SpeedScores = button("SpeedButton6", T.BtnScores, T.HintScores, 60);
    auto* lab = new QLabel(Q(T.LabBlocks), PanelToolbar);
    lab->setGeometry(8, 92, 130, 16);
    for (int i = 1; i <= 4; ++i) {
        // The four buttons stand side by side, 30 wide at steps of 31: x is 8, 39, 70 and 101.
        // Index 0 of the array stays unused.
        SpeedModes[size_t(i)] = button(("SpeedMode" + std::to_string(i)).c_str(), std::to_string(i).c_str(),
                                       T.HintModes[size_t(i - 1)], 110, 8 + (i - 1) * 31, 30);
    }
    SpeedModes[5] = button("SpeedMode5", T.BtnRandom, T.HintRandom, 136);
    auto* labMode = new QLabel(Q(T.LabMode), PanelToolbar);
    labMode->setGeometry(8, 166, 130, 16);
    const char* modeNames[4] = {"", "SpeedHorizontal", "SpeedVertical", "SpeedRotation"};
    const char* modeHints[4] = {"", T.HintHorizontal, T.HintVertical, T.HintRotation};
    for (int m = 1; m <= 3; ++m) {
        // Three buttons of width 40 at x = 8, 50 and 92.
        SpeedGame[size_t(m)] = button(modeNames[m], "", modeHints[m], 184, 8 + (m - 1) * 42, 40);
        SpeedGame[size_t(m)]->setIcon(QIcon(QPixmap::fromImage(art::ModeButton(m))));
        SpeedGame[size_t(m)]->setIconSize(QSize(24, 24));
        SpeedGame[size_t(m)]->setFixedHeight(30);
    }
    SpeedExit = button("SpeedButton4", T.BtnExit, T.HintExit, 222);
    for (int i = 1; i <= 5; ++i) {
        // The buttons are in no exclusive group, so a click only flips the one pressed.
        // BlockCountClick sets the whole row right through CheckModeControls.
        SpeedModes[size_t(i)]->setCheckable(true);
        connect(SpeedModes[size_t(i)], &QToolButton::clicked, this, [this, i] { BlockCountClick(i); });
    }
    for (int m = 1; m <= 3; ++m) {
        SpeedGame[size_t(m)]->setCheckable(true);
        connect(SpeedGame[size_t(m)], &QToolButton::clicked, this, [this, m] { GameModeClick(m); });
    }
    connect(SpeedNew, &QToolButton::clicked, this, [this] { NewMenuClick(); });
    connect(SpeedPause, &QToolButton::clicked, this, [this] { PauseMenuClick(); });
    connect(SpeedScores, &QToolButton::clicked, this, [this] { HiScoresMenuClick(); });
    connect(SpeedExit, &QToolButton::clicked, this, [this] { ExitClick(); });
    LabelName = new QLabel(kCaption, PanelToolbar);
    LabelName->setObjectName("LabelName");
    LabelName->setFont(bold);
    LabelVersion = new QLabel(kVersion, PanelToolbar);
    LabelVersion->setObjectName("LabelVersion");

    QFont labFont("Times New Roman");
    labFont.setBold(true);
    labFont.setPixelSize(T.LabelPixels);
    auto info = [&](const char* text, int y) {
        auto* l = new QLabel(Q(text), PanelInfo);
        l->setFont(labFont);
        l->setGeometry(10, y, 128, 20);
        return l;
    };
    info(T.LabNext, 6)->setObjectName("LabelNext");
    PanelNext = new QWidget(PanelInfo);
    PanelNext->setObjectName("PanelNext");
    PanelNext->setGeometry(20, 28, 100, 100);
    Preview = new TNextPreview(Art, PanelNext);
    Preview->setObjectName("Preview");
    Preview->setGeometry(0, 0, 100, 100);
    info(T.LabScore, 136)->setObjectName("LabelScore");
    SevenScore = new TSevenSegment(7, PanelInfo);
    SevenScore->setObjectName("SevenScore");
    SevenScore->setGeometry(10, 158, 120, 30);
    info(T.LabLevel, 196)->setObjectName("LabelLevel");
    SevenLevel = new TSevenSegment(2, PanelInfo);
    SevenLevel->setObjectName("SevenLevel");
    SevenLevel->setGeometry(10, 218, 40, 30);
    info(T.LabHigh, 256)->setObjectName("LabelHigh");
    SevenHigh = new TSevenSegment(7, PanelInfo);
    SevenHigh->setObjectName("SevenHigh");
    SevenHigh->setGeometry(10, 278, 120, 30);
}

void TFormKubrix::BuildMenus() {
    const TMenuText& M = T.Menu;
    // Text passes through the 1252 conversion, while hint goes to the status tip as it is and may
    // be null. The actions use the same handlers as the toolbar, so both ways act alike.
    auto add = [this](QMenu* menu, const char* text, const char* hint, auto fn) {
        QAction* a = menu->addAction(Q(text));
        if (hint) a->setStatusTip(hint);
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    QMenu* game = menuBar()->addMenu(Q(M.Game));
    ActNew = add(game, M.New, "Start a new game", [this] { NewMenuClick(); });
    ActNew->setShortcut(Qt::Key_F2);
    ActPause = add(game, M.Pause, "Pause current game", [this] { PauseMenuClick(); });
    ActPause->setShortcut(Qt::Key_F3);
    ActPause->setCheckable(true);
    game->addSeparator();
    ActScores = add(game, M.HiScores, "Display High Scores dialog box", [this] { HiScoresMenuClick(); });
    game->addSeparator();
    ActExit = add(game, M.Exit, "Exit from this program", [this] { ExitClick(); });

    QMenu* mode = menuBar()->addMenu(Q(M.Mode));
    // The group keeps just one mode ticked, which the toolbar buttons have to get from
    // CheckModeControls.
    auto* modeGroup = new QActionGroup(this);
    const char* modeTexts[4] = {"", M.Horizontal, M.Vertical, M.Rotation};
    for (int m = 1; m <= 3; ++m) {
        ActGameMode[size_t(m)] = add(mode, modeTexts[m], nullptr, [this, m] { GameModeClick(m); });
        ActGameMode[size_t(m)]->setCheckable(true);
        modeGroup->addAction(ActGameMode[size_t(m)]);
    }
    QMenu* blocks = menuBar()->addMenu(Q(M.Blocks));
    auto* blockGroup = new QActionGroup(this);
    for (int i = 1; i <= 5; ++i) {
        ActBlocks[size_t(i)] = add(blocks, M.BlockItems[size_t(i - 1)], nullptr, [this, i] { BlockCountClick(i); });
        ActBlocks[size_t(i)]->setCheckable(true);
        blockGroup->addAction(ActBlocks[size_t(i)]);
    }
    QMenu* options = menuBar()->addMenu(Q(M.Options));
    ActKeys = add(options, M.Keys, nullptr, [this] { SetControlKeysClick(); });
    ActSkins = add(options, M.Skins, nullptr, [this] { DefineBlocksMenuClick(); });
    ActBackground = add(options, M.Background, nullptr, [this] { DefineBackgroundMenuClick(); });
    options->addSeparator();
    ActPreferences = add(options, M.Preferences, nullptr, [this] { PreferencesMenuClick(); });
    QMenu* help = menuBar()->addMenu(Q(M.Help));
    ActHelp = add(help, M.HelpContents, "Display the contents of the help file", [this] { HelpContentsMenuClick(); });
    ActHelp->setShortcut(Qt::Key_F1);
    help->addSeparator();
    ActHome = add(help, M.HomePage, "Visit Pelto 2000 Web site on the Internet", [this] { WebSiteMenuClick(); });
    help->addSeparator();
    ActAbout = add(help, M.About, "Display About dialog box", [this] { AboutClick(); });
    // The control keys offer no function key, so F10 is free for the bar.
    plat::GiveMenuBarWindowsKeys(menuBar());
}

// Brings menu and toolbar in line with S. setChecked emits neither triggered nor clicked, so no
// new game is started from here.
void TFormKubrix::CheckModeControls() {
    for (int m = 1; m <= 3; ++m) {
        ActGameMode[size_t(m)]->setChecked(S.GameMode == m);
        SpeedGame[size_t(m)]->setChecked(S.GameMode == m);
    }
    // Any count outside 1 to 4 ticks the fifth entry, the random one.
    const int n = S.NumOfBlock >= 1 && S.NumOfBlock <= 4 ? S.NumOfBlock : 5;
    for (int i = 1; i <= 5; ++i) {
        ActBlocks[size_t(i)]->setChecked(i == n);
        SpeedModes[size_t(i)]->setChecked(i == n);
    }
}

// ---- Pictures ----

void TFormKubrix::LoadSkins() {
    // Colours run from 1 to 7, because a cell value of 0 means empty.
    for (int c = 1; c <= 7; ++c) Art.Skins[size_t(c)] = art::Skin(S.BlockPicture, c);
}

// Loads a picture by its stored name, or reports the failure and returns nullopt, after which the
// callers fall back to solid colour. A returned picture has a width and height above zero, which
// the tiling loops need, as they divide by them.
std::optional<QImage> TFormKubrix::LoadPicture(const std::string& file) {
    const std::filesystem::path native = plat::ToNativePath(file);
    QImage img;
    if (!native.empty() && plat::QueryPathNative(native, true).kind == plat::EntryKind::File) {
        const std::string ext = Extension(file);
        const bool qtKind = ext == ".BMP" || ext == ".ICO";
        // Qt reads bitmaps, icons and files without an extension. Its reader goes by the content
        // of the bytes, not by the name.
        if (qtKind || ext.empty()) {
            if (const auto bytes = plat::ReadWholeFileNative(native))
                img = QImage::fromData(reinterpret_cast<const uchar*>(bytes->data()), int(bytes->size()));
        }
        // Other kinds come here directly, and a file without an extension comes here when Qt could
        // not read it. A bitmap or icon that failed is not tried again.
        if (img.isNull() && !qtKind) {
            if (plat::HGlobal block = img::LoadImageAsDib(file)) img = plat::DibToImage(plat::TDib(std::move(block)));
        }
    }
    if (img.isNull() || img.width() == 0 || img.height() == 0) {
        plat::MessageBox(this, std::string(kCannotOpen) + ShownPath(file), kCaption, plat::MB_OK | plat::MB_ICONINFORMATION);
        return std::nullopt;
    }
    return img;
}

void TFormKubrix::LoadInnerBackground() {
    if (S.InnerMode != 1 && !S.InnerImage.empty()) {
        if (auto pic = LoadPicture(S.InnerImage)) {
            QPainter p(&InnerPicture);
            const int W = pic->width(), H = pic->height();
            const bool jpeg = Extension(S.InnerImage) == ".JPG" || Extension(S.InnerImage) == ".JPEG";
            auto tile = [&] {
                // One more row and column than fit whole covers the rest: a well 300 high and
                // tiles of 128 give 300 / 128 = 2, so rows start at 0, 128 and 256. The painter
                // clips what sticks out.
                for (int r = 0; r <= WellHeight / H; ++r)
                    for (int c = 0; c <= WellWidth / W; ++c) p.drawImage(c * W, r * H, *pic);
            };
            const QRect all(0, 0, WellWidth, WellHeight);
            // A JPEG is either tiled or stretched. Other kinds are stretched first and tiled on
            // top, so where a tile is transparent the stretched picture shows through.
            if (jpeg) {
                if (S.InnerTile) tile();
                else p.drawImage(all, *pic);
            } else {
                p.drawImage(all, *pic);
                if (S.InnerTile) tile();
                else p.drawImage(all, *pic);
            }
        } else {
            // Mode and name are reset together, so the next load does not try the same file and
            // complain again.
            S.InnerImage.clear();
            S.InnerMode = 1;
        }
    } else {
        InnerPicture.fill(Colour(S.InnerColor));
    }
    // The settled cells vanish from WellImage here. Game.Well still has them, and DrawWell(true)
    // can paint them again.
    WellImage = InnerPicture.copy();
    // Before the window is shown, as in the constructor, there is nothing to repaint.
    if (Client->isVisible()) RepaintAll();
}

void TFormKubrix::LoadOuterBackground() {
    if (S.OuterMode != 1 && !S.OuterImage.empty()) {
        if (auto pic = LoadPicture(S.OuterImage)) {
            OuterPicture = QImage(pic->size(), QImage::Format_RGB32);
            // Transparent parts of the picture come out black, since the copy has no alpha
            // channel.
            OuterPicture.fill(Qt::black);
            QPainter p(&OuterPicture);
            p.drawImage(0, 0, *pic);
        } else {
            S.OuterImage.clear();
            S.OuterMode = 1;
        }
    }
    if (Client->isVisible()) RepaintAll();
}

// Paints one cell into target. Frame 0 draws the skin, frames 1 to 4 blend skin and background
// through a vanish picture, and from 5 on only the background is left.
void TFormKubrix::DrawCell(QImage& target, int x, int y, int w, int h, int colour, int frame) {
    plat::TDC dc(target);
    const QImage* skin = colour >= 1 && colour <= 7 && !Art.Skins[size_t(colour)].isNull() ? &Art.Skins[size_t(colour)] : nullptr;
    // An empty cell, or a colour without a skin, leaves the target as it was, so the caller must
    // have put the background there.
    if (frame == 0) {
        if (colour > 0 && skin) plat::StretchBlt(dc, x, y, w, h, skin, 0, 0, art::kCellW, art::kCellH, plat::SRCCOPY);
        return;
    }
    // Here x and y are positions in the client buffer; taking off WellLeft and WellTop finds the
    // same spot in InnerPicture. Frames above 0 therefore suit only that target.
    plat::BitBlt(dc, x, y, w, h, &InnerPicture, x - WellLeft, y - WellTop, plat::SRCCOPY);
    if (frame >= 5) return;
    const QImage& vanish = VanishFrames[size_t(frame)];
    // AND keeps the background where the vanish picture is white and blackens it where that is
    // black. MaskPicture gets the reverse: the skin where the picture is black and black
    // elsewhere. The final OR joins both, so a white pixel ends as background | 0 and a black one
    // as 0 | skin.
    plat::StretchBlt(dc, x, y, w, h, &vanish, 0, 0, art::kCellW, art::kCellH, plat::SRCAND);
    {
        plat::TDC mask(MaskPicture);
        plat::BitBlt(mask, 0, 0, MaskPicture.width(), MaskPicture.height(), &vanish, 0, 0, plat::NOTSRCCOPY);
        if (colour > 0 && skin)
            plat::BitBlt(mask, 0, 0, MaskPicture.width(), MaskPicture.height(), skin, 0, 0, plat::SRCAND);
    }
    plat::StretchBlt(dc, x, y, w, h, &MaskPicture, 0, 0, art::kCellW, art::kCellH, plat::SRCPAINT);
}

// Refreshes a rectangle given in cells. WellImage is copied to WorkImage, the falling block is
// drawn over it, and only the finished area goes to the buffer, so no half-drawn state is seen.
void TFormKubrix::DrawBlockArea(int col, int row, int cols, int rows) {
    const int bw = S.BlockWidth, bh = S.BlockHeight;
    // A block may start above the well: row -1 with 3 rows of 20 pixels runs from -20 to 40 and is
    // cut to 0 to 40.
    QRect r = QRect(col * bw, row * bh, cols * bw, rows * bh).intersected(QRect(0, 0, WellWidth, WellHeight));
    if (r.isEmpty()) return;
    if (Game.GameState != gsPaused) {
        {
            plat::TDC work(WorkImage);
            plat::BitBlt(work, r.x(), r.y(), r.width(), r.height(), &WellImage, r.x(), r.y(), plat::SRCCOPY);
        }
        if (Game.GameState != gsIdle) {
            const TBlock& b = Game.CurBlock;
            // The block is drawn whole even if the area is smaller; cells outside r stay in
            // WorkImage and are not copied on.
            for (int i = 0; i < b.CellCount; ++i) {
                const int cx = Game.BlockX + (b.Horizontal ? i : 0), cy = Game.BlockY + (b.Horizontal ? 0 : i);
                DrawCell(WorkImage, cx * bw, cy * bh, bw, bh, b.Colors[i], 0);
            }
        }
    }
    plat::TDC win(Client->Buffer());
    plat::BitBlt(win, WellLeft + r.x(), WellTop + r.y(), r.width(), r.height(), &WorkImage, r.x(), r.y(), plat::SRCCOPY);
}

// Takes the well back from the buffer, so a falling block that is drawn there becomes part of the
// settled picture.
void TFormKubrix::CaptureWell() {
    plat::TDC w(WellImage);
    plat::BitBlt(w, 0, 0, WellWidth, WellHeight, &Client->Buffer().Image(), WellLeft, WellTop, plat::SRCCOPY);
}

// With all set, every cell is drawn from Game.Well. Otherwise NewWell is the source, and a cell is
// skipped when it is equal in both and not marked: 3 and 3 unmarked is left alone, while 3 and 0
// gets the background back.
void TFormKubrix::DrawWell(bool all) {
    const int bw = S.BlockWidth, bh = S.BlockHeight;
    for (int r = 0; r < Game.RowNumber; ++r)
        for (int c = 0; c < Game.ColNumber; ++c) {
            uint8_t v;
            if (all) {
                v = At(Game.Well, r, c);
            } else {
                if (At(Game.Well, r, c) == At(Game.NewWell, r, c) && !At(Game.Marks, r, c)) continue;
                v = At(Game.NewWell, r, c);
            }
            if (v) {
                DrawCell(WellImage, c * bw, r * bh, bw, bh, v, 0);
            } else {
                plat::TDC w(WellImage);
                plat::BitBlt(w, c * bw, r * bh, bw, bh, &InnerPicture, c * bw, r * bh, plat::SRCCOPY);
            }
        }
    plat::TDC win(Client->Buffer());
    // The whole well is copied, which also covers what DrawVanish painted straight into the
    // buffer.
    plat::BitBlt(win, WellLeft, WellTop, WellWidth, WellHeight, &WellImage, 0, 0, plat::SRCCOPY);
}

// Draws one step of the clearing over the marked cells in the buffer only. WellImage keeps the
// cells until DrawWell.
void TFormKubrix::DrawVanish(int frame) {
    const int bw = S.BlockWidth, bh = S.BlockHeight;
    for (int r = 0; r < Game.RowNumber; ++r)
        for (int c = 0; c < Game.ColNumber; ++c)
            if (At(Game.Marks, r, c))
                DrawCell(Client->Buffer().Image(), WellLeft + c * bw, WellTop + r * bh, bw, bh, At(Game.Well, r, c), frame);
    // DrawCell was given the bare image, so the buffer has to be told here that it changed.
    Client->Buffer().InvalidateAll();
}

// Empties the picture of the well, not the cells in Game.Well.
void TFormKubrix::FillWellFromInner() {
    WellImage = InnerPicture.copy();
    plat::TDC win(Client->Buffer());
    plat::BitBlt(win, WellLeft, WellTop, WellWidth, WellHeight, &WellImage, 0, 0, plat::SRCCOPY);
}

// Paints the surroundings and the frame, and fills over the well itself, so FormPaint has to
// follow.
void TFormKubrix::EraseBackground(plat::TDC& dc) {
    const int cw = ClientWidth(), ch = ClientHeight();
    // When a picture is wanted but none is loaded, the panel grey takes its place.
    if (S.OuterMode == 1 || OuterPicture.isNull()) {
        dc.FillRect({0, 0, cw, ch}, S.OuterMode == 1 ? S.OuterColor : kFace);
    } else {
        const int W = OuterPicture.width(), H = OuterPicture.height();
        if (S.OuterTile && W && H) {
            // Tiles start at the right edge of the left panel. A client width of 617 leaves 337,
            // and tiles of 128 then need 337 / 128 + 1 = 3 columns; the surplus lies under the
            // right panel.
            for (int r = 0; r <= ch / H; ++r)
                for (int c = 0; c <= (cw - 2 * kPanelWidth) / W; ++c)
                    plat::BitBlt(dc, kPanelWidth + c * W, r * H, W, H, &OuterPicture, 0, 0, plat::SRCCOPY);
        } else {
            plat::StretchBlt(dc, kPanelWidth, 0, cw - 2 * kPanelWidth, ch, &OuterPicture, 0, 0, W, H, plat::SRCCOPY);
        }
    }
    const int L = WellLeft, Tp = WellTop, R = L + WellWidth, Bt = Tp + WellHeight;
    // A raised frame six pixels outside the well: white up the left side and along the top, grey
    // down the right side and back along the bottom. Each LineTo goes on from where the last one
    // ended.
    dc.SetPen(RGB(255, 255, 255));
    dc.MoveTo(L - 6, Bt + 6);
    dc.LineTo(L - 6, Tp - 6);
    dc.LineTo(R + 6, Tp - 6);
    dc.SetPen(RGB(128, 128, 128));
    dc.LineTo(R + 6, Bt + 6);
    dc.LineTo(L - 6, Bt + 6);
    dc.FillRect({L - 5, Tp - 5, R + 6, Bt + 6}, kFace);
}

void TFormKubrix::FormPaint() {
    {
        plat::TDC win(Client->Buffer());
        plat::BitBlt(win, WellLeft, WellTop, WellWidth, WellHeight, &WellImage, 0, 0, plat::SRCCOPY);
    }
    if (Game.GameState == gsPaused) {
        // The pause hides the position: WellImage becomes bare background with the banner on it.
        // The cells remain in Game.Well only.
        WellImage = InnerPicture.copy();
        {
            plat::TDC w(WellImage);
            const QString banner = Q(T.PauseBanner);
            const QFontMetrics fm(font());
            const int tw = fm.horizontalAdvance(banner), th = fm.height();
            w.TextOut((WellWidth - tw) / 2, (WellHeight - th) / 2, banner);
        }
        plat::TDC win(Client->Buffer());
        plat::BitBlt(win, WellLeft, WellTop, WellWidth, WellHeight, &WellImage, 0, 0, plat::SRCCOPY);
    }
    // With no game running, the well is rebuilt from Game.Well, so the final position stays on
    // view.
    if (Game.GameState == gsIdle) DrawWell(true);
    Preview->update();
}

void TFormKubrix::RepaintAll() {
    {
        plat::TDC dc(Client->Buffer());
        EraseBackground(dc);
    }
    FormPaint();
    Client->Buffer().InvalidateAll();
}

// The place of the well depends on the client size, so the offsets are worked out before anything
// is drawn with them.
void TFormKubrix::FormResize() {
    WellLeft = (ClientWidth() - WellWidth) / 2;
    WellTop = (ClientHeight() - WellHeight) / 2;
    PanelToolbar->setGeometry(0, 0, kPanelWidth, ClientHeight());
    PanelInfo->setGeometry(ClientWidth() - kPanelWidth, 0, kPanelWidth, ClientHeight());
    LabelName->setGeometry(8, ClientHeight() - 78, 130, 18);
    LabelVersion->setGeometry(8, ClientHeight() - 62, 130, 18);
    RepaintAll();
}

// Makes window and pictures fit the cell size and well size in S. The window is only enlarged
// here; for a smaller well it keeps its size and the well is centred in it.
void TFormKubrix::FitWindow() {
    Art.BlockWidth = S.BlockWidth;
    Art.BlockHeight = S.BlockHeight;
    WellWidth = S.ColNumber * S.BlockWidth;
    WellHeight = S.RowNumber * S.BlockHeight;
    const plat::TRect work = plat::GetScreenMetrics().workArea;
    const int menuH = menuBar()->sizeHint().height();
    // Before the first show the client area has no real height yet, so it is derived from the
    // window's.
    int w = width(), clientH = ClientHeight() > 0 && Client->isVisible() ? ClientHeight() : height() - menuH;
    int x = pos().x(), y = pos().y();
    // centred with the frame the window manager gave it
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    bool changed = false;
    if (2 * kPanelWidth + WellWidth > w) {
        // A well 400 wide needs 2 * 140 + 400 = 680. A window of 617 grows to 705, which puts the
        // well at (705 - 400) / 2 = 152, clear of the panel.
        w = 2 * kPanelWidth + WellWidth + 25;
        x = work.left + (work.Width() - (w + frame.left() + frame.right())) / 2;
        changed = true;
    }
    if (clientH < WellHeight) {
        clientH = WellHeight + 25;
        y = work.top + (work.Height() - (clientH + menuH + frame.top() + frame.bottom())) / 2;
        changed = true;
    }
    if (changed) {
        resize(w, clientH + menuH);
        move(x, y);
        // The main window's layout would follow only later, but FormResize below already reads the
        // client's size.
        Client->resize(w, clientH);
    }
    WellLeft = (w - WellWidth) / 2;
    WellTop = (clientH - WellHeight) / 2;
    for (QImage* img : {&InnerPicture, &WellImage, &WorkImage}) {
        // Images of the right size are kept. New ones start black, and LoadInnerBackground fills
        // them, which is why it comes before FormResize draws.
        if (img->size() != QSize(WellWidth, WellHeight)) {
            *img = QImage(WellWidth, WellHeight, QImage::Format_RGB32);
            img->fill(Qt::black);
        }
    }
    LoadInnerBackground();
    FormResize();
}

// ---- Game host ----

void TFormKubrix::ShowScore(int32_t s) { SevenScore->SetValue(std::to_string(s)); }
void TFormKubrix::ShowLevel(int l) { SevenLevel->SetValue(std::to_string(l)); }

// Without copy the preview is redrawn with the block it already has.
void TFormKubrix::PreviewChanged(bool copy) {
    if (copy) Preview->SetBlock(Game.NextBlock);
    Preview->update();
}

void TFormKubrix::PlaySound(const char* file) {
    // With sound off, the hook is not called either.
    if (!S.SoundOn) return;
    if (SoundHook) SoundHook(file);
    plat::PlayWavFile(plat::ToNativePath(plat::ProgramFileForRead(file)), true);
}

// Waits inside a game step while the window goes on painting. User input stays queued until later,
// and inDelay_ holds back timer ticks and loss of focus.
void TFormKubrix::Delay(uint32_t ms) {
    inDelay_ = true;
    const uint64_t end = plat::NowMs() + ms;
    while (plat::NowMs() < end) {
        // A fake clock does not run by itself, so it is moved to the end in one step; otherwise
        // the loop would not finish.
        if (auto* fake = plat::ActiveFakeClock()) {
            fake->AdvanceTo(end);
            break;
        }
        Client->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(1);
    }
    // A pending loss of focus is not delivered here, because the game step that called Delay is
    // still running. The timer and key handlers do it afterwards.
    inDelay_ = false;
}

void TFormKubrix::StartTimer() { timer_.Start(30); }
void TFormKubrix::StopTimer() { timer_.Stop(); }

void TFormKubrix::PauseChecked(bool on) {
    ActPause->setChecked(on);
    SpeedPause->setChecked(on);
}

void TFormKubrix::GameEnded(int32_t score) {
    // The table for the current block count must be selected first, or the score would go into the
    // one last looked at.
    Score->SelectMode(S.NumOfBlock);
    const int32_t best = Score->AddScore(score);
    if (Music.Mode() == TPlayerMode::Playing) Music.Stop();
    // A result of 0 means that there is nothing to show in the table, so a plain message ends the
    // game.
    if (best != 0) {
        ShowModal(*Score);
        SevenHigh->SetValue(std::to_string(best));
    } else {
        plat::MessageBox(this, kGameOver, kCaption, plat::MB_OK | plat::MB_ICONINFORMATION);
    }
}

void TFormKubrix::MusicPause() {
    if (Music.Mode() == TPlayerMode::Playing) Music.Pause();
}

void TFormKubrix::MusicResume() {
    if (Music.Mode() == TPlayerMode::Paused && S.MusicOn) Music.Play();
}

// A piece that has played to its end leaves the player stopped; starting it again makes the music
// loop. Without a game running it stays silent.
void TFormKubrix::MusicNotify(uint32_t) {
    if (Music.Mode() == TPlayerMode::Stopped && S.MusicOn && Game.GameState != gsIdle) Music.Play();
}

// ---- Commands ----

void TFormKubrix::NewMenuClick() {
    if (S.MusicOn) {
        Music.FileName = S.MusicFile;
        uint32_t rc = Music.Open();
        // rc keeps the first error, and Play is skipped if Open failed. Either way the game
        // starts, only without music.
        if (rc == 0) rc = Music.Play();
        if (rc != 0) plat::MessageBox(this, kNoMidi, kCaption, plat::MB_OK | plat::MB_ICONERROR);
    }
    Game.NewGame();
}

void TFormKubrix::PauseMenuClick() {
    Game.PauseToggle();
    // Qt has already flipped the control that was clicked, so both are set from the game's real
    // state, which need not have changed.
    PauseChecked(Game.GameState == gsPaused);
}

void TFormKubrix::HiScoresMenuClick() {
    Score->SelectMode(S.NumOfBlock);
    ShowModal(*Score);
}

void TFormKubrix::ExitClick() {
    // Tells closeEvent not to ask for confirmation.
    exiting_ = true;
    close();
}

void TFormKubrix::GameModeClick(int mode) {
    S.GameMode = uint8_t(mode);
    CheckModeControls();
    // Must come before RenewNext, which works with Game's copies and not with S.
    SyncSettingsToGame();
    Game.RenewNext();
    Preview->SetBlock(Game.NextBlock);
    NewMenuClick();
}

// Changing the block count also changes the well's size, so the pictures are refitted before the
// new game draws in them. The high score shown is then that of the new count's own table.
void TFormKubrix::BlockCountClick(int tag) {
    S.NumOfBlock = uint8_t(tag);
    S.NumOfColor = 7;
    const TWellSize size = WellSizeFor(tag);
    S.ColNumber = size.cols;
    S.RowNumber = size.rows;
    CheckModeControls();
    SyncSettingsToGame();
    Game.RenewNext();
    Preview->SetBlock(Game.NextBlock);
    Preview->update();
    FitWindow();
    Score->SelectMode(tag);
    SevenHigh->SetValue(std::to_string(Score->GetScore(1)));
    NewMenuClick();
}

void TFormKubrix::PreferencesMenuClick() {
    TFormOptions d(edition, this);
    d.CheckSound->setChecked(S.SoundOn);
    d.CheckNext->setChecked(Preview->ShowNext);
    d.CheckFast->setChecked(S.FastDropping);
    d.CheckMusic->setChecked(S.MusicOn);
    d.EditMusic->setText(Q(ShownPath(S.MusicFile)));
    (S.BlockWidth == kLargeCell.width ? d.RadioLarge : d.RadioSmall)->setChecked(true);
    // Called outright because toggled stays silent when the box was unchecked and remains so, and
    // the field would then be left enabled.
    d.CheckMusicClick();
    if (ShowModal(d) != QDialog::Accepted) return;
    S.SoundOn = d.CheckSound->isChecked();
    if (!d.CheckMusic->isChecked() && Music.Mode() == TPlayerMode::Paused) Music.Stop();
    S.MusicOn = d.CheckMusic->isChecked();
    S.FastDropping = d.CheckFast->isChecked();
    S.MusicFile = StoredPath(B(d.EditMusic->text()), S.MusicFile);
    // Music without a file cannot be played, so it counts as switched off.
    if (S.MusicFile.empty()) S.MusicOn = 0;
    // A new file during a game is opened, started and at once paused, so that MusicResume finds it
    // in the paused state and plays it when the game goes on.
    if (Game.GameState != gsIdle && S.MusicOn && S.MusicFile != Music.FileName) {
        const TPlayerMode m = Music.Mode();
        if (m == TPlayerMode::Paused || m == TPlayerMode::Playing) Music.Stop();
        Music.FileName = S.MusicFile;
        uint32_t rc = Music.Open();
        if (rc == 0) rc = Music.Play();
        if (rc == 0) rc = Music.Pause();
        if (rc != 0) plat::MessageBox(this, kNoMidi, kCaption, plat::MB_OK | plat::MB_ICONERROR);
    }
    // With the name cleared, switching the music on again in the same game counts as a new file
    // above and opens it.
    if (!S.MusicOn) Music.FileName.clear();
    Preview->ShowNext = d.CheckNext->isChecked();
    S.ShowNext = Preview->ShowNext;
    if (d.RadioLarge->isChecked()) {
        S.BlockWidth = kLargeCell.width;
        S.BlockHeight = kLargeCell.height;
    } else {
        S.BlockWidth = kSmallCell.width;
        S.BlockHeight = kSmallCell.height;
    }
    SyncSettingsToGame();
    FitWindow();
}

void TFormKubrix::SetControlKeysClick() {
    TFormKey d(edition, this);
    // The order is that of the dialog's five lists. The pointers lead into S, so the loop after OK
    // writes the settings directly.
    uint16_t* keys[5] = {&S.LeftKey, &S.RightKey, &S.DropKey, &S.RColorKey, &S.RBlockKey};
    for (int i = 0; i < 5; ++i) d.SelectKey(i + 1, *keys[i]);
    if (ShowModal(d) != QDialog::Accepted) return;
    for (int i = 0; i < 5; ++i) *keys[i] = d.GetKey(i + 1, *keys[i]);
    SyncSettingsToGame();
}

void TFormKubrix::DefineBlocksMenuClick() {
    TFormBlocks d(edition, this);
    QRadioButton* radios[4] = {d.RadioSolid256, d.RadioSolid, d.RadioPyramid, d.RadioNumber};
    const int current = S.BlockPicture >= 1 && S.BlockPicture <= 3 ? S.BlockPicture : 4;
    radios[current - 1]->setChecked(true);
    // Loaded outright, since checking a button that is already checked sends no toggled signal.
    d.LoadPreview(current);
    if (ShowModal(d) != QDialog::Accepted) return;
    // Pictures count from 0 and colours from 1, so colour 1 takes Pictures[0].
    for (int c = 1; c <= 7; ++c) Art.Skins[size_t(c)] = d.Pictures[size_t(c - 1)];
    S.BlockPicture = uint8_t(d.Checked());
    // During a pause WellImage holds the banner, and drawing the cells would reveal the position.
    if (Game.GameState != gsPaused) DrawWell(true);
    RepaintAll();
}

void TFormKubrix::DefineBackgroundMenuClick() {
    TFormScreen d(edition, DeepColour(), ProgramFolderWithSlash(), this);
    (S.InnerMode == 1 ? d.Inner.RadioSolid : d.Inner.RadioImage)->setChecked(true);
    (S.OuterMode == 1 ? d.Outer.RadioSolid : d.Outer.RadioImage)->setChecked(true);
    d.SetColor(d.Inner, S.InnerColor);
    d.SetColor(d.Outer, S.OuterColor);
    d.Inner.EditImage->setText(Q(ShownPath(S.InnerImage)));
    d.Outer.EditImage->setText(Q(ShownPath(S.OuterImage)));
    d.Inner.CheckTile->setChecked(S.InnerTile);
    d.Outer.CheckTile->setChecked(S.OuterTile);
    if (ShowModal(d) != QDialog::Accepted) return;
    S.InnerMode = d.Inner.RadioSolid->isChecked() ? 1 : 2;
    S.OuterMode = d.Outer.RadioSolid->isChecked() ? 1 : 2;
    S.InnerColor = d.Inner.Color;
    S.OuterColor = d.Outer.Color;
    S.InnerImage = StoredPath(B(d.Inner.EditImage->text()), S.InnerImage);
    // A picture mode without a file turns into solid colour. This has to precede the clearing
    // below, which drops the names of unused pictures.
    if (S.InnerMode == 2 && S.InnerImage.empty()) S.InnerMode = 1;
    S.OuterImage = StoredPath(B(d.Outer.EditImage->text()), S.OuterImage);
    if (S.OuterMode == 2 && S.OuterImage.empty()) S.OuterMode = 1;
    if (S.InnerMode == 1) S.InnerImage.clear();
    if (S.OuterMode == 1) S.OuterImage.clear();
    S.InnerTile = d.Inner.CheckTile->isChecked();
    S.OuterTile = d.Outer.CheckTile->isChecked();
    LoadInnerBackground();
    LoadOuterBackground();
    // LoadInnerBackground has wiped the cells from WellImage, so a running game gets them back.
    // When idle, FormPaint does this, and a paused game keeps its banner.
    if (Game.GameState != gsIdle && Game.GameState != gsPaused) DrawWell(true);
}

void TFormKubrix::AboutClick() {
    TFormAbout d(edition, this);
    ShowModal(d);
}

void TFormKubrix::HelpContentsMenuClick() {
    plat::OpenDocument(plat::ToNativePath(plat::ProgramFileForRead(T.HelpFile)));
}

void TFormKubrix::WebSiteMenuClick() { plat::OpenUrl("https://pelto.morvenholt.example/"); }

// ---- Events ----

void TFormKubrix::keyPressEvent(QKeyEvent* e) {
    // The keypad flag is passed along so that a keypad key can be told from its twin on the main
    // keys.
    const uint16_t vk = plat::VirtualKeyFromQt(e->key(), e->modifiers() & Qt::KeypadModifier);
    // A press that answers the release held is the server's repeat: the key stays down.
    upHold_.Press(vk, e->timestamp());
    if (vk) {
        Game.KeyDown(vk);
        if (plat::TraceOn()) plat::Trace("keydown " + std::to_string(vk) + " fast=" + std::to_string(Game.FastFall));
        // A drop can wait in Delay inside KeyDown, so a loss of focus from that time is delivered
        // here.
        TakePendingFocusLoss();
    } else {
        QMainWindow::keyPressEvent(e);
    }
}

void TFormKubrix::keyReleaseEvent(QKeyEvent* e) {
    // While a key is held, repeats send releases too; those are not the end of the press.
    if (e->isAutoRepeat()) return;
    const uint16_t vk = plat::VirtualKeyFromQt(e->key(), e->modifiers() & Qt::KeypadModifier);
    // The release goes through upHold_ and counts only when its callback runs. vk is captured by
    // value, as that may be after this handler has returned.
    upHold_.Release(vk, e->timestamp(), [this, vk] {
        Game.KeyUp();
        if (plat::TraceOn()) plat::Trace("keyup " + std::to_string(vk));
    });
}

void TFormKubrix::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible()) {
        // during a drop's or a clearing's waits it counts afterwards, as the keys do
        if (inDelay_) focusLostPending_ = true;
        else Game.FocusLost();
    }
}

void TFormKubrix::TakePendingFocusLoss() {
    if (!focusLostPending_ || inDelay_) return;
    // Cleared before the call, so that FocusLost cannot bring about a second delivery.
    focusLostPending_ = false;
    Game.FocusLost();
}

void TFormKubrix::closeEvent(QCloseEvent* e) {
    // Only closing by the window frame asks, and only in an edition that wants it; ExitClick has
    // set exiting_ and goes straight through.
    if (!exiting_ && T.AskOnClose &&
        plat::MessageBox(this, kExitQuestion, kCaption, plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES) {
        e->ignore();
        return;
    }
    exiting_ = false;
    timer_.Stop();
    e->accept();
}

void TFormKubrix::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // A spontaneous show, such as a return from the minimised state, must not reset the displays
    // or refit the window.
    if (e->spontaneous()) return;
    Score->SelectMode(S.NumOfBlock);
    SevenHigh->SetValue(std::to_string(Score->GetScore(1)));
    SevenLevel->SetValue(std::to_string(Game.Level));
    SevenScore->SetValue(std::to_string(Game.Score));
    // Repeated here because only a shown window has a native frame and a real client height to
    // measure.
    FitWindow();
}

}  // namespace pelto
