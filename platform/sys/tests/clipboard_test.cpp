// Text and pictures through the clipboard, and clearing it.
#include <gtest/gtest.h>

#include "sys/Clipboard.h"

TEST(Clipboard, TextPictureAndClear) {
    // The literal is split before the "e", which would otherwise be read as a further digit of the
    // hex escape.
    ASSERT_TRUE(plat::ClipboardSetText("Gr\xFC\xDF" "e"));
    EXPECT_EQ(plat::ClipboardText(), "Gr\xFC\xDF" "e");
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(QColor(0, 0, 255));
    ASSERT_TRUE(plat::ClipboardSetImage(img));
    const QImage back = plat::ClipboardImage();
    ASSERT_EQ(back.size(), img.size());
    EXPECT_EQ(back.pixelColor(2, 1), QColor(0, 0, 255));
    EXPECT_TRUE(plat::ClipboardText().empty());
    // The clipboard still holds the picture here, so setting an empty text has to remove that too.
    ASSERT_TRUE(plat::ClipboardSetText(""));
    EXPECT_TRUE(plat::ClipboardText().empty());
    EXPECT_TRUE(plat::ClipboardImage().isNull());
}
