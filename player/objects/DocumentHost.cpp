#include "DocumentHost.h"

#include <QCoreApplication>

#include "core/BookStruct.h"
#include "core/ObjectWindow.h"
#include "foundation/controls/BitmapScrollBar.h"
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
    for (int n = 0; n < book->PageCount(); ++n) {
        int32_t offset = -1;
        TPageHeader header;
        TObjectInfo info;
        if (book->GetPageOffset(n, offset) && book->PageManager->ReadPageHeader(offset, header) &&
            book->PageManager->ReadObjectInfo(header.PageInfoOffset, info))
            names.emplace_back(info.Header.Name);
        else
            names.emplace_back();
    }
    return names;
}

void TDocumentHost::PostToBook(TSysTimeManagerMsg& msg) {
    TBookStruct* book = CurrentBook();
    if (!book || !book->TimeManager) return;
    msg.Receiver = book;
    book->TimeManager->Post(msg);
}

void TDocumentHost::GoToDBRecord(int category, int subcategory, int entry, bool flag) {
    if (TBookStruct* book = CurrentBook()) book->GoToDBRecord(category, subcategory, entry, flag);
}

bool TDocumentHost::VersionBelow(uint8_t major, uint8_t minor) {
    TBookStruct* book = CurrentBook();
    return book && book->VersionBelow(major, minor);
}

std::string TDocumentHost::AppTitle() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? std::string("QMVRUN") : plat::ToCp1252(name);
}

QWidget* TDocumentHost::PageWidget(TObjectWindow* page) { return page; }
plat::TPoint TDocumentHost::ScrollOrigin(TObjectWindow* page) { return page ? page->ScrollOrigin() : plat::TPoint{}; }
// The other page-window services need the player's host.
std::unique_ptr<plat::TDC> TDocumentHost::PageClientDC(TObjectWindow*) { return nullptr; }
std::unique_ptr<TScrollOwner> TDocumentHost::MakeScrollOwner(TObjectWindow*, std::function<void(uint32_t)>) {
    return nullptr;
}
void TDocumentHost::PageLButtonDown(uint32_t, plat::TPoint) {}
void TDocumentHost::PageLButtonUp(uint32_t, plat::TPoint) {}
void TDocumentHost::PageMouseMove(uint32_t, plat::TPoint) {}
void TDocumentHost::PageKeyDown(uint32_t) {}
void TDocumentHost::PageKeyUp(uint32_t) {}

namespace {
TDocumentHost*& Installed() {
    static TDocumentHost* host = nullptr;
    return host;
}
}  // namespace

TDocumentHost& DocumentHost() {
    static TDocumentHost fallback;
    return Installed() ? *Installed() : fallback;
}

void SetDocumentHost(TDocumentHost* host) { Installed() = host; }
