/*
 * Keeps rich text in a QTextDocument and answers an edit control's questions about lines,
 * positions, selection, scrolling and printing. Most of them rest on a table of laid-out lines
 * that grows on demand, so a long text need not be laid out in full before its first page shows. A
 * change of text or size goes through Changed, which drops the table; the next question starts it
 * anew at the formatting width and counts as far as it needs. Character positions are those of the
 * document, and the first shown line is an index into the table. FormatRange may borrow the
 * document at another width and must put the old one back.
 */
#include "richedit/RichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include <QElapsedTimer>
#include <QTextTable>

#include <algorithm>

#include "fs/FileOps.h"
#include "gdi/Gdi.h"
#include "richedit/RtfReader.h"

namespace plat {

// With no margin, line positions start at the top left of the formatting rectangle. No undo steps
// are recorded.
TRichEditControl::TRichEditControl() {
    doc_.setDocumentMargin(0);
    doc_.setUndoRedoEnabled(false);
}

TRichEditControl::~TRichEditControl() = default;

void TRichEditControl::Changed() {
    linesValid_ = false;
    if (firstLine_ > 0) {
        CountLines(firstLine_ + 1);
        firstLine_ = std::min(firstLine_, std::max(0, CountedLines() - 1));
    }
    anchor_ = std::clamp(anchor_, 0, TextLength());
    caret_ = std::clamp(caret_, 0, TextLength());
}

void TRichEditControl::Clear() {
    doc_.clear();
    firstLine_ = 0;
    anchor_ = caret_ = 0;
    Changed();
}

void TRichEditControl::LoadBytes(std::string_view bytes) {
    // Without a page size the layout waits while the text is read; the width
    // set afterwards lays it out a part at a time, as far as it is asked for.
    doc_.setPageSize(QSizeF(0, 0));
    ReadRichOrPlain(bytes, doc_);
    // The reader had the whole document in its hands, so the zero margin from the constructor is
    // set again.
    doc_.setDocumentMargin(0);
    firstLine_ = 0;
    anchor_ = caret_ = 0;
    Changed();
}

// A file that cannot be read leaves an empty document, not the previous text.
bool TRichEditControl::StreamInFile(std::string_view winPath) {
    std::optional<std::string> bytes = ReadWholeFile(winPath);
    if (!bytes) {
        Clear();
        return false;
    }
    LoadBytes(*bytes);
    return true;
}

// The document counts a closing paragraph separator that is no part of the text: an empty document
// has a count of 1 and a length of 0.
int TRichEditControl::TextLength() const { return std::max(0, doc_.characterCount() - 1); }

// The raw text keeps separators and object marks, one character per document position. So an index
// into this string, such as the one FindText returns, serves as a position; PlainText gives no
// such promise.
QString TRichEditControl::Text() const {
    QString t = doc_.toRawText();
    t.truncate(TextLength());
    return t;
}

std::string TRichEditControl::PlainText() const { return DocumentPlainText(doc_); }

int TRichEditControl::FindText(const QString& pattern, int from) const {
    if (pattern.isEmpty()) return -1;
    const QString t = Text();
    return int(t.indexOf(pattern, std::max(0, from), Qt::CaseInsensitive));
}

// Both ends are clamped, which keeps the closing separator out of reach. An empty or reversed
// range does nothing and leaves Modified alone.
void TRichEditControl::DeleteRange(int from, int to) {
    from = std::clamp(from, 0, TextLength());
    to = std::clamp(to, 0, TextLength());
    if (to <= from) return;
    QTextCursor c(&doc_);
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    Modified = true;
    Changed();
}

void TRichEditControl::SetClientSize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    Changed();
}

// From here on the rectangle no longer follows the client size; SetClientSize then changes the
// client area alone.
void TRichEditControl::SetFormatRect(const QRect& r) {
    formatRect_ = r;
    ownFormatRect_ = true;
    Changed();
}

QRect TRichEditControl::FormatRect() const { return ownFormatRect_ ? formatRect_ : ClientRect(); }

void TRichEditControl::LineTable::Start(const QTextDocument& doc) {
    lines.clear();
    next = doc.rootFrame()->begin();
    countedTo = 0;
    complete = false;
}

