/*
 * Loads documents into a rich-edit control, turns link markup into positions that can be clicked,
 * and runs the commands behind them. LoadRichText or LoadRichTextBytes fills the control,
 * ScanLinks cuts out the markup and records Links, and HitTestLink maps the pointer to one of
 * them. The mouse handlers pass that link to the owning object, and RunDocLinkCommand carries out
 * a command against an owner's history. The owner pointer has to be set before loading, since the
 * link flag is read from the owner's record. Plain text extraction and printing work beside this
 * path.
 */
#include "RichText.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

#include "ButtonAssets.h"
#include "core/BookEvent.h"
#include "core/PlayerServices.h"
#include "DocumentHost.h"
#include "TextDoc.h"
#include "controls/DialogSupport.h"
#include "foundation/FailureText.h"
#include "foundation/File.h"
#include "foundation/Paths.h"
#include "foundation/TextHelpers.h"
#include "foundation/USStrings.h"
#include "fs/FileOps.h"
#include "gdi/Gdi.h"
#include "richedit/RichEditWidget.h"
#include "richedit/RtfReader.h"
#include "sys/MessageBox.h"
#include "sys/PrintFile.h"
#include "sys/Shell.h"
#include "sys/StringTable.h"
#include "sys/Trace.h"
#include "text/QtText.h"

namespace {

// Names must be shorter than this to be loaded: 259 bytes pass, 260 do not.
constexpr size_t kMaxPathChars = 260;

bool ContainsNoCase(const std::string& text, const char* part) {
    return FindSubString(text.c_str(), part, 0, 0) >= 0;
}

// Argument after the keyword, or false when the keyword is absent.
bool KeywordArgument(const std::string& command, const char* keyword, std::string& arg) {
    // The keyword may stand anywhere and text before it is ignored. For "x LOADRTF=a.rtf" the
    // match is at 2 and the keyword has 8 characters, so the argument starts at 10 and is "a.rtf".
    // An argument may be empty.
    const int32_t at = FindSubString(command.c_str(), keyword, 0, 0);
    if (at < 0) return false;
    arg = command.substr(size_t(at) + std::char_traits<char>::length(keyword));
    return true;
}

void HistoryMessage(TDocLinkOwner& owner, uint32_t id) {
    plat::MessageBox(owner.MessageOwner(), plat::LoadResString(id), DocumentHost().AppTitle(),
                     plat::MB_OK | plat::MB_ICONINFORMATION);
}

// Shifts a point of the child window by the object's corner on the page: with the object at (40,
// 60), the point (5, 7) becomes (45, 67).
plat::TPoint ToPage(TTextDocObject* owner, plat::TPoint p) {
    const TRect& r = owner->Info.Geometry.Rect;
    return {p.x + r.left, p.y + r.top};
}

}  // namespace

THighEditChildWindow::THighEditChildWindow(QWidget* parent) {
    Control.ReadOnly = true;
    (void)parent;
}

THighEditChildWindow::~THighEditChildWindow() {
    // The widget was built on Control, so it is destroyed here while Control still exists.
    Links.clear();
    widget_.reset();
}

void THighEditChildWindow::CreateWidget(QWidget* parent) {
    // A second call keeps the existing widget and ignores the new parent.
    if (widget_) return;
    widget_ = std::make_unique<plat::TRichEditWidget>(Control, parent);
    // The callbacks capture this, so the object has to stay at its address while the widget lives.
    // Only the left button and Shift are carried over into the key mask.
    widget_->OnMouse = [this](plat::TRichEditWidget::MouseKind kind, QPoint q, Qt::MouseButtons buttons,
                              Qt::KeyboardModifiers modifiers) {
        const plat::TPoint p{q.x(), q.y()};
        const uint32_t keys = ((buttons & Qt::LeftButton) ? MK_LBUTTON : 0) | ((modifiers & Qt::ShiftModifier) ? MK_SHIFT : 0);
        switch (kind) {
            case plat::TRichEditWidget::MouseKind::Down: ButtonDown(keys, p); break;
            case plat::TRichEditWidget::MouseKind::Up: ButtonUp(keys, p); break;
            case plat::TRichEditWidget::MouseKind::DoubleClick: DoubleClick(keys, p); break;
            case plat::TRichEditWidget::MouseKind::Move: MouseMove(keys, p); break;
        }
    };
    widget_->OnKey = [this](int key, bool down) { down ? KeyDown(key) : KeyUp(key); };
    widget_->OnLinesCounted = [](int lines) {
        if (plat::TraceOn()) plat::Trace("document counted lines=" + std::to_string(lines));
    };
}

