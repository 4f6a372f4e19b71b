#pragma once
// Shared pieces of the document-object tests: a recording host, object
// records and document files in the test's private folder.
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>

#include <filesystem>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "fs/Path.h"
#include "objects/DocumentHost.h"
#include "objects/TextDoc.h"

class RecordingHost : public TDocumentHost {
public:
    RecordingHost() { SetDocumentHost(this); }
    ~RecordingHost() override { SetDocumentHost(nullptr); }

    bool BookOpen() override { return bookOpen; }
    void ResolveMediaPath(std::string&) override {}
    std::vector<std::string> ReadPageNames() override { ++pageNameReads; return pages; }
    void PostToBook(TSysTimeManagerMsg& msg) override { posted.push_back(msg); }
    void GoToDBRecord(int a, int b, int c, bool flag) override { dbJumps.push_back({a, b, c, flag ? 1 : 0}); }
    std::string AppTitle() override { return "Testbuch"; }
    void PageLButtonDown(uint32_t, plat::TPoint p) override { pageDowns.push_back(p); }
    void PageLButtonUp(uint32_t, plat::TPoint p) override { pageUps.push_back(p); }

    bool bookOpen = true;
    std::vector<std::string> pages;
    int pageNameReads = 0;
    std::vector<TSysTimeManagerMsg> posted;
    std::vector<std::vector<int>> dbJumps;
    std::vector<plat::TPoint> pageDowns;
    std::vector<plat::TPoint> pageUps;
};

inline TObjectInfo DocInfo(int kind, TRect rect) {
    TObjectInfo info;
    info.Header.Kind = int16_t(kind);
    info.Header.Id = 7;
    info.Geometry.Rect = rect;
    return info;
}

// Writes a document below the test folder and gives its Windows-form name.
inline std::string WriteDoc(const std::string& name, const std::string& bytes) {
    return plat::ToWindowsPath(testenv::WriteFile("docs/" + name, bytes));
}

// A point inside character pos of the control's client area (one pixel right
// of its left edge, in the middle of its line).
inline plat::TPoint PointAtChar(plat::TRichEditControl& c, int pos) {
    QTextBlock b = c.Document().findBlock(pos);
    c.LineCount();  // lays the text out
    QTextLayout* layout = b.layout();
    const QTextLine line = layout->lineForTextPosition(pos - b.position());
    const QRectF r = c.Document().documentLayout()->blockBoundingRect(b);
    const double top = r.top() + line.y() - r.top() * 0;
    const int first = c.LineIndex(c.FirstVisibleLine());
    const double firstTop = c.Document().documentLayout()->blockBoundingRect(c.Document().findBlock(first)).top();
    const QRect fr = c.FormatRect();
    return {fr.left() + int(r.left() + line.cursorToX(pos - b.position())) + 1,
            fr.top() + int(top - firstTop + line.height() / 2)};
}

// A rich document with links active.
inline std::string LinkRtf(const std::string& body) { return "{\\rtf1\\ansi\\fs24 " + body + "}"; }