// Counts one more top-level item, a paragraph or a whole frame, and returns false once the end has
// been met. A finished table has at least one line, a zero one if need be, so callers may use
// front() and back() after counting.
bool TRichEditControl::LineTable::Next(const QTextDocument& doc) {
    if (complete) return false;
    if (next.atEnd()) {
        if (lines.empty()) lines.push_back({0, 0, 0});
        complete = true;
        return false;
    }
    // A table counts whole: the lines of its cells stand side by side.
    QTextBlock first, last;
    if (QTextFrame* frame = next.currentFrame()) {
        first = doc.findBlock(frame->firstPosition());
        last = doc.findBlock(frame->lastPosition());
        // The first position not yet counted. A paragraph at 10 with length 6, separator included,
        // gives 16.
        countedTo = frame->lastPosition() + 1;
    } else {
        first = last = next.currentBlock();
        countedTo = first.position() + first.length();
    }
    ++next;
    const size_t from = lines.size();
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        // The bounding rectangle lays the block out when it is not yet.
        const QRectF r = layout->blockBoundingRect(b);
        if (QTextLayout* tl = b.layout()) {
            const int at = b.position();
            for (int i = 0; i < tl->lineCount(); ++i) {
                const QTextLine line = tl->lineAt(i);
                lines.push_back({at + line.textStart(), r.top() + line.y(), line.height()});
            }
        }
        if (b == last) break;
    }
    // Only the item just added is sorted. Cell A with lines at heights 0 and 15 beside cell B with
    // one at 0 gives A, B, A: tops ascend, but the starts of the lines then do not, and a search
    // by position cannot stop early. The stable sort keeps document order among lines of equal
    // height.
    std::stable_sort(lines.begin() + std::ptrdiff_t(from), lines.end(),
                     [](const Line& a, const Line& b) { return a.top < b.top; });
    return true;
}

// A valid table belongs to the present text and width; it need not be complete. The cast is there
// because laying out changes the document while the control, seen from outside, stays the same.
void TRichEditControl::StartCount() const {
    if (linesValid_) return;
    auto& doc = const_cast<QTextDocument&>(doc_);
    const qreal w = std::max(1, FormatRect().width());
    // Setting a width makes the document lay itself out again, so it is left alone when it already
    // fits.
    if (doc.textWidth() != w) doc.setTextWidth(w);
    count_.Start(doc_);
    linesValid_ = true;
}

// Counts until n lines are there or the text ends, so callers must still check the size. One step
// may add many lines and overshoot n.
void TRichEditControl::CountLines(int n) const {
    StartCount();
    while (int(lines_.size()) < n && CountNext()) {
    }
}

// Stops once the last line counted starts below y. That works because tops ascend within an item
// and items follow one another downwards.
void TRichEditControl::CountBelow(double y) const {
    StartCount();
    while ((lines_.empty() || lines_.back().top <= y) && CountNext()) {
    }
}

// Compares with countedTo, not with the start of the last line, because in a table the last line
// need not hold the highest position.
void TRichEditControl::CountThrough(int pos) const {
    StartCount();
    while ((lines_.empty() || count_.countedTo <= pos) && CountNext()) {
    }
}

const std::vector<TRichEditControl::Line>& TRichEditControl::Lines() const {
    StartCount();
    while (CountNext()) {
    }
    return lines_;
}

// The number known so far, not the total; LineCount gives that at the price of laying out the
// whole text.
int TRichEditControl::CountedLines() const {
    // At least the lines shown.
    CountLines(firstLine_ + 1);
    CountBelow(lines_[size_t(std::min(firstLine_, int(lines_.size()) - 1))].top + std::max(1, FormatRect().height()));
    return int(lines_.size());
}

bool TRichEditControl::AllLinesCounted() const {
    StartCount();
    return count_.complete;
}

// Made for counting in slices: each call does at least one step if any is left, even with ms at 0.
// Time is checked between steps, so one large table can take longer than ms. The result says
// whether the end was met.
bool TRichEditControl::CountMoreLines(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (CountNext())
        if (clock.elapsed() >= ms) break;
    return AllLinesCounted();
}

int TRichEditControl::LineCount() const { return int(Lines().size()); }