void THighEditChildWindow::Show(bool show) {
    if (widget_) widget_->setVisible(show);
}

void THighEditChildWindow::MoveTo(const QRect& r) {
    if (widget_) {
        widget_->setGeometry(r);
        widget_->Layout();
    } else {
        // Without a widget nothing else passes the size on, so the control is given its client
        // area directly.
        Control.SetClientSize(r.width(), r.height());
    }
}

void THighEditChildWindow::Detach() {
    if (!widget_) return;
    // After this the old parent no longer deletes the widget as its child, which leaves widget_ as
    // the only owner.
    widget_->hide();
    widget_->setParent(nullptr);
}

void THighEditChildWindow::Invalidate() {
    if (widget_) widget_->Refresh();
}

TTextDocData* THighEditChildWindow::OwnerData() const {
    // DocOwner takes precedence when both pointers are set. With neither set there is no record,
    // and links count as inactive.
    if (DocOwner) return DocOwner->GetData();
    if (TranspOwner) return TranspOwner->GetData();
    return nullptr;
}

int THighEditChildWindow::HitTestLink(plat::TPoint p, TTextDocData** out) const {
    TTextDocData* data = OwnerData();
    // The record is handed out even when no link is hit, because the callers test its flags
    // themselves.
    if (out) *out = data;
    if (!data || !(data->Flags & kDocLinks)) return -1;
    // Full positions: documents longer than 65535 characters hit their links too.
    const int pos = Control.CharFromPos(QPoint(p.x, p.y));
    // Last is exclusive: a link with First 11 and Last 15 is hit at positions 11 to 14. If ranges
    // overlap, the earlier entry wins.
    for (size_t i = 0; i < Links.size(); ++i) {
        if (Links[i].First <= pos && pos < Links[i].Last) return int(i);
    }
    return -1;
}

// The control never takes a press, a double click or a move, so the mouse
// selects no text; a press reaches the page only with single-click links.
void THighEditChildWindow::ButtonDown(uint32_t keys, plat::TPoint p) {
    TTextDocData* data = nullptr;
    const int link = HitTestLink(p, &data);
    if (!data || !(data->Flags & kDocLinks) || !(data->Flags & kDocSingleClick)) return;
    if (link >= 0) {
        // A reference into Links would dangle once a reload rebuilds the vector, hence the copy.
        const TFindBookM hit = Links[size_t(link)];  // the command may reload this window
        if (DocOwner) DocOwner->RunLinkCommand(hit);
        else if (TranspOwner) TranspOwner->RunLinkCommand(hit);
    }
    // The page gets the press after any link command has run, and only for a DocOwner; a
    // TranspOwner passes nothing on from here.
    if (DocOwner && DocumentHost().BookOpen()) DocumentHost().PageLButtonDown(keys, ToPage(DocOwner, p));
}

void THighEditChildWindow::DoubleClick(uint32_t, plat::TPoint p) {
    TTextDocData* data = nullptr;
    const int link = HitTestLink(p, &data);
    // Counterpart of ButtonDown: double clicks run links only while the single-click flag is
    // clear, so one gesture never starts a command through both handlers.
    if (!data || !(data->Flags & kDocLinks) || (data->Flags & kDocSingleClick) || link < 0) return;
    const TFindBookM hit = Links[size_t(link)];
    if (DocOwner) DocOwner->RunLinkCommand(hit);
    else if (TranspOwner) TranspOwner->RunLinkCommand(hit);
}

