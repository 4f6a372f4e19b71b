/*
 * Checks how JSON book descriptions become records, and how a book made from one loads again. The
 * demo test takes the whole route, from description to book file to the objects of a loaded page,
 * while the others stop at the described records in memory. Those that need a whole description
 * build it as text, often with one action placed in several spots, and pass it through a shared
 * parsing helper. They cover both sides: known fields must arrive with their values, and wrong
 * values or unknown keys must be refused with an error.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonDocument>

#include <string>

#include "bookdesc/BookDescription.h"
#include "DocTestSupport.h"
#include "core/BookStruct.h"
#include "objects/Button.h"
#include "objects/ObjectKinds.h"
#include "objects/TextDoc.h"

namespace {

TEST(DescribeTest, DemoBookCarriesBothDocumentKinds) {
    RegisterObjectKinds();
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
    // Each pointer keeps the first object that casts to its type, so later objects of the same
    // type on the page are not examined.
    for (auto& o : book.PageManager->Objects) {
        if (!doc) doc = dynamic_cast<TTextDocObject*>(o.get());
        if (!transp) transp = dynamic_cast<TTranspTextDocObject*>(o.get());
    }
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(transp, nullptr);

    const TTextDocData* d = doc->GetData();
    // The mask compares the low twelve bits only. Without the writer's 0x40 the expected value
    // would be 0x783.
    EXPECT_EQ(d->Flags & 0xFFF, 0x7C3);  // 0x40 added by the writer
    EXPECT_EQ(d->Margin, 6);
    EXPECT_EQ(d->BackColor, 0xF0F0F0u);
    ASSERT_TRUE(doc->RichChild);
    // Has to be an ASSERT, because the lines below index three links.
    ASSERT_EQ(doc->RichChild->Links.size(), 3u);
    EXPECT_EQ(doc->RichChild->Links[0].Command, "GOTOPAGE=Zweite");
    EXPECT_EQ(doc->RichChild->Links[1].Command, "OPENURL=https://example.org/");
    EXPECT_EQ(doc->RichChild->Links[2].Command, "GOTODBREC=1,1,2");
    // -1 means not found: the parameter marker must not remain in the document's text once the
    // links have their commands.
    EXPECT_EQ(doc->RichChild->Control.FindText("\\QMVPARM", 0), -1);

    EXPECT_EQ(transp->GetData()->Transparent, 1);
    EXPECT_EQ(transp->GetData()->ScrollBarTemplate.ThumbStyle, 1);
    EXPECT_TRUE(transp->ScrollBar.Visible);
    // Its lines below the first page are counted between events.
    for (int i = 0; i < 1000 && !transp->RichChild->Control.AllLinesCounted(); ++i) QCoreApplication::processEvents();
    // The loop above gives up after 1000 rounds, so a count that never completes shows up here as
    // a wrong number and not as a hanging test.
    EXPECT_EQ(transp->LineCount, 31);

    // The page names come from the book itself when no host supplies them.
    SetDocumentHost(nullptr);
    EXPECT_EQ(DocumentHost().ReadPageNames(), (std::vector<std::string>{"Erste Seite", "Zweite Seite"}));
}

// Margin is a number, so the word "viel" must make the call fail and leave a message. The record
// type is named directly, without a book or an object kind around it.
TEST(DescribeTest, BadFieldsAreReported) {
    TTextDocData d;
    std::string error;
    QJsonObject o{{"Margin", "viel"}};
    EXPECT_FALSE(fields::DescribeAs<TTextDocData>(o, d, error));
    EXPECT_FALSE(error.empty());
}

// Every field of an action, in the JSON form and as read.
constexpr const char* kFullAction =
    R"({"Code": 39, "Enabled": true, "TargetId": 7, "Param": 3, "MaxPage": 9, "MinPage": 2, "Ids": [4, 5, 6],
        "PathMode1": 2, "PathMode2": 3, "Text1": "a.txt", "Text2": "b", "Folder1": "\\X\\", "Folder2": "\\Y\\",
        "WaitForPrevious": 1, "StartDelay": 250, "RepeatDelay": 40, "Strings": ["s1", "s2"], "Separator": 59,
        "ExtraText": "x", "SearchOptions": 2, "Print": {"ShowTitle": true, "TitleAlign": 1}})";

// Puts the same action text into the page's enter list, a menu item and a button. The pieces are
// joined unescaped, so action must be a complete JSON object, and extraButtonKey must bring its
// own leading comma: with , "Capton": "x" the button's data starts {"Caption": "B", "Capton": "x",
// "actions": ...
std::string BookWithAction(const std::string& action, const std::string& extraButtonKey = "") {
    return R"({"pages": [{"Name": "P", "enter": [)" + action + R"(],
        "menu": {"MenuBarOn": 1, "items": [{"Title": "M", "actions": [)" + action + R"(]}]},
        "objects": [{"Kind": "Schalter", "Id": 1, "Rect": [0, 0, 10, 10],
                     "data": {"Caption": "B")" + extraButtonKey + R"(, "actions": [)" + action + R"(]}}]}]})";
}

// Text that is not a JSON object gets its own message, so a mistyped test case cannot pass for one
// refused because of an unknown key.
bool Describe(const std::string& json, TDescribedBook& out, std::string& error) {
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json));
    if (!doc.isObject()) {
        error = "bad JSON";
        return false;
    }
    return ReadBookDescription(doc.object(), out, error);
}

TEST(DescribeTest, PageMenuAndButtonActionsKeepEveryField) {
    RegisterObjectKinds();
    TDescribedBook described;
    std::string error;
    ASSERT_TRUE(Describe(BookWithAction(kFullAction), described, error)) << error;
    const TWriterPage& page = described.Book.Pages.at(0);
    ASSERT_EQ(page.MenuItems.size(), 1u);
    ASSERT_EQ(page.MenuItems[0]->Actions.size(), 1u);
    ASSERT_EQ(page.Objects.size(), 1u);
    // The cast also proves that the kind name "Schalter" produced a button record.
    auto* button = dynamic_cast<TButtonData*>(page.Objects[0].Data.get());
    ASSERT_NE(button, nullptr);
    // The pointers only borrow from described, which has to outlive the loop. One set of checks
    // then serves all three places.
    const TActionStruct* actions[] = {&page.EnterActions[0], page.MenuItems[0]->Actions[0].get(), &button->Actions[0]};
    for (const TActionStruct* a : actions) {
        EXPECT_EQ(a->Code, 39);
        EXPECT_TRUE(a->IsEnabled());
        EXPECT_EQ(a->TargetId, 7);
        EXPECT_EQ(a->Param, 3);
        EXPECT_EQ(a->MaxPage, 9);
        EXPECT_EQ(a->MinPage, 2);
        EXPECT_EQ(a->IdList, (std::vector<int32_t>{4, 5, 6}));
        // The JSON has no key for the count; it must follow from the three entries in Ids.
        EXPECT_EQ(a->IdCount, 3);
        EXPECT_EQ(a->PathMode1, 2);
        EXPECT_EQ(a->PathMode2, 3);
        EXPECT_EQ(a->Text1, "a.txt");
        EXPECT_EQ(a->Text2, "b");
        EXPECT_EQ(a->Folder1, "\\X\\");
        EXPECT_EQ(a->Folder2, "\\Y\\");
        EXPECT_EQ(a->WaitForPrevious, 1);
        EXPECT_EQ(a->StartDelay, 250);
        EXPECT_EQ(a->RepeatDelay, 40);
        EXPECT_EQ(a->Strings.Count(), 2);
        EXPECT_EQ(a->Separator, 59);
        EXPECT_EQ(a->ExtraText, "x");
        EXPECT_EQ(a->SearchOptions, 2);
        // Stops the test before the lines below would dereference an empty PrintInfo.
        ASSERT_TRUE(a->PrintInfo);
        EXPECT_TRUE(a->PrintInfo->ShowTitle);
        EXPECT_EQ(a->PrintInfo->TitleAlign, 1);
    }
}

TEST(DescribeTest, UnknownKeysAreErrors) {
    RegisterObjectKinds();
    // where labels the case in failure output, and key is the name the error must quote.
    struct Case {
        const char* where;
        std::string json;
        const char* key;
    };
    // Each case plants a key that is unknown at its own level. Margin, for example, is a field of
    // the text document record but must be refused inside Print. The last case writes its included
    // file while this array is being initialised and passes that file's folder as baseDir, so that
    // the relative name inc.json can be found.
    const Case cases[] = {
        {"book", R"({"pagse": []})", "pagse"},
        {"options", R"({"options": {"Titel": "x"}})", "Titel"},
        {"page", R"({"pages": [{"Nmae": "x"}]})", "Nmae"},
        {"page action", BookWithAction(R"({"Code": 11, "Parm": 2})"), "Parm"},
        {"button action", R"({"pages": [{"objects": [{"Kind": 6, "data": {"actions": [{"Ids": [1], "Repeat": 1}]}}]}]})",
         "Repeat"},
        {"button record", BookWithAction("{}", R"(, "Capton": "x")"), "Capton"},
        {"text record", R"({"pages": [{"objects": [{"Kind": 0, "data": {"Txt": "x"}}]}]})", "Txt"},
        {"document record", R"({"pages": [{"objects": [{"Kind": 8, "data": {"ScrollBar": {"Colour": 1}}}]}]})",
         "Colour"},
        {"object", R"({"pages": [{"objects": [{"Kind": 0, "Rectangle": [0, 0, 1, 1]}]}]})", "Rectangle"},
        {"timing", R"({"pages": [{"objects": [{"Kind": 0, "Timing": {"Phase": [1]}}]}]})", "Phase"},
        {"unregistered kind", R"({"pages": [{"objects": [{"Kind": 9, "data": {"Tail": "00"}}]}]})", "Tail"},
        {"menu item", R"({"pages": [{"menu": {"items": [{"Text": "x"}]}}]})", "Text"},
        {"print", BookWithAction(R"({"Print": {"Margin": 1}})"), "Margin"},
        {"included file", std::string(R"({"baseDir": ")") + testenv::WriteFile("desc/inc.json", R"({"seiten": []})")
                                                                 .parent_path()
                                                                 .string() +
                              R"(", "include": ["inc.json"]})",
         "seiten"},
    };
    for (const Case& c : cases) {
        // Book and error are new for each case, so a message left by one case cannot satisfy the
        // next.
        TDescribedBook described;
        std::string error;
        EXPECT_FALSE(Describe(c.json, described, error)) << c.where;
        // Failure alone is not enough: for the first case the message must contain unknown key
        // "pagse", quotes included, which rules out a refusal for some other reason.
        EXPECT_NE(error.find(std::string("unknown key \"") + c.key + "\""), std::string::npos)
            << c.where << ": " << error;
    }
}

}  // namespace