int TRichEditControl::LineIndex(int line) const {
    if (line < 0) return -1;
    CountLines(line + 1);
    if (line >= int(lines_.size())) return -1;
    return lines_[size_t(line)].start;
}

int TRichEditControl::LineFromChar(int pos) const {
    CountThrough(pos);
    const auto& lines = lines_;
    int best = 0;
    int bestStart = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].start <= pos && lines[i].start > bestStart) {
            best = int(i);
            bestStart = lines[i].start;
        }
    }
    return best;
}

// Lays out the whole text. The maximum is taken over all lines because the last one need not reach
// lowest when cells differ in height. ContentTaller is the cheaper question.
double TRichEditControl::ContentHeight() const {
    const auto& lines = Lines();
    double bottom = 0;
    for (const Line& l : lines) bottom = std::max(bottom, l.top + l.height);
    return bottom - lines.front().top;
}

bool TRichEditControl::ContentTaller(double h) const {
    CountLines(1);
    const double top = lines_.front().top;
    CountBelow(top + h);
    double bottom = 0;
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
        bottom = std::max(bottom, it->top + it->height);
        if (bottom - top > h) return true;
    }
    return false;
}

bool TRichEditControl::LineScroll(int lines) {
    // CountedLines looks just a page below the present first line, so the lines up to the target
    // are counted first; otherwise a long scroll down would stop at whatever had been counted.
    CountLines(firstLine_ + std::max(lines, 0) + 1);
    const int last = TextFits() ? 0 : std::max(0, CountedLines() - 1);
    const int target = std::clamp(firstLine_ + lines, 0, last);
    // False means the view was already at the limit. A request for 0 lines returns true.
    if (lines != 0 && target == firstLine_) return false;
    firstLine_ = target;
    return true;
}

int TRichEditControl::ScrollPage(bool down) {
    const double h = std::max(1, FormatRect().height());
    CountLines(firstLine_ + 1);
    CountBelow(lines_[size_t(firstLine_)].top + h);
    const auto& lines = lines_;
    int count = 0;
    if (down) {
        const double top = lines[size_t(firstLine_)].top;
        for (size_t i = size_t(firstLine_); i < lines.size(); ++i) {
            if (lines[i].top + lines[i].height - top > h) break;
            ++count;
        }
    } else {
        const double bottom = lines[size_t(firstLine_)].top;
        for (int i = firstLine_ - 1; i >= 0; --i) {
            if (bottom - lines[size_t(i)].top > h) break;
            ++count;
        }
    }
    // A line taller than the page would give 0 and the view would never get past it.
    count = std::max(1, count);
    const int before = firstLine_;
    LineScroll(down ? count : -count);
    return firstLine_ - before;
}

int TRichEditControl::CharFromPos(QPoint p) const {
    CountLines(firstLine_ + 1);
    const auto& lines = lines_;
    const QRect fr = FormatRect();
    const QPointF docPoint(p.x() - fr.left(), p.y() - fr.top() + lines[size_t(firstLine_)].top);
    int pos = doc_.documentLayout()->hitTest(docPoint, Qt::FuzzyHit);
    pos = std::clamp(pos, 0, TextLength());
    // The hit test answers the nearest boundary; a point on the right half of
    // a character still means that character.
    const QTextBlock b = doc_.findBlock(pos);
    if (b.isValid() && b.layout() && pos > b.position()) {
        const QTextLine line = b.layout()->lineForTextPosition(pos - b.position());
        const double left = doc_.documentLayout()->blockBoundingRect(b).left();
        // The left edge of the character at the hit boundary decides: for a character from x 10 to
        // 20 a click at 17 hits the boundary at 20, and 17 < 20 steps back to it. At the start of
        // a line there is no step, as it would lead into the line above.
        if (line.isValid() && pos - b.position() > line.textStart() &&
            docPoint.x() < left + line.cursorToX(pos - b.position()))
            --pos;
    }
    return pos;
}

// Unlike CharFromPos this keeps the nearest boundary, which is where a caret goes: a click on the
// right half of a character lands behind it.
int TRichEditControl::CaretFromPos(QPoint p) const {
    CountLines(firstLine_ + 1);
    const auto& lines = lines_;
    const QRect fr = FormatRect();
    const QPointF docPoint(p.x() - fr.left(), p.y() - fr.top() + lines[size_t(firstLine_)].top);
    return std::clamp(doc_.documentLayout()->hitTest(docPoint, Qt::FuzzyHit), 0, TextLength());
}