void THighEditChildWindow::ButtonUp(uint32_t keys, plat::TPoint p) {
    if (HasScrollBars && widget_) widget_->ControlButtonUp();
    // Unlike the press, the release goes to the page whatever the link flags say.
    if (DocOwner && DocumentHost().BookOpen()) DocumentHost().PageLButtonUp(keys, ToPage(DocOwner, p));
}

void THighEditChildWindow::MouseMove(uint32_t keys, plat::TPoint p) {
    TTextDocData* data = nullptr;
    const int link = HitTestLink(p, &data);
    // With links inactive, neither OverLink nor the cursor is touched.
    if (data && (data->Flags & kDocLinks)) {
        OverLink = link >= 0;
        if (widget_) widget_->setCursor(OverLink ? CursorOfIndex(kHandCursorIndex) : QCursor(Qt::IBeamCursor));
    }
    if (DocOwner && DocumentHost().BookOpen()) DocumentHost().PageMouseMove(keys, ToPage(DocOwner, p));
}

void THighEditChildWindow::KeyDown(int key) {
    // Keys go to the page and not to the document. The callback carries no modifiers, so their
    // current state is asked from Qt.
    if (DocumentHost().BookOpen()) DocumentHost().PageKeyDown(key, QGuiApplication::keyboardModifiers());
}

void THighEditChildWindow::KeyUp(int key) {
    if (DocumentHost().BookOpen()) DocumentHost().PageKeyUp(key, QGuiApplication::keyboardModifiers());
}

// Each pass removes one begin marker, so the loop ends. Positions are taken after the cuts, and
// links are handled from the front, so deleting later markup does not shift those already stored.
// If the parameter part or its closing brace is missing, the scan stops and keeps the links found
// so far.
void ScanLinks(THighEditChildWindow& w) {
    plat::TRichEditControl& c = w.Control;
    w.Links.clear();
    const QString begin = QString::fromLatin1(kLinkBegin);
    const QString param = QString::fromLatin1(kLinkParam);
    for (;;) {
        const int a = c.FindText(begin, 0);
        if (a < 0) break;
        c.DeleteRange(a, a + int(begin.size()));
        TFindBookM link;
        // Example: the begin marker stands at 10 and is followed by a space and "Help". With the
        // marker's 14 characters gone, the parameter markup starts at 15, so First is 11 and Last
        // is 15, which covers just "Help".
        link.First = a + 1;
        const int p = c.FindText(param, 0);
        if (p < 0) break;
        // The command ends at the first closing brace, so it cannot contain one itself.
        const int d = c.FindText(QStringLiteral("}"), p + int(param.size()));
        if (d < 0) break;
        link.Last = p;
        // The command is kept whole, however long it is.
        link.Command = plat::ToCp1252(c.Text().mid(p + param.size(), d - p - param.size()));
        w.Links.push_back(link);
        c.DeleteRange(p, d + 1);
    }
}

namespace {

// Loading leaves the control writable when links are active, because the scan still has to edit
// the text. Afterwards the cuts must not count as a user's change, so Modified is reset and the
// control becomes read-only again.
void FinishLoad(THighEditChildWindow* window, bool linksActive) {
    if (!linksActive) return;
    ScanLinks(*window);
    window->Control.Modified = false;
    window->Control.ReadOnly = true;
    window->Invalidate();
}

bool LinksActive(THighEditChildWindow* window) {
    TTextDocData* data = window->OwnerData();
    return data && (data->Flags & kDocLinks);
}

}  // namespace

bool LoadRichText(const std::string& fileName, THighEditChildWindow* window, plat::COLORREF background,
                  bool rtfNameRequired) {
    if (!window || fileName.empty()) return false;
    if (rtfNameRequired && !ContainsNoCase(fileName, ".RTF")) return false;
    // Decides both whether the control stays writable for the scan and whether FinishLoad does
    // anything.
    const bool linksActive = LinksActive(window);
    // Clearing comes before the file check, so a missing file or an overlong name leaves an empty
    // document instead of the previous one. The result is still true in that case.
    window->Control.Clear();
    window->Control.SetBackground(background);
    window->Control.ReadOnly = !linksActive;
    if (fileName.size() < kMaxPathChars && FileExists(fileName)) {
        if (plat::TraceOn()) plat::Trace("document load " + fileName);
        window->Control.StreamInFile(fileName);
    }
    FinishLoad(window, linksActive);
    window->Invalidate();
    // Read, and laid out as far as it shows; the rest is counted between events.
    if (plat::TraceOn()) plat::Trace("document loaded chars=" + std::to_string(window->Control.TextLength()));
    return true;
}

