/*
 * Shows a document on a page in one of two ways: in an edit window of its own, with a rich text
 * child laid over it when the document is rich, or drawn straight onto the page, with a bitmap
 * scroll bar when the text does not fit. Both work from one data record, whose font and brush are
 * derived from stored fields and rebuilt when the record is read or copied. New data or content
 * changes the record first, and the display is then brought in line with it. The window kind needs
 * SetupWindow after construction; its input filter passes mouse and keys on to the page. The drawn
 * kind keeps a copy of the page beneath it, so scrolling can redraw the text without painting the
 * page again.
 */
#include "TextDoc.h"

#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>

#include "core/ObjectFactory.h"
#include "core/ObjectKind.h"
#include "foundation/Paths.h"
#include "foundation/TextHelpers.h"
#include "controls/DrawHelpers.h"
#include "gdi/Gdi.h"
#include "richedit/RichEditWidget.h"
#include "sys/EventLoop.h"
#include "sys/StringTable.h"
#include "sys/Trace.h"
#include "text/CaseMap.h"
#include "text/QtText.h"

// ---- TTextDocData ----

TTextDocData::TTextDocData() { SetDefaults(); }

TTextDocData::~TTextDocData() { FreeResources(); }

TData& TTextDocData::SetDefaults() {
    TData::SetDefaults();
    BackBrush = std::make_unique<plat::COLORREF>(plat::RGB(192, 192, 192));
    // Flags is not in the field list of Fields, so its default is set by hand: 0x1 + 0x2 + 0x400 +
    // 0x1000 = 0x1403.
    Flags = kDocWordWrap | kDocVScroll | kDocSingleClick | kDocFileBased;
    Font.reset();
    fields::SetDefaults(*this);
    // Has to follow the field defaults, because the font is built from the FontData they fill in.
    MakeFontFromData(Font, FontData);
    Converted = false;
    return *this;
}

// Drops only what can be derived again from FontData and BackColor. The stored fields stay, which
// is what lets LoadResources rebuild both.
void TTextDocData::FreeResources() {
    Font.reset();
    BackBrush.reset();
}

void TTextDocData::LoadResources() {
    FreeResources();
    MakeFontFromData(Font, FontData);
    BackBrush = std::make_unique<plat::COLORREF>(BackColor);
}

namespace {

// Everything of one bar given to another (the settings of its list and the
// live state) but the host's surfaces, listener and owner.
void CopyBarSettings(TBitmapScrollBar& to, const TBitmapScrollBar& from) {
    // The whole bar is assigned and four pointers are put back afterwards. Without that the target
    // would draw into the source's images and report to the source's listener and owner.
    QImage* background = to.Background;
    QImage* buffer = to.Buffer;
    TScrollAble* listener = to.Listener;
    TScrollOwner* owner = to.Owner;
    to = from;
    to.Background = background;
    to.Buffer = buffer;
    to.Listener = listener;
    to.Owner = owner;
}

}  // namespace

// A null source, or one of another data type, leaves this record at its defaults. Otherwise the
// stored fields are copied and the font and brush are made anew from them, not shared with the
// source.
TData& TTextDocData::Assign(const TData* other) {
    auto* src = dynamic_cast<const TTextDocData*>(other);
    // Has to come before FreeResources and SetDefaults, which would wipe the source when a record
    // is assigned to itself.
    if (other == this) return *this;
    FreeResources();
    SetDefaults();
    if (!src) return *this;
    TData::Assign(other);
    fields::Copy(*this, *src);
    MakeFontFromData(Font, FontData);
    BackBrush = std::make_unique<plat::COLORREF>(BackColor);
    // The template's live state too, not only what is stored.
    ScrollBarTemplate.Background = nullptr;
    ScrollBarTemplate.Buffer = nullptr;
    ScrollBarTemplate.Reset();
    // CopyBarSettings keeps the target's own image pointers, so this template does not take over
    // the images of the source's bar.
    CopyBarSettings(ScrollBarTemplate, src->ScrollBarTemplate);
    Converted = src->Converted;
    return *this;
}

// Called by the field list at the place of the text, both for reading and for writing. Reading
// also settles the file path and the mode flags here, since they decide whether stored text
// follows.
void TTextDocData::TextBlock(TFile& file, bool reading) {
    if (!reading) {
        // A file-based document stores no text; it is loaded from its file again on reading.
        if (!(Flags & kDocFileBased)) WriteString(Text, file);
        return;
    }
    DocumentHost().ResolveMediaPath(FileName);
    Converted = false;
    // A record with neither flag is an old one and becomes file-based: flags 0x3 turn into 0x1003.
    // Converted remembers that such a record still carries its text.
    if (!(Flags & kDocExplicitMode) && !(Flags & kDocFileBased)) {
        Flags |= kDocFileBased;
        Converted = true;
    }
    if (Flags & kDocFileBased) {
        // The order matters for a converted record: its stored text is read after the file and so
        // replaces what the file gave.
        LoadTextFile();
        if (Converted) ReadString(Text, file);
    } else if (file.Position() - readStart_ < Length) {
        // Reached only while the position is still inside the record. With a start of 1000 and a
        // Length of 200, text is read at position 1150 but not at 1200, where the record ends.
        ReadString(Text, file);
    }
    if (Flags & kDocHasScrollSettings) {
        // The field list reads the bar's settings right after the text, so the image pointers are
        // cleared before that.
        ScrollBarTemplate.Background = nullptr;
        ScrollBarTemplate.Buffer = nullptr;
    }
}

