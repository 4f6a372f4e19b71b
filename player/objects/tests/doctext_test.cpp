/*
 * Checks what a document object makes of its source: the plain text LoadDocumentText and
 * GetFileRange return for a file, the formatting the rich edit control keeps after loading RTF,
 * and the pages PrintRichEditContents produces. Text and print results are judged with the
 * external programs unrtf, pdfinfo and pdftotext, and mostly as word lists, so that line breaks
 * and spacing do not count. The fixture gives each test a temporary folder of its own, and
 * comparing its entries before and after a job shows whether something was left behind. Printing
 * works on the document's rich child, so a document's window has to be set up first.
 */
#include <gtest/gtest.h>

#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "RunProgram.h"
#include "core/ObjectKind.h"
#include "DocTestSupport.h"
#include "objects/ObjectKinds.h"
#include "controls/DialogSupport.h"
#include "richedit/RichEdit.h"
#include "sys/MessageBox.h"
#include "text/Cp1252.h"
#include "text/QtText.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string and no error, so a caller has to check for that.
std::string FixtureBytes(const std::string& name) {
    std::ifstream in(std::string(QMV_SOURCE_DIR) + "/player/objects/tests/fixtures/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Words of a text, white space folded. Punctuation around a word is left
// out (unrtf writes typographic quotes as control bytes), and so are marks
// without a letter or digit (list bullets).
QStringList Words(const QString& text) {
    QStringList words;
    // Trimming works from both ends and stops at the first letter or digit, so "(Satz)." becomes
    // "Satz" while a hyphen inside a word stays. A lone dash shrinks to nothing and is dropped.
    for (QString w : text.simplified().split(' ', Qt::SkipEmptyParts)) {
        while (!w.isEmpty() && !w.front().isLetterOrNumber()) w.remove(0, 1);
        while (!w.isEmpty() && !w.back().isLetterOrNumber()) w.chop(1);
        if (!w.isEmpty()) words << w;
    }
    return words;
}

// unrtf's plain text of a file, its header lines removed.
QStringList UnrtfWords(const fs::path& file) {
    QProcess p;
    p.start("unrtf", {"--text", QString::fromStdString(file.string())});
    EXPECT_TRUE(testenv::WaitFinished(p)) << "unrtf";
    const QByteArray raw = p.readAllStandardOutput();
    // The raw bytes are decoded as Windows-1252, the same code page OurWords decodes from.
    // Otherwise umlauts would differ between the two lists.
    const QString out = plat::FromCp1252(std::string_view(raw.constData(), size_t(raw.size())));
    // The header ends with a line of dashes.
    QStringList lines = out.split('\n');
    // indexOf matches a whole line, so a longer or shorter row of dashes is not taken for the end
    // of the header. Without a match the result is -1 and the whole output is kept.
    const qsizetype rule = lines.indexOf("-----------------");
    if (rule >= 0) lines = lines.mid(rule + 1);
    lines.removeIf([](const QString& l) { return l.startsWith("###"); });
    return Words(lines.join(' '));
}

QStringList OurWords(const std::string& winPath) {
    auto* data = new TTextDocData();
    data->Flags = kDocFileBased;
    TTextDocObject doc(nullptr, DocInfo(ObjectKind::Document, {0, 0, 200, 100}), data);
    // GetFileRange uses this string both ways: it goes in as the Windows path and comes back as
    // the text of the file. The two range values start at 0 so that the expected -1 must have been
    // written by the call.
    std::string text = winPath;
    int32_t from = 0, to = 0;
    EXPECT_TRUE(doc.GetFileRange(0, text, from, to));
    EXPECT_EQ(from, -1);
    EXPECT_EQ(to, -1);
    return Words(QString::fromStdString(plat::Cp1252ToUtf8(text)));
}

// Entries of this process's own temporary folder.
std::set<std::string> TempEntries() {
    // Needs TMPDIR to be set and to name an existing folder, which SetUp sees to. Full paths are
    // collected into a set, so two snapshots compare equal whatever order the folder is listed in.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(std::getenv("TMPDIR"))) names.insert(e.path().string());
    return names;
}

class DocTextTest : public ::testing::Test {
protected:
    // Google Test builds a new fixture object for each test, so the counter is static: a plain
    // member would start at 0 again and the tests would share one folder. The last argument of
    // setenv replaces a value that is already there.
    void SetUp() override {
        RegisterObjectKinds();
        setenv("TMPDIR", testenv::MakeDir("tmp-" + std::to_string(++round_)).c_str(), 1);
    }
    // A rich-text document object showing rtf, with its window set up.
    static std::unique_ptr<TTextDocObject> RichDocument(const std::string& rtf) {
        // In explicit mode Text holds the RTF itself and not a file name. The window is set up
        // before the document is returned, so callers can use RichChild at once.
        auto* data = new TTextDocData();
        data->Flags = kDocExplicitMode | kDocRichText;
        data->Text = rtf;
        auto doc = std::make_unique<TTextDocObject>(nullptr, DocInfo(ObjectKind::Document, {0, 0, 300, 200}), data);
        doc->SetupWindow();
        return doc;
    }
    RecordingHost host;
    static inline int round_ = 0;
};

TEST_F(DocTextTest, SameWordsAsUnrtf) {
    // The samples are C++ literals, so each doubled backslash is a single one in the RTF; \'f6 and
    // \'df are the bytes for ö and ß and give "Größe". The others cover a table row, a title, an
    // ignorable destination and a field. No expected words are written down, since unrtf's reading
    // is the yardstick.
    const std::string ours[] = {
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Ein {\\b fetter} Satz.\\par Zweiter Absatz mit Gr\\'f6\\'dfe.}",
        "{\\rtf1 vor\\par\\trowd\\cellx1000\\cellx2000\\pard\\intbl eins\\cell zwei\\cell\\row\\pard nach}",
        "{\\rtf1{\\info{\\title Titel}}{\\*\\generator x;}Text {\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt Verweis}} Ende}",
    };
    std::vector<std::pair<std::string, std::string>> docs;  // name, bytes
    for (const char* name : {"lo_formats.rtf", "lo_table.rtf", "lo_lists.rtf"}) {
        docs.emplace_back(name, FixtureBytes(name));
        ASSERT_FALSE(docs.back().second.empty()) << name;
    }
    for (size_t i = 0; i < std::size(ours); ++i) docs.emplace_back("own" + std::to_string(i) + ".rtf", ours[i]);
    const auto before = TempEntries();
    for (const auto& [name, bytes] : docs) {
        const fs::path native = testenv::WriteFile("docs/" + name, bytes);
        const QStringList unrtf = UnrtfWords(native);
        // Two empty lists would compare equal, so an unrtf run without output has to end the test
        // here.
        ASSERT_FALSE(unrtf.isEmpty()) << name;
        EXPECT_EQ(OurWords(plat::ToWindowsPath(native)).join(" ").toStdString(), unrtf.join(" ").toStdString()) << name;
    }
    EXPECT_EQ(TempEntries(), before);  // no temporary file is left behind
}

TEST_F(DocTextTest, FormattingProbesOfTheLibreOfficeFiles) {
    QTextDocument doc;
    plat::TRichEditControl c;
    c.LoadBytes(FixtureBytes("lo_formats.rtf"));
    QTextDocument& d = c.Document();
    // A cursor's charFormat describes the character before it. The probe therefore stands one
    // position after the start of the word, on its first letter's format; at the start itself it
    // would report the blank in front. The search begins at the top, ignores case and takes the
    // first match, so a probe word must first occur in the run it is meant for.
    auto formatOf = [&](const QString& word) {
        QTextCursor at = d.find(word);
        EXPECT_FALSE(at.isNull()) << word.toStdString();
        QTextCursor probe(&d);
        probe.setPosition(at.selectionStart() + 1);
        return probe;
    };
    EXPECT_EQ(formatOf("fettem").charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(formatOf("Absatz").charFormat().fontWeight(), QFont::Normal);
    EXPECT_TRUE(formatOf("kursiven").charFormat().fontItalic());
    EXPECT_EQ(formatOf("Roter").charFormat().foreground().color(), QColor(255, 0, 0));
    // The mask removes the vertical alignment bits, which would otherwise spoil the comparison.
    EXPECT_EQ(formatOf("Zentrierte").blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(formatOf("Rechtsbündige").blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    plat::TRichEditControl t;
    t.LoadBytes(FixtureBytes("lo_table.rtf"));
    QTextCursor cell = t.Document().find("Birne");
    ASSERT_FALSE(cell.isNull());
    QTextTable* table = cell.currentTable();
    ASSERT_NE(table, nullptr);
    // Rows and columns count from 0, so "Birne" is expected in the second row and second column.
    EXPECT_EQ(table->cellAt(cell.selectionStart()).row(), 1);
    EXPECT_EQ(table->cellAt(cell.selectionStart()).column(), 1);
    EXPECT_EQ(t.Document().find("Schluss").currentTable(), nullptr);
}

TEST_F(DocTextTest, TextOfEachKindOfDocument) {
    // The marker at the end makes a cut visible: the text has 40004 characters, and losing any of
    // the tail loses "ENDE".
    std::string big(40000, 'b');
    big += "ENDE";
    const std::string plain = WriteDoc("gross.txt", big);
    // The length 8 is given because the constructor would otherwise stop at the zero byte and
    // write just "vor", and the case would prove nothing.
    const std::string zero = WriteDoc("null.txt", std::string("vor\0nach", 8));
    const std::string inRtfFolder = plat::ToWindowsPath(testenv::WriteFile("rtfdocs/x.txt", "einfach {\\b kein} RTF"));
    struct Case {
        const char* name;
        int32_t flags;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"whole plain file, beyond the display limit", kDocFileBased, plain, big},
        {"up to a zero byte", kDocFileBased, zero, "vor"},
        {"not file-based: text unchanged", kDocExplicitMode, "C:\\whatever.rtf", "C:\\whatever.rtf"},
        {"empty name", kDocFileBased, "", ""},
        {"missing file", kDocFileBased, "C:\\docs\\fehlt.rtf", ""},
        {"rtf in the folder name converts a plain file", kDocFileBased, inRtfFolder, "einfach {\\b kein} RTF"},
    };
    for (const Case& c : cases) {
        TTextDocData data;
        data.Flags = c.flags;
        std::string text = c.in;
        int32_t from = 0, to = 0;
        // The call reports true for a missing file too and returns empty text, so its result does
        // not tell a caller that loading failed.
        EXPECT_TRUE(LoadDocumentText(nullptr, &data, 0, text, from, to)) << c.name;
        EXPECT_EQ(text, c.out) << c.name;
        EXPECT_EQ(from, -1) << c.name;
        EXPECT_EQ(to, -1) << c.name;
    }
}

TEST_F(DocTextTest, PrintsTheDocumentToPdf) {
    const fs::path dir = testenv::MakeDir("druck");
    const fs::path pdf = dir / "doc.pdf";
    std::string body = "{\\rtf1\\fs24 ";
    // At \fs24, which is 12 point, 120 paragraphs are far more than one sheet holds, so the job
    // has to break pages.
    for (int i = 0; i < 120; ++i) body += "Druckzeile " + std::to_string(i) + "\\par ";
    body += "Schluss}";
    auto* data = new TTextDocData();
    data->Flags = kDocExplicitMode | kDocRichText;
    data->Text = body;
    TTextDocObject doc(nullptr, DocInfo(ObjectKind::Document, {0, 0, 300, 200}), data);
    doc.SetupWindow();
    const auto before = TempEntries();
    plat::MessageBoxResponder boxes;
    // The output file stays set after the call. It is changed back right after printing, before an
    // ASSERT can leave the test and pass the setting on to the next one.
    plat::SetPrintOutputFile(pdf.string());
    PrintRichEditContents("", doc.RichChild.get());
    plat::SetPrintOutputFile("");
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(TempEntries(), before);

    QProcess info;
    info.start("pdfinfo", {QString::fromStdString(pdf.string())});
    ASSERT_TRUE(testenv::WaitFinished(info)) << "pdfinfo";
    const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression("Pages:\\s+(\\d+)").match(infoText);
    ASSERT_TRUE(m.hasMatch()) << infoText.toStdString();
    EXPECT_GE(m.captured(1).toInt(), 2);
    EXPECT_TRUE(infoText.contains("Testbuch"));  // the application title names the job

    QProcess text;
    text.start("pdftotext", {QString::fromStdString(pdf.string()), "-"});
    ASSERT_TRUE(testenv::WaitFinished(text)) << "pdftotext";
    const QStringList words = Words(QString::fromUtf8(text.readAllStandardOutput()));
    // The control's own text is the reference. Comparing complete lists in order shows a line lost
    // or printed twice at a page break.
    QStringList expected = Words(plat::FromCp1252(doc.RichChild->Control.PlainText()));
    EXPECT_EQ(words, expected);
}

TEST_F(DocTextTest, WithoutAPrinterTheDialogOffersAPdfFile) {
    plat::SetPrintOutputFile("");
    if (plat::PrinterAvailable()) GTEST_SKIP() << "a system printer is set up";
    const fs::path pdf = testenv::MakeDir("ohne-drucker") / "doc.pdf";
    const auto doc = RichDocument("{\\rtf1 Gedruckt ohne Drucker}");
    plat::MessageBoxResponder boxes;
    bool offered = false;
    ScopedDialogDriver driver([&](QDialog& d) {
        auto* dialog = qobject_cast<QPrintDialog*>(&d);
        if (!dialog) return int(QDialog::Rejected);
        // The format is read before the file name is set, because a name ending in .pdf switches
        // the printer to PDF by itself and the check would then hold in any case.
        offered = dialog->printer()->outputFormat() == QPrinter::PdfFormat;
        dialog->printer()->setOutputFileName(QString::fromStdString(pdf.string()));
        return int(QDialog::Accepted);
    });
    PrintRichEditContents("", doc->RichChild.get());
    EXPECT_EQ(driver.Runs(), 1);
    EXPECT_TRUE(offered);
    EXPECT_TRUE(boxes.Calls().empty());
    QProcess text;
    text.start("pdftotext", {QString::fromStdString(pdf.string()), "-"});
    ASSERT_TRUE(testenv::WaitFinished(text)) << "pdftotext";
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains("Gedruckt ohne Drucker"));
}

TEST_F(DocTextTest, FailedPrintJobShowsAMessage) {
    const auto doc = RichDocument("{\\rtf1 Text}");
    plat::MessageBoxResponder boxes;
    plat::SetPrintOutputFile("/nonexistent-folder/x/doc.pdf");
    PrintRichEditContents("", doc->RichChild.get());
    plat::SetPrintOutputFile("");
    // Exactly one box is required before its text is read, so a silent failure does not index an
    // empty list.
    ASSERT_EQ(boxes.Calls().size(), 1u);
    // The file and the cause on lines of their own.
    EXPECT_EQ(boxes.Calls()[0].text,
              "Das Dokument konnte nicht gedruckt werden.\n/nonexistent-folder/x/doc.pdf\n"
              "Die Datei oder der Ordner existiert nicht.");
    EXPECT_EQ(boxes.Calls()[0].caption, "Testbuch");
}

}  // namespace
