/*
 * Turns the demo book's JSON description into a runtime file, opens that file and checks what its
 * two pages hold. Page 0 must carry a title, a picture stored in the record and a button, and a
 * simulated click on the button must queue one page action. Page 1 is then loaded in the same book
 * and its texts and buttons are counted.
 */
#include <gtest/gtest.h>

#include <string>

#include "bookdesc/BookDescription.h"
#include "TestEnv.h"
#include "core/BookStruct.h"
#include "core/PlayerServices.h"
#include "pictures/PictureKinds.h"
#include "pictures/PictureObject.h"
#include "objects/Button.h"
#include "objects/ObjectKinds.h"
#include "objects/TextObject.h"

namespace {

// Returns the first object on the page that is a T or derives from it, or null when there is none.
// The pointer is borrowed from the page's list.
template <class T>
T* FindKind(TObjectManager& page) {
    for (auto& o : page.Objects)
        if (auto* t = dynamic_cast<T*>(o.get())) return t;
    return nullptr;
}

}  // namespace

TEST(ObjectsDemoBook, CarriesTextPictureAndButtonsThatJump) {
    RegisterObjectKinds();
    RegisterPictureKinds();
    const std::string desc = std::string(QMV_SOURCE_DIR) + "/player/objects/demo/objects-demo.json";
    const std::string out = (testenv::MakeDir("objects-demo") / "demo.zqv").string();
    std::string error;
    ASSERT_TRUE(MakeBook(desc, out, error)) << error;

    TBookStruct book;
    ASSERT_TRUE(book.OpenRuntimeFile(out, true)) << BookLoadErrorText(book.LoadError);
    ASSERT_EQ(book.PageCount(), 2);
    ASSERT_TRUE(book.LoadPageRecord(0));
    TTextObject* title = FindKind<TTextObject>(*book.PageManager);
    TPicObject* picture = FindKind<TPicObject>(*book.PageManager);
    TButtonItem* next = FindKind<TButtonItem>(*book.PageManager);
    ASSERT_TRUE(title && picture && next);
    EXPECT_EQ(title->GetData()->Text, "Erste Seite");
    EXPECT_EQ(title->GetData()->Flags, kTextWrap | kTextShadow);
    // Masking with both flags and comparing with one checks two things: the viewer flag is set and
    // the from-file flag is clear.
    EXPECT_EQ(picture->GetData()->Flags & (kPicFromFile | kPicViewerOnDblClick), kPicViewerOnDblClick);
    ASSERT_TRUE(picture->GetData()->Picture);  // stored in the record
    EXPECT_EQ(picture->GetData()->Picture->Width(), 200);
    EXPECT_EQ(next->GetData()->Caption, "&Weiter");
    EXPECT_TRUE(HasPageChangingAction(next->GetData()->Actions));

    // Emptied first, so that the count of 1 below can only come from this click.
    ActionKeys().Clear();
    const TRect& r = next->Info.Geometry.Rect;
    next->LButtonDown(0, {r.left + 5, r.top + 5});
    next->LButtonUp(0, {r.left + 5, r.top + 5});
    ASSERT_EQ(ActionKeys().Count(), 1u);
    EXPECT_EQ(ActionKeys().At(0).Action->Code, 10);
    EXPECT_EQ(ActionKeys().At(0).Action->Param, 1);
    EXPECT_EQ(ActionKeys().At(0).Action->SourceId, 3);
    ActionKeys().Clear();

    ASSERT_TRUE(book.LoadPageRecord(1));
    int texts = 0, buttons = 0;
    for (auto& o : book.PageManager->Objects) {
        // Each comparison adds 0 or 1.
        texts += dynamic_cast<TTextObject*>(o.get()) != nullptr;
        buttons += dynamic_cast<TButtonItem*>(o.get()) != nullptr;
    }
    EXPECT_EQ(texts, 2);
    EXPECT_EQ(buttons, 2);
}