void TTextDocData::Read(TFile& file) {
    FreeResources();
    // Noted before any field is read, because TextBlock measures from here how much of the record
    // is left.
    readStart_ = file.Position();
    fields::ReadRecord(*this, file);
    MakeFontFromData(Font, FontData);
    BackBrush = std::make_unique<plat::COLORREF>(BackColor);
}

void TTextDocData::Write(TFile& file) {
    // Sets the flag on the record itself, so the bar's settings are written even if the record was
    // read without them.
    Flags |= kDocHasScrollSettings;
    fields::WriteRecord(*this, file);
}

// Returns true also when there is nothing to load here, in explicit mode or for an RTF name, and
// leaves Text alone then. False means that the name is empty or the file is missing or cannot be
// opened; Text keeps its old value in that case too.
bool TTextDocData::LoadTextFile() {
    if (Flags & kDocExplicitMode) return true;
    if (FileName.empty() || !FileExists(FileName)) return false;
    // The extension starts at the last dot and is compared in upper case, so "notes.rtf" counts as
    // RTF. A name without a dot is plain.
    const size_t dot = FileName.rfind('.');
    const bool rtf = dot != std::string::npos && plat::ToUpper1252(FileName.substr(dot)) == ".RTF";
    if (rtf) return true;
    TFile file;
    if (!file.Open(FileName, TFile::ReadOnly)) return false;
    // The buffer is limited at both ends: a file of 50000 bytes gets 32766, and a negative length
    // gets none.
    std::string bytes(size_t(std::clamp<int64_t>(file.Length(), 0, kPlainTextLimit)), '\0');
    const int64_t got = bytes.empty() ? 0 : file.Read(bytes.data(), bytes.size());
    // A short read trims the buffer to what arrived, and an error reported as a negative count
    // leaves it empty.
    bytes.resize(size_t(std::max<int64_t>(got, 0)));
    // The text ends at the first zero byte, as a C string does: "ab", a zero and "cd" give "ab".
    const size_t zero = bytes.find('\0');
    if (zero != std::string::npos) bytes.resize(zero);
    Text = bytes;
    return true;
}

// ---- shared helpers ----

namespace {

// Missing data or data of another type is replaced by a default record, and the old one is
// destroyed. After this call the slot holds a TTextDocData, which the static_cast relies on.
TTextDocData* EnsureDocData(std::unique_ptr<TData>& data) {
    if (!dynamic_cast<TTextDocData*>(data.get())) data = std::make_unique<TTextDocData>();
    return static_cast<TTextDocData*>(data.get());
}

// Insets the text by the margin on all four sides: a client area of 200 x 100 with margin 5 gives
// a rectangle at 5,5 of 190 x 90. A margin of 0 leaves the control's own rectangle as it is.
void SetTextMargin(const TTextDocData* data, THighEditChildWindow* window) {
    if (!data || !window || data->Margin == 0) return;
    const int m = data->Margin;
    const QRect client = window->Control.ClientRect();
    const QRect r(m, m, client.width() - 2 * m, client.height() - 2 * m);
    if (window->Control.FormatRect() != r) window->Control.SetFormatRect(r);
}

// Resolves a copy, so the name held in the record does not change. Without data it starts from an
// empty path.
std::string ResolvedFileName(const TTextDocData* data) {
    std::string path = data ? data->FileName : std::string();
    DocumentHost().ResolveMediaPath(path);
    return path;
}

}  // namespace

// ---- TTextDocObject ----

