/*
 * Connects document objects to the current book, its page manager and the page window. The default
 * methods look up the current book or page on each call and do nothing, or return an empty value,
 * when there is none. Callers go through DocumentHost(), which gives the installed host or else a
 * shared default one.
 */
#include "DocumentHost.h"

#include <QPointer>

#include "core/BookEvent.h"
#include "core/BookStruct.h"
#include "core/ObjectWindow.h"
#include "core/PlayerServices.h"
#include "controls/BitmapScrollBar.h"
#include "gdi/Gdi.h"
#include "text/QtText.h"

bool TDocumentHost::BookOpen() { return CurrentBook() && CurrentBook()->Loaded; }

void TDocumentHost::ResolveMediaPath(std::string& path) {
    if (TBookStruct* book = CurrentBook()) book->ResolveMediaPath(path);
}

std::vector<std::string>& TDocumentHost::PageNames() { return pageNames_; }

std::vector<std::string> TDocumentHost::ReadPageNames() {
    std::vector<std::string> names;
    TBookStruct* book = CurrentBook();
    if (!book || !book->PageManager) return names;
    // An unreadable page still adds an empty name, so the position in the list stays equal to the
    // page number: if page 1 of 3 fails, page 2 is still at index 2.
    for (int n = 0; n < book->PageCount(); ++n) {
        TObjectInfo info;
        names.emplace_back(book->ReadPageInfo(n, info) ? info.Header.Name : "");
    }
    return names;
}

// Overwrites Receiver in the caller's message. Without a book or its time manager the message is
// dropped and the caller is not told.
void TDocumentHost::PostToBook(TSysTimeManagerMsg& msg) {
    TBookStruct* book = CurrentBook();
    if (!book || !book->TimeManager) return;
    msg.Receiver = book;
    book->TimeManager->Post(msg);
}

void TDocumentHost::GoToDBRecord(int category, int subcategory, int entry, bool flag) {
    if (TBookStruct* book = CurrentBook()) book->GoToDBRecord(category, subcategory, entry, flag);
}

std::string TDocumentHost::AppTitle() { return ApplicationTitle(); }

QWidget* TDocumentHost::PageWidget(TObjectWindow* page) { return page; }
plat::TPoint TDocumentHost::ScrollOrigin(TObjectWindow* page) { return page ? page->ScrollOrigin() : plat::TPoint{}; }
std::unique_ptr<plat::TDC> TDocumentHost::PageClientDC(TObjectWindow* page) {
    // The context draws on the page's Buffer(), not directly on the widget.
    return page ? std::make_unique<plat::TDC>(page->Buffer()) : nullptr;
}

namespace {
// The page window's capture and timers (their ticks reach every object of
// the page); the pointer in page coordinates.
class TPageScrollOwner : public TWidgetScrollOwner {
public:
    explicit TPageScrollOwner(TObjectWindow* page) : TWidgetScrollOwner(page), page_(page) {}
    plat::TPoint ScrollOffset() override { return page_ ? page_->ScrollOrigin() : plat::TPoint{}; }
    void SetTimer(uint32_t id, uint32_t ms) override {
        if (page_) page_->SetTimer(id, ms);
    }
    void KillTimer(uint32_t id) override {
        if (page_) page_->KillTimer(id);
    }

private:
    // QPointer becomes null when the page widget is destroyed, so a scroll owner that outlives its
    // page skips the timer calls and reports a zero offset.
    QPointer<TObjectWindow> page_;
};

// The book keeps ownership of the manager; the input handlers below fetch it for each event and do
// not store the pointer.
TObjectManager* CurrentPage() {
    TBookStruct* book = CurrentBook();
    return book ? book->PageManager.get() : nullptr;
}
}  // namespace

std::unique_ptr<TScrollOwner> TDocumentHost::MakeScrollOwner(TObjectWindow* page) {
    if (!page) return nullptr;
    return std::make_unique<TPageScrollOwner>(page);
}

void TDocumentHost::PageLButtonDown(uint32_t keys, plat::TPoint p) {
    if (TObjectManager* page = CurrentPage()) page->LButtonDown(keys, p);
}
void TDocumentHost::PageLButtonUp(uint32_t keys, plat::TPoint p) {
    if (TObjectManager* page = CurrentPage()) page->LButtonUp(keys, p);
}
void TDocumentHost::PageMouseMove(uint32_t keys, plat::TPoint p) {
    if (TObjectManager* page = CurrentPage()) page->MouseMove(keys, p);
}
void TDocumentHost::PageKeyDown(int qtKey, Qt::KeyboardModifiers modifiers) {
    TObjectManager* page = CurrentPage();
    const int vk = VirtualKeyOf(qtKey, modifiers);
    // VirtualKeyOf giving 0 means there is no key to pass on, so the event is dropped.
    if (!page || !vk) return;
    // Alt sends the key to SysKeyDown, the handler for hot keys. Each call counts as one press,
    // with repeat 1 and no flags.
    if (modifiers & Qt::AltModifier) page->SysKeyDown(vk, 1, 0);
    else page->KeyDown(vk, 1, 0);
}
void TDocumentHost::PageKeyUp(int qtKey, Qt::KeyboardModifiers modifiers) {
    TObjectManager* page = CurrentPage();
    const int vk = VirtualKeyOf(qtKey, modifiers);
    // Releases are not split by Alt: a key that went down through SysKeyDown also comes up through
    // KeyUp.
    if (page && vk) page->KeyUp(vk, 1, 0);
}

namespace {
// Returns a reference so that SetDocumentHost can assign through it. The local static is set up on
// first use, whatever the order in which other files' statics are initialised.
TDocumentHost*& Installed() {
    static TDocumentHost* host = nullptr;
    return host;
}
}  // namespace

TDocumentHost& DocumentHost() {
    // The default host has its own pageNames_, so names filled there do not carry over to a host
    // installed later.
    static TDocumentHost fallback;
    return Installed() ? *Installed() : fallback;
}

// Only the pointer is kept, so a host must be replaced or reset with null before it is destroyed.
void SetDocumentHost(TDocumentHost* host) { Installed() = host; }

void PostMediaEnded(int32_t senderId) {
    // The check and the post both go through DocumentHost(), so an installed host decides both.
    if (!DocumentHost().BookOpen()) return;
    TSysTimeManagerMsg msg;
    msg.TimeStamp = 0;
    msg.Delay = 0;
    msg.LifeTime = 600000;
    // The cast keeps the bits of a negative id: -1 is sent as 4294967295.
    msg.Sender = uint32_t(senderId);
    msg.Object = 0;
    msg.Extra = 0;
    msg.Kind = BookEvent::PlayEnded;
    DocumentHost().PostToBook(msg);
}
