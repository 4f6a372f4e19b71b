// The slide-window record from a book description.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "slideshow/DiaData.h"
#include "slideshow/DiaDescribe.h"
#include "slideshow/SlideShow.h"

namespace {

// Feeds a slide window's book description, given as JSON text, to DescribeDiaWindow and checks
// what arrives. The settings land in the record passed in, while the thumbnail size goes to the
// one size that DiaThumbSize() hands out for all slide windows. The kind library is registered
// before the first description is read.
QJsonObject Json(const char* text) { return QJsonDocument::fromJson(text).object(); }

TEST(DiaDescribe, FieldsOfTheRecordAndTheShow) {
    RegisterKindLibrary(SlideShowKindLibrary(), TKindParts::Records);
    TDiaWindowData d;
    std::string error;
    ASSERT_TRUE(DescribeDiaWindow(Json(R"({"PictureFolder": "E:\\bilder", "PageTime": 3000, "Transition": 2,
        "TransitionTime": 1000, "NextKey": 11, "Pictures": ["c:\\a.jpg"], "BackgroundColor": "0x102030",
        "ListColor": "0x00FF00", "HeaderText": "Kopf", "ThumbWidth": 120, "ThumbHeight": 80})"),
                                  d, error))
        << error;
    EXPECT_EQ(d.PictureFolder, "E:\\bilder");
    EXPECT_EQ(d.Options.PageTime, 3000u);
    EXPECT_EQ(d.Options.Transition, 2);
    EXPECT_EQ(d.Options.TransitionTime, 1000u);
    EXPECT_EQ(d.Options.NextKey, 11);
    ASSERT_EQ(d.Options.Pictures.size(), 1u);
    EXPECT_EQ(d.Options.Pictures[0]->Path, "c:\\a.jpg");
    EXPECT_EQ(d.Options.Background.Color1, 0x102030u);
    EXPECT_EQ(d.ListColor, 0x00FF00u);
    EXPECT_EQ(d.Options.HeaderText, "Kopf");
    EXPECT_EQ(DiaThumbSize().cx, 120);
    EXPECT_EQ(DiaThumbSize().cy, 80);
    // A width of zero and a text in place of a number both make the call return false.
    EXPECT_FALSE(DescribeDiaWindow(Json(R"({"ThumbWidth": 0})"), d, error));
    EXPECT_FALSE(DescribeDiaWindow(Json(R"({"PageTime": "viel"})"), d, error));
    // The size outlives the record, so 120 by 80 would carry over into later tests.
    DiaThumbSize() = {96, 96};
}

}  // namespace