namespace {
// Keys the edit window does not use stop here: each key reaches the page
// once, through the input filter, never a second time by propagation.
class TDocEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    // The edit control's own menu; read-only, it offers copying and selecting only.
    void contextMenuEvent(QContextMenuEvent* e) override {
        QMenu menu(this);
        menu.addAction(QString::fromUtf8("&R\u00fcckg\u00e4ngig"))->setEnabled(false);
        menu.addSeparator();
        menu.addAction(QStringLiteral("&Ausschneiden"))->setEnabled(false);
        QAction* copyItem = menu.addAction(QStringLiteral("&Kopieren"));
        copyItem->setEnabled(textCursor().hasSelection());
        menu.addAction(QString::fromUtf8("&Einf\u00fcgen"))->setEnabled(false);
        menu.addAction(QString::fromUtf8("&L\u00f6schen"))->setEnabled(false);
        menu.addSeparator();
        QAction* allItem = menu.addAction(QStringLiteral("&Alles markieren"));
        // This window lives until the menu returns: a page change asked for
        // meanwhile closes the menu and follows it.
        QAction* chosen = nullptr;
        {
            plat::ModalHold hold([&menu] { menu.close(); });
            chosen = menu.exec(e->globalPos());
        }
        // A menu closed without a choice gives null, which matches neither entry.
        if (chosen == copyItem) copy();
        else if (chosen == allItem) selectAll();
    }
    void keyPressEvent(QKeyEvent* e) override {
        // Read-only, the control takes no character: Space does not page.
        if (e->key() != Qt::Key_Space) QPlainTextEdit::keyPressEvent(e);
        // Accepted after the base handler, which may have left the event ignored; an ignored key
        // would travel on to the parent widget.
        e->accept();
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        QPlainTextEdit::keyReleaseEvent(e);
        e->accept();
    }
    // The wheel goes to the window with the focus: over this one without it,
    // it is the page's.
    void wheelEvent(QWheelEvent* e) override {
        if (hasFocus()) QPlainTextEdit::wheelEvent(e);
        else e->ignore();
    }
};

// The plain window's scroll bars: the vertical one by 0x2, the horizontal one
// by 0x4 only when it does not wrap.
bool PlainHasScrollBar(const TTextDocData* d) {
    // Flags 0x5 (wrapping with a horizontal bar) give false, because wrapped lines never need that
    // bar; 0x4 alone gives true.
    return d && ((d->Flags & kDocVScroll) || (!(d->Flags & kDocWordWrap) && (d->Flags & kDocHScroll)));
}
}  // namespace

// Input of the plain edit window goes to the page as well. Without scroll bars
// the control does not see left clicks (no caret); it sees mouse moves only
// while its button is held, to select. Other buttons are the control's own.
class TTextDocInputFilter : public QObject {
public:
    explicit TTextDocInputFilter(TTextDocObject* owner) : owner_(owner) {}

    // Returning true keeps the event from the edit control, false lets the control have it as
    // well. The result does not depend on an open book; only the call to the page does. Keys
    // always return false, so both sides see them.
    bool eventFilter(QObject*, QEvent* e) override {
        TDocumentHost& host = DocumentHost();
        const TRect& r = owner_->Info.Geometry.Rect;
        // Turns a position in the edit window into one on the page by adding the object's corner:
        // with the object at 100,50 a click at 10,5 becomes 110,55.
        auto page = [&](QMouseEvent* m) {
            const QPoint p = m->position().toPoint();
            return plat::TPoint{p.x() + r.left, p.y() + r.top};
        };
        const bool scrolls = PlainHasScrollBar(owner_->GetData());
        auto left = [](QEvent* e) { return static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton; };
        switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                if (!left(e)) return false;
                // Only a press is passed on. A double click is not reported to the page, yet
                // without scroll bars it is kept from the control like a press.
                if (e->type() == QEvent::MouseButtonPress && host.BookOpen())
                    host.PageLButtonDown(MK_LBUTTON, page(static_cast<QMouseEvent*>(e)));
                return !scrolls;
            case QEvent::MouseButtonRelease:
                if (!left(e)) return false;
                if (host.BookOpen()) host.PageLButtonUp(0, page(static_cast<QMouseEvent*>(e)));
                return !scrolls;
            case QEvent::MouseMove: {
                auto* m = static_cast<QMouseEvent*>(e);
                if (host.BookOpen()) host.PageMouseMove(0, page(m));
                return !(scrolls && (m->buttons() & Qt::LeftButton));
            }
            case QEvent::KeyPress:
                if (host.BookOpen()) {
                    auto* k = static_cast<QKeyEvent*>(e);
                    host.PageKeyDown(k->key(), k->modifiers());
                }
                return false;
            case QEvent::KeyRelease:
                if (host.BookOpen()) {
                    auto* k = static_cast<QKeyEvent*>(e);
                    host.PageKeyUp(k->key(), k->modifiers());
                }
                return false;
            default:
                return false;
        }
    }

private:
    TTextDocObject* owner_;
};

// Data of the wrong type is replaced at once, so GetData can be used without a null check from
// here on. The edit window does not exist yet, which is why other methods test edit_.
TTextDocObject::TTextDocObject(TObjectWindow* page, const TObjectInfo& info, TData* data)
    : TObjectElement(page, info, data) {
    DisplayName = plat::LoadResString(IDS_TEXTDOC_NAME);
    EnsureDocData(Data);
}