// Takes the same steps without a file name to check; only a missing window gives false.
bool LoadRichTextBytes(const std::string& bytes, THighEditChildWindow* window, plat::COLORREF background) {
    if (!window) return false;
    const bool linksActive = LinksActive(window);
    window->Control.SetBackground(background);
    window->Control.ReadOnly = !linksActive;
    if (plat::TraceOn()) plat::Trace("document load inline");
    window->Control.LoadBytes(bytes);
    FinishLoad(window, linksActive);
    window->Invalidate();
    if (plat::TraceOn()) plat::Trace("document loaded chars=" + std::to_string(window->Control.TextLength()));
    return true;
}

// The keywords are tried in order and the first one found decides, so a command does one kind of
// action. The link must not be an element of the window's Links, since SetContent may reload the
// document while it is in use.
void RunDocLinkCommand(TDocLinkOwner& o, const TFindBookM& link) {
    const std::string& cmd = link.Command;
    std::string arg;
    if (KeywordArgument(cmd, "LOADRTF=", arg)) {
        // The first jump also stores the document being left, so that BACK can return to it. The
        // new document is then entry 1.
        if (o.HistoryIndex == -1) {
            o.History.push_back(o.CurrentFileName());
            o.History.push_back(arg);
            o.HistoryIndex = 1;
        } else {
            // A later jump is inserted right after the current entry and the entries behind it
            // stay: from A, B, C at index 0, loading D gives A, D, B, C at index 1, and FORWARD
            // then leads to B.
            const size_t at = std::min(o.History.size(), size_t(o.HistoryIndex) + 1);
            o.History.insert(o.History.begin() + std::ptrdiff_t(at), arg);
            o.HistoryIndex += 1;
        }
        o.HistoryIndex = std::min(o.HistoryIndex, int32_t(o.History.size()) - 1);
        o.SetContent(arg);
    } else if (KeywordArgument(cmd, "GOTOPAGE=", arg)) {
        TDocumentHost& host = DocumentHost();
        if (!host.BookOpen()) return;
        std::vector<std::string>& names = host.PageNames();
        // The names are a reference into the host, so this fills the host's own list and later
        // commands find it ready.
        if (names.empty()) names = host.ReadPageNames();
        for (size_t i = 0; i < names.size(); ++i) {
            // A part of the name is enough, and the first matching page wins. Its zero-based index
            // is posted as a message; without a match nothing happens.
            if (FindSubString(names[i].c_str(), arg.c_str(), 0, 0) < 0) continue;
            TSysTimeManagerMsg msg;
            msg.Delay = 0;
            msg.LifeTime = 600000;
            msg.Sender = 0;
            msg.Object = 0;
            msg.Kind = BookEvent::GoToPage;
            msg.Param1 = uint32_t(i);
            msg.Param2 = 0;
            host.PostToBook(msg);
            return;
        }
    } else if (KeywordArgument(cmd, "OPENURL=", arg)) {
        plat::ShellOpen(arg);
    } else if (KeywordArgument(cmd, "NAVIGATE=", arg)) {
        if (ContainsNoCase(arg, "BACK")) {
            // Entry 0 is the oldest, so going back needs an index of at least 1. The initial -1,
            // before any jump, also ends here with the message.
            if (o.HistoryIndex < 1 || o.History.empty()) {
                HistoryMessage(o, IDS_HISTORY_START);
                return;
            }
            o.HistoryIndex -= 1;
            o.SetContent(o.History[size_t(o.HistoryIndex)]);
        }
        if (ContainsNoCase(arg, "FORWARD")) {
            // The size is converted to signed before the subtraction. For an empty history at
            // index -1 this compares 0 > -1 and shows the message, where an unsigned size would
            // wrap to a huge value.
            if (o.HistoryIndex + 1 > int32_t(o.History.size()) - 1) {
                HistoryMessage(o, IDS_HISTORY_END);
            } else {
                o.HistoryIndex += 1;
                o.SetContent(o.History[size_t(o.HistoryIndex)]);
            }
        }
    } else if (KeywordArgument(cmd, "GOTODBREC=", arg)) {
        TUSStrings pieces(arg, ',');
        // Exactly three comma-separated numbers are accepted. They count from 1 while the host is
        // given values from 0, so "3,1,2" becomes 2, 0, 1.
        if (pieces.Count() != 3) return;
        const int a = std::atoi(pieces.At(0).c_str());
        const int b = std::atoi(pieces.At(1).c_str());
        const int c = std::atoi(pieces.At(2).c_str());
        DocumentHost().GoToDBRecord(a - 1, b - 1, c - 1, false);
    }
}