// The anchor may lie behind the caret, and that direction is kept; SelMin and SelMax serve those
// who need an ordered range.
void TRichEditControl::SetSel(int anchor, int caret) {
    anchor_ = std::clamp(anchor, 0, TextLength());
    caret_ = std::clamp(caret, 0, TextLength());
}

void TRichEditControl::SelectWord(int pos) {
    QTextCursor c(&doc_);
    c.setPosition(std::clamp(pos, 0, TextLength()));
    c.select(QTextCursor::WordUnderCursor);
    SetSel(c.anchor(), c.position());
}

// The selection is cut out first, while string indexes still equal document positions. The
// removals below can make the result shorter than the selected range.
QString TRichEditControl::SelectedText() const {
    QString t = Text().mid(SelMin(), SelMax() - SelMin());
    t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    t.replace(QChar::LineSeparator, QLatin1Char('\n'));
    // Pictures and the frame marks of tables have no text.
    t.remove(QChar::ObjectReplacementCharacter);
    t.remove(QChar(0xFDD0));
    t.remove(QChar(0xFDD1));
    return t;
}

QString TRichEditControl::SelectedHtml() const {
    QTextCursor c(const_cast<QTextDocument*>(&doc_));
    c.setPosition(SelMin());
    c.setPosition(SelMax(), QTextCursor::KeepAnchor);
    return c.selection().toHtml();
}

// Counts the lines that fit whole from the first shown line down, and at least 1 so that a page
// move always has a step.
int TRichEditControl::PageLines() const {
    const double h = std::max(1, FormatRect().height());
    CountLines(firstLine_ + 1);
    CountBelow(lines_[size_t(firstLine_)].top + h);
    const auto& lines = lines_;
    const double top = lines[size_t(firstLine_)].top;
    int count = 0;
    for (size_t i = size_t(firstLine_); i < lines.size() && lines[i].top + lines[i].height - top <= h; ++i) ++count;
    return std::max(1, count);
}

// Only works out the new position; neither caret_ nor the anchor changes, so the caller decides
// whether to move or extend the selection.
int TRichEditControl::MovedCaret(CaretMove how) const {
    // The caret's line and the page below it laid out at the formatting width.
    const int line = LineFromChar(caret_);
    // Up, Down and the line ends follow the laid-out lines, so the layout must stand at the
    // formatting width. Two heights leave room for a page down from the caret's line.
    CountBelow(lines_[size_t(line)].top + 2.0 * std::max(1, FormatRect().height()));
    QTextCursor c(const_cast<QTextDocument*>(&doc_));
    c.setPosition(caret_);
    switch (how) {
        case CaretMove::Left: c.movePosition(QTextCursor::PreviousCharacter); break;
        case CaretMove::Right: c.movePosition(QTextCursor::NextCharacter); break;
        case CaretMove::WordLeft: c.movePosition(QTextCursor::PreviousWord); break;
        case CaretMove::WordRight: c.movePosition(QTextCursor::NextWord); break;
        case CaretMove::LineStart: c.movePosition(QTextCursor::StartOfLine); break;
        case CaretMove::LineEnd: c.movePosition(QTextCursor::EndOfLine); break;
        case CaretMove::Start: c.movePosition(QTextCursor::Start); break;
        case CaretMove::End: c.movePosition(QTextCursor::End); break;
        case CaretMove::LineUp: c.movePosition(QTextCursor::Up); break;
        case CaretMove::LineDown: c.movePosition(QTextCursor::Down); break;
        case CaretMove::PageUp: c.movePosition(QTextCursor::Up, QTextCursor::MoveAnchor, PageLines()); break;
        case CaretMove::PageDown: c.movePosition(QTextCursor::Down, QTextCursor::MoveAnchor, PageLines()); break;
    }
    return std::clamp(c.position(), 0, TextLength());
}