TTextDocObject::~TTextDocObject() {
    // Without a window there is nothing to hide. The rich child goes before the edit window it was
    // created in, and the filter goes last because the window still refers to it.
    if (edit_) Hide(false, false);
    RichChild.reset();
    edit_.reset();
    inputFilter_.reset();
}

TTextDocData* TTextDocObject::GetData() const { return dynamic_cast<TTextDocData*>(Data.get()); }

// The edit window is the object's own window: the page keeps it in place and
// leaves it the keyboard after a click.
QWidget* TTextDocObject::ChildWidget() const { return edit_.get(); }

void TTextDocObject::SetData(TData* d) {
    TObjectElement::SetData(d);
    // Checked again because the base has just taken over other data, which may be null or of
    // another type.
    EnsureDocData(Data);
    ApplyData();
}

void TTextDocObject::Show(bool update, bool force) {
    TObjectElement::Show(update, force);
    if (edit_) edit_->show();
    // The margin is set again on showing, by the format rectangle for rich text and by the
    // document margin for plain text.
    SetTextMargin(GetData(), RichChild.get());
    if (!RichChild && edit_) edit_->document()->setDocumentMargin(GetData()->Margin);
}

void TTextDocObject::Hide(bool erase, bool update) {
    TObjectElement::Hide(erase, update);
    if (edit_) edit_->hide();
}

void TTextDocObject::SetContent(const std::string& content) {
    TObjectElement::SetContent(content);
    TTextDocData* d = GetData();
    // The same argument means two things: a path for a file-based document, the text itself for
    // any other.
    if (d->Flags & kDocFileBased) {
        std::string path = content;
        DocumentHost().ResolveMediaPath(path);
        d->FileName = path;
        // The file's text replaces what an old record stored.
        if (d->LoadTextFile()) d->Converted = false;
    } else {
        d->Text = content;
    }
    ApplyData();
}

// The index is not looked at, since there is a single file. The result is true even for a document
// that is not file-based, so the caller has to look at fileBased.
bool TTextDocObject::GetFile(int, bool& fileBased, std::string& path) {
    fileBased = (GetData()->Flags & kDocFileBased) != 0;
    path = ResolvedFileName(GetData());
    return true;
}

bool TTextDocObject::GetFileRange(int index, std::string& text, int32_t& from, int32_t& to) {
    return LoadDocumentText(edit_.get(), GetData(), index, text, from, to);
}

bool TTextDocObject::SetupWindow() {
    edit_ = std::make_unique<TDocEdit>(DocumentHost().PageWidget(PageWindow));
    edit_->setReadOnly(true);
    // Read-only, yet with a caret: text can be selected with the mouse and the keys.
    edit_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    edit_->setFrameShape(QFrame::NoFrame);
    // The object's rectangle is in page coordinates, the window's in those of the scrolled page
    // widget: left 300 with the page scrolled by 120 puts the window at 180.
    const plat::TPoint so = DocumentHost().ScrollOrigin(PageWindow);
    const TRect& r = Info.Geometry.Rect;
    edit_->setGeometry(r.left - so.x, r.top - so.y, r.Width(), r.Height());
    // Stays hidden until Show.
    edit_->hide();
    inputFilter_ = std::make_unique<TTextDocInputFilter>(this);
    // Mouse events arrive at the viewport and keys at the edit widget itself, so the filter is
    // installed on both.
    edit_->viewport()->installEventFilter(inputFilter_.get());
    // Moves without a button reach the filter (and so the page) only with tracking.
    edit_->viewport()->setMouseTracking(true);
    edit_->installEventFilter(inputFilter_.get());
    // Comes last because ApplyData skips the settings of a window that does not exist yet.
    ApplyData();
    return true;
}

bool TTextDocObject::IsRichText() const {
    const TTextDocData* d = GetData();
    // In explicit mode the flag alone decides. Otherwise the file name does, with no look into the
    // file.
    if (d->Flags & kDocExplicitMode) return (d->Flags & kDocRichText) != 0;
    return FindSubString(d->FileName.c_str(), ".RTF", 0, 0) >= 0;
}

std::string TTextDocObject::CurrentFileName() const { return GetData()->FileName; }

QWidget* TTextDocObject::MessageOwner() const { return DocumentHost().PageWidget(PageWindow); }

