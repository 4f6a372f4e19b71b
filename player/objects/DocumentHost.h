#pragma once
// What the document objects need of the book, the page window and the page
// manager around them. The default host answers from the page an object lives
// on and the current book, so the player needs to install nothing; tests
// install a recording host.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/SysTimeManager.h"
#include "gdi/WinTypes.h"

#include <Qt>

class QWidget;
class TObjectWindow;
class TScrollOwner;
namespace plat { class TDC; }

class TDocumentHost {
public:
    virtual ~TDocumentHost() = default;

    // Book.
    virtual bool BookOpen();
    // TBookStruct::ResolveMediaPath with the book's default mode (unchanged without a book).
    virtual void ResolveMediaPath(std::string& path);
    // TBookStruct::PageNames: empty until filled from the page table.
    virtual std::vector<std::string>& PageNames();
    // The names of the pages of the page table, in order (TBookStruct::ReadPageInfo for each).
    virtual std::vector<std::string> ReadPageNames();
    // Posts a message to the book through its TSysTimeManager (receiver set by the host).
    virtual void PostToBook(TSysTimeManagerMsg& msg);
    virtual void GoToDBRecord(int category, int subcategory, int entry, bool flag);
    // Caption of the program's message boxes.
    virtual std::string AppTitle();

    // Page window.
    virtual QWidget* PageWidget(TObjectWindow* page);
    virtual plat::TPoint ScrollOrigin(TObjectWindow* page);
    // A device context on the page window's client area (null without a window).
    virtual std::unique_ptr<plat::TDC> PageClientDC(TObjectWindow* page);
    // Capture, timers and client area of the page window for a bitmap scroll
    // bar; the window's timers tick every object of the page. Null without a window.
    virtual std::unique_ptr<TScrollOwner> MakeScrollOwner(TObjectWindow* page);

    // The current page's TObjectManager input handlers (page coordinates).
    virtual void PageLButtonDown(uint32_t keys, plat::TPoint p);
    virtual void PageLButtonUp(uint32_t keys, plat::TPoint p);
    virtual void PageMouseMove(uint32_t keys, plat::TPoint p);
    // Keys as Qt gives them; with Alt they are the page's hot keys.
    virtual void PageKeyDown(int qtKey, Qt::KeyboardModifiers modifiers);
    virtual void PageKeyUp(int qtKey, Qt::KeyboardModifiers modifiers);

protected:
    std::vector<std::string> pageNames_;
};

TDocumentHost& DocumentHost();
// Null restores the default host. The host is not owned.
void SetDocumentHost(TDocumentHost* host);

// Book event 13 for a media object whose play ended (or could not start), so
// an action waiting for it goes on; nothing without an open book.
void PostMediaEnded(int32_t senderId);