// Moves the view as little as needed and returns whether it moved. LineFromChar counts up to the
// caret first, so its line is in the table.
bool TRichEditControl::ScrollCaret() {
    const int line = LineFromChar(caret_);
    const auto& lines = lines_;
    if (line < firstLine_) {
        firstLine_ = line;
        return true;
    }
    const double h = std::max(1, FormatRect().height());
    int first = firstLine_;
    const double bottom = lines[size_t(line)].top + lines[size_t(line)].height;
    while (first < line && bottom - lines[size_t(first)].top > h) ++first;
    if (first == firstLine_) return false;
    firstLine_ = first;
    return true;
}

// Returns the start of the first line that no longer fits, or the text length when the rest fits,
// to be passed as the next from. With render off it only measures. If not even the first line
// fits, nothing is drawn and that line's start comes back, so a caller going page by page must
// check that the position advances.
int TRichEditControl::FormatRange(QPainter* painter, const QRect& rect, int from, bool render, bool withSelection) {
    const int length = TextLength();
    if (from >= length || rect.width() <= 0 || rect.height() <= 0) return std::max(from, 0);
    // Lay out at the rectangle's width for this request, then restore.
    const bool ownWidth = rect.width() != FormatRect().width();
    const qreal savedWidth = doc_.textWidth();
    // At the formatting rectangle's width the control's own lines serve; another
    // width has its lines counted here, as far as this request needs.
    LineTable own;
    if (ownWidth) {
        doc_.setTextWidth(rect.width());
        // The control's table was measured at the old width and is void from here on.
        linesValid_ = false;
        own.Start(doc_);
        while ((own.lines.empty() || own.countedTo <= from) && own.Next(doc_)) {
        }
        // The last line counted is at or below the one holding from, so a rectangle's height
        // further down surely covers this page.
        const double below = own.lines.back().top + rect.height();
        while (own.lines.back().top <= below && own.Next(doc_)) {
        }
    } else {
        CountThrough(from);
        CountBelow(lines_.back().top + rect.height());
    }
    const std::vector<Line>& lines = ownWidth ? own.lines : lines_;
    // The line holding `from`.
    size_t first = 0;
    int bestStart = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].start <= from && lines[i].start > bestStart) {
            first = i;
            bestStart = lines[i].start;
        }
    }
    int next = length;
    double clipBottom = 0;
    const double top = lines.empty() ? 0 : lines[first].top;
    for (size_t i = first; i < lines.size(); ++i) {
        const double bottom = lines[i].top + lines[i].height - top;
        // The small allowance keeps rounding in the summed heights from pushing out a line that
        // fits exactly.
        if (bottom > rect.height() + 0.01) {
            next = lines[i].start;
            break;
        }
        clipBottom = bottom;
    }
    if (render && painter && clipBottom > 0) {
        painter->save();
        // Puts the top of the first line at the top of the rectangle. The clip that follows is
        // therefore in document coordinates, and it ends at the last whole line so that no cut-off
        // line shows.
        painter->translate(rect.left(), rect.top() - top);
        const QRectF clip(0, top, rect.width(), clipBottom);
        painter->setClipRect(clip, Qt::IntersectClip);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = clip;
        ctx.palette.setColor(QPalette::Text, Qt::black);
        // A selection is drawn in the system highlight colours; without one, the caret is drawn at
        // its position instead.
        if (withSelection && anchor_ != caret_) {
            QAbstractTextDocumentLayout::Selection sel;
            sel.cursor = QTextCursor(&doc_);
            sel.cursor.setPosition(anchor_);
            sel.cursor.setPosition(caret_, QTextCursor::KeepAnchor);
            sel.format.setBackground(ToQColor(GetSysColor(COLOR_HIGHLIGHT)));
            sel.format.setForeground(ToQColor(GetSysColor(COLOR_HIGHLIGHTTEXT)));
            ctx.selections.append(sel);
        } else if (withSelection) {
            ctx.cursorPosition = caret_;
        }
        doc_.documentLayout()->draw(painter, ctx);
        painter->restore();
    }
    if (ownWidth) {
        // The old width comes back, but the layout was redone in between, so the table has to be
        // counted afresh at the next question.
        doc_.setTextWidth(savedWidth);
        linesValid_ = false;
    }
    return next;
}

}  // namespace plat