// Brings the window in line with the data and may be called again after each change, also when the
// change switches between plain and rich text. The rich test is made once at the top, so all steps
// below agree on the mode.
void TTextDocObject::ApplyData() {
    TTextDocData* d = GetData();
    const bool rich = IsRichText();
    if (edit_ && !rich) {
        edit_->setLineWrapMode((d->Flags & kDocWordWrap) ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    }
    if (edit_) {
        if (d->Font) edit_->setFont(*d->Font);
        QPalette pal = edit_->palette();
        pal.setColor(QPalette::Base, plat::ToQColor(d->BackColor));
        pal.setColor(QPalette::Text, plat::ToQColor(d->FontData.Color));
        pal.setColor(QPalette::Highlight, plat::ToQColor(plat::GetSysColor(plat::COLOR_HIGHLIGHT)));
        pal.setColor(QPalette::HighlightedText, plat::ToQColor(plat::GetSysColor(plat::COLOR_HIGHLIGHTTEXT)));
        // The selection shows only while the control has the focus.
        pal.setColor(QPalette::Inactive, QPalette::Highlight, plat::ToQColor(d->BackColor));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText, plat::ToQColor(d->FontData.Color));
        edit_->setPalette(pal);
        // The record holds its text as bytes in code page 1252, which have to be converted for Qt.
        if (!rich) edit_->setPlainText(plat::FromCp1252(d->Text));
    }
    // Only the two scroll bits of the style are replaced; its other bits stay as they were.
    Info.Style.Flags = (Info.Style.Flags & ~(kStyleHScroll | kStyleVScroll)) |
                       ((d->Flags & kDocHScroll) ? kStyleHScroll : 0) | ((d->Flags & kDocVScroll) ? kStyleVScroll : 0);
    if (!rich) {
        DiscardRichChild();
        if (edit_) {
            // Each bar its flag shows stays, also while the text fits.
            edit_->setVerticalScrollBarPolicy((d->Flags & kDocVScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            const bool h = !(d->Flags & kDocWordWrap) && (d->Flags & kDocHScroll);
            edit_->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            edit_->document()->setDocumentMargin(d->Margin);
            // Without scroll bars the control never sees a click, so a click leaves it the keyboard neither.
            edit_->setFocusPolicy(PlainHasScrollBar(d) ? Qt::StrongFocus : Qt::TabFocus);
        }
        return;
    }
    if (edit_) {
        // With rich text the edit window is just the ground for the child: its own bars would take
        // space from it, and its old plain text is cleared.
        edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit_->clear();
    }
    // Made for the first rich document and then kept, so a later call only loads the new text into
    // it.
    if (!RichChild) {
        RichChild = std::make_unique<THighEditChildWindow>(edit_.get());
        RichChild->DocOwner = this;
        RichChild->HasScrollBars = (d->Flags & (kDocHScroll | kDocVScroll)) != 0;
        if (edit_) {
            RichChild->CreateWidget(edit_.get());
            RichChild->Widget()->SetVerticalScrollBar(d->Flags & kDocVScroll);
        }
        FitRichChild();
    }
    // Explicit mode keeps the rich text itself in the record; otherwise the record only names the
    // file.
    if (d->Flags & kDocExplicitMode) LoadRichTextBytes(d->Text, RichChild.get(), d->BackColor);
    else LoadRichText(d->FileName, RichChild.get(), d->BackColor, true);
    // A child that was kept skipped FitRichChild above, so its margin is set here.
    SetTextMargin(d, RichChild.get());
}

void TTextDocObject::DiscardRichChild() {
    if (!RichChild) return;
    // A link in the child may be what switched the document to plain text:
    // its handler is still running, so the child goes through the event loop.
    THighEditChildWindow* old = RichChild.release();
    // RichChild is already null at this point, so the object no longer reaches the old child while
    // that waits to be deleted.
    old->Detach();
    // Without an application object there is no event loop to do the deletion later, so it happens
    // at once.
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), [old] { delete old; }, Qt::QueuedConnection);
    else
        delete old;
}

// Makes the child fill the edit window, in that window's coordinates and therefore from 0,0.
// Before a window exists the object's own size is used.
void TTextDocObject::FitRichChild() {
    if (!RichChild) return;
    const QRect target = edit_ ? QRect(QPoint(0, 0), edit_->size())
                               : QRect(0, 0, Info.Geometry.Rect.Width(), Info.Geometry.Rect.Height());
    // The control and its widget each hold a rectangle; a difference in either one causes the
    // move, and a call with nothing changed moves nothing.
    if (RichChild->Control.ClientRect() != target || (RichChild->Widget() && RichChild->Widget()->geometry() != target))
        RichChild->MoveTo(target);
    if (RichChild->Widget()) RichChild->Widget()->show();
    // Follows the move, because the margin rectangle is worked out from the new client size.
    SetTextMargin(GetData(), RichChild.get());
}

// ---- TTranspTextDocObject ----

TTranspTextDocObject::TTranspTextDocObject(TObjectWindow* page, const TObjectInfo& info, TData* data)
    : TObjectElement(page, info, data) {
    DisplayName = plat::LoadResString(IDS_TRANSPDOC_NAME);
    EnsureDocData(Data)->Transparent = 1;
    // There is no parent widget: this child only holds, measures and draws the text, and the
    // object paints the result itself.
    RichChild = std::make_unique<THighEditChildWindow>(nullptr);
    RichChild->TranspOwner = this;
    // Starts at the object's full size; LayoutText later takes off the bar and the margins.
    RichChild->MoveTo(QRect(0, 0, Width(), Height()));
    ApplySettings();
}

