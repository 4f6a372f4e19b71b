/*
 * Feeds short RTF strings to the reader and checks the QTextDocument it fills: text, character and
 * paragraph formats, tables and pictures. Most tests read a literal into a fresh document, find a
 * spot in it by word, block number or position, and compare the format there. Text is checked in
 * two forms: TextOf gives 1252 bytes with \r\n between lines, while toPlainText gives Unicode and
 * also shows the placeholder of a picture.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextTable>

#include <string>

#include "dib/Dib.h"
#include "gdi/Gdi.h"
#include "richedit/RtfReader.h"

namespace {

std::string TextOf(const std::string& rtf) {
    QTextDocument doc;
    plat::ReadRichOrPlain(rtf, doc);
    return plat::DocumentPlainText(doc);
}

// The character format at the first occurrence of a word.
QTextCharFormat FormatAt(QTextDocument& doc, const QString& word) {
    // The search ignores case and stops at the first hit, so a word under test must not occur
    // earlier inside another one. A cursor reports the format of the character before it, hence
    // the step of one into the word. ASSERT macros need a void function, so a missing word is only
    // recorded here.
    QTextCursor c = doc.find(word);
    EXPECT_FALSE(c.isNull()) << word.toStdString();
    QTextCursor at(&doc);
    at.setPosition(c.selectionStart() + 1);
    return at.charFormat();
}

std::string Hex(const QByteArray& bytes) { return bytes.toHex().toStdString(); }

TEST(RtfReader, TextOfDocuments) {
    struct Case {
        const char* name;
        std::string rtf;
        std::string text;
    };
    const Case cases[] = {
        {"plain words", R"({\rtf1\ansi\deff0 Hello world})", "Hello world"},
        {"paragraphs", R"({\rtf1 one\par two\par three})", "one\r\ntwo\r\nthree"},
        {"escaped braces", R"({\rtf1 a\{b\}c\\d})", "a{b}c\\d"},
        {"hex in 1252", R"({\rtf1\ansi\ansicpg1252 Gr\'fc\'dfe \'80})", "Gr\xFC\xDF" "e \x80"},
        {"unicode skips fallback", R"({\rtf1\uc1 x\u252?y\u-3988?z})", "x\xFCy?z"},
        {"uc2 skips two", R"({\rtf1\uc2\u228\'61\'62c})", "\xE4" "c"},
        {"font table skipped", R"({\rtf1{\fonttbl{\f0\fswiss Arial;}{\f1 Times;}}\f1 Text})", "Text"},
        {"colour table skipped", R"({\rtf1{\colortbl;\red255\green0\blue0;}\cf1 Red})", "Red"},
        {"unknown starred destination", R"({\rtf1 a{\*\foo hidden {nested}}b})", "ab"},
        {"info and stylesheet", R"({\rtf1{\info{\title T}}{\stylesheet{\s0 Normal;}}body})", "body"},
        {"field keeps its result", R"({\rtf1{\field{\*\fldinst HYPERLINK "x"}{\fldrslt shown}}})", "shown"},
        {"hidden text", R"({\rtf1 a{\v secret}b})", "ab"},
        {"tab and specials", R"({\rtf1 a\tab b\emdash c\~d})", "a\tb\x97" "c d"},
        {"line break", R"({\rtf1 a\line b})", "a\r\nb"},
        {"bin data skipped", std::string("{\\rtf1 a{\\*\\blob\\bin3 }}}}b}"), "ab"},
        {"object shows its result", R"({\rtf1{\object\objemb{\*\objdata 0102}{\result R}}})", "R"},
        {"plain text", "not rtf\r\nsecond", "not rtf\r\nsecond"},
        {"unbalanced", R"({\rtf1 open {\b bold)", "open bold"},
        {"extra closing", R"({\rtf1 a}}} ignored)", "a"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextOf(c.rtf), c.text) << c.name;
}

TEST(RtfReader, CodePagesOfFonts) {
    // \fcharset204 is Cyrillic: 0xC0 is U+0410.
    QTextDocument doc;
    // The same byte stands under both fonts, so only the font in effect can make the two
    // characters differ.
    plat::ReadRtf(R"({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1\fcharset204 Arial Cyr;}}\f1 \'c0\f0 \'c0})", doc);
    const QString t = doc.toPlainText();
    // An ASSERT, since the lines below index both characters.
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t[0].unicode(), 0x0410);
    EXPECT_EQ(t[1].unicode(), 0x00C0);
}

TEST(RtfReader, CharacterFormatting) {
    QTextDocument doc;
    // The colour table opens with an empty entry, so \cf1 is red and \cf2 blue. Sizes are in half
    // points: \fs24 gives 12 and \fs40 gives 20. Each change sits in its own group, and "after"
    // follows them all to show that a closing brace brings the old format back.
    plat::ReadRtf(R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Courier New;}}{\colortbl;\red255\green0\blue0;\red0\green0\blue255;})"
                  R"(\f0\fs24 normal {\b bold} {\i italic} {\ul under} {\cf1 red} {\cf2\highlight1 blue} )"
                  R"({\fs40 big} {\f1 mono} after})",
                  doc);
    EXPECT_EQ(FormatAt(doc, "bold").fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatAt(doc, "normal").fontWeight(), QFont::Normal);
    EXPECT_EQ(FormatAt(doc, "after").fontWeight(), QFont::Normal);
    EXPECT_TRUE(FormatAt(doc, "italic").fontItalic());
    EXPECT_TRUE(FormatAt(doc, "under").fontUnderline());
    EXPECT_EQ(FormatAt(doc, "red").foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(FormatAt(doc, "blue").foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(FormatAt(doc, "blue").background().color(), QColor(255, 0, 0));
    EXPECT_FALSE(FormatAt(doc, "after").hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_DOUBLE_EQ(FormatAt(doc, "big").fontPointSize(), 20.0);
    EXPECT_DOUBLE_EQ(FormatAt(doc, "normal").fontPointSize(), 12.0);
    EXPECT_EQ(FormatAt(doc, "mono").fontFamilies().toStringList(), QStringList{"Courier New"});
    EXPECT_EQ(FormatAt(doc, "normal").fontFamilies().toStringList(), QStringList{"Arial"});
}

TEST(RtfReader, ParagraphFormatting) {
    QTextDocument doc;
    // Measures are in twips, 1440 to the inch, and come out at 96 pixels to the inch, so 15 twips
    // make a pixel: 720 gives 48, -360 gives -24 and 1440 gives 96. Three \par make four blocks,
    // and the last \pard must drop the justification.
    plat::ReadRtf(R"({\rtf1\pard\qc centred\par\pard\qr right\par\pard\qj\li720\fi-360\tx1440 just\par\pard left})",
                  doc);
    ASSERT_EQ(doc.blockCount(), 4);
    EXPECT_EQ(doc.findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(doc.findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    const QTextBlockFormat j = doc.findBlockByNumber(2).blockFormat();
    EXPECT_EQ(j.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    EXPECT_DOUBLE_EQ(j.leftMargin(), 48.0);
    EXPECT_DOUBLE_EQ(j.textIndent(), -24.0);
    ASSERT_EQ(j.tabPositions().size(), 1);
    EXPECT_DOUBLE_EQ(j.tabPositions()[0].position, 96.0);
    EXPECT_EQ(doc.findBlockByNumber(3).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

TEST(RtfReader, TableCellsKeepTheirText) {
    QTextDocument doc;
    plat::ReadRtf(R"({\rtf1 before\par)"
                  R"(\trowd\cellx1000\cellx2000\pard\intbl A1\cell B1\cell\row)"
                  R"(\trowd\cellx1000\cellx2000\pard\intbl A2\cell B2\cell\row)"
                  R"(\pard after})",
                  doc);
    // Starting from a cell of the second row shows that both \trowd rows ended up in one table.
    QTextCursor c = doc.find("B2");
    ASSERT_FALSE(c.isNull());
    QTextTable* table = c.currentTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 2);
    auto cellText = [&](int r, int col) {
        QTextCursor a = table->cellAt(r, col).firstCursorPosition();
        // Selecting from the first to the last position inside the cell takes its whole content
        // and nothing of its neighbours.
        a.setPosition(table->cellAt(r, col).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return a.selectedText();
    };
    EXPECT_EQ(cellText(0, 0), "A1");
    EXPECT_EQ(cellText(0, 1), "B1");
    EXPECT_EQ(cellText(1, 0), "A2");
    EXPECT_EQ(cellText(1, 1), "B2");
    EXPECT_EQ(doc.find("after").currentTable(), nullptr);
    // In plain text each cell stands on a line of its own, row by row.
    EXPECT_EQ(plat::DocumentPlainText(doc), "before\r\nA1\r\nB1\r\nA2\r\nB2\r\nafter");
}

TEST(RtfReader, PicturesBecomeImages) {
    QImage red(4, 3, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer pngBuf(&png);
    pngBuf.open(QIODevice::WriteOnly);
    red.save(&pngBuf, "PNG");
    QByteArray jpg;
    QBuffer jpgBuf(&jpg);
    jpgBuf.open(QIODevice::WriteOnly);
    red.save(&jpgBuf, "JPEG");
    plat::TDib dib = plat::ImageToDib(red, 24);
    // QByteArray copies the block, so the hex below does not depend on the pointer from Lock.
    const QByteArray dibBytes(reinterpret_cast<const char*>(dib.Block()->Lock()), qsizetype(dib.Block()->Size()));

    struct Case {
        const char* name;
        std::string blip;
        QSize size;
    };
    // Goal sizes are in twips too, so 300 by 150 becomes 20 by 10 pixels; without a goal the
    // picture keeps its own 4 by 3. In the \bin case the count must match the raw bytes exactly,
    // as these may contain braces.
    const Case cases[] = {
        {"png", "\\pngblip " + Hex(png), QSize(4, 3)},
        {"png with goal size", "\\pngblip\\picwgoal300\\pichgoal150 " + Hex(png), QSize(20, 10)},
        {"jpeg", "\\jpegblip " + Hex(jpg), QSize(4, 3)},
        {"dib", "\\dibitmap0 " + Hex(dibBytes), QSize(4, 3)},
        {"png in bin", "\\pngblip\\bin" + std::to_string(png.size()) + " " + png.toStdString(), QSize(4, 3)},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        plat::ReadRtf("{\\rtf1 a{\\pict" + c.blip + "}b}", doc);
        EXPECT_EQ(doc.toPlainText(), QString("a") + QChar::ObjectReplacementCharacter + "b") << c.name;
        QTextCursor at(&doc);
        // Position 2 lies just behind the placeholder at index 1, so the cursor reports the
        // picture's format.
        at.setPosition(2);
        const QTextImageFormat f = at.charFormat().toImageFormat();
        ASSERT_TRUE(f.isValid()) << c.name;
        EXPECT_EQ(QSize(int(f.width()), int(f.height())), c.size) << c.name;
        const QImage img = doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
        // Limits instead of exact values, because JPEG is lossy and pure red may come back
        // slightly changed.
        EXPECT_GT(img.pixelColor(1, 1).red(), 200) << c.name;
        EXPECT_LT(img.pixelColor(1, 1).green(), 60) << c.name;
    }
    // Metafiles and alternatives are skipped.
    EXPECT_EQ(TextOf("{\\rtf1 a{\\pict\\wmetafile8 0102}{\\*\\shppict{\\pict\\pngblip " + Hex(png) +
                     "}}{\\nonshppict{\\pict\\wmetafile8 01}}b}"),
              "ab");
    // The plain text above has no mark for a picture. This second reading uses toPlainText to show
    // that the pair of alternatives gives exactly one.
    QTextDocument doc;
    plat::ReadRtf("{\\rtf1 a{\\*\\shppict{\\pict\\pngblip " + Hex(png) + "}}{\\nonshppict{\\pict\\wmetafile8 01}}b}", doc);
    EXPECT_EQ(doc.toPlainText(), QString("a") + QChar::ObjectReplacementCharacter + "b");
}

}  // namespace

namespace {

TEST(RtfReader, DeepNestingIsReadFlat) {
    std::string rtf = "{\\rtf1 a";
    // The c after the 5000 closing braces shows that they were all matched: one too many would
    // have ended the document before it.
    rtf += std::string(5000, '{') + "b" + std::string(5000, '}') + "c}";
    QTextDocument doc;
    plat::ReadRtf(rtf, doc);
    EXPECT_EQ(doc.toPlainText(), "abc");
}

}  // namespace
