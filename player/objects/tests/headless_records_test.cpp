// The object records are read without any application object: their fonts
// are made when drawn. A font record with a cell height (positive) and a
// width asks for measuring, which only a window system can do.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>
#include <memory>

#include "KindTestSupport.h"
#include "objects/Button.h"
#include "objects/FastSearch.h"
#include "objects/ListCombo.h"
#include "objects/TextObject.h"
#include "objects/TreeListData.h"

namespace {

// The record classes name their font members differently, for example FontData and Font in one and
// Font and FontObject in another. These functions hide that, so one loop can test all the kinds.
struct Case {
    const char* kind;
    std::function<std::unique_ptr<TData>()> make;
    std::function<TFontData&(TData&)> record;
    std::function<const plat::TFontObject&(TData&)> font;
};

// The cast is to a reference, so a record of the wrong class throws std::bad_cast instead of
// giving a null pointer.
template <class T>
T& As(TData& d) {
    return dynamic_cast<T&>(d);
}

TEST(RecordsWithoutDisplay, FontsAreMadeWhenDrawn) {
    // Has to hold before anything else is built. With an application object present the test would
    // pass even if reading a record needed one.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    KindHost host;
    const Case cases[] = {
        {"text", [] { return std::make_unique<TTextData>(); }, [](TData& d) -> TFontData& { return As<TTextData>(d).FontData; },
         [](TData& d) -> const plat::TFontObject& { return As<TTextData>(d).Font; }},
        {"button",
         [] {
             auto b = std::make_unique<TButtonData>();
             // The factory also makes the records that are read into and copied to, so all three
             // buttons start with the same style.
             b->Style = kButtonText;
             return b;
         }, [](TData& d) -> TFontData& { return As<TButtonData>(d).Font; },
         [](TData& d) -> const plat::TFontObject& { return As<TButtonData>(d).FontObject; }},
        {"list", [] { return std::make_unique<TListItemData>(); }, [](TData& d) -> TFontData& { return As<TListItemData>(d).Font; },
         [](TData& d) -> const plat::TFontObject& { return As<TListItemData>(d).FontObject; }},
        {"combo", [] { return std::make_unique<TComboItemData>(); },
         [](TData& d) -> TFontData& { return As<TComboItemData>(d).Font; },
         [](TData& d) -> const plat::TFontObject& { return As<TComboItemData>(d).FontObject; }},
        {"quick search", [] { return std::make_unique<TFastSearchData>(); },
         [](TData& d) -> TFontData& { return As<TFastSearchData>(d).Font; },
         [](TData& d) -> const plat::TFontObject& { return As<TFastSearchData>(d).FontObject; }},
        {"tree", [] { return std::make_unique<TTreeListItemData>(); },
         [](TData& d) -> TFontData& { return As<TTreeListItemData>(d).Font; },
         [](TData& d) -> const plat::TFontObject& { return As<TTreeListItemData>(d).FontObject; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<TData> written = c.make();
        TFontData& f = c.record(*written);
        f.LogFont.lfHeight = 18;
        f.LogFont.lfWidth = 7;
        std::string path;
        auto file = NewFile(&path);
        written->Write(*file);
        // Reading uses the same file object, so the position goes back to the start of what was
        // just written.
        file->Seek(0);
        std::unique_ptr<TData> read = c.make();
        read->Read(*file);
        EXPECT_TRUE(file->Good());
        EXPECT_EQ(c.record(*read).LogFont.lfHeight, 18);
        EXPECT_EQ(c.record(*read).LogFont.lfWidth, 7);
        // The font is described, not yet made.
        EXPECT_TRUE(bool(c.font(*read)));
        // Copies (Assign) need no window system either.
        std::unique_ptr<TData> copy = c.make();
        copy->Assign(read.get());
        EXPECT_EQ(c.record(*copy).LogFont.lfWidth, 7);
    }
}

}  // namespace