TTranspTextDocObject::~TTranspTextDocObject() {
    // The timer goes first, since its callback uses the rich child and the bar.
    countTimer_.reset();
    RichChild.reset();
    PageCopy.reset();
    if (ScrollBar.Owner) ScrollBar.Owner->KillTimer(kScrollBarTimerId);
    // The bar only borrows these images. They are destroyed before the bar is, so its pointers are
    // cleared here.
    ScrollBar.Background = ScrollBar.Buffer = nullptr;
}

TTextDocData* TTranspTextDocObject::GetData() const { return dynamic_cast<TTextDocData*>(Data.get()); }

std::string TTranspTextDocObject::CurrentFileName() const { return GetData()->FileName; }

void TTranspTextDocObject::SetData(TData* d) {
    TObjectElement::SetData(d);
    EnsureDocData(Data)->Transparent = 1;
    ApplySettings();
}

int TTranspTextDocObject::BarWidth() const { return ScrollBar.Visible ? ScrollBar.GetBarRect().Width() : 0; }

void TTranspTextDocObject::ApplySettings() {
    TTextDocData* d = GetData();
    ScrollBar.Position = 0;
    FirstLine = 0;
    // The bar lets go of its images before the two owners below free them.
    ScrollBar.Background = ScrollBar.Buffer = nullptr;
    barBackground_.reset();
    barBuffer_.reset();
    ScrollBar.Reset();
    TBitmapScrollBar& t = d->ScrollBarTemplate;
    CopyBarSettings(ScrollBar, t);
    // Made once and kept through later changes of data; the bar holds only a plain pointer to it.
    if (!scrollOwner_)
        scrollOwner_ = DocumentHost().MakeScrollOwner(PageWindow);
    ScrollBar.Owner = scrollOwner_.get();
    ScrollBar.Listener = this;
    // The order from here on is needed: measuring needs the loaded text, the layout needs to know
    // whether the bar takes up width, and the lines are counted for the final width.
    LoadDocument();
    ScrollBar.Visible = (d->Flags & kDocVScroll) && NeedsScrollBar();
    LayoutText();
    FollowLineCount();
}

void TTranspTextDocObject::FollowLineCount() {
    plat::TRichEditControl& c = RichChild->Control;
    LineCount = c.CountedLines();
    // The range runs over line numbers from 0, so 40 lines give a maximum of 39.
    ScrollBar.Maximum = c.EstimatedLineCount() - 1;
    // Also stops a count still running for an earlier document. Without a visible bar the
    // remaining lines are not counted, as nothing shows them.
    if (c.AllLinesCounted() || !ScrollBar.Visible) {
        if (countTimer_) countTimer_->stop();
        return;
    }
    if (!countTimer_) {
        countTimer_ = std::make_unique<QTimer>();
        // An interval of 0 fires whenever the event loop has nothing else waiting, so a long
        // document is counted without blocking input.
        countTimer_->setInterval(0);
        // The connection ends with the timer, and the destructor drops the timer first, so the
        // captured pointer does not outlive the object.
        QObject::connect(countTimer_.get(), &QTimer::timeout, [this] {
            const bool all = RichChild->Control.CountMoreLines(10);
            LineCount = RichChild->Control.CountedLines();
            ScrollBar.Maximum = RichChild->Control.EstimatedLineCount() - 1;
            // An estimate above the count may have let the thumb past its end.
            ScrollBar.ClampPosition(ScrollBar.Position);
            if (!all) return;
            countTimer_->stop();
            if (plat::TraceOn()) plat::Trace("document counted lines=" + std::to_string(LineCount));
            Redraw(false);
        });
    }
    countTimer_->start();
}

void TTranspTextDocObject::LoadDocument() {
    TTextDocData* d = GetData();
    if (d->Flags & kDocExplicitMode) LoadRichTextBytes(d->Text, RichChild.get(), d->BackColor);
    else LoadRichText(d->FileName, RichChild.get(), d->BackColor, true);
}

// Takes a path or a text depending on the file-based flag, then repeats the later steps of
// ApplySettings. The bar keeps its look and its owner.
void TTranspTextDocObject::SetContent(const std::string& content) {
    TObjectElement::SetContent(content);
    TTextDocData* d = GetData();
    const bool fileBased = (d->Flags & kDocFileBased) != 0;
    if (fileBased) {
        std::string path = content;
        DocumentHost().ResolveMediaPath(path);
        d->FileName = path;
        d->LoadTextFile();
    } else {
        d->Text = content;
    }
    ScrollBar.Position = 0;
    FirstLine = 0;
    LoadDocument();
    // A missing file shows as an empty document, whatever the load left in the control.
    if (fileBased && !FileExists(d->FileName)) RichChild->Control.Clear();
    ScrollBar.Visible = (d->Flags & kDocVScroll) && NeedsScrollBar();
    LayoutText();
    FollowLineCount();
    Redraw(false);
}