// Text is input and output: a file name is replaced by the file's content. Text of a record that
// is not file-based is returned as it came. A file that is missing or unreadable gives empty text
// and still true, so the result does not tell a failure from an empty document.
bool LoadDocumentText(QWidget*, const TTextDocData* data, int, std::string& text, int32_t& from, int32_t& to) {
    from = -1;
    to = -1;
    if (text.empty()) return true;
    if (!data || !(data->Flags & kDocFileBased)) return true;
    DocumentHost().ResolveMediaPath(text);
    if (!FileExists(text)) {
        text.clear();
        return true;
    }
    std::optional<std::string> bytes = plat::ReadWholeFile(text);
    if (!bytes) {
        text.clear();
        return true;
    }
    if (ContainsNoCase(text, "rtf")) {
        // Converted in memory: no temporary file is needed, so none can be left behind.
        plat::TRichEditControl control;
        control.LoadBytes(*bytes);
        text = control.PlainText();
    } else {
        text = *bytes;
    }
    // The text ends at the first zero byte, as a C string would.
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    return true;
}

void PrintRichEditContents(const std::string&, THighEditChildWindow* window) {
    if (!window) return;
    const std::string title = DocumentHost().AppTitle();
    std::unique_ptr<QPrinter> printer = plat::MakeDefaultPrinter();
    QWidget* owner = window->Widget();
    if (!printer) {
        // No printer set up: the print dialog offers a PDF file.
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setDocName(plat::FromCp1252(title));
        plat::OfferPdfFileName(*printer, plat::FromCp1252(BookTitle()));
        QPrintDialog dialog(printer.get(), owner);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        // Cancelling the dialog is the user's choice, so no failure message follows.
        if (ExecDialog(dialog) != QDialog::Accepted) return;
    }
    plat::StagedPrintFile file;
    // The order matters: Commit runs only after printing has succeeded, and any step that fails
    // falls through to the message below.
    if (file.Begin(*printer) && plat::PrintRichEdit(window->Control, *printer, plat::FromCp1252(title)) &&
        file.Commit())
        return;
    // The file and the cause where the PDF file failed.
    std::string text = plat::LoadResString(IDS_PRINT_FAILED);
    // File name and cause are added only when both an error and a target file are known; otherwise
    // the general text stands alone.
    if (file.Error() && !file.Target().empty())
        text = FailureMessage(text, ShownNativePath(file.Target()), CauseText(file.Error()));
    plat::MessageBox(owner, text, title, plat::MB_OK | plat::MB_ICONEXCLAMATION);
}

// HistoryMessage and PrintRichEditContents fetch their texts by these ids, so the registration has
// to come before their use.
void RegisterTextDocStrings() {
    static const plat::ResString kStrings[] = {
        {IDS_TEXTDOC_NAME, "Textdokument-Objekt"},
        {IDS_TRANSPDOC_NAME, "RTF-Dokument transparent"},
        {IDS_HISTORY_START, "Der Anfang der Dokumentenliste wurde erreicht!"},
        {IDS_HISTORY_END, "Das Ende der Dokumentenliste wurde erreicht!"},
        {IDS_PRINT_FAILED, "Das Dokument konnte nicht gedruckt werden."},
    };
    plat::RegisterStrings(kStrings);
}
