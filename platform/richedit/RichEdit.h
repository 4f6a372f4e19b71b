#pragma once
// The rich-edit control without a window: a QTextDocument with the control's
// positions (one per character, one per paragraph end, one per picture), its
// lines, scrolling by lines and pages, hit tests, and rendering of whole lines
// from a given character into a rectangle of any painter.
#include <QRect>
#include <QString>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gdi/WinTypes.h"

class QPainter;
class QPrinter;

namespace plat {

class TRichEditControl {
public:
    TRichEditControl();
    ~TRichEditControl();
    TRichEditControl(const TRichEditControl&) = delete;
    TRichEditControl& operator=(const TRichEditControl&) = delete;

    QTextDocument& Document() { return doc_; }
    const QTextDocument& Document() const { return doc_; }

    // Empties the text and scrolls to the top.
    void Clear();
    // RTF when the bytes start with "{\rtf", plain 1252 text otherwise.
    void LoadBytes(std::string_view bytes);
    // Reads a file (Windows-form path); false, with the text emptied, when it cannot be read.
    bool StreamInFile(std::string_view winPath);

    // Characters without the final paragraph end.
    int TextLength() const;
    // The text by position (paragraph ends as U+2029, pictures as U+FFFC).
    QString Text() const;
    // Text as the control writes it as plain text (1252, CR LF paragraph ends).
    std::string PlainText() const;
    // First position at or after from where pattern stands, ignoring case; -1 when none.
    int FindText(const QString& pattern, int from) const;
    // Deletes [from, to).
    void DeleteRange(int from, int to);

    COLORREF Background() const { return background_; }
    void SetBackground(COLORREF c) { background_ = c; }
    bool ReadOnly = true;
    bool Modified = false;

    // Client size; the formatting rectangle follows it unless one was set.
    void SetClientSize(int width, int height);
    QRect ClientRect() const { return QRect(0, 0, width_, height_); }
    void SetFormatRect(const QRect& r);
    QRect FormatRect() const;

    // Lines are counted as far as a request needs: a long text shows its first
    // page without being laid out whole. LineCount() counts them all.
    int LineCount() const;
    // Lines counted so far (at least those shown), and whether that is all of them.
    int CountedLines() const;
    bool AllLinesCounted() const;
    // Counts further lines for about `ms` milliseconds; true when all are counted.
    bool CountMoreLines(int ms);
    // First position of a line (-1 outside).
    int LineIndex(int line) const;
    int LineFromChar(int pos) const;
    int FirstVisibleLine() const { return firstLine_; }
    // Height of the laid-out text, from its first line's top to its last line's bottom.
    double ContentHeight() const;
    // The text is higher than h; counts only the lines that decide it.
    bool ContentTaller(double h) const;
    // The whole text fits into the formatting rectangle; such a text does not scroll.
    bool TextFits() const { return !ContentTaller(std::max(0, FormatRect().height())); }
    // Scrolls by lines (negative: up); false when nothing can move in that direction.
    bool LineScroll(int lines);
    // Scrolls one page of whole visible lines; gives the lines moved (negative up).
    int ScrollPage(bool down);
    // Position nearest a point of the client area.
    int CharFromPos(QPoint p) const;
    // The character boundary nearest a point, where a click puts the caret.
    int CaretFromPos(QPoint p) const;

    // The selection runs from the anchor to the caret; empty when both are equal.
    int SelAnchor() const { return anchor_; }
    int SelCaret() const { return caret_; }
    int SelMin() const { return std::min(anchor_, caret_); }
    int SelMax() const { return std::max(anchor_, caret_); }
    void SetSel(int anchor, int caret);
    void SelectAll() { SetSel(0, TextLength()); }
    // Selects the word that holds a position.
    void SelectWord(int pos);
    // The selected text: paragraph ends as line feeds, pictures left out.
    QString SelectedText() const;
    // The selection with its formatting, as HTML.
    QString SelectedHtml() const;
    enum class CaretMove { Left, Right, WordLeft, WordRight, LineStart, LineEnd, Start, End, LineUp, LineDown,
                           PageUp, PageDown };
    // Where the caret goes from its place for one move.
    int MovedCaret(CaretMove how) const;
    // Scrolls the fewest lines that bring the caret's line into view; true when it scrolled.
    bool ScrollCaret();

    // Draws the whole lines that start at or after the line holding `from` and
    // fit into rect (pixels of the painter), laid out at the rectangle's width.
    // Gives the first position not drawn (TextLength() when all fit).
    // render false only measures. withSelection also draws the selection
    // (highlighted) or, when it is empty, the caret.
    int FormatRange(QPainter* painter, const QRect& rect, int from, bool render, bool withSelection = false);

private:
    struct Line {
        int start;
        double top;
        double height;
    };
    // Lines by their tops, counted a top-level block or table at a time from
    // `next`, whose text starts at countedTo.
    struct LineTable {
        std::vector<Line> lines;
        QTextFrame::iterator next;
        int countedTo = 0;
        bool complete = false;
        void Start(const QTextDocument& doc);
        // Counts the next item; false when all are counted.
        bool Next(const QTextDocument& doc);
    };
    // Starts the count anew at the formatting width when the text or the width changed.
    void StartCount() const;
    bool CountNext() const { return StartCount(), count_.Next(doc_); }
    // Counted as far as: at least n lines, every line whose top is at most y, every line of the text before pos.
    void CountLines(int n) const;
    void CountBelow(double y) const;
    void CountThrough(int pos) const;
    // Whole lines that fit into the formatting rectangle from the first visible one.
    int PageLines() const;
    // All lines.
    const std::vector<Line>& Lines() const;
    void Changed();

    QTextDocument doc_;
    COLORREF background_ = RGB(255, 255, 255);
    int width_ = 0, height_ = 0;
    QRect formatRect_;
    bool ownFormatRect_ = false;
    int firstLine_ = 0;
    int anchor_ = 0, caret_ = 0;
    // The lines counted so far at the formatting width.
    mutable LineTable count_;
    std::vector<Line>& lines_ = count_.lines;
    mutable bool linesValid_ = false;
};

// Prints everything the control holds, page after page, with the first page's
// corner pixel set to black. False when the job could not be started or ended.
bool PrintRichEdit(TRichEditControl& control, QPrinter& printer, const QString& documentName);

// The default printer, or null when there is none; a PDF writer while an
// output file is set. Both live with the printer service in gdi.
std::unique_ptr<QPrinter> MakeDefaultPrinter();
void SetPrintOutputFile(const std::string& nativePath);

}  // namespace plat