bool TTranspTextDocObject::GetFile(int, bool& fileBased, std::string& path) {
    fileBased = (GetData()->Flags & kDocFileBased) != 0;
    path = ResolvedFileName(GetData());
    return true;
}

bool TTranspTextDocObject::GetFileRange(int index, std::string& text, int32_t& from, int32_t& to) {
    return LoadDocumentText(DocumentHost().PageWidget(PageWindow), GetData(), index, text, from, to);
}

// Lays the text out without drawing and compares where it stopped with its length: if 700 of 1000
// characters fit, a bar is needed. The trial uses the full width, without bar or margin. Empty
// text never needs a bar.
bool TTranspTextDocObject::NeedsScrollBar() {
    plat::TRichEditControl& c = RichChild->Control;
    if (c.TextLength() == 0) return false;
    return c.FormatRange(nullptr, QRect(0, 0, Width(), Height()), 0, false) < c.TextLength();
}

void TTranspTextDocObject::LayoutText() {
    if (!RichChild) return;
    ScrollBar.Vertical = 1;
    ScrollBar.Placement = Info.Geometry.Rect;
    // The bar is laid out first because its width sets both the size of its images and the width
    // left for the text.
    ScrollBar.Layout();
    const TRect bar = ScrollBar.GetBarRect();
    // At least one pixel each way, since a QImage of size 0 would be null and could not be drawn
    // on.
    barBackground_ = std::make_unique<QImage>(std::max(1, bar.Width()), std::max(1, bar.Height()), QImage::Format_RGB32);
    barBuffer_ = std::make_unique<QImage>(std::max(1, bar.Width()), std::max(1, bar.Height()), QImage::Format_RGB32);
    ScrollBar.Background = barBackground_.get();
    ScrollBar.Buffer = barBuffer_.get();
    const int m = GetData()->Margin;
    // Width 300 with a bar of 16 and a margin of 5 leaves 300 - 16 - 10 = 274 for the text.
    const int w = Width() - BarWidth() - 2 * m;
    const int h = Height() - 2 * m;
    if (RichChild->Control.ClientRect() != QRect(0, 0, w, h)) {
        RichChild->MoveTo(QRect(0, 0, w, h));
        // A new width can break the lines elsewhere, so the earlier count no longer holds.
        LineCount = RichChild->Control.CountedLines();
    }
}

// Draws from FirstLine on and expects the origin of the device context to be the object's upper
// left corner.
void TTranspTextDocObject::DrawRichText(plat::TDC& dc) {
    plat::TRichEditControl& c = RichChild->Control;
    if (c.TextLength() == 0) return;
    const int m = GetData()->Margin;
    // The same width as in LayoutText; with another one the lines would break differently from
    // those the control counts, and FirstLine would point to the wrong text.
    const int w = Width() - BarWidth() - 2 * m;
    // Without a margin the rectangle reaches twice the height: the partly
    // visible last line is drawn and clipped at the object's edge.
    const int h = m != 0 ? Height() - 2 * m : 2 * Height();
    c.FormatRange(&dc.Painter(), QRect(m, m, w, h), c.LineIndex(FirstLine), true);
}

// Keeps the page as it looks under the object, before any text or bar is drawn, for Paint and
// RepaintText to draw on.
void TTranspTextDocObject::CapturePage(const TObjectDrawInfo& info) {
    const int w = std::max(1, Width()), h = std::max(1, Height());
    // The image is kept while the size stays the same, so parts captured earlier survive a partial
    // update.
    if (!PageCopy || PageCopy->width() != w || PageCopy->height() != h)
        PageCopy = std::make_unique<QImage>(w, h, QImage::Format_RGB32);
    const TRect obj = Info.Geometry.Rect.Offset(-info.Origin.x, -info.Origin.y);
    const TRect& upd = info.UpdateRect;
    // Only the updated part is copied, to its place inside the object: with the object at 100 and
    // the update starting at 130, the copy begins at column 30.
    const TRect both = obj.Intersect(upd);
    if (!both.IsEmpty()) {
        // The device context holds the whole page: the part under the object
        // is read where it lies, whatever part of the page is being updated.
        plat::TDC copy(*PageCopy);
        plat::BitBlt(copy, both.left - obj.left, both.top - obj.top, both.Width(), both.Height(), &info.Dc->Image(),
                     both.left, both.top, plat::SRCCOPY);
    }
    PageCopyTaken = true;
}

