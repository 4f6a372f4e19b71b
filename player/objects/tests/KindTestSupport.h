#pragma once
// Shared pieces of the text and button tests: a host that records what the
// objects post and answers the book's version, byte fixtures and probes.
#include <QImage>

#include <cmath>

#include <string>
#include <vector>

#include "core/BookStruct.h"
#include "core/tests/ByteFixture.h"
#include "gdi/Gdi.h"
#include "objects/DocumentHost.h"

class KindHost : public TDocumentHost {
public:
    KindHost() { SetDocumentHost(this); }
    ~KindHost() override { SetDocumentHost(nullptr); }
    void ResolveMediaPath(std::string&) override {}
    void PostToBook(TSysTimeManagerMsg& msg) override { posted.push_back(msg); }
    // Records read take the current book's forms.
    void SetVersion(float v) {
        book.Options.Major = uint8_t(v);
        book.Options.Minor = uint8_t(std::lround((v - float(book.Options.Major)) * 10.0f));
    }
    QWidget* PageWidget(TObjectWindow*) override { return nullptr; }

    TBookStruct book;  // the current book: records take its forms
    std::vector<TSysTimeManagerMsg> posted;
};

// The bytes a record writer puts into a fresh file.
template <class F>
std::string WrittenBytes(F write) {
    auto f = NewFile(nullptr);
    write(*f);
    return ReadBack(*f);
}

// Bounding box of the pixels that pass the test (empty QRect when none).
template <class P>
QRect PixelBox(const QImage& img, P pass) {
    int l = img.width(), t = img.height(), r = -1, b = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (pass(QColor(img.pixel(x, y)))) {
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x);
                b = std::max(b, y);
            }
    return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

inline bool Dark(const QColor& c) { return c.red() < 128 && c.green() < 128 && c.blue() < 128; }
inline bool Reddish(const QColor& c) { return c.red() > c.green() + 60 && c.red() > c.blue() + 60; }

inline QImage WhiteImage(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}
