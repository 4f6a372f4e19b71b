#pragma once
// Narrow questions the picture, print and clipboard codes ask of their
// target. A page object answers by implementing the interface (or through an
// adapter registered for its kind); an object that implements none is left
// alone by those codes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/SlideSource.h"
#include "dib/Dib.h"
#include "gdi/WinTypes.h"

class TActionObject;
class TObjectElement;

// Kind 1: the picture shown and the file it came from.
class TPictureQuery {
public:
    virtual ~TPictureQuery() = default;
    virtual const plat::TDib* Picture() = 0;  // borrowed; null when none
    virtual std::string PictureFileName() = 0;
};

// Kind 0: the text shown.
class TTextQuery {
public:
    virtual ~TTextQuery() = default;
    virtual std::string Text() = 0;
};

// Kinds 8 and 15: a document.
class TDocumentQuery {
public:
    virtual ~TDocumentQuery() = default;
    virtual bool IsTransparent() const { return false; }  // kind 15
    virtual bool IsRichText() = 0;
    // The content comes from a file (data flag 0x1000).
    virtual bool ShowsFile() = 0;
    // What shows is the text the record stores.
    virtual bool ShowsStoredText() { return !ShowsFile(); }
    // The data's file name; its full path (first file range).
    virtual std::string DataFileName() = 0;
    virtual std::string FullFilePath() = 0;
    virtual std::string StoredText() = 0;
    // Prints the rich text the document shows.
    virtual void PrintRichText() = 0;
    virtual void RunLinkCommand(const std::string& command) = 0;
};

// Kind 13: the slide overview of a picture container.
class TSlideOverviewQuery {
public:
    virtual ~TSlideOverviewQuery() = default;
    virtual void OpenSlideOverview() = 0;
};

// Kind 16, next to TSlideWindowSource: how the picture window shows a slide.
class TSlideViewerQuery {
public:
    virtual ~TSlideViewerQuery() = default;
    virtual bool ViewerFullScreen() = 0;  // data flag 0x8
    virtual plat::COLORREF ViewerColor() = 0;
};

// What one target answers; adapters made for it live as long as the view.
struct TTargetView {
    int16_t Kind = -1;
    TPictureQuery* Picture = nullptr;
    TTextQuery* Text = nullptr;
    TDocumentQuery* Document = nullptr;
    TSlideOverviewQuery* Overview = nullptr;
    TSlideWindowSource* Slides = nullptr;
    TSlideViewerQuery* Viewer = nullptr;
    std::vector<std::shared_ptr<void>> Keep;
};

// Fills view for a page element that does not implement the interfaces itself.
using TQueryAdapter = std::function<void(TObjectElement& element, TTargetView& view)>;
void RegisterQueryAdapter(TQueryAdapter adapter);
size_t QueryAdapterCount();
TTargetView ViewOf(TActionObject* object);
