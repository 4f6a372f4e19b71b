#pragma once
// Clicks in a page object's own window reach the page's object manager in
// page coordinates, and only while a book is current.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "core/BookStruct.h"
#include "core/ObjectKind.h"
#include "core/ObjectManager.h"

// An object under the window's top left corner (page 10, 20) that records the clicks the page gives it.
class TClickRecorder : public TObjectElement {
public:
    TClickRecorder() : TObjectElement(nullptr, Info0(), new TPlaceholderData) {}
    static TObjectInfo Info0() {
        TObjectInfo i;
        i.Header.Kind = ObjectKind::Text;
        i.Header.Id = 4999;
        i.Geometry.Rect = {10, 20, 60, 70};
        return i;
    }
    void LButtonDown(uint32_t, TPoint p) override { downs.push_back(p); }
    std::vector<TPoint> downs;
};

// w: the window of an object whose rectangle starts at page (10, 20).
inline void ExpectClicksReachThePage(QWidget* w) {
    ASSERT_TRUE(w);
    TBookStruct book;
    book.PageManager = std::make_unique<TObjectManager>();
    auto rec = std::make_unique<TClickRecorder>();
    TClickRecorder* r = rec.get();
    book.PageManager->InsertObject(std::move(rec), false);
    SetCurrentBook(&book);
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(5, 7), QPointF(5, 7), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(6, 8), QPointF(6, 8), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
    ASSERT_EQ(r->downs.size(), 1u);
    EXPECT_EQ(r->downs[0], (TPoint{15, 27}));
    SetCurrentBook(nullptr);
    QApplication::sendEvent(w, &down);  // no book: nothing reaches the page
    EXPECT_EQ(r->downs.size(), 1u);
    PressedObject() = nullptr;
    FocusObject() = nullptr;
}
