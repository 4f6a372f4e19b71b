#include <gtest/gtest.h>

#include <string>

#include "bookdesc/BookDescription.h"
#include "DocTestSupport.h"
#include "core/BookStruct.h"
#include "objects/TextDocDescribe.h"

namespace {

TEST(DescribeTest, DemoBookCarriesBothDocumentKinds) {
    RegisterTextDocKinds();
    RegisterObjectDescribers();
    RecordingHost host;
    const std::string desc = std::string(QMV_SOURCE_DIR) + "/player/objects/demo/textdoc-demo.json";
    const std::string out = (testenv::MakeDir("demo") / "demo.zqv").string();
    std::string error;
    ASSERT_TRUE(MakeBook(desc, out, error)) << error;

    TBookStruct book;
    ASSERT_TRUE(book.OpenRuntimeFile(out, true)) << BookLoadErrorText(book.LoadError);
    ASSERT_TRUE(book.LoadPageRecord(0));
    TTextDocObject* doc = nullptr;
    TTranspTextDocObject* transp = nullptr;
    for (auto& o : book.PageManager->Objects) {
        if (!doc) doc = dynamic_cast<TTextDocObject*>(o.get());
        if (!transp) transp = dynamic_cast<TTranspTextDocObject*>(o.get());
    }
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(transp, nullptr);

    const TTextDocData* d = doc->GetData();
    EXPECT_EQ(d->Flags & 0xFFF, 0x7C3);  // 0x40 added by the writer
    EXPECT_EQ(d->Margin, 6);
    EXPECT_EQ(d->BackColor, 0xF0F0F0u);
    ASSERT_TRUE(doc->RichChild);
    ASSERT_EQ(doc->RichChild->Links.size(), 3u);
    EXPECT_EQ(doc->RichChild->Links[0].Command, "GOTOPAGE=Zweite");
    EXPECT_EQ(doc->RichChild->Links[1].Command, "OPENURL=https://example.org/");
    EXPECT_EQ(doc->RichChild->Links[2].Command, "GOTODBREC=1,1,2");
    EXPECT_EQ(doc->RichChild->Control.FindText("\\QMVPARM", 0), -1);

    EXPECT_EQ(transp->GetData()->Transparent, 1);
    EXPECT_EQ(transp->GetData()->ScrollBarTemplate.ThumbStyle, 1);
    EXPECT_TRUE(transp->ScrollBar.Visible);
    EXPECT_EQ(transp->LineCount, 31);

    // The page names come from the book itself when no host supplies them.
    SetDocumentHost(nullptr);
    EXPECT_EQ(DocumentHost().ReadPageNames(), (std::vector<std::string>{"Erste Seite", "Zweite Seite"}));
}

TEST(DescribeTest, BadFieldsAreReported) {
    TTextDocData d;
    std::string error;
    QJsonObject o{{"Margin", "viel"}};
    EXPECT_FALSE(DescribeTextDoc(o, d, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
