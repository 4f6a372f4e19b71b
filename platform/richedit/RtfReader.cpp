/*
 * Builds a QTextDocument from RTF or plain 1252 bytes, and writes a document back as plain 1252
 * text. For RTF, Reader::Run goes through the bytes once and hands what it finds to ControlWord,
 * Symbol or TextByte, which act by the destination and formatting in the current State; a stack
 * keeps one State per open group. Text first gathers as raw bytes, then as decoded characters, and
 * Flush inserts it with the formatting current at that moment, so a change of character formatting
 * has to flush first. Table cells and rows are opened late: their control words set flags, and
 * EnterTableContent moves the cursor when the next content arrives.
 */
#include "richedit/RtfReader.h"

#include <QImage>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <string_view>
#include <unordered_set>
#include <memory>
#include <vector>

#include "dib/Dib.h"
#include "gdi/Gdi.h"
#include "text/QtText.h"

namespace plat {

namespace {

// Groups nested deeper than this are only counted in overflow_, so hostile or broken nesting
// cannot grow the stack without end.
constexpr int kMaxDepth = 2000;
// Bounds the columns of a table however many cells a row defines or ends.
constexpr int kMaxColumns = 64;
// Bytes of a font name beyond this length are dropped.
constexpr size_t kMaxFontName = 256;
// Twips to pixels at 96 dots per inch.
constexpr double kTwipsPerPixel = 15.0;

// What the bytes of the current group are read as. Object ignores them as Skip does, but stays
// separate because a \result group inside an object turns back to Text.
enum class Dest { Text, Skip, FontTable, ColorTable, Pict, Object };

// Character formatting of a group. The defaulted comparison is the key of the format cache in
// CharFormat, so whatever influences the character format has to be a field here. Font and colours
// are numbers into the tables of the document: font -1 means the default font, colour 0 leaves the
// colour unset, and 24 half points are 12 points.
struct CharState {
    int font = -1;
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false, hidden = false;
    int color = 0, back = 0;
    int vertical = 0;  // 1 super, -1 sub
    bool operator==(const CharState&) const = default;
};

// Paragraph formatting, with distances in twips except for the tabs, which already hold pixels.
struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    int left = 0, right = 0, first = 0, before = 0, after = 0;
    QList<QTextOption::Tab> tabs;
    QTextOption::TabType nextTab = QTextOption::LeftTab;
    bool inTable = false;
    // The same block format.
    bool SameFormat(const ParaState& o) const {
        // nextTab and inTable are left out because BlockFormat does not use them. A field that
        // BlockFormat starts to use must be compared here too, or paragraphs keep an outdated
        // format.
        return align == o.align && left == o.left && right == o.right && first == o.first && before == o.before &&
               after == o.after && tabs == o.tabs;
    }
};

// Copied whole at each opening brace that is kept and put back at the matching closing brace; this
// is how groups inherit and restore formatting.
struct State {
    Dest dest = Dest::Text;
    CharState ch;
    ParaState para;
    int uc = 1;
};

// The name stays in undecoded bytes until CharFormat needs it as a font family.
struct FontEntry {
    std::string name;
    int codePage = 0;  // 0: the document's
};

// A picture while its group is read. Goal sizes are in twips with 0 for not given, scales are in
// percent, and a picture whose kind is still None at the end is dropped.
struct Picture {
    enum Kind { None, Png, Jpeg, Dib } kind = None;
    std::string data;
    int goalW = 0, goalH = 0, scaleX = 100, scaleY = 100;
    // True when the next hex digit is the upper half of a byte; that half waits in pending.
    bool highNibble = true;
    int pending = 0;
};

// Gives the code page for a font's \fcharset number, for example 1251 for 204. The result 0 makes
// CurrentCodePage use the code page of the document.
int CodePageOfCharset(int charset) {
    switch (charset) {
        case 77: return 10000;
        case 128: return 932;
        case 129: return 949;
        case 134: return 936;
        case 136: return 950;
        case 161: return 1253;
        case 162: return 1254;
        case 163: return 1258;
        case 177: return 1255;
        case 178: return 1256;
        case 186: return 1257;
        case 204: return 1251;
        case 222: return 874;
        case 238: return 1250;
        default: return 0;
    }
}

// Decodes a run of bytes that share one code page. Numbers without a name of their own become a
// "windows-" name, so 1251 asks Qt for "windows-1251".
QString DecodeBytes(const std::string& bytes, int codePage) {
    if (codePage == 0 || codePage == 1252 || codePage == 437 || codePage == 850) return FromCp1252(bytes);
    QByteArray name;
    switch (codePage) {
        case 932: name = "Shift_JIS"; break;
        case 936: name = "GBK"; break;
        case 949: name = "EUC-KR"; break;
        case 950: name = "Big5"; break;
        case 10000: name = "macintosh"; break;
        case 65001: name = "UTF-8"; break;
        default: name = "windows-" + QByteArray::number(codePage); break;
    }
    QStringDecoder decoder(name.constData());
    // Which decoders exist depends on the Qt build; without one the bytes are read as 1252, so the
    // text is still kept.
    if (!decoder.isValid()) return FromCp1252(bytes);
    return decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// Reads one RTF text into one document. It works on a view of the input and a reference to the
// document, so both must outlive it.
class Reader {
public:
    Reader(std::string_view in, QTextDocument& doc) : in_(in), doc_(doc), cursor_(&doc) {}
    void Run();

private:
    void ControlWord(const std::string& word, bool hasParam, int param);
    bool Destination(const std::string& word, bool starred);
    void Symbol(char c);
    void TextByte(char c);
    void Unicode(char32_t u);
    void Flush();
    void EndParagraph();
    void EndGroup(const State& closed);
    void EnterTableContent();
    void LeaveTable();
    void FinishPicture();
    void PictByte(char c);
    const QTextCharFormat& CharFormat() const;
    // Gives the current block the paragraph's format unless it has it already.
    void ApplyBlockFormat();
    // The cursor is in another block, or the font or colour tables changed.
    void BlockMoved() { blockSet_ = false; }
    // The cached formats are keyed by font and colour numbers, not by what the tables hold for
    // them. Each change to the fonts, the colours, the default font or the document's code page
    // must therefore call this, or later text gets the old meaning of a number.
    void TablesChanged() {
        charFormats_.clear();
        codePageKnown_ = false;
    }
    const QTextBlockFormat& BlockFormat() const;
    int CurrentCodePage() const;
    bool Skipping() const { return st_.dest == Dest::Skip || st_.dest == Dest::Object; }

    std::string_view in_;
    size_t pos_ = 0;
    QTextDocument& doc_;
    QTextCursor cursor_;
    State st_;
    std::vector<State> stack_;
    // Opening braces beyond kMaxDepth; as many closing braces are passed over before the stack is
    // popped again.
    int overflow_ = 0;

    // Bytes not yet decoded, all in pendingCodePage_. They stand after the characters in pending_,
    // so they must be decoded into it before anything else is appended there.
    std::string pendingBytes_;
    int pendingCodePage_ = 0;
    QString pending_;
    int ucSkip_ = 0;

    int ansiCodePage_ = 1252;
    int defaultFont_ = -1;
    std::map<int, FontEntry> fonts_;
    // The font number being defined in the font table, -1 while there is none.
    int fontTableCurrent_ = -1;
    std::string fontName_;
    std::vector<QColor> colors_;
    int red_ = 0, green_ = 0, blue_ = 0;
    // Tells an entry that names a component, even \red0, from an empty one. The empty entry is
    // stored as an invalid QColor and leaves the text colour unset.
    bool colorTouched_ = false;

    std::unique_ptr<Picture> pict_;
    // The stack size inside the group that holds \pict, by which EndGroup recognises the end of
    // that group.
    int pictDepth_ = -1;
    int imageCount_ = 0;

    // The table being filled, null outside tables. The document owns it.
    QTextTable* table_ = nullptr;
    int tableRow_ = 0, tableCol_ = 0;
    int rowCells_ = 0;       // \cellx count of the current row definition
    bool rowEnded_ = false;   // \row seen; next table text starts a row
    bool cellEnded_ = false;  // \cell seen; next table text goes to the next cell
    bool haveText_ = false;

    // The formats made for the character states met last (a text switches
    // between a few), and the paragraph state the cursor's block was last
    // given: the same state makes no new format.
    static constexpr size_t kKeptCharFormats = 16;
    mutable std::vector<std::pair<CharState, QTextCharFormat>> charFormats_;
    // blockPara_ describes the cursor's block only while this is true; every jump of the cursor to
    // another block has to clear it through BlockMoved.
    bool blockSet_ = false;
    ParaState blockPara_;
    // Unlike blockSet_, this cache outlasts cursor moves: it keeps the last QTextBlockFormat
    // built, whichever block receives it.
    mutable bool blockFormatMade_ = false;
    mutable ParaState blockFormatPara_;
    mutable QTextBlockFormat blockFormat_;
    // The code page of the font last asked for.
    mutable bool codePageKnown_ = false;
    mutable int codePageFont_ = 0;
    mutable int codePage_ = 0;
};

// Gives the format for the current character state, from the cache or newly built. The reference
// points into charFormats_, so it holds only until the next call or TablesChanged.
const QTextCharFormat& Reader::CharFormat() const {
    for (size_t i = 0; i < charFormats_.size(); ++i) {
        if (!(charFormats_[i].first == st_.ch)) continue;
        // The one found moves to the front, where the next search starts.
        if (i > 0) std::swap(charFormats_[i], charFormats_[i - 1]);
        // A hit moves one place forward per search: found at index 3, the format now stands at
        // index 2 and is returned from there.
        return charFormats_[i > 0 ? i - 1 : 0].second;
    }
    QTextCharFormat f;
    const CharState& c = st_.ch;
    int font = c.font >= 0 ? c.font : defaultFont_;
    auto it = fonts_.find(font);
    if (it != fonts_.end() && !it->second.name.empty())
        f.setFontFamilies(QStringList{FromCp1252(it->second.name)});
    // The clamp keeps the size above zero: \fs24 gives 12 points, \fs0 gives 1 point.
    f.setFontPointSize(std::clamp(c.halfPoints, 2, 3276) / 2.0);
    f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(c.italic);
    f.setFontUnderline(c.underline);
    f.setFontStrikeOut(c.strike);
    // Colour 0, a number outside the table and an empty entry all leave the foreground unset, so
    // the default text colour shows. The background below follows the same rule.
    if (c.color > 0 && size_t(c.color) < colors_.size() && colors_[size_t(c.color)].isValid())
        f.setForeground(colors_[size_t(c.color)]);
    if (c.back > 0 && size_t(c.back) < colors_.size() && colors_[size_t(c.back)].isValid())
        f.setBackground(colors_[size_t(c.back)]);
    if (c.vertical > 0) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (c.vertical < 0) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    // The list is full at 16, and the entry at the back, where formats that are seldom asked for
    // drift, makes room.
    if (charFormats_.size() >= kKeptCharFormats) charFormats_.pop_back();
    charFormats_.insert(charFormats_.begin(), {c, f});
    return charFormats_.front().second;
}

// Formats the cursor's block from the current paragraph state. It runs on each flush and again at
// the paragraph's end, so a property that comes after the text but before \par still reaches the
// whole paragraph.
void Reader::ApplyBlockFormat() {
    if (blockSet_ && blockPara_.SameFormat(st_.para)) return;
    cursor_.setBlockFormat(BlockFormat());
    blockPara_ = st_.para;
    blockSet_ = true;
}

// Converts the paragraph state from twips to pixels, for example \li720 to a left margin of 48,
// and rebuilds the format only when the state differs from the last one converted.
const QTextBlockFormat& Reader::BlockFormat() const {
    const ParaState& p = st_.para;
    if (blockFormatMade_ && blockFormatPara_.SameFormat(p)) return blockFormat_;
    QTextBlockFormat b;
    b.setAlignment(p.align);
    b.setLeftMargin(p.left / kTwipsPerPixel);
    b.setRightMargin(p.right / kTwipsPerPixel);
    b.setTextIndent(p.first / kTwipsPerPixel);
    b.setTopMargin(p.before / kTwipsPerPixel);
    b.setBottomMargin(p.after / kTwipsPerPixel);
    if (!p.tabs.isEmpty()) b.setTabPositions(p.tabs);
    blockFormat_ = b;
    blockFormatPara_ = p;
    blockFormatMade_ = true;
    return blockFormat_;
}

// Code page of the current font, or the document's when the font is unknown or has none. TextByte
// asks for every byte of visible text, so the answer for the last font is kept.
int Reader::CurrentCodePage() const {
    int font = st_.ch.font >= 0 ? st_.ch.font : defaultFont_;
    if (codePageKnown_ && font == codePageFont_) return codePage_;
    auto it = fonts_.find(font);
    codePage_ = it != fonts_.end() && it->second.codePage ? it->second.codePage : ansiCodePage_;
    codePageFont_ = font;
    codePageKnown_ = true;
    return codePage_;
}

// Writes the gathered text to the document: decode the remaining bytes, move to the right table
// cell, format the block, insert. It reads st_ for all of this, so it must run before st_ changes
// in a way the text should not see.
void Reader::Flush() {
    if (!pendingBytes_.empty()) {
        pending_ += DecodeBytes(pendingBytes_, pendingCodePage_);
        pendingBytes_.clear();
    }
    // Without text, the pending cell or row change stays pending as well.
    if (pending_.isEmpty()) return;
    EnterTableContent();
    ApplyBlockFormat();
    cursor_.insertText(pending_, CharFormat());
    pending_.clear();
    haveText_ = true;
}

// Brings the cursor to where the next content belongs; it has to run before every insertion.
// Depending on the state it leaves the table, creates one, or starts the next row or cell as noted
// by the flags.
void Reader::EnterTableContent() {
    if (!st_.para.inTable) {
        if (table_) LeaveTable();
        return;
    }
    if (!table_) {
        int cols = std::clamp(rowCells_, 1, kMaxColumns);
        QTextTableFormat tf;
        tf.setBorder(0);
        tf.setCellPadding(2);
        // A table after a paragraph end goes in place of the empty paragraph it opened.
        if (cursor_.block().length() == 1 && cursor_.block().previous().isValid() &&
            !cursor_.currentTable())
            cursor_.deletePreviousChar();
        // The table starts with one row; further rows are appended when content reaches them, so
        // the \row after the last row leaves no empty row behind.
        table_ = cursor_.insertTable(1, cols, tf);
        BlockMoved();
        tableRow_ = tableCol_ = 0;
        rowEnded_ = cellEnded_ = false;
        cursor_ = table_->cellAt(0, 0).firstCursorPosition();
        BlockMoved();
    } else if (rowEnded_) {
        rowEnded_ = cellEnded_ = false;
        ++tableRow_;
        tableCol_ = 0;
        if (tableRow_ >= table_->rows()) table_->appendRows(1);
        int want = std::clamp(rowCells_, 1, kMaxColumns);
        // A row with more cells than the table has columns widens the whole table; a shorter row
        // leaves its last cells empty.
        if (table_->columns() < want) table_->appendColumns(want - table_->columns());
        cursor_ = table_->cellAt(tableRow_, 0).firstCursorPosition();
        BlockMoved();
    } else if (cellEnded_) {
        cellEnded_ = false;
        // At the column limit the position stays in the last column.
        if (tableCol_ + 1 < kMaxColumns) ++tableCol_;
        if (tableCol_ >= table_->columns()) table_->appendColumns(tableCol_ + 1 - table_->columns());
        cursor_ = table_->cellAt(tableRow_, tableCol_).firstCursorPosition();
        BlockMoved();
    }
}

// Moves the cursor from the last cell to the block after the table. The table itself stays in the
// document; only the pointer to it is forgotten.
void Reader::LeaveTable() {
    if (!table_) return;
    cursor_ = table_->lastCursorPosition();
    cursor_.movePosition(QTextCursor::NextBlock);
    BlockMoved();
    table_ = nullptr;
    rowEnded_ = cellEnded_ = false;
}

void Reader::EndParagraph() {
    Flush();
    // Flush returns early when there is no text, so an empty paragraph needs the cell change and
    // block format made here.
    EnterTableContent();
    ApplyBlockFormat();
    // The new block starts with the format of the one just ended, so paragraph properties carry on
    // until they are changed or reset by \pard.
    cursor_.insertBlock(BlockFormat(), CharFormat());
    // The new block has the paragraph's format.
    blockPara_ = st_.para;
    blockSet_ = true;
    haveText_ = true;
}

// Adds one character given by its code. Waiting bytes are decoded first, otherwise they would end
// up behind this character.
void Reader::Unicode(char32_t u) {
    if (st_.ch.hidden) return;
    if (!pendingBytes_.empty()) {
        pending_ += DecodeBytes(pendingBytes_, pendingCodePage_);
        pendingBytes_.clear();
    }
    if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) u = 0xFFFD;
    pending_ += QString::fromUcs4(&u, 1);
}

void Reader::TextByte(char c) {
    if (ucSkip_ > 0) {
        --ucSkip_;
        return;
    }
    switch (st_.dest) {
        case Dest::FontTable:
            TablesChanged();
            if (c == ';') {
                // A name takes effect at its semicolon; without a font number before it, it is
                // discarded.
                if (fontTableCurrent_ >= 0) fonts_[fontTableCurrent_].name = fontName_;
                fontName_.clear();
            } else if (fontName_.size() < kMaxFontName) {
                fontName_ += c;
            }
            return;
        case Dest::ColorTable:
            TablesChanged();
            if (c == ';') {
                // Each semicolon adds an entry, even an empty one, so that positions match the
                // colour numbers: after ";\red255\green0\blue0;" entry 0 is unset and \cf1 is red.
                colors_.push_back(colorTouched_ ? QColor(red_, green_, blue_) : QColor());
                red_ = green_ = blue_ = 0;
                colorTouched_ = false;
            }
            return;
        case Dest::Pict:
            PictByte(c);
            return;
        case Dest::Skip:
        case Dest::Object:
            return;
        case Dest::Text:
            break;
    }
    if (st_.ch.hidden) return;
    int cp = CurrentCodePage();
    // One run of bytes is decoded with one code page, so a font with another code page ends the
    // run here.
    if (!pendingBytes_.empty() && cp != pendingCodePage_) {
        pending_ += DecodeBytes(pendingBytes_, pendingCodePage_);
        pendingBytes_.clear();
    }
    pendingCodePage_ = cp;
    // The byte waits undecoded because a character may need several: in code page 932 the bytes 82
    // and A0 make one character only when decoded together.
    pendingBytes_ += c;
}

// Puts the picture's hex digits together into bytes: "4" waits in pending, and a following "D"
// gives 0x4D. Other characters are ignored without disturbing the pairing.
void Reader::PictByte(char c) {
    if (!pict_) return;
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else return;
    if (pict_->highNibble) {
        pict_->pending = v;
    } else {
        pict_->data += char((pict_->pending << 4) | v);
    }
    pict_->highNibble = !pict_->highNibble;
}

void Reader::FinishPicture() {
    // Taking the picture out of pict_ first leaves the reader without one on every way out of this
    // method.
    std::unique_ptr<Picture> p = std::move(pict_);
    if (!p || p->kind == Picture::None || p->data.empty()) return;
    QImage image;
    if (p->kind == Picture::Dib) {
        HGlobal block = GlobalAlloc(p->data.size());
        if (block) {
            std::copy(p->data.begin(), p->data.end(), block->Lock());
            TDib dib(std::move(block));
            if (dib.Valid()) image = DibToImage(dib);
        }
    } else {
        image.loadFromData(reinterpret_cast<const uchar*>(p->data.data()), int(p->data.size()),
                           p->kind == Picture::Png ? "PNG" : "JPEG");
    }
    // The document is touched only from here on, so a picture that cannot be decoded leaves
    // nothing behind.
    if (image.isNull()) return;
    Flush();
    EnterTableContent();
    // The image format refers to the picture only by this name, so the counter keeps the names
    // within the document distinct.
    const QString name = QStringLiteral("rtfpict:%1").arg(++imageCount_);
    doc_.addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    f.setName(name);
    // The goal size wins over the image's own pixel size, then the scale applies: a goal width of
    // 1440 twips is 96 pixels, and at 50 percent 48.
    double w = p->goalW > 0 ? p->goalW / kTwipsPerPixel : image.width();
    double h = p->goalH > 0 ? p->goalH / kTwipsPerPixel : image.height();
    f.setWidth(std::clamp(w * p->scaleX / 100.0, 1.0, 10000.0));
    f.setHeight(std::clamp(h * p->scaleY / 100.0, 1.0, 10000.0));
    cursor_.insertImage(f);
    haveText_ = true;
}

// Handles words that decide what the rest of their group is read as. True means the word is dealt
// with and ControlWord must not look further.
bool Reader::Destination(const std::string& w, bool starred) {
    // Most words name no destination: one look-up instead of the comparisons below.
    static const std::unordered_set<std::string_view> kNames = {
        "fonttbl", "colortbl", "pict", "shppict", "field", "fldrslt", "listtext", "pntext", "result", "object",
        "info", "stylesheet", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
        "footerf", "footnote", "annotation", "fldinst", "nonshppict", "listtable", "listoverridetable",
        "revtbl", "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping", "latentstyles",
        "datastore", "pgdsctbl", "filetbl", "objdata", "objclass", "shpinst", "do", "bkmkstart", "bkmkend",
        "pn", "template", "userprops", "txe", "xe", "tc", "atnid", "atnauthor", "private", "mmathPr"};
    // A word tested below has to be in kNames as well; otherwise this line returns before its test
    // is reached.
    if (!starred && !kNames.count(w)) return false;
    if (w == "fonttbl" || w == "colortbl") TablesChanged();
    if (w == "fonttbl") { st_.dest = Dest::FontTable; fontTableCurrent_ = -1; fontName_.clear(); return true; }
    if (w == "colortbl") { st_.dest = Dest::ColorTable; colors_.clear(); return true; }
    if (w == "pict") {
        // Only a picture within visible text is read; one in a skipped group, an object's data or
        // another picture is passed over.
        if (st_.dest != Dest::Text) { st_.dest = Dest::Skip; return true; }
        Flush();
        st_.dest = Dest::Pict;
        pict_ = std::make_unique<Picture>();
        pictDepth_ = int(stack_.size());
        return true;
    }
    // These groups are transparent: their content is read in the destination that surrounds them,
    // so a field shows its result while its instruction is skipped.
    if (w == "shppict" || w == "field" || w == "fldrslt" || w == "listtext" || w == "pntext") return true;
    if (w == "result") {
        // Applies to the \result group alone; when it closes, the restored state is Object again
        // and the rest of the object stays out of the text.
        if (st_.dest == Dest::Object) st_.dest = Dest::Text;
        return true;
    }
    if (w == "object") { Flush(); st_.dest = Dest::Object; return true; }
    static const char* const kSkipped[] = {
        "info", "stylesheet", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
        "footerf", "footnote", "annotation", "fldinst", "nonshppict", "listtable", "listoverridetable",
        "revtbl", "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping", "latentstyles",
        "datastore", "pgdsctbl", "filetbl", "objdata", "objclass", "shpinst", "do", "bkmkstart", "bkmkend",
        "pn", "template", "userprops", "txe", "xe", "tc", "atnid", "atnauthor", "private", "mmathPr"};
    for (const char* s : kSkipped) {
        // The destination belongs to the current group: inner groups inherit it, and the closing
        // brace brings back the outer one.
        if (w == s) { Flush(); st_.dest = Dest::Skip; return true; }
    }
    if (starred) { Flush(); st_.dest = Dest::Skip; return true; }
    return false;
}

// Applies one control word. The order of the sections matters: words that work everywhere come
// first, then those of the font table, colour table and picture, and only visible text gets past
// the Skipping test. Unknown words change nothing.
void Reader::ControlWord(const std::string& w, bool hasParam, int param) {
    if (ucSkip_ > 0) {
        --ucSkip_;
        return;
    }
    // A switch without a number means on: \b gives 1, \b0 gives 0.
    const int n = hasParam ? param : 1;
    // Words that apply in every destination.
    if (w == "bin") {
        // The length is limited to the input left, and a negative one counts as 0.
        size_t count = size_t(std::max(0, param));
        count = std::min(count, in_.size() - pos_);
        if (st_.dest == Dest::Pict && pict_) pict_->data.append(in_.data() + pos_, count);
        // Raw bytes may contain braces and backslashes, so they must be passed over in any
        // destination, not only in pictures.
        pos_ += count;
        return;
    }
    if (Destination(w, false)) return;
    if (st_.dest == Dest::FontTable) {
        TablesChanged();
        // A font number met again keeps its entry, so a code page or name stored earlier lasts
        // until it is replaced.
        if (w == "f") { fontTableCurrent_ = param; fontName_.clear(); if (!fonts_.count(param)) fonts_[param] = {}; }
        else if (w == "fcharset" && fontTableCurrent_ >= 0) fonts_[fontTableCurrent_].codePage = CodePageOfCharset(param);
        else if (w == "cpg" && fontTableCurrent_ >= 0) fonts_[fontTableCurrent_].codePage = param;
        return;
    }
    if (st_.dest == Dest::ColorTable) {
        if (w == "red") { red_ = std::clamp(param, 0, 255); colorTouched_ = true; }
        else if (w == "green") { green_ = std::clamp(param, 0, 255); colorTouched_ = true; }
        else if (w == "blue") { blue_ = std::clamp(param, 0, 255); colorTouched_ = true; }
        return;
    }
    if (st_.dest == Dest::Pict) {
        if (!pict_) return;
        if (w == "pngblip") pict_->kind = Picture::Png;
        else if (w == "jpegblip") pict_->kind = Picture::Jpeg;
        else if (w == "dibitmap") pict_->kind = Picture::Dib;
        else if (w == "wmetafile" || w == "emfblip" || w == "macpict" || w == "wbitmap" || w == "pmmetafile")
            pict_->kind = Picture::None;
        else if (w == "picwgoal") pict_->goalW = std::max(0, param);
        else if (w == "pichgoal") pict_->goalH = std::max(0, param);
        else if (w == "picscalex") pict_->scaleX = std::clamp(param, 1, 1000);
        else if (w == "picscaley") pict_->scaleY = std::clamp(param, 1, 1000);
        return;
    }
    if (Skipping()) return;

    // Document-wide settings.
    if (w == "ansicpg") { ansiCodePage_ = param; TablesChanged(); return; }
    if (w == "deff") { defaultFont_ = param; TablesChanged(); return; }
    // Kept in the group's state, so a different count inside a group ends with that group.
    if (w == "uc") { st_.uc = std::clamp(param, 0, 10); return; }
    if (w == "u") {
        int v = param < 0 ? param + 65536 : param;
        Unicode(char32_t(std::max(0, v)));
        ucSkip_ = st_.uc;
        return;
    }
    // Characters.
    struct Special { const char* word; char16_t ch; };
    static constexpr Special kSpecials[] = {
        {"tab", u'\t'}, {"emdash", u'\u2014'}, {"endash", u'\u2013'}, {"bullet", u'\u2022'},
        {"lquote", u'\u2018'}, {"rquote", u'\u2019'}, {"ldblquote", u'\u201C'}, {"rdblquote", u'\u201D'},
        {"emspace", u'\u2003'}, {"enspace", u'\u2002'}, {"qmspace", u'\u2005'}, {"line", u'\u2028'},
        {"zwj", u'\u200D'}, {"zwnj", u'\u200C'}};
    for (const Special& s : kSpecials) {
        if (w == s.word) { Unicode(s.ch); return; }
    }
    // Section and page breaks are kept only as paragraph ends.
    if (w == "par" || w == "sect" || w == "page") { EndParagraph(); return; }
    // Tables.
    if (w == "trowd") { rowCells_ = 0; return; }
    // Only the number of cells matters; the position given with each one is not used.
    if (w == "cellx") { ++rowCells_; return; }
    if (w == "intbl") { st_.para.inTable = true; return; }
    if (w == "cell" || w == "nestcell") {
        Flush();
        st_.para.inTable = true;
        // Carries out the change left by an earlier \cell, so that two in a row leave one cell
        // empty instead of counting as one.
        EnterTableContent();
        if (table_) cellEnded_ = true;
        return;
    }
    if (w == "row" || w == "nestrow") {
        Flush();
        if (table_) {
            rowEnded_ = true;
            // The last cell of a row ends with \cell too; without this reset its flag would ask
            // for one more cell beside the new row.
            cellEnded_ = false;
        }
        return;
    }
    // Paragraph formatting.
    ParaState& p = st_.para;
    // Resets the paragraph, including its place in a table. The flush comes first because waiting
    // text takes its block format and its cell from this state. The words below need none: they
    // apply to the whole paragraph.
    if (w == "pard") { Flush(); p = ParaState{}; return; }
    if (w == "ql") { p.align = Qt::AlignLeft; return; }
    if (w == "qc") { p.align = Qt::AlignHCenter; return; }
    if (w == "qr") { p.align = Qt::AlignRight; return; }
    if (w == "qj") { p.align = Qt::AlignJustify; return; }
    if (w == "li") { p.left = std::clamp(param, -32767, 32767); return; }
    if (w == "ri") { p.right = std::clamp(param, -32767, 32767); return; }
    if (w == "fi") { p.first = std::clamp(param, -32767, 32767); return; }
    if (w == "sb") { p.before = std::clamp(param, 0, 32767); return; }
    if (w == "sa") { p.after = std::clamp(param, 0, 32767); return; }
    // The alignment words come before the position, so the kind waits here for the next \tx or \tb
    // and then falls back to left.
    if (w == "tqr") { p.nextTab = QTextOption::RightTab; return; }
    if (w == "tqc") { p.nextTab = QTextOption::CenterTab; return; }
    if (w == "tqdec") { p.nextTab = QTextOption::DelimiterTab; return; }
    if (w == "tx" || w == "tb") {
        // Keeps at most 64 tabs; a position of 1440 twips becomes 96 pixels.
        if (p.tabs.size() < 64) p.tabs.append(QTextOption::Tab(std::clamp(param, 0, 1000000) / kTwipsPerPixel, p.nextTab));
        p.nextTab = QTextOption::LeftTab;
        return;
    }
    // Character formatting: flush what was read with the old format first.
    CharState c = st_.ch;
    if (w == "plain") c = CharState{};
    else if (w == "b") c.bold = n != 0;
    else if (w == "i") c.italic = n != 0;
    else if (w == "strike" || w == "striked") c.strike = n != 0;
    else if (w == "ulnone") c.underline = false;
    else if (w.rfind("ul", 0) == 0 && w.size() <= 8 && w != "ulc") c.underline = n != 0;
    else if (w == "v") c.hidden = n != 0;
    else if (w == "fs") c.halfPoints = hasParam ? param : 24;
    else if (w == "f") c.font = param;
    else if (w == "cf") c.color = param;
    else if (w == "cb" || w == "highlight" || w == "chcbpat") c.back = param;
    else if (w == "super") c.vertical = 1;
    else if (w == "sub") c.vertical = -1;
    else if (w == "nosupersub") c.vertical = 0;
    else return;
    // A font change alone keeps pending bytes (they decode with their own code page).
    Flush();
    st_.ch = c;
}

// Handles a backslash followed by something other than a letter, a quote or a star.
void Reader::Symbol(char c) {
    switch (c) {
        case '\\': case '{': case '}': TextByte(c); return;
        case '~': if (ucSkip_ > 0) { --ucSkip_; return; } if (st_.dest == Dest::Text) Unicode(u'\u00A0'); return;
        case '_': if (ucSkip_ > 0) { --ucSkip_; return; } if (st_.dest == Dest::Text) Unicode(u'\u2011'); return;
        // An optional hyphen adds nothing to the text but still counts as a fallback character.
        case '-': if (ucSkip_ > 0) --ucSkip_; return;
        // A backslash at the end of a source line means the same as \par.
        case '\r': case '\n': if (ucSkip_ > 0) { --ucSkip_; return; } if (st_.dest == Dest::Text) EndParagraph(); return;
        case '\t': if (st_.dest == Dest::Text) Unicode(u'\t'); return;
        default: if (ucSkip_ > 0) --ucSkip_; return;
    }
}

// Finishes what the closed group was collecting. Run calls it after the outer state is back, so a
// picture goes into the paragraph and cell around its group.
void Reader::EndGroup(const State& closed) {
    // The stack has already been popped: a picture begun at size 3 ends when the size is 2. Groups
    // nested inside the picture close at a larger size and do not end it.
    if (closed.dest == Dest::Pict && int(stack_.size()) + 1 == pictDepth_) {
        pictDepth_ = -1;
        FinishPicture();
    }
    // Stores a last font name that has no semicolon, and only when the table itself closes, not
    // one of the font groups inside it.
    if (closed.dest == Dest::FontTable && st_.dest != Dest::FontTable && fontTableCurrent_ >= 0 && !fontName_.empty()) {
        fonts_[fontTableCurrent_].name = fontName_;
        fontName_.clear();
        TablesChanged();
    }
}

// The main loop: splits the input into braces, control words, symbols and text, and keeps the
// stack of states. Input that stops in the middle of a group keeps the text read so far.
void Reader::Run() {
    doc_.clear();
    cursor_ = QTextCursor(&doc_);
    BlockMoved();
    // One edit: the layout hears of the change once, when the document is whole,
    // instead of laying out again after every insertion.
    QTextCursor edit(&doc_);
    edit.beginEditBlock();
    // Ends the edit on every way out, including an exception; an edit left open would hold back
    // the document's change signals.
    struct EndEdit {
        QTextCursor& c;
        ~EndEdit() { c.endEditBlock(); }
    } endEdit{edit};
    // Skip "{\rtf1" header into the first group.
    while (pos_ < in_.size()) {
        const char c = in_[pos_++];
        if (c == '{') {
            if (int(stack_.size()) >= kMaxDepth) {
                // Deeper groups are read in the state of the deepest one kept.
                ++overflow_;
                continue;
            }
            stack_.push_back(st_);
            ucSkip_ = 0;
        } else if (c == '}') {
            if (overflow_ > 0) {
                --overflow_;
                continue;
            }
            // A closing brace without an open group ends the reading.
            if (stack_.empty()) break;
            bool textToText = st_.dest == Dest::Text;
            if (textToText && st_.ch.hidden != stack_.back().ch.hidden) Flush();
            // Character format changes at the group end apply to later text only.
            if (textToText) {
                const CharState& a = st_.ch;
                const CharState& b = stack_.back().ch;
                // Flushes only when the formatting really changes, so text across a plain group
                // stays one insertion. Hidden is compared above; a new field of CharState has to
                // be added to this list by hand.
                if (a.font != b.font || a.halfPoints != b.halfPoints || a.bold != b.bold || a.italic != b.italic ||
                    a.underline != b.underline || a.strike != b.strike || a.color != b.color || a.back != b.back ||
                    a.vertical != b.vertical)
                    Flush();
            } else {
                Flush();
            }
            // EndGroup needs the destination of the group just closed, which the next assignment
            // overwrites.
            State closed = st_;
            ParaState para = st_.para;
            st_ = stack_.back();
            stack_.pop_back();
            // Paragraph properties are not scoped by groups in practice (table rows rely on it).
            if (closed.dest == Dest::Text && st_.dest == Dest::Text) st_.para = para;
            EndGroup(closed);
            ucSkip_ = 0;
        } else if (c == '\\') {
            if (pos_ >= in_.size()) break;
            const char d = in_[pos_];
            if ((d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z')) {
                std::string word;
                while (pos_ < in_.size() && word.size() < 32 &&
                       ((in_[pos_] >= 'a' && in_[pos_] <= 'z') || (in_[pos_] >= 'A' && in_[pos_] <= 'Z')))
                    word += in_[pos_++];
                bool neg = false, hasParam = false;
                int64_t value = 0;
                if (pos_ < in_.size() && in_[pos_] == '-') { neg = true; ++pos_; }
                int digits = 0;
                while (pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9') {
                    // Ten digits fit into 64 bits; further ones are consumed but not counted.
                    // "99999999999" is read as 9999999999 and then clamped to 2147483647.
                    if (digits++ < 10) value = value * 10 + (in_[pos_] - '0');
                    ++pos_;
                    hasParam = true;
                }
                // One space belongs to the word as its end; a second one is text. \bin relies on
                // this, since its data starts right here.
                if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
                value = std::clamp<int64_t>(neg ? -value : value, INT32_MIN, INT32_MAX);
                ControlWord(word, hasParam, int(value));
            } else if (d == '\'') {
                pos_ += 1;
                int v = 0, got = 0;
                while (got < 2 && pos_ < in_.size()) {
                    char h = in_[pos_];
                    int x = (h >= '0' && h <= '9') ? h - '0' : (h >= 'a' && h <= 'f') ? h - 'a' + 10
                          : (h >= 'A' && h <= 'F') ? h - 'A' + 10 : -1;
                    if (x < 0) break;
                    v = v * 16 + x;
                    ++pos_;
                    ++got;
                }
                // The byte takes the same path as a literal one, so it counts as a fallback
                // character and is decoded with the font's code page.
                TextByte(char(v));
            } else if (d == '*') {
                ++pos_;
                // The next control word names the destination; unknown ones are skipped.
                size_t save = pos_;
                while (pos_ < in_.size() && (in_[pos_] == '\r' || in_[pos_] == '\n' || in_[pos_] == ' ')) ++pos_;
                // Only looks ahead at the word; the loop reads it again afterwards as an ordinary
                // control word.
                if (pos_ + 1 < in_.size() && in_[pos_] == '\\' && std::isalpha(static_cast<unsigned char>(in_[pos_ + 1]))) {
                    size_t p = pos_ + 1;
                    std::string word;
                    while (p < in_.size() && std::isalpha(static_cast<unsigned char>(in_[p])) && word.size() < 32) word += in_[p++];
                    if (word == "pict" || word == "shppict" || word == "fldinst" || word == "fldrslt" ||
                        word == "listtext" || word == "pntext") {
                        pos_ = save;  // handled as an ordinary word
                    } else if (!Skipping()) {
                        // pos_ stays in front of the word, so ControlWord still receives it, now
                        // within a skipped group.
                        Flush();
                        st_.dest = Dest::Skip;
                    }
                } else if (!Skipping()) {
                    // A star without a control word after it hides the rest of its group.
                    Flush();
                    st_.dest = Dest::Skip;
                }
            } else {
                ++pos_;
                Symbol(d);
            }
        } else if (c == '\r' || c == '\n') {
            // Line breaks in the source only wrap it; paragraphs come from control words.
            continue;
        } else {
            TextByte(c);
        }
    }
    // The text must be written before the table is left, or it would land behind the table. A
    // picture whose group never closed is dropped with the reader.
    Flush();
    if (table_) LeaveTable();
}

}  // namespace

// Compares only the first five bytes: shorter input gives false, and so does RTF with anything in
// front of its brace.
bool LooksLikeRtf(std::string_view bytes) { return bytes.substr(0, 5) == "{\\rtf"; }

void ReadRtf(std::string_view bytes, QTextDocument& doc) {
    Reader reader(bytes, doc);
    reader.Run();
}

void ReadPlainText(std::string_view bytes, QTextDocument& doc) {
    doc.clear();
    QString text = FromCp1252(bytes);
    // The pairs go first: replacing single returns first would turn "a\r\nb" into two line breaks
    // and add an empty paragraph.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    QTextCursor c(&doc);
    // insertText starts a new block at each line feed.
    c.insertText(text);
}

void ReadRichOrPlain(std::string_view bytes, QTextDocument& doc) {
    if (LooksLikeRtf(bytes)) ReadRtf(bytes, doc);
    else ReadPlainText(bytes, doc);
}

// Joins the blocks with CR LF and adds none after the last, so an empty document gives an empty
// string. Paragraphs in table cells are blocks too and come out on lines of their own.
std::string DocumentPlainText(const QTextDocument& doc) {
    QString out;
    bool first = true;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (!first) out += QStringLiteral("\r\n");
        first = false;
        QString t = b.text();
        // Pictures stand in the text as this character and leave no trace in the output.
        t.remove(QChar::ObjectReplacementCharacter);
        // The reader stores \line as U+2028 within a paragraph; as plain text it looks the same as
        // a paragraph end.
        t.replace(QChar(0x2028), QStringLiteral("\r\n"));
        t.replace(QChar::Nbsp, QChar(' '));
        out += t;
    }
    return ToCp1252(out);
}

}  // namespace plat