// Without a bar the text goes straight to the page. With one, page, bar and text are put together
// in a memory image and copied over in one step, which avoids flicker.
void TTranspTextDocObject::Paint(const TObjectDrawInfo& info) {
    if (!Visible || !info.Dc) return;
    const TRect r = Info.Geometry.Rect.Offset(-info.Origin.x, -info.Origin.y);
    plat::TDC& dc = *info.Dc;
    // Comes before CapturePage, so that the frame and background are part of the page copy.
    TObjectElement::Paint(info);  // frame and background of the style
    if (!ScrollBar.Visible) {
        QPainter& p = dc.Painter();
        p.save();
        p.translate(r.left, r.top);
        // The drawing rectangle can be taller than the object, so the clip is what ends the text
        // at its edge.
        p.setClipRect(QRect(0, 0, r.Width(), r.Height()), Qt::IntersectClip);
        DrawRichText(dc);
        p.restore();
        dc.Touch(plat::ToQRect(r));
        return;
    }
    ScrollBar.CapturePending = 1;
    CapturePage(info);
    // Draws on a second copy; PageCopy itself must stay free of text, or scrolled text would be
    // drawn over the old.
    QImage copy = *PageCopy;
    {
        plat::TDC mem(copy);
        mem.SetBkMode(plat::TRANSPARENT);
        ScrollBar.Paint(mem, {r.Width() - BarWidth(), 0}, true, false);
        DrawRichText(mem);
    }
    plat::BitBlt(dc, r.left, r.top, copy.width(), copy.height(), &copy, 0, 0, plat::SRCCOPY);
}

// Redraws the text after scrolling without a paint of the page. It needs the copy made by an
// earlier Paint and does nothing before there is one.
void TTranspTextDocObject::RepaintText() {
    if (!PageCopy) return;
    std::unique_ptr<plat::TDC> dc = DocumentHost().PageClientDC(PageWindow);
    if (!dc) return;
    QImage copy = *PageCopy;
    {
        plat::TDC mem(copy);
        mem.SetBkMode(plat::TRANSPARENT);
        DrawRichText(mem);
    }
    const plat::TPoint so = DocumentHost().ScrollOrigin(PageWindow);
    const TRect& r = Info.Geometry.Rect;
    // The bar's columns are left out, because the copy holds only the page there: at width 300
    // with a bar of 16, 284 columns are copied.
    plat::BitBlt(*dc, r.left - so.x, r.top - so.y, Width() - BarWidth(), Height(), &copy, 0, 0, plat::SRCCOPY);
}

// The control does the scrolling and decides where it ends; FirstLine and the bar's position are
// then read back from it, so the three agree.
void TTranspTextDocObject::Scroll(int code, int, TBitmapScrollBar&) {
    plat::TRichEditControl& c = RichChild->Control;
    bool update = true;
    switch (code) {
        case SB_CODE_LINEUP: c.LineScroll(-1); break;
        case SB_CODE_LINEDOWN: c.LineScroll(1); break;
        case SB_CODE_PAGEUP: c.ScrollPage(false); break;
        case SB_CODE_PAGEDOWN: c.ScrollPage(true); break;
        case SB_CODE_THUMB:
            if (ScrollBar.Position == ScrollBar.Maximum && !c.AllLinesCounted()) {
                // The thumb at the end means the text's end: the rest is counted now.
                LineCount = c.LineCount();
                ScrollBar.Maximum = LineCount - 1;
                ScrollBar.Position = ScrollBar.Maximum;
            }
            c.LineScroll(ScrollBar.Position - FirstLine);
            break;
        default: update = false; break;
    }
    if (update) {
        FirstLine = c.FirstVisibleLine();
        ScrollBar.Position = FirstLine;
    }
    // Every code but SB_CODE_HOST redraws the text here, even one that moved nothing.
    if (code != SB_CODE_HOST) RepaintText();
}

// Gives the bar's upper left corner in the window, flush with the object's right edge: right 400,
// scrolled by 50, bar 16 wide gives 334. While the bar is hidden, origin is left unchanged.
void TTranspTextDocObject::PlaceScrollBar(plat::TPoint& origin) {
    if (!ScrollBar.Visible) return;
    const plat::TPoint so = DocumentHost().ScrollOrigin(PageWindow);
    const TRect& r = Info.Geometry.Rect;
    origin = {r.right - so.x - ScrollBar.GetBarRect().Width(), r.top - so.y};
}

// ---- factories ----

TData* CreateTextDocData() { return new TTextDocData(); }

// The object is held by a unique_ptr until its window is set up, so a failure destroys it and
// gives null. On success the caller takes it over.
TObjectElement* CreateTextDocObject(TObjectWindow* page, TObjectInfo& info, TData* data) {
    auto object = std::make_unique<TTextDocObject>(page, info, data);
    if (!object->SetupWindow()) return nullptr;
    return object.release();
}

// Complete after its constructor, as it has no window to set up.
TObjectElement* CreateTranspTextDocObject(TObjectWindow* page, TObjectInfo& info, TData* data) {
    return new TTranspTextDocObject(page, info, data);
}

